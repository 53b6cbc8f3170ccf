#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"
#include "models/money/bank_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

class BanksService;
namespace syncdb {
class Watch;
}

// The master bank list and the pharmacy's accounts in use for the screens; the accounts follow the
// local database.
class BanksController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit BanksController(BanksService &service, QObject *parent = nullptr);

    Observable<QList<BankModel>> banks;
    Observable<QList<BankModel>> selectedBanks;
    Observable<bool> isLoading{false};
    Observable<QString> errorMessage;

    // The registry's controller, started (its accounts loaded and followed from then on); none when the
    // registry has none. A screen that lists the accounts reads them here, so that every picker and
    // the cash box list the same accounts.
    static BanksController *started();

    void onInit() override;
    QCoro::Task<void> loadBanks();
    QCoro::Task<void> loadSelectedBanks();
    void watchSelectedBanks();
    bool bankTitleAcceptsVisa(const QString &title) const;

private:
    BanksService &service_;
    QPointer<syncdb::Watch> watch_;
};

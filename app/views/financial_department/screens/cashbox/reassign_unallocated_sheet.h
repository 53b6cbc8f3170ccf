#pragma once

#include "services/money/banks_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

// One active account the Other balance can move to.
struct _ReassignBankOption {
    QString accountId; // empty when the account id is missing
    QString bankTitle;
    QString display;
    QString subtitle;
};

// The manager picks one active account and moves the whole Other balance (bank money without a
// bank) to it. Closes with true after a move, false on cancel.
class _ReassignUnallocatedSheet : public QWidget {
    Q_OBJECT
public:
    _ReassignUnallocatedSheet(QString organizationId, QString currencySign, double amount, QWidget *parent = nullptr);
    static QCoro::Task<bool> open(QWidget *context, QString organizationId, QString currencySign, double amount);

    void select(const _ReassignBankOption &option);
    QCoro::Task<void> _save();
    bool loading() const { return loading_; }
    const QList<_ReassignBankOption> &options() const { return options_; }

private:
    QCoro::Task<void> _load();
    void _body();
    void renderButtons();

    QString organizationId_;
    QString currencySign_;
    double amount_;
    BanksService banks_;
    QList<_ReassignBankOption> options_;
    std::optional<QString> selectedAccountId_;
    std::optional<QString> selectedBankTitle_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QString> error_;
    QVBoxLayout *body_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *confirm_ = nullptr;
};

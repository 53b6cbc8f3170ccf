#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"
#include "models/reports/account_statement_model.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One employee's account statement: the customer and supplier ledger rows the employee recorded,
// between two optional days. Registered under the tag "employee_<id>" by its screen. A fetch started
// later wins over an older one still running.
class Registry;

class AccountStatementController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    using Day = std::optional<QDate>;
    using FetchStatement = std::function<QCoro::Task<AccountStatementData>(QString employeeId, QString userId, Day start, Day end)>;

    AccountStatementController(QString employeeId, QString displayName, QString userId, QObject *parent = nullptr);
    ~AccountStatementController() override;

    const AccountStatementEntityType entityType = AccountStatementEntityType::employee;
    const QString employeeId;
    const QString displayName;
    const QString userId;

    Observable<bool> isLoading{false};
    Observable<QString> error;
    Observable<Day> startDate;
    Observable<Day> endDate;
    Observable<AccountStatementData> data{AccountStatementData::empty};

    // The data source; replaced in tests.
    FetchStatement fetchStatement;

    // "employee" + "_" + the employee id.
    static QString tagFor(const QString &employeeId);
    // The tags of the statements alive now, so that the teardown drops those still registered.
    static QStringList registeredTags();
    // Drops every statement still registered (sign-out and pharmacy switch).
    static void dropRegistered(Registry &registry);

    void onInit() override;
    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyDateFilter(Day start, Day end);
    QCoro::Task<void> resetFilters();
    QCoro::Task<void> _fetch(Day start, Day end);

signals:
    void changed();

private:
    int generation_ = 0;
};

#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One employee's line: what the employee owes the pharmacy (negative: what the pharmacy owes).
struct EmployeeAdvanceBalance {
    double balance = 0;
    QString employeeId;
    double maxBalanceLimit = 0; // 0: no limit
    QString name;               // "—" without a named user
    QString userId;             // empty without a user

    static EmployeeAdvanceBalance fromRow(const QVariantMap &row);
};

// One advance ('debit') or settlement ('credit') of an employee.
struct EmployeeAdvanceMovement {
    double amount = 0;
    std::optional<QString> description;
    QString id;
    QDateTime occurredAt;
    QString type;

    static EmployeeAdvanceMovement fromRow(const QVariantMap &row);
};

// Advances handed to employees and their settlements: the employee ledger and, in the same write
// transaction, the money ledger. No state.
class EmployeeAdvancesService {
public:
    // One query: every live employee of the pharmacy with its balance (the sum of its movements), limit and name.
    static const QString balancesSql;

    // With an instant, each balance holds only the movements up to it.
    QCoro::Task<QList<EmployeeAdvanceBalance>> listBalances(QString organizationId, std::optional<QString> asOfIso = std::nullopt);
    // The sum of the balances above the money tolerance (what the balance sheet counts as owed by staff).
    QCoro::Task<double> totalOutstanding(QString organizationId, std::optional<QString> asOfIso = std::nullopt);
    static double totalOutstandingOf(const QList<EmployeeAdvanceBalance> &lines);
    // The employee's 100 newest live movements.
    QCoro::Task<QList<EmployeeAdvanceMovement>> movements(QString employeeId, QString organizationId);
    // Both give the id of the new employee_transactions row.
    QCoro::Task<QString> grantAdvance(double amount, std::optional<QString> bankId, QString description, QString employeeId,
                                      QDateTime date, std::optional<QString> organizationBankId, QString organizationId,
                                      QString userId, QString walletKind);
    QCoro::Task<QString> settleAdvance(double amount, std::optional<QString> bankId, QString description, QString employeeId,
                                       QDateTime date, std::optional<QString> organizationBankId, QString organizationId,
                                       QString userId, QString walletKind);
    // The movement and its money-ledger rows, together; keeps to the pharmacy given, else the selected one.
    QCoro::Task<void> softDelete(QString id, std::optional<QString> organizationId = std::nullopt);

    static QCoro::Task<void> _stampActivity(QDateTime date, QString employeeId, QString organizationId, syncdb::WriteContext &tx,
                                            std::optional<double> paymentAmount = std::nullopt);

private:
    QCoro::Task<QString> record(bool advance, double amount, std::optional<QString> bankId, QString description, QString employeeId,
                                QDateTime date, std::optional<QString> organizationBankId, QString organizationId, QString userId,
                                QString walletKind);
};

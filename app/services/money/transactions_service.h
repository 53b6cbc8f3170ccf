#pragma once

#include "core/utils/customer_debt_aging.h"
#include "models/money/party_transactions.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// The accounts of customers, suppliers and employees: their rows, the parties' last-activity stamps,
// balances folded from the live rows, opening balances, debt ageing and two clean-ups of customer
// rows. Static operations only. The reads that take no pharmacy keep to the selected one, or to the
// pharmacy given as the last argument.
class TransactionsService {
public:
    TransactionsService() = delete;
    using Org = std::optional<QString>;

    static QCoro::Task<CustomerTransaction> createCustomerTransaction(
        QString customerId, std::optional<QString> description, QString movement, std::optional<QString> employeeId,
        QString organizationId, syncdb::WriteContext &tx, double amount, double discount, bool isVisa = false,
        std::optional<QDateTime> createdAt = std::nullopt);
    static QCoro::Task<SupplierTransaction> createSupplierTransaction(
        std::optional<QString> description, QString movement, std::optional<double> discount,
        std::optional<QString> employeeId, QString organizationId, QString supplierId, double amount,
        bool isVisa = false, std::optional<QDateTime> createdAt = std::nullopt, syncdb::WriteContext *tx = nullptr);
    // An employee account row; "credit" (what the pharmacy owes the employee) unless another type is given.
    static QCoro::Task<EmployeeTransaction> createEmployeeTransaction(std::optional<QString> description, QString employeeId,
                                                                      QString organizationId, double amount,
                                                                      QString transactionType = QStringLiteral("credit"));

    static QCoro::Task<double> getCustomerBalance(QString customerId, Org organizationId = std::nullopt);
    static QCoro::Task<double> getSupplierBalance(QString supplierId, Org organizationId = std::nullopt);
    static QCoro::Task<double> getEmployeeBalance(QString employeeId, Org organizationId = std::nullopt);

    // The party's opening row, its amount signed as the party's balance reads it: an opening the
    // customer owes (a debit) positive, one the pharmacy owes the customer (a credit) negative; for a
    // supplier, what the pharmacy owes (a credit) positive, what the supplier owes (a debit) negative.
    static QCoro::Task<std::optional<QVariantMap>> findCustomerOpeningTransaction(QString customerId, Org organizationId = std::nullopt);
    static QCoro::Task<std::optional<QVariantMap>> findSupplierOpeningTransaction(QString supplierId, Org organizationId = std::nullopt);
    // The amount of an opening row read by the two above: 0 when there is none or it does not read as a number.
    static double openingAmountOf(const std::optional<QVariantMap> &row);
    // Sets the opening to a signed amount as above (0 removes it); true when a row changed.
    static QCoro::Task<bool> setCustomerOpeningBalance(QString customerId, std::optional<QString> description,
                                                       QString organizationId, std::optional<QDateTime> createdAt,
                                                       syncdb::WriteContext &tx, double amount);
    static QCoro::Task<bool> setSupplierOpeningBalance(std::optional<QString> description, QString organizationId,
                                                       std::optional<QDateTime> createdAt, QString supplierId, double amount);

    static QCoro::Task<CustomerDebtAging> getCustomerDebtAging(QString customerId, Org organizationId = std::nullopt);
    static QCoro::Task<CustomerDebtAging> getSupplierDebtAging(QString supplierId, Org organizationId = std::nullopt);

    static QCoro::Task<void> auditCustomerTransactionsOnce();
    static QCoro::Task<int> purgeOrphanCustomerTransactionsLocally();

    // The one fold behind the three balances; rows carry transaction_type, amount and discount.
    static double foldBalance(const syncdb::RowGrid &rows, bool creditPlusDiscount, bool debitPlusDiscount,
                              bool debitsPositive);
    static bool isOpeningLabel(const QString &description);
    static inline const QStringList kOpeningLabels = {QStringLiteral("رصيد افتتاحي"), QStringLiteral("Opening credit"),
                                                      QStringLiteral("Açılış kredisi")};
    // An employee's opening balance that the employee owes (a debit row) says so; it is an opening
    // balance all the same.
    static inline const QStringList kOpeningDebitLabels = {QStringLiteral("رصيد افتتاحي مدين"), QStringLiteral("Opening debit"),
                                                           QStringLiteral("Açılış borcu")};

    // Removal of parked upload batches that hold an operation on (table, row id); installed by the
    // upload machinery when its parked-batch store exists, else none.
    static std::function<QCoro::Task<void>(QString table, QString rowId)> removeParkedByRowId;

private:
    static QCoro::Task<void> _stampParty(QString table, QString partyId, QString organizationId, QString movement,
                                         QString rowTime, double amount, QString now, syncdb::WriteContext *tx);
    static QCoro::Task<syncdb::Rows> _partyRows(QString table, QString partyColumn, QString partyId, Org organizationId,
                                                bool withCreatedAt);
    // A party's live ledger rows, oldest first, as one grid: what its balance folds (a page of cards
    // reads many of them, so no map is made per row).
    static QCoro::Task<syncdb::RowGrid> _partyBalanceRows(QString table, QString partyColumn, QString partyId,
                                                          Org organizationId);
    static QString _partyRowsSql(const QString &table, const QString &partyColumn, bool withCreatedAt, const QString &partyId,
                                 const Org &organizationId, QVariantList &params);
    static QCoro::Task<std::optional<QVariantMap>> _findOpening(QString table, QString partyColumn, QString partyId,
                                                                QString type, Org organizationId, syncdb::WriteContext *tx);
    // The opening row of the usual side, else the one of the other side with its amount negated.
    static QCoro::Task<std::optional<QVariantMap>> _signedOpening(QString table, QString partyColumn, QString partyId,
                                                                  QString usual, QString other, Org organizationId);
    // Moves a party's opening towards a signed amount: the row of the other side goes, the row of the
    // amount's side takes its size; when there is none, the caller writes it (create). 0 removes both.
    struct OpeningMove {
        bool changed = false;
        bool create = false;
    };
    static QCoro::Task<OpeningMove> _moveSignedOpening(QString table, QString partyColumn, QString partyId,
                                                       QString positiveSide, QString negativeSide, QString organizationId,
                                                       double amount, syncdb::WriteContext *tx);
};

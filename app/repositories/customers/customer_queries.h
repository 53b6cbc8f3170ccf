#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

// Statements on the customers table that more than one area shares.
class CustomerQueries {
public:
    CustomerQueries() = delete;

    // The customer balance over the live ledger rows `ct`: debits minus discount, less credits
    // plus discount. Amounts and discounts are stored as text, so each is read as a number.
    static const QString balanceExpr;

    // The live ledger summed per customer once, read through the index on customer_transactions'
    // customer_id, and joined to the customers `c` as `cb`: a list then joins its users rows once per
    // customer rather than once per ledger row, and its balance filters and sorts read a plain column.
    // `balanceColumn` is the balance of `c` over that join, 0 for a customer without ledger rows.
    static const QString balanceJoin;
    static const QString balanceColumn;

    // The same balance of `c` as a sub-select over its own ledger rows alone, for a search, whose few
    // matching customers make summing the whole ledger first the dearer way. A HAVING on it runs it
    // again for each row that passes.
    static const QString balanceOfCustomer;

    // The same balance as the database keeps it per customer (the customer_balances table, kept by
    // triggers on customer_transactions), joined to the customers `c` as `kb`: a list sorted or
    // filtered by balance then reads one row per customer instead of summing the ledger at each page.
    static const QString keptBalanceJoin;
    static const QString keptBalanceColumn;

    // Every live customer with its person's columns and `calculated_balance`, grouped by customer,
    // without a pharmacy filter: callers wrap it as a sub-select and add their own conditions.
    static const QString customersWithBalanceBase;

    // The UPDATE of one customer's editable columns and its values (the customer id last).
    static std::pair<QString, QVariantList> buildUpdate(const QStringList &allergyIds, const QString &customerId,
                                                        std::optional<double> maxBalanceLimit, const QString &nickname,
                                                        std::optional<QString> phone1, std::optional<QString> phone2,
                                                        const QString &type);
};

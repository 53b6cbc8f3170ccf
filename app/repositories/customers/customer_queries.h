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

    // The customer balance over the joined live ledger rows `ct`: debits minus discount, less credits
    // plus discount. Amounts and discounts are stored as text, so each is read as a number.
    static const QString balanceExpr;

    // Every live customer with its person's columns and `calculated_balance`, grouped by customer,
    // without a pharmacy filter: callers wrap it as a sub-select and add their own conditions.
    static const QString customersWithBalanceBase;

    // The UPDATE of one customer's editable columns and its values (the customer id last).
    static std::pair<QString, QVariantList> buildUpdate(const QStringList &allergyIds, const QString &customerId,
                                                        std::optional<double> maxBalanceLimit, const QString &nickname,
                                                        std::optional<QString> phone1, std::optional<QString> phone2,
                                                        const QString &type);
};

#pragma once

#include <QDateTime>
#include <QList>
#include <QVariantMap>

#include <array>
#include <optional>

// How old a party's open balance is: movements matched first in, first out, what stays open put into
// five age buckets (up to 30 days, 31-60, 61-90, 91-120, over 120 days or undated).
class CustomerDebtAging {
public:
    // What the customer owes the pharmacy, from customer_transactions rows.
    static CustomerDebtAging fromTransactions(const QList<QVariantMap> &rows, const QDateTime &asOf);
    // What the pharmacy owes the supplier, from supplier_transactions rows.
    static CustomerDebtAging fromSupplierTransactions(const QList<QVariantMap> &rows, const QDateTime &asOf);

    const std::array<double, 5> &buckets() const { return buckets_; }
    double total() const { return total_; }
    const std::optional<QDateTime> &lastMovementAt() const { return lastMovementAt_; }

private:
    enum class _Ledger { customer, supplier };
    static CustomerDebtAging _fold(const QList<QVariantMap> &rows, const QDateTime &asOf, _Ledger ledger);
    static int _bucketOf(const std::optional<QDateTime> &debtDate, const QDate &asOfDay);

    std::array<double, 5> buckets_{0, 0, 0, 0, 0};
    double total_ = 0;
    std::optional<QDateTime> lastMovementAt_;
};

/*
 * Works out how old an open balance is by replaying a party's movements in date order. Rows become
 * signed amounts, positive when the debt grows, so customers and suppliers share one fold.
 * Payments close the oldest debts first, and what remains open is sorted into buckets by its own
 * date.
 */
#include "core/utils/customer_debt_aging.h"

#include "core/utils/row_values.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

struct _Event {
    std::optional<QDateTime> at;
    double amount;
};

struct _Open {
    std::optional<QDateTime> at;
    double amount;
};

// Amounts under half a hundredth are leftovers of floating-point subtraction and count as zero.
double clean(double v) { return std::fabs(v) < 0.005 ? 0.0 : v; }

} // namespace

CustomerDebtAging CustomerDebtAging::fromTransactions(const QList<QVariantMap> &rows, const QDateTime &asOf)
{
    return _fold(rows, asOf, _Ledger::customer);
}

CustomerDebtAging CustomerDebtAging::fromSupplierTransactions(const QList<QVariantMap> &rows, const QDateTime &asOf)
{
    return _fold(rows, asOf, _Ledger::supplier);
}

int CustomerDebtAging::_bucketOf(const std::optional<QDateTime> &debtDate, const QDate &asOfDay)
{
    if (!debtDate)
        return 4;
    // Whole days between the two calendar days, counted on dates so that daylight saving does not shift them.
    const qint64 days = debtDate->toLocalTime().date().daysTo(asOfDay);
    static const int limits[] = {30, 60, 90, 120};
    for (int i = 0; i < 4; ++i) {
        // Limits are inclusive: 30 days is bucket 0, 31 is bucket 1, 121 falls through to 4. A
        // date after asOf gives negative days and lands in bucket 0.
        if (limits[i] >= days)
            return i;
    }
    return 4;
}

CustomerDebtAging CustomerDebtAging::_fold(const QList<QVariantMap> &rows, const QDateTime &asOf, _Ledger ledger)
{
    std::vector<_Event> events;
    events.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        const QString type = RowValues::toText(row.value(QStringLiteral("transaction_type")));
        const double amount = RowValues::toDouble(row.value(QStringLiteral("amount")));
        const double discount = RowValues::toDouble(row.value(QStringLiteral("discount")));
        double signedAmount;
        // For a customer, a debit of 100 with discount 10 adds 90, and a credit of 50 with
        // discount 5 takes off 55. For a supplier the roles are swapped, and the discount still
        // lowers the debt. Other transaction types are skipped.
        if (type == QLatin1String("debit"))
            signedAmount = ledger == _Ledger::customer ? amount - discount : -(amount + discount);
        else if (type == QLatin1String("credit"))
            signedAmount = ledger == _Ledger::customer ? -(amount + discount) : amount + discount;
        else
            continue;
        events.push_back({RowValues::parseIsoLocalValue(row.value(QStringLiteral("created_at"))), signedAmount});
    }
    // Undated movements come first, and the stable sort keeps the row order among equal times,
    // which decides which debt a payment closes first.
    std::stable_sort(events.begin(), events.end(), [](const _Event &a, const _Event &b) {
        if (!a.at || !b.at)
            return !a.at && b.at;
        return *a.at < *b.at;
    });

    CustomerDebtAging result;
    std::deque<_Open> open;
    // Money paid ahead of any debt. It grows only once the open queue is empty and is used up
    // before a debt is queued, so the two are not held at once.
    double credit = 0;
    for (const _Event &e : events) {
        if (e.amount > 0) {
            const double covered = std::min(e.amount, credit);
            if (e.amount - covered > 0)
                open.push_back({e.at, e.amount - covered});
            credit -= covered;
        } else if (e.amount < 0) {
            double s = -e.amount;
            // With debts of 100 and 50 open, a payment of 120 removes the first and leaves 30 of
            // the second, which keeps its date.
            while (s > 0 && !open.empty()) {
                if (open.front().amount > s) {
                    open.front().amount -= s;
                    s = 0;
                } else {
                    s -= open.front().amount;
                    open.pop_front();
                }
            }
            credit += s;
        }
        if (e.at)
            result.lastMovementAt_ = e.at;
    }

    const QDate asOfDay = asOf.toLocalTime().date();
    double sum = 0;
    for (const _Open &debt : open) {
        result.buckets_[static_cast<size_t>(_bucketOf(debt.at, asOfDay))] += debt.amount;
        sum += debt.amount;
    }
    for (double &bucket : result.buckets_)
        bucket = clean(bucket);
    // An overpaid account has empty buckets and a negative total: a credit of 40 left over gives
    // -40.
    result.total_ = clean(sum - credit);
    return result;
}

/*
 * Totals a supplier's sell-through rows, attaches the settlement and purchase gap, and puts the
 * rows in the chosen order. settled() reads the summary's totals, so the summary has to be filled
 * before it is called. The comparators return a negative, zero or positive number, and apply()
 * uses the same one to test the present order and to sort.
 */
#include "models/reports/supplier_sell_through_model.h"

#include "core/localization/app_language.h"

#include <cmath>

namespace {

// A bought quantity at or below this counts as nothing bought, which keeps soldShare() from
// dividing by zero or by a tiny remainder.
constexpr double kEpsilon = 0.000001;

// Real numbers in their natural order, negative zero before zero.
int compareReal(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    // Equal values get this far, and -0.0 equals 0.0 for the tests above, so only the sign bit can
    // tell them apart.
    const bool negativeA = std::signbit(a);
    const bool negativeB = std::signbit(b);
    return negativeA == negativeB ? 0 : (negativeA ? -1 : 1);
}

} // namespace

double SupplierSellThroughRowModel::soldShare() const
{
    // 10 bought and 4 sold give 0.4. The share is not capped, so it passes 1 when sold exceeds
    // bought.
    return bought > kEpsilon ? sold / bought : 0.0;
}

const SupplierSellThroughSummaryModel SupplierSellThroughSummaryModel::zero{};

SupplierSellThroughSummaryModel SupplierSellThroughSummaryModel::fromRows(const QList<SupplierSellThroughRowModel> &rows)
{
    SupplierSellThroughSummaryModel summary;
    for (const SupplierSellThroughRowModel &row : rows) {
        summary.purchasesValue += row.boughtValue;
        summary.soldValue += row.soldValue;
        ++summary.itemCount;
    }
    return summary;
}

const SupplierSellThroughData SupplierSellThroughData::empty{};

SupplierSellThroughData SupplierSellThroughData::settled(const QList<QVariantMap> &ledgerRows, const std::optional<QDateTime> &from,
                                                         const QList<QVariantMap> &requestRows,
                                                         const std::optional<QDateTime> &to) const
{
    // Changes go to a copy, so this object, which may be the shared constant `empty`, stays as it
    // was.
    SupplierSellThroughData data = *this;
    data.settlement = SupplierSettlement::compute(ledgerRows, from, to, summary.soldValue);
    // The settlement must be computed first, because the gap takes its windowPurchases.
    data.purchaseGap = SupplierPurchaseGap::compute(from, ledgerRows, requestRows, to, data.settlement.windowPurchases,
                                                    summary.purchasesValue);
    return data;
}

SupplierSellThroughSorts::Comparator SupplierSellThroughSorts::comparator(SupplierSellThroughSort sort)
{
    using Row = SupplierSellThroughRowModel;
    switch (sort) {
    case SupplierSellThroughSort::soldShareLow:
        return [](const Row &a, const Row &b) {
            // The second comparison has its arguments swapped to run downwards: of two rows with
            // share 0.2 and remaining 3 and 8, the one with 8 comes first. Rows equal in both go
            // by name.
            return _then(compareReal(a.soldShare(), b.soldShare()), compareReal(b.remaining, a.remaining), a, b);
        };
    case SupplierSellThroughSort::soldShareHigh:
        return [](const Row &a, const Row &b) {
            return _then(compareReal(b.soldShare(), a.soldShare()), compareReal(b.sold, a.sold), a, b);
        };
    case SupplierSellThroughSort::remainingHigh:
        return [](const Row &a, const Row &b) {
            return _then(compareReal(b.remaining, a.remaining), compareReal(a.soldShare(), b.soldShare()), a, b);
        };
    case SupplierSellThroughSort::nameAsc:
        // Leaves the switch for the name comparator below, which also serves a value outside the
        // enumerators, so the returned function is never empty.
        break;
    }
    return [](const Row &a, const Row &b) { return compareReportNames(a.itemName, b.itemName); };
}

QList<SupplierSellThroughRowModel> SupplierSellThroughSorts::apply(SupplierSellThroughSort sort,
                                                                  const QList<SupplierSellThroughRowModel> &rows)
{
    // Comparing neighbours is enough to prove the whole list ordered. A result of 0 counts as in
    // order, and the first pair out of order sends the full list to the sort.
    const Comparator compare = comparator(sort);
    // Rows already in this order (the report hands them over by lowest sold share) stay as they
    // are, as the stable sort would leave them, at one comparison a row.
    for (qsizetype i = 1; i < rows.size(); ++i)
        if (compare(rows[i - 1], rows[i]) > 0)
            return sortReportRows<SupplierSellThroughRowModel>(compare, rows);
    // Lists of no rows or one row also end here. QList is implicitly shared, so returning it does
    // not copy the rows.
    return rows;
}

QString SupplierSellThroughSorts::label(SupplierSellThroughSort sort)
{
    switch (sort) {
    case SupplierSellThroughSort::soldShareLow:
        return tx(u"نسبة المباع: الأقل أولاً", u"Sold %: lowest first", u"Satış %: en düşük önce");
    case SupplierSellThroughSort::soldShareHigh:
        return tx(u"نسبة المباع: الأعلى أولاً", u"Sold %: highest first", u"Satış %: en yüksek önce");
    case SupplierSellThroughSort::remainingHigh:
        return tx(u"المتبقي: الأعلى أولاً", u"Remaining: highest first", u"Kalan: en yüksek önce");
    case SupplierSellThroughSort::nameAsc:
        return tx(u"الاسم: أ – ي", u"Name: A to Z", u"Ad: A'dan Z'ye");
    }
    return QString();
}

QString SupplierSellThroughSorts::toText(SupplierSellThroughSort sort)
{
    switch (sort) {
    case SupplierSellThroughSort::soldShareLow:
        return QStringLiteral("SupplierSellThroughSort.soldShareLow");
    case SupplierSellThroughSort::soldShareHigh:
        return QStringLiteral("SupplierSellThroughSort.soldShareHigh");
    case SupplierSellThroughSort::remainingHigh:
        return QStringLiteral("SupplierSellThroughSort.remainingHigh");
    case SupplierSellThroughSort::nameAsc:
        // Shares the final return, so a value outside the enumerators also reads as nameAsc here,
        // while label() gives an empty string for it.
        break;
    }
    return QStringLiteral("SupplierSellThroughSort.nameAsc");
}

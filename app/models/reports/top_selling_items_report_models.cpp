/*
 * Builds the top-selling rows from per-item profit rows, totals them and supplies the accessors
 * they are sorted by. A map is first parsed as a PerItemProfitRowModel and then copied field by
 * field, so both ways in follow the same parsing and naming of columns.
 */
#include "models/reports/top_selling_items_report_models.h"

TopSellingItemRowModel TopSellingItemRowModel::fromMap(const QVariantMap &row)
{
    return fromPerItemRow(PerItemProfitRowModel::fromMap(row));
}

TopSellingItemRowModel TopSellingItemRowModel::fromPerItemRow(const PerItemProfitRowModel &row)
{
    TopSellingItemRowModel out;
    out.productName = row.productName;
    out.barCode = row.barCode;
    out.netQty = row.netQty;
    out.soldQty = row.soldQty;
    out.returnedQty = row.returnedQty;
    out.netRevenue = row.netRevenue;
    out.allocatedDiscount = row.allocatedDiscount;
    out.invoiceCount = row.invoiceCount;
    return out;
}

TopSellingItemsSummaryModel TopSellingItemsSummaryModel::fromRows(const QList<TopSellingItemRowModel> &rows)
{
    TopSellingItemsSummaryModel summary;
    summary.itemsCount = int(rows.size());
    for (const TopSellingItemRowModel &row : rows) {
        summary.totalNetQty += row.netQty;
        // The same netSales() serves as a sort key below, so the total and the ordering rest on
        // one figure.
        summary.totalNetSales += row.netSales();
    }
    return summary;
}

const TopSellingSortKeys<TopSellingItemRowModel> &TopSellingItemRowModel::sortKeys()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. The accessors are matched by position: name, net quantity, net sales.
    static const TopSellingSortKeys<TopSellingItemRowModel> keys{
        [](const TopSellingItemRowModel &r) { return r.productName; },
        [](const TopSellingItemRowModel &r) { return r.netQty; },
        [](const TopSellingItemRowModel &r) { return r.netSales(); }};
    return keys;
}

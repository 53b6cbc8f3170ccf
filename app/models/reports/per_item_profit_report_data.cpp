/*
 * Reads the per-item profit rows and adds them up for the report's summary. Gross profit is kept
 * before the allocated discount in each row, so both the margin and the summed profit subtract
 * that discount themselves.
 */
#include "models/reports/per_item_profit_report_data.h"

#include "core/utils/row_values.h"

#include <cmath>

// Gross profit 30 with discount 5 on a costed revenue of 100 gives 25 percent. A base of
// practically zero has no margin, which avoids dividing by it; a negative base is still used.
std::optional<double> PerItemProfitRowModel::profitMargin() const
{
    const double base = costedRevenue();
    if (std::fabs(base) < 1e-9)
        return std::nullopt;
    return (grossProfit - allocatedDiscount) / base * 100;
}

PerItemProfitRowModel PerItemProfitRowModel::fromMap(const QVariantMap &map)
{
    const auto real = [&map](const char *key) { return RowValues::toDouble(map.value(QLatin1String(key))); };
    const auto whole = [&map](const char *key) { return int(RowValues::toInt(map.value(QLatin1String(key)))); };
    const auto text = [&map](const char *key) { return RowValues::toText(map.value(QLatin1String(key))); };
    PerItemProfitRowModel row;
    row.opId = text("op_id");
    row.productName = text("product_name");
    row.barCode = text("bar_code");
    row.netQty = real("net_qty");
    row.soldQty = real("sold_qty");
    row.returnedQty = real("returned_qty");
    row.netRevenue = real("net_revenue");
    row.returnedValue = real("returned_value");
    row.netCost = real("net_cost");
    row.grossProfit = real("gross_profit");
    row.allocatedDiscount = real("allocated_discount");
    row.invoiceCount = whole("invoice_count");
    row.linesWithoutCost = whole("lines_without_cost");
    return row;
}

PerItemProfitSummaryModel PerItemProfitSummaryModel::fromRows(const QList<PerItemProfitRowModel> &rows)
{
    PerItemProfitSummaryModel s;
    for (const PerItemProfitRowModel &row : rows) {
        s.totalRevenue += row.netRevenue;
        s.totalCost += row.netCost;
        s.totalProfit += row.grossProfit - row.allocatedDiscount;
        s.totalDiscount += row.allocatedDiscount;
        s.revenueOutsideProfit += row.revenueOutsideProfit();
        s.linesWithoutCost += row.linesWithoutCost;
        // A row with 3 uncosted lines adds 3 to linesWithoutCost but 1 to itemsWithoutCost, and
        // its whole net revenue goes into revenueWithoutCost.
        if (row.linesWithoutCost >= 1) {
            ++s.itemsWithoutCost;
            s.revenueWithoutCost += row.netRevenue;
        }
    }
    return s;
}

/*
 * Totals the rows in one pass: 3 units at 2.5 and 4 at 1 give itemCount 2 and stockValue 11.5.
 */
#include "models/reports/stagnant_items_report_data.h"

StagnantItemsSummaryModel StagnantItemsSummaryModel::fromRows(const QList<StagnantItemRowModel> &rows)
{
    StagnantItemsSummaryModel summary;
    summary.itemCount = int(rows.size());
    for (const StagnantItemRowModel &row : rows)
        summary.stockValue += row.quantity * row.unitCost;
    return summary;
}

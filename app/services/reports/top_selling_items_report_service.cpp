/*
 * Reads per-product totals, then filters, sorts and summarises them in a worker, so that the
 * calling thread only awaits the result.
 */
#include "services/reports/top_selling_items_report_service.h"

#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"

namespace {

TopSellingItemsReportData reportOfRows(const syncdb::Rows &rows)
{
    return _TopSellingItemsReportService::_reportOf(mapped<TopSellingItemRowModel>(rows));
}

} // namespace

std::pair<QString, QVariantList> _TopSellingItemsReportService::dateWindow(Dates from, Dates to)
{
    return _ProfitabilityReportService::_dateFilter(QStringLiteral("o"), from, to);
}

TopSellingItemsReportData _TopSellingItemsReportService::_reportOf(const QList<TopSellingItemRowModel> &rows)
{
    QList<TopSellingItemRowModel> sold;
    sold.reserve(rows.size());
    // Products with a sold quantity of zero or below, such as net returns, drop out before the
    // summary, so its figures cover just the listed rows.
    for (const TopSellingItemRowModel &row : rows)
        if (row.soldQty > 0)
            sold.append(row);
    TopSellingItemsReportData data;
    data.rows = TopSellingItemsSort(TopSellingItemsSort::quantityHigh).apply(sold, TopSellingItemRowModel::sortKeys());
    data.summary = TopSellingItemsSummaryModel::fromRows(data.rows);
    return data;
}

QCoro::Task<TopSellingItemsReportData> _TopSellingItemsReportService::getReport(Dates from, Dates to)
{
    std::optional<syncdb::Rows> rows = co_await PerItemProfitabilityReportQueries::readTotals(from, to);
    // No rows object means there is nothing to map, so the caller gets a default-constructed
    // report and not an error.
    if (!rows)
        co_return TopSellingItemsReportData{};
    // The rows are moved, which spares a copy; they must not be read here afterwards.
    co_return co_await ReportTasks::inWorker(std::move(*rows), &reportOfRows);
}

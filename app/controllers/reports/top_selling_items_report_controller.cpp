/*
 * Supplies the shared period-report base with the two parts specific to this report: which service
 * call loads the data, and how its summary and rows are stored or emptied.
 */
#include "controllers/reports/top_selling_items_report_controller.h"

#include "services/reports_service.h"

TopSellingItemsReportController::TopSellingItemsReportController(QObject *parent)
    : SalesPeriodReportController(parent), fetchReport(&ReportsService::getTopSellingItemsReport)
{
}

void TopSellingItemsReportController::_clearData()
{
    summary.set({});
    rows.set({});
}

QCoro::Task<void> TopSellingItemsReportController::_fetch()
{
    const std::function<void(const TopSellingItemsReportData &)> store = [this](const TopSellingItemsReportData &data) {
        summary.set(data.summary);
        rows.set(data.rows);
    };
    co_await _loadWith(fetchReport, store);
}

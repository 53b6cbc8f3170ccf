/*
 * Supplies the period report base with the hourly fetch and a place to store its answer.
 */
#include "controllers/reports/sales_by_hour_report_controller.h"

#include "services/reports_service.h"

SalesByHourReportController::SalesByHourReportController(QObject *parent)
    : SalesPeriodReportController(parent), fetchReport(&ReportsService::getSalesByHourReport)
{
}

void SalesByHourReportController::_clearData()
{
    report.set(SalesByHourReportData::empty());
}

QCoro::Task<void> SalesByHourReportController::_fetch()
{
    // Held in a local, so the callback lives in this coroutine's frame until the awaited load
    // ends.
    const std::function<void(const SalesByHourReportData &)> store = [this](const SalesByHourReportData &data) {
        report.set(data);
    };
    co_await _loadWith(fetchReport, store);
}

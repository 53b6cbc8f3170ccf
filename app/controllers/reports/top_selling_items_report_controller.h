#pragma once

#include "controllers/reports/sales_period_report_controller.h"
#include "models/reports/top_selling_items_report_models.h"

#include <QList>

// The top selling items report for its screen: the period, the summary and the products sold in it
// (most sold first).
class TopSellingItemsReportController : public SalesPeriodReportController {
    Q_OBJECT
public:
    explicit TopSellingItemsReportController(QObject *parent = nullptr);

    Observable<TopSellingItemsSummaryModel> summary;
    Observable<QList<TopSellingItemRowModel>> rows;

    // By default ReportsService::getTopSellingItemsReport.
    std::function<QCoro::Task<TopSellingItemsReportData>(Dates, Dates)> fetchReport;

protected:
    QCoro::Task<void> _fetch() override;
    void _clearData() override;
};

#pragma once

#include "controllers/reports/sales_period_report_controller.h"
#include "models/reports/sales_by_hour_report_model.h"

// The sales-by-hour report for its screen: the period and its 24 hours.
class SalesByHourReportController : public SalesPeriodReportController {
    Q_OBJECT
public:
    explicit SalesByHourReportController(QObject *parent = nullptr);

    Observable<SalesByHourReportData> report{SalesByHourReportData::empty()};

    // By default ReportsService::getSalesByHourReport.
    std::function<QCoro::Task<SalesByHourReportData>(Dates, Dates)> fetchReport;

protected:
    QCoro::Task<void> _fetch() override;
    void _clearData() override;
};

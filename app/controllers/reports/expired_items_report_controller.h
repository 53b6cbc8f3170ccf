#pragma once

#include "controllers/reports/report_controller_base.h"
#include "models/reports/expired_items_report_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

// The expired items report for its screen: expired and near-expiry product records of an expiry
// range and status, the monthly chart and the two headline totals.
class ExpiredItemsReportController : public ReportControllerBase {
    Q_OBJECT
public:
    explicit ExpiredItemsReportController(QObject *parent = nullptr);
    using When = std::optional<QDateTime>;

    // The rows and the months of an expiry range and status; by default ReportsService::getExpiredItemsReport.
    std::function<QCoro::Task<ExpiredItemsReportData>(When, ExpiryStatusFilter, When)> loader;

    Observable<QList<ExpiredItemReportModel>> items;
    Observable<QList<ExpiredItemsChartPointModel>> chartPoints;
    Observable<ExpiredItemsStatusSummaryModel> summary;
    Observable<int> currentPage{0};
    Observable<ExpiryStatusFilter> statusFilter{ExpiryStatusFilter::all};
    When fromDate;
    When toDate;

    void onInit() override;
    // Joins the running load of the same dates and status unless forced.
    QCoro::Task<void> loadReport(bool forceRefresh = false);
    QCoro::Task<void> applyDateFilter(When from, When to, ExpiryStatusFilter status);
    QCoro::Task<void> resetFilter();
    void changePage() { currentPage.set(0); }
    // 10 without points or with all values 0; else 1.15 × the largest value.
    double lineChartMaxY() const;
    // The screen's route argument: "expiry:all" resets the filter; others do nothing.
    void applyRoutePreset(const QString &argument);

    QString _key() const;

protected:
    void _clearData() override;

private:
    QCoro::Task<void> _fetch(When from, When to, ExpiryStatusFilter status, int generation,
                             std::shared_ptr<QPromise<void>> load);
    SharedReportLoad inFlight_;
};

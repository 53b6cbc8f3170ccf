#pragma once

#include "controllers/reports/report_controller_base.h"
#include "models/reports/stagnant_items_report_data.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

// The slow-moving items report for its screen: a preset of idle days or a custom range of days (one
// at a time, each read by StagnantItems::matchesWindow), the totals, the rows and the page of the bar
// chart.
class StagnantItemsReportController : public ReportControllerBase {
    Q_OBJECT
public:
    explicit StagnantItemsReportController(QObject *parent = nullptr);
    using When = std::optional<QDateTime>;

    // By default ReportsService::getStagnantItemsReport (from, to, maximum days).
    std::function<QCoro::Task<StagnantItemsReportData>(When, When, std::optional<int>)> loader;
    // The first rows of the report of all time (how many), shown while the whole is read; by default
    // ReportsService::getStagnantItemsFirstRows. Without one the whole comes alone.
    std::function<QCoro::Task<QList<StagnantItemRowModel>>(int)> firstRowsLoader;
    // How many rows the first screen of all time shows before the rest fills in.
    static constexpr int kFirstRows = 100;

    Observable<std::optional<int>> presetDays;
    Observable<When> customFrom;
    Observable<When> customTo;
    // The totals of the rows; not yet known while the rest of the rows fill in (isFilling).
    Observable<StagnantItemsSummaryModel> summary;
    Observable<QList<StagnantItemRowModel>> rows;
    Observable<int> chartPage{0};

    void onInit() override;
    QCoro::Task<void> load();
    QCoro::Task<void> applyPreset(int days);
    QCoro::Task<void> applyCustomRange(When from, When to);
    QCoro::Task<void> reset();

    bool isCustom() const { return customFrom.get().has_value() || customTo.get().has_value(); }
    bool isUnfiltered() const { return !presetDays.get() && !isCustom(); }
    QList<StagnantItemRowModel> chartRows() const { return StagnantItems::chartPage(rows.get(), chartPage.get()); }
    bool hasNextChartPage() const { return StagnantItems::hasNextChartPage(int(rows.get().size()), chartPage.get()); }
    bool hasPreviousChartPage() const { return chartPage.get() > 0; }
    void nextChartPage();
    void previousChartPage();

protected:
    void _clearData() override;
};

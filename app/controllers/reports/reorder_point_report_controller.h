#pragma once

#include "controllers/reports/report_controller_base.h"
#include "controllers/reports/stock_chip_filter.h"
#include "models/reports/reorder_point_report_model.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The reorder point report for its screen: the records against their limits, the two counts, the
// stock-level chips and the below-the-reorder-point view.
class ReorderPointReportController : public ReportControllerBase {
    Q_OBJECT
public:
    explicit ReorderPointReportController(QObject *parent = nullptr);

    Observable<QList<ReorderPointReportModel>> items;
    Observable<int> currentPage{0};
    Observable<int> reorderCount{0};
    Observable<int> outOfStockCount{0};
    StockChipFilter stockChips;
    Observable<QList<StockLevelFilter>> &selectedStockFilters = stockChips.selected;
    Observable<bool> belowReorderPointOnly{false};
    QList<ReorderPointReportModel> allItems;
    bool hasActiveFilters = false;

    // By default ReportsService::getReorderPointItems and getReorderStatistics.
    std::function<QCoro::Task<QList<ReorderPointReportModel>>()> itemsLoader;
    std::function<QCoro::Task<QMap<QString, int>>()> statisticsLoader;

    void onInit() override;
    void onClose() override;
    QCoro::Task<void> load();
    void toggleStockFilter(StockLevelFilter filter, bool selected);
    void showBelowReorderPointOnly();
    void resetFilter();
    // The screen's route argument: "reorder:below_point" or "reorder:negative"; others do nothing.
    void applyRoutePreset(const QString &argument);

private:
    void _applyFilters();
};

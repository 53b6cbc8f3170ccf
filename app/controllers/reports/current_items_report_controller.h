#pragma once

#include "services/reports/figure_bases.h"
#include "controllers/reports/report_controller_base.h"
#include "controllers/reports/stock_chip_filter.h"
#include "models/reports/current_item_report_model.h"

#include <QCoroTask>
#include <QList>

#include <functional>

// The current items report for its screen: every product record of the pharmacy, narrowed by the
// stock-level chips (OR-ed), with the page index the screen keeps.
class CurrentItemsReportController : public ReportControllerBase {
    Q_OBJECT
public:
    // The stock value is what the shelf holds now at today's average cost.
    static constexpr StockValuation kStockValuation = StockValuation::todaysAverageCost;
    explicit CurrentItemsReportController(QObject *parent = nullptr);

    Observable<QList<CurrentItemReportModel>> items;
    Observable<int> currentPage{0};
    StockChipFilter stockChips;
    Observable<QList<StockLevelFilter>> &selectedStockFilters = stockChips.selected;
    QList<CurrentItemReportModel> allItems;
    bool hasActiveFilters = false;

    // Reads the rows; by default ReportsService::getCurrentItems.
    std::function<QCoro::Task<QList<CurrentItemReportModel>>()> loader;

    void onInit() override;
    void onClose() override;
    // Joins the running load unless forced; a forced load starts a newer one whose rows win.
    QCoro::Task<void> loadItems(bool forceRefresh = false);
    void toggleStockFilter(StockLevelFilter filter, bool selected);
    // The stock value of the listed rows at their valuation cost.
    double totalValue() const;

protected:
    void _clearData() override;

private:
    QCoro::Task<void> _fetch(int generation, std::shared_ptr<QPromise<void>> load);
    void _applyFilters();

    SharedReportLoad inFlight_;
};

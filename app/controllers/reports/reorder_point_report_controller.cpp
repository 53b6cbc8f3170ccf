/*
 * Reads the reorder rows and their two counts together, keeps the full list in allItems and
 * derives the visible items from it. The route presets, the below-limit view and the callback
 * given to stockChips change filter state and then run _applyFilters, so filtering needs no new
 * query. A failed load keeps the earlier rows.
 */
#include "controllers/reports/reorder_point_report_controller.h"

#include "services/reports/report_tasks.h"
#include "services/reports_service.h"

#include <QPointer>

ReorderPointReportController::ReorderPointReportController(QObject *parent)
    : ReportControllerBase(QStringLiteral("reports_items"), parent), stockChips([this] {
          currentPage.set(0);
          _applyFilters();
      }),
      itemsLoader(&ReportsService::getReorderPointItems), statisticsLoader(&ReportsService::getReorderStatistics)
{
}

void ReorderPointReportController::onInit()
{
    QCoro::connect(load(), this, [] {});
}

void ReorderPointReportController::onClose()
{
    stockChips.cancel();
}

QCoro::Task<void> ReorderPointReportController::load()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    QPointer<ReorderPointReportController> self(this);
    // A QCoro task starts running when it is called, so both reads are under way before the first
    // co_await.
    auto itemsLoad = ReportTasks::settle(itemsLoader());
    auto statisticsLoad = ReportTasks::settle(statisticsLoader());
    ReportTasks::Settled<QList<ReorderPointReportModel>> rows = co_await std::move(itemsLoad);
    ReportTasks::Settled<QMap<QString, int>> counts = co_await std::move(statisticsLoad);
    // The controller may have been deleted during the waits, so self is tested before _isCurrent
    // reads a member.
    if (!self || !_isCurrent(*generation))
        co_return;
    ReportTasks::FirstError failure;
    QList<ReorderPointReportModel> rowList = failure.take(rows);
    const QMap<QString, int> countMap = failure.take(counts);
    QString error;
    try {
        // Raised before the first assignment, so a failure in either read leaves both the rows and
        // the counts of the earlier load.
        failure.raise();
        allItems = std::move(rowList);
        reorderCount.set(countMap.value(QStringLiteral("reorder"), 0));
        outOfStockCount.set(countMap.value(QStringLiteral("outOfStock"), 0));
        _applyFilters();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    _finish(*generation, error, false);
}

void ReorderPointReportController::toggleStockFilter(StockLevelFilter filter, bool selected)
{
    stockChips.toggle(filter, selected);
}

void ReorderPointReportController::showBelowReorderPointOnly()
{
    belowReorderPointOnly.set(true);
    currentPage.set(0);
    _applyFilters();
}

void ReorderPointReportController::resetFilter()
{
    stockChips.cancel();
    stockChips.clear();
    belowReorderPointOnly.set(false);
    currentPage.set(0);
    _applyFilters();
}

void ReorderPointReportController::applyRoutePreset(const QString &argument)
{
    if (argument == QLatin1String("reorder:below_point")) {
        // Clearing first keeps filters chosen earlier from narrowing the preset.
        resetFilter();
        showBelowReorderPointOnly();
    } else if (argument == QLatin1String("reorder:negative")) {
        resetFilter();
        toggleStockFilter(StockLevelFilter::negative, true);
    }
}

void ReorderPointReportController::_applyFilters()
{
    const QList<StockLevelFilter> &chosen = selectedStockFilters.get();
    const bool below = belowReorderPointOnly.get();
    hasActiveFilters = !chosen.isEmpty() || below;
    QList<ReorderPointReportModel> kept;
    for (const ReorderPointReportModel &row : std::as_const(allItems)) {
        if (!StockLevels::matchesAny(chosen, row.currentQuantity, row.reorderLimit))
            continue;
        // A limit of 0 counts as no limit: quantity 10 with limit 10 stays, quantity 0 with limit
        // 0 is dropped.
        if (below && !(row.reorderLimit > 0 && row.currentQuantity <= row.reorderLimit))
            continue;
        kept.append(row);
    }
    // The page is settled before the list is replaced, so readers told of the new rows find a page
    // that fits them.
    currentPage.set(StockChipFilter::clampedPage(currentPage.get(), kept.size()));
    _replace(items, std::move(kept));
    emit changed();
}

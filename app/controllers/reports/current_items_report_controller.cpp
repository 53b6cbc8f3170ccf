/*
 * Loads the current product records, keeps the full list in allItems and publishes the rows
 * matching the chosen stock levels in items. A chip change filters the list already in memory,
 * while loadItems reads it again through the shared load of the base class. Both paths meet in
 * _applyFilters, which also adjusts the page index and announces the change.
 */
#include "controllers/reports/current_items_report_controller.h"

#include "services/reports/report_tasks.h"
#include "services/reports_service.h"

#include <QPointer>

#include <utility>


namespace {
const QString kKey = QStringLiteral("null|null"); // the report has no date range
}

CurrentItemsReportController::CurrentItemsReportController(QObject *parent)
    : ReportControllerBase(QStringLiteral("reports_items"), parent), stockChips([this] {
          // A changed chip selection starts again at the first page; a reload goes straight to
          // _applyFilters and tries to keep the page.
          currentPage.set(0);
          _applyFilters();
      }),
      loader(&ReportsService::getCurrentItems)
{
}

void CurrentItemsReportController::onInit()
{
    QCoro::connect(loadItems(), this, [] {});
}

void CurrentItemsReportController::onClose()
{
    stockChips.cancel();
}

void CurrentItemsReportController::_clearData()
{
    allItems.clear();
    _replace(items, {});
    currentPage.set(0);
}

QCoro::Task<void> CurrentItemsReportController::loadItems(bool forceRefresh)
{
    const SharedFetch fetch = [this](int generation, std::shared_ptr<QPromise<void>> load) {
        return _fetch(generation, std::move(load));
    };
    co_await _loadShared(inFlight_, kKey, forceRefresh, fetch);
}

QCoro::Task<void> CurrentItemsReportController::_fetch(int generation, std::shared_ptr<QPromise<void>> load)
{
    QPointer<CurrentItemsReportController> self(this);
    QCoro::Task<QList<CurrentItemReportModel>> reading = loader();
    const Outcome<QList<CurrentItemReportModel>> outcome = co_await attempt(std::move(reading));
    if (!self) {
        // The shared promise is finished even when the controller is gone, so that nothing waiting
        // on it is left hanging.
        load->finish();
        co_return;
    }
    // Rows from an outdated or failed load are not stored, and allItems keeps what it had.
    if (_isCurrent(generation) && outcome.value) {
        // The records shown until now are freed on a worker: a hundred thousand take longer than a frame.
        ReportTasks::freeOffThread(std::exchange(allItems, *outcome.value));
        _applyFilters();
    }
    _finish(generation, outcome.error, false);
    inFlight_.finish(load);
}

void CurrentItemsReportController::toggleStockFilter(StockLevelFilter filter, bool selected)
{
    stockChips.toggle(filter, selected);
}

void CurrentItemsReportController::_applyFilters()
{
    const QList<StockLevelFilter> &chosen = selectedStockFilters.get();
    hasActiveFilters = !chosen.isEmpty();
    QList<CurrentItemReportModel> kept;
    if (!hasActiveFilters) {
        // QList shares its data, so no row is copied here. The loop below goes through
        // std::as_const so that iterating does not detach a shared list.
        kept = allItems;
    } else {
        kept.reserve(allItems.size());
        for (const CurrentItemReportModel &row : std::as_const(allItems))
            if (StockLevels::matchesAny(chosen, row.quantity, double(row.reorderLimit)))
                kept.append(row);
    }
    // The new list may be shorter than the last one, so the page index is fitted to its row count
    // before the rows are published.
    currentPage.set(StockChipFilter::clampedPage(currentPage.get(), kept.size()));
    ReportTasks::freeOffThread(std::exchange(items.mutableValue(), QList<CurrentItemReportModel>()));
    _replace(items, std::move(kept));
    emit changed();
}

double CurrentItemsReportController::totalValue() const
{
    double total = 0;
    // Sums the filtered rows across all pages, not allItems: two listed rows worth 10 and 15 give
    // 25.
    for (const CurrentItemReportModel &row : items.get())
        total += row.stockValue();
    return total;
}

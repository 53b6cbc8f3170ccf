/*
 * Loads per-item profit rows for an optional date range and narrows them in memory by a search
 * text. Every load goes through _fetch, which keeps the full answer in allRows; _applySearch then
 * derives rows from it, so typing needs no new read. selectedIndex is a position in rows, not in
 * allRows.
 */
#include "controllers/reports/per_item_profitability_report_controller.h"

#include "services/reports_service.h"

#include <QPointer>

#include <algorithm>

PerItemProfitabilityReportController::PerItemProfitabilityReportController(QObject *parent)
    : ReportDataController([] { return hasReportRight(QStringLiteral("reports_profitability"), true); }, parent),
      fetchReport(&ReportsService::getPerItemProfitabilityReport)
{
}

void PerItemProfitabilityReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

void PerItemProfitabilityReportController::_clearData()
{
    summary.set({});
    allRows.set({});
    rows.set({});
    selectedIndex.set(0);
}

QCoro::Task<void> PerItemProfitabilityReportController::_fetch()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    QPointer<PerItemProfitabilityReportController> self(this);
    auto load = fetchReport(fromDate.get(), toDate.get());
    const Outcome<PerItemProfitReportData> outcome = co_await attempt(std::move(load));
    // The self check comes first because _isCurrent is a member call; a superseded load must not
    // overwrite the newer one's rows.
    if (!self || !_isCurrent(*generation))
        co_return;
    if (outcome.value) {
        summary.set(outcome.value->summary);
        allRows.set(outcome.value->rows);
        // Runs after allRows is set, so a search text already entered also narrows the new rows.
        _applySearch();
    } else {
        _clearData();
    }
    _endLoad(outcome.error);
}

QCoro::Task<void> PerItemProfitabilityReportController::loadAll()
{
    co_await _fetch();
}

QCoro::Task<void> PerItemProfitabilityReportController::applyDateFilter(std::optional<QDate> from, std::optional<QDate> to)
{
    // Both dates are set before _fetch, which reads them as it starts the load.
    fromDate.set(from);
    toDate.set(to);
    co_await _fetch();
}

QCoro::Task<void> PerItemProfitabilityReportController::resetFilters()
{
    fromDate.set(std::nullopt);
    toDate.set(std::nullopt);
    searchText.set(QString());
    co_await _fetch();
}

void PerItemProfitabilityReportController::setSearchText(const QString &text)
{
    searchText.set(text);
    _applySearch();
    emit changed();
}

void PerItemProfitabilityReportController::_applySearch()
{
    // " Ab " becomes "ab" and finds the product "Cable" or the bar code "AB12"; a blank text shows
    // all rows.
    const QString term = searchText.get().trimmed().toLower();
    if (term.isEmpty()) {
        rows.set(allRows.get());
    } else {
        QList<PerItemProfitRowModel> found;
        for (const PerItemProfitRowModel &row : allRows.get())
            if (row.productName.toLower().contains(term) || row.barCode.toLower().contains(term))
                found.append(row);
        rows.set(found);
    }
    selectedIndex.set(0);
}

std::optional<PerItemProfitRowModel> PerItemProfitabilityReportController::currentRow() const
{
    const QList<PerItemProfitRowModel> &visible = rows.get();
    if (visible.isEmpty())
        return std::nullopt;
    // With three rows, index 5 gives the last row and -1 the first. The empty check must come
    // before this, since clamp would otherwise get an upper bound of -1, below its lower one.
    return visible.at(std::clamp(selectedIndex.get(), 0, int(visible.size()) - 1));
}

/*
 * Loads the expired items report for a date range and status, and sums its two headline totals
 * from the rows. A filter change stores the new values and forces a load; loadReport turns the
 * stored filters into a key and a fetch function, and _loadShared uses them to start a load or
 * join a running one. _fetch does the reading and publishes the answer for the current generation.
 * It has to finish the shared promise on every path, since joined callers wait on it.
 */
#include "controllers/reports/expired_items_report_controller.h"

#include "services/reports_service.h"

#include <QPointer>

#include <algorithm>

ExpiredItemsReportController::ExpiredItemsReportController(QObject *parent)
    : ReportControllerBase(QStringLiteral("reports_items"), parent),
      loader(&ReportsService::getExpiredItemsReport)
{
}

void ExpiredItemsReportController::onInit()
{
    QCoro::connect(loadReport(), this, [] {});
}

void ExpiredItemsReportController::_clearData()
{
    _replace(items, {});
    _replace(chartPoints, {});
    summary.set({});
}

QString ExpiredItemsReportController::_key() const
{
    // An unset date is written as "null", so it cannot be confused with a set one. With no start
    // and a local end of 31 May 2024 23:59:59.999, the key begins "null|2024-05-31T23:59:59.999|"
    // and ends with the status name.
    const auto iso = [](const When &at) { return at ? at->toString(Qt::ISODateWithMs) : QStringLiteral("null"); };
    return iso(fromDate) + QLatin1Char('|') + iso(toDate) + QLatin1Char('|') + expiryStatusFilterName(statusFilter.get());
}

QCoro::Task<void> ExpiredItemsReportController::loadReport(bool forceRefresh)
{
    // The filters are copied into the function, so a later change of the fields cannot make the
    // read differ from the key it runs under.
    const SharedFetch fetch = [this, from = fromDate, to = toDate, status = statusFilter.get()](
                                  int generation, std::shared_ptr<QPromise<void>> load) {
        return _fetch(from, to, status, generation, std::move(load));
    };
    co_await _loadShared(inFlight_, _key(), forceRefresh, fetch);
}

QCoro::Task<void> ExpiredItemsReportController::_fetch(When from, When to, ExpiryStatusFilter status, int generation,
                                                       std::shared_ptr<QPromise<void>> load)
{
    QPointer<ExpiredItemsReportController> self(this);
    // The loader takes the status between the two dates, unlike the other methods here.
    QCoro::Task<ExpiredItemsReportData> reading = loader(from, status, to);
    Outcome<ExpiredItemsReportData> outcome = co_await attempt(std::move(reading));
    // With the controller gone no member may be used, but the promise is held by its own shared
    // pointer and is still finished for those waiting.
    if (!self) {
        load->finish();
        co_return;
    }
    const QString error = outcome.error;
    if (_isCurrent(generation) && outcome.value) {
        QList<ExpiredItemReportModel> rowList = std::move(outcome.value->items);
        QList<ExpiredItemsChartPointModel> pointList = std::move(outcome.value->chartPoints);
        // The totals are summed before the rows are moved away. Expired quantities 3 and 4 and a
        // near-expiry 5 give 7 and 5; rows of another status count in neither.
        ExpiredItemsStatusSummaryModel totals;
        for (const ExpiredItemReportModel &row : std::as_const(rowList)) {
            if (row.status == ExpiryStatus::expired)
                totals.expiredQuantity += row.quantity;
            else if (row.status == ExpiryStatus::nearToExpire)
                totals.nearToExpireQuantity += row.quantity;
        }
        _replace(items, std::move(rowList));
        _replace(chartPoints, std::move(pointList));
        summary.set(totals);
    }
    _finish(generation, error, true);
    // The shared load ends last, so callers that joined it find the values already in place. This
    // also runs after a failed or outdated read.
    inFlight_.finish(load);
}

QCoro::Task<void> ExpiredItemsReportController::applyDateFilter(When from, When to, ExpiryStatusFilter status)
{
    // The fields are set first because loadReport reads them for its key; the page returns to 0,
    // as the old one belonged to the previous list.
    fromDate = from;
    toDate = to;
    statusFilter.set(status);
    currentPage.set(0);
    co_await loadReport(true);
}

QCoro::Task<void> ExpiredItemsReportController::resetFilter()
{
    fromDate.reset();
    toDate.reset();
    statusFilter.set(ExpiryStatusFilter::all);
    currentPage.set(0);
    co_await loadReport(true);
}

void ExpiredItemsReportController::applyRoutePreset(const QString &argument)
{
    if (argument == QLatin1String("expiry:all"))
        QCoro::connect(resetFilter(), this, [] {});
}

double ExpiredItemsReportController::lineChartMaxY() const
{
    const QList<ExpiredItemsChartPointModel> &points = chartPoints.get();
    if (points.isEmpty())
        return 10;
    // Starting at 0 means negative values alone also lead to 10. A largest value of 40 gives 46,
    // which leaves room above the line.
    double top = 0;
    for (const ExpiredItemsChartPointModel &p : points)
        top = std::max({top, p.expiredQuantity, p.nearToExpireQuantity});
    return top > 0 ? top * 1.15 : 10;
}

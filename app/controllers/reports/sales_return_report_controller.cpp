/*
 * Fetches the sales return report and spreads its parts over separate observables, from which the
 * header's chart helpers are computed. Initial loading, filtering and resetting all pass through
 * _load, which writes an answer only while its generation is still current. Both filter methods
 * store the filter before they load.
 */
#include "controllers/reports/sales_return_report_controller.h"

#include "core/localization/app_language.h"
#include "services/reports_service.h"

#include <QPointer>

SalesReturnReportController::SalesReturnReportController(QObject *parent)
    : SalesReportControllerBase(parent), fetchReport(&ReportsService::getSalesReturnReport)
{
}

void SalesReturnReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

void SalesReturnReportController::_clearData()
{
    summary.set({});
    rows.set({});
    mostReturnedItems.set({});
    employeeReturns.set({});
    selectedIndex.set(0);
}

QCoro::Task<void> SalesReturnReportController::_load(std::optional<QDate> from, std::optional<QDate> to, bool clearOnFailure)
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // The controller may be destroyed while the fetch is awaited. The guard must be tested before
    // _isCurrent, which is itself a member call.
    QPointer<SalesReturnReportController> self(this);
    const Outcome<SalesReturnReportDataModel> outcome = co_await _attempt(fetchReport(from, to, _tokens()));
    if (!self || !_isCurrent(*generation))
        co_return;
    if (outcome.value) {
        const SalesReturnReportDataModel &report = *outcome.value;
        summary.set(report.summary);
        rows.set(report.rows);
        mostReturnedItems.set(report.mostReturnedItems);
        employeeReturns.set(report.employeeReturns);
        // The old index belonged to the replaced rows, so selection restarts at the first one.
        selectedIndex.set(0);
    }
    _finish(*generation, outcome.error, clearOnFailure);
}

QCoro::Task<void> SalesReturnReportController::loadAll()
{
    co_await _load(std::nullopt, std::nullopt, true);
}

QCoro::Task<void> SalesReturnReportController::applyDateFilter(std::optional<QDate> from, std::optional<QDate> to,
                                                               QStringList methods)
{
    // The methods are not handed to _load, whose fetch takes its tokens from _tokens().
    _setFilter(from, to, std::move(methods));
    co_await _load(from, to, false);
}

QCoro::Task<void> SalesReturnReportController::resetFilters()
{
    _setFilter(std::nullopt, std::nullopt, {});
    co_await _load(std::nullopt, std::nullopt, false);
}

LegendItemData SalesReturnReportController::employeeReturnsLegend() const
{
    return {kEmployeeColor, tx(u"قيمة المردودة", u"Return Value", u"İade Değeri")};
}

LegendItemData SalesReturnReportController::mostReturnedLegend() const
{
    return {kMostReturnedColor, tx(u"الكمية المرتجعة", u"Returned Quantity", u"İade Edilen Miktar")};
}

QList<SalesChartPointModel> SalesReturnReportController::employeeReturnRates() const
{
    // With a total of 200, an employee's 50 becomes 25 percent. A total of 0.005 or less gives 0
    // for everyone, which avoids dividing by zero. The list is a copy, so employeeReturns keeps
    // its amounts.
    const double total = summary.get().totalReturnValue;
    QList<SalesChartPointModel> rates = employeeReturns.get();
    for (SalesChartPointModel &p : rates)
        p.value = total > 0.005 ? p.value / total * 100.0 : 0.0;
    return rates;
}

/*
 * Loads the discount report into observables for a screen. Loading, filtering and resetting all go
 * through _load, which takes a generation from the base class, awaits the fetch and stores the
 * answer only while that generation is the newest. _finish then keeps the error text, if there is
 * one, and ends the load.
 */
#include "controllers/reports/sales_discount_report_controller.h"

#include "core/localization/app_language.h"
#include "services/reports_service.h"

#include <QPointer>

SalesDiscountReportController::SalesDiscountReportController(QObject *parent)
    : SalesReportControllerBase(parent), fetchReport(&ReportsService::getSalesDiscountReport)
{
}

void SalesDiscountReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

void SalesDiscountReportController::_clearData()
{
    summary.set({});
    rows.set({});
    employeeDiscounts.set({});
    selectedIndex.set(0);
}

QCoro::Task<void> SalesDiscountReportController::_load(std::optional<QDate> from, std::optional<QDate> to, bool clearOnFailure)
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // The controller may be destroyed while the fetch is awaited. This pointer then turns null, so
    // it is tested before a member is touched.
    QPointer<SalesDiscountReportController> self(this);
    const Outcome<SalesDiscountReportDataModel> outcome = co_await _attempt(fetchReport(from, to, _tokens()));
    if (!self || !_isCurrent(*generation))
        co_return;
    if (outcome.value) {
        const SalesDiscountReportDataModel &report = *outcome.value;
        summary.set(report.summary);
        rows.set(report.rows);
        employeeDiscounts.set(report.employeeDiscounts);
        // The old index may lie past the end of the new rows, so the selection returns to the
        // first.
        selectedIndex.set(0);
    }
    _finish(*generation, outcome.error, clearOnFailure);
}

QCoro::Task<void> SalesDiscountReportController::loadAll()
{
    co_await _load(std::nullopt, std::nullopt, true);
}

QCoro::Task<void> SalesDiscountReportController::applyDateFilter(std::optional<QDate> from, std::optional<QDate> to,
                                                                 QStringList methods)
{
    // The filter is set first because _load reads the payment methods back through _tokens(); only
    // the dates travel as arguments.
    _setFilter(from, to, std::move(methods));
    co_await _load(from, to, false);
}

QCoro::Task<void> SalesDiscountReportController::resetFilters()
{
    _setFilter(std::nullopt, std::nullopt, {});
    co_await _load(std::nullopt, std::nullopt, false);
}

LegendItemData SalesDiscountReportController::discountLegend() const
{
    return {kDiscountColor, tx(u"قيمة الخصم", u"Discount Value", u"İndirim Tutarı")};
}

/*
 * Loads the expense report and derives the screen's lists and figures from it. The public load
 * methods store their filters and then pass through _load, which asks the base class for a load
 * generation, awaits fetchReport, and publishes the answer if the controller still exists and that
 * generation is current. The loaded rows stay whole in allRows, and filteredRows is rebuilt from
 * them by type. The trend, top names and biggest expense are computed on call from the stored
 * points, so they follow the latest accepted load. They rely on the order in which the service
 * delivers those points.
 */
#include "controllers/reports/expense_report_controller.h"

#include "core/utils/clock.h"
#include "services/reports/expenses_report_service.h"
#include "services/reports_service.h"

#include <QPointer>

#include <algorithm>

namespace {
// "yyyy-MM" as the first day of its month; a year that does not read is 2000, a month 1.
QDate monthOf(const QString &key)
{
    // A key without a dash has no second part; value(1) then gives an empty text, which fails to
    // read and leads to January. So "2024-13" and "2024" both give 1 January 2024.
    const QStringList parts = key.split(QLatin1Char('-'));
    bool yearOk = false;
    bool monthOk = false;
    int year = parts.value(0).toInt(&yearOk);
    int month = parts.value(1).toInt(&monthOk);
    if (!yearOk)
        year = 2000;
    if (!monthOk || month < 1 || month > 12)
        month = 1;
    return QDate(year, month, 1);
}

// A load's rows, new every time, replace the old ones without a comparison of every row (inline
// pictures make that megabytes); the screen follows the controller's own change signal.
void replaceRows(Observable<QList<ExpenseReportRowModel>> &rows, QList<ExpenseReportRowModel> value)
{
    rows.mutableValue() = std::move(value);
    rows.refresh();
}
} // namespace

// The right is handed over as a function, so it is evaluated when asked and not fixed at
// construction.
ExpenseReportController::ExpenseReportController(QObject *parent)
    : ReportDataController([] { return hasReportRight(QStringLiteral("reports_expenses"), false); }, parent),
      fetchReport(&ReportsService::getExpensesReportData)
{
}

void ExpenseReportController::onInit()
{
    // Starts the load without waiting for it; the callback is empty because the results arrive
    // through the observables.
    QCoro::connect(loadAll(), this, [] {});
}

void ExpenseReportController::_clearData()
{
    summary.set({});
    monthlyPoints.set({});
    byNamePoints.set({});
    expenseTypes.set({});
    allRows.set({});
    filteredRows.set({});
    selectedIndex.set(0);
}

QCoro::Task<void> ExpenseReportController::_load(std::optional<QDate> from, std::optional<QDate> to, Mode mode)
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // The controller can be destroyed while the read is suspended, so the pointer is tested before
    // any member is touched again.
    QPointer<ExpenseReportController> self(this);
    auto load = fetchReport(from, to);
    const Outcome<ExpenseReportDataModel> outcome = co_await attempt(std::move(load));
    // A newer load may have started meanwhile; its generation makes this answer outdated, and
    // publishing it would overwrite newer data.
    if (!self || !_isCurrent(*generation))
        co_return;
    if (outcome.value) {
        const ExpenseReportDataModel &data = *outcome.value;
        summary.set(data.summary);
        monthlyPoints.set(data.monthlyPoints);
        byNamePoints.set(data.byNamePoints);
        // allRows must be replaced before the type filter runs below, because
        // _applyExpenseTypeFilter reads its rows from there.
        replaceRows(allRows, data.rows);
        if (mode == Mode::first)
            expenseTypes.set({QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"), QStringLiteral("yearly")});
        if (mode == Mode::reset) {
            replaceRows(filteredRows, data.rows);
            selectedIndex.set(0);
        } else {
            _applyExpenseTypeFilter();
        }
    } else if (mode == Mode::first) {
        _clearData();
    }
    // Success and failure both end here, whereas an outdated load has already returned and leaves
    // the ending to the newer one.
    _endLoad(outcome.error);
}

QCoro::Task<void> ExpenseReportController::loadAll()
{
    co_await _load(std::nullopt, std::nullopt, Mode::first);
}

QCoro::Task<void> ExpenseReportController::applyFilters(QString type, std::optional<QDate> from, std::optional<QDate> to)
{
    // The filters are stored before the load starts, since _load applies typeFilter to the new
    // rows and monthlyTrend looks at the stored dates.
    typeFilter.set(type.trimmed());
    fromDate.set(from);
    toDate.set(to);
    co_await _load(from, to, Mode::filter);
}

QCoro::Task<void> ExpenseReportController::resetFilters()
{
    typeFilter.set(QString());
    fromDate.set(std::nullopt);
    toDate.set(std::nullopt);
    co_await _load(std::nullopt, std::nullopt, Mode::reset);
}

void ExpenseReportController::_applyExpenseTypeFilter()
{
    // Both sides are trimmed and lowercased, so a filter of " Monthly " matches a row typed
    // "monthly"; a blank filter shows every row.
    const QString key = typeFilter.get().trimmed().toLower();
    if (key.isEmpty()) {
        replaceRows(filteredRows, allRows.get());
    } else {
        QList<ExpenseReportRowModel> shown;
        for (const ExpenseReportRowModel &row : allRows.get())
            if (row.expenseType.trimmed().toLower() == key)
                shown.append(row);
        replaceRows(filteredRows, std::move(shown));
    }
    // The old index pointed into the previous list, so the selection returns to the first row.
    selectedIndex.set(0);
}

QList<ExpenseByNamePointModel> ExpenseReportController::topByName(const QString &otherLabel) const
{
    const QList<ExpenseByNamePointModel> &points = byNamePoints.get();
    if (points.size() <= 6)
        return points;
    // The first six points are the largest only while byNamePoints arrives sorted by amount,
    // largest first. With nine points the result has seven: six names, then one point holding the
    // summed amounts and shares of the last three.
    QList<ExpenseByNamePointModel> top = points.mid(0, 6);
    ExpenseByNamePointModel other{otherLabel, 0, 0};
    for (qsizetype i = 6; i < points.size(); ++i) {
        other.totalAmount += points.at(i).totalAmount;
        other.sharePercent += points.at(i).sharePercent;
    }
    top.append(other);
    return top;
}

QList<ExpenseMonthlyPointModel> ExpenseReportController::monthlyTrend() const
{
    const QList<ExpenseMonthlyPointModel> &points = monthlyPoints.get();
    QDate first;
    QDate last;
    // Without dates the trend is the six months ending with the current one: on 15 March 2024 it
    // runs from October 2023 to March 2024, even when there are no points.
    if (!fromDate.get() && !toDate.get()) {
        const QDate today = Clock::now().date();
        last = QDate(today.year(), today.month(), 1);
        first = last.addMonths(-5);
    } else if (points.isEmpty()) {
        return {};
    } else {
        first = monthOf(points.first().ym);
        last = monthOf(points.last().ym);
        // At most twelve months are shown, the latest ones. Points from 2022-01 to 2024-03 start
        // at 2023-04. This needs the points in ascending month order.
        if (first.addMonths(11) < last)
            first = last.addMonths(-11);
    }
    QHash<QString, double> totals;
    for (const ExpenseMonthlyPointModel &point : points)
        totals[point.ym] += point.totalAmount;
    QList<ExpenseMonthlyPointModel> trend;
    // Both ends are the first of a month, so the steps land exactly on the last one. A month
    // without a total is added as 0, which keeps the line free of gaps.
    for (QDate month = first; month <= last; month = month.addMonths(1)) {
        const QString key = month.toString(QStringLiteral("yyyy-MM"));
        trend.append({key, totals.value(key)});
    }
    return trend;
}

double ExpenseReportController::monthlyRunRate() const
{
    return _ExpensesReportService::monthlyRunRate(allRows.get(), fromDate.get(), toDate.get(), Clock::now().date());
}

double ExpenseReportController::biggestExpenseAmount() const
{
    // Takes the first point as the largest, the same order topByName depends on.
    return byNamePoints.get().isEmpty() ? 0 : byNamePoints.get().first().totalAmount;
}

QString ExpenseReportController::biggestExpenseName() const
{
    return byNamePoints.get().isEmpty() ? QStringLiteral("-") : byNamePoints.get().first().expenseName;
}

std::optional<ExpenseReportRowModel> ExpenseReportController::currentRow() const
{
    const QList<ExpenseReportRowModel> &shown = filteredRows.get();
    if (shown.isEmpty())
        return std::nullopt;
    // The index is brought into the list: with three rows, 7 gives the last row and -1 the first.
    // The empty case must return earlier, because clamp needs an upper bound not below the lower
    // one.
    return shown.at(std::clamp(selectedIndex.get(), 0, int(shown.size()) - 1));
}

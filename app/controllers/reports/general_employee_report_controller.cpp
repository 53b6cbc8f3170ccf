/*
 * Fetches the employees' sales rows for period 1 and, when one is set, period 2, sorts each list
 * by net sales and derives the search result, the totals, the chart points and the comparison
 * points from them. The period setters write the ranges first and then run loadAll, which
 * publishes both periods together or clears the rows when a fetch fails. The profit bundle follows
 * as a separate fetch once the rows are in place. Each fetch carries a generation number, so an
 * answer that a newer load has overtaken is dropped after its wait.
 */
#include "controllers/reports/general_employee_report_controller.h"

#include "controllers/reports/report_controller_base.h"
#include "core/utils/clock.h"
#include "services/reports_service.h"

#include <QPointer>

#include <algorithm>

namespace {

// Largest first. _topOf and chartPoints rely on this order, as they simply take the first rows
// whose sales are above 0.
void sortBySales(QList<GeneralEmployeeReportModel> &rows)
{
    // Equal net sales keep the query's order (name, then id).
    std::stable_sort(rows.begin(), rows.end(), [](const GeneralEmployeeReportModel &a, const GeneralEmployeeReportModel &b) {
        return a.totalSales > b.totalSales;
    });
}

double salesOf(const QList<GeneralEmployeeReportModel> &rows)
{
    double sum = 0;
    for (const GeneralEmployeeReportModel &r : rows)
        sum += r.totalSales;
    return sum;
}

// Only the field is folded here, so q must already be in lower case; an upper-case letter in q
// would never match.
bool containsFolded(const QString &field, const QString &q)
{
    return field.toLower().contains(q);
}

} // namespace

GeneralEmployeeReportController::GeneralEmployeeReportController(QObject *parent)
    : GeneralEmployeeReportController(
          [](Day from, Day to) { return ReportsService::getGeneralEmployeeReports(from, to); },
          [](Day from, Day to) { return ReportsService::getProfitBundle(from, to); }, parent)
{
}

GeneralEmployeeReportController::GeneralEmployeeReportController(FetchReports reports, FetchProfitBundle profitBundle,
                                                                 QObject *parent)
    : ReportDataController([] { return ReportControllerBase::hasReportPermission(QStringLiteral("reports_employees")); },
                           parent),
      _serviceReports(std::move(reports)),
      _serviceProfitBundle(std::move(profitBundle))
{
    // Loading from creation until the first load ends.
    isLoading.set(true);
}

void GeneralEmployeeReportController::onInit()
{
    // onInit cannot await, so the load is started here and runs on by itself; the empty callback
    // ignores its end.
    QCoro::connect(loadAll(), this, [] {});
}

// Resets what a row load fills, for a failed load as well as for _clearData. The ranges, the
// search text and the profit bundle stay.
void GeneralEmployeeReportController::_clearRows()
{
    allEmployees.set({});
    employees.set({});
    compareEmployees.set({});
    compareSalesById.set({});
    salesTotal.set(0.0);
    salesTotalB.set(0.0);
}

void GeneralEmployeeReportController::_clearData()
{
    _clearRows();
    // A bundle fetch still running now holds an old number and drops its answer, so it cannot
    // refill the data cleared here.
    ++profitGeneration_;
    profitBreakdown.set(nullptr);
    isProfitLoading.set(false);
}

std::pair<GeneralEmployeeReportController::Day, GeneralEmployeeReportController::Day>
GeneralEmployeeReportController::boundsOf(const EmployeeDateRange &r)
{
    if (r.isAllTime())
        return {std::nullopt, std::nullopt};
    return {r.start.date(), r.end.date()};
}

QCoro::Task<void> GeneralEmployeeReportController::loadAll()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // Both ranges are copied before the first wait, because a setter may change them while a fetch
    // is suspended; the two queries must belong to the same choice of periods.
    const EmployeeDateRange first = range.get();
    const std::optional<EmployeeDateRange> second = compareRange.get();
    QPointer<GeneralEmployeeReportController> self(this);
    const std::pair<Day, Day> bounds = boundsOf(first);
    Outcome<QList<GeneralEmployeeReportModel>> rowsA = co_await attempt(_serviceReports(bounds.first, bounds.second));
    // The controller may be destroyed during the wait. self is tested first, since _isCurrent may
    // be called only on a living object.
    if (!self || !_isCurrent(*generation))
        co_return;
    Outcome<QList<GeneralEmployeeReportModel>> rowsB;
    // Period 2 is queried only after period 1 succeeded, so when period 1 fails rowsB stays empty
    // and the error is taken from rowsA below.
    if (rowsA.value && second) {
        // A comparison period is always custom: both bounds go to the query.
        rowsB = co_await attempt(_serviceReports(Day(second->start.date()), Day(second->end.date())));
        if (!self || !_isCurrent(*generation))
            co_return;
    }
    const bool failed = !rowsA.value || (second && !rowsB.value);
    QString failure;
    if (!failed) {
        QList<GeneralEmployeeReportModel> a = std::move(*rowsA.value);
        sortBySales(a);
        // Summed before the list is moved into allEmployees, which leaves a unspecified.
        salesTotal.set(salesOf(a));
        allEmployees.set(std::move(a));
        if (second) {
            QList<GeneralEmployeeReportModel> b = std::move(*rowsB.value);
            sortBySales(b);
            QMap<QString, double> byId;
            for (const GeneralEmployeeReportModel &r : b)
                byId.insert(r.employeeId, r.totalSales); // a later row of the same id replaces an earlier one
            salesTotalB.set(salesOf(b));
            compareSalesById.set(byId);
            compareEmployees.set(std::move(b));
        } else {
            compareEmployees.set({});
            compareSalesById.set({});
            salesTotalB.set(0.0);
        }
        // The shown list is rebuilt from the new rows, so a search text entered earlier still
        // applies after a reload.
        _applySearchFilter();
    } else {
        failure = !rowsA.value ? rowsA.error : rowsB.error;
        // A successful load passes an empty text to _endLoad, so a failure without a message gets
        // this one to remain distinguishable.
        if (failure.isEmpty())
            failure = QStringLiteral("Exception");
        _clearRows();
    }
    _endLoad(failure);
    // The rows show before the profit figures: the bundle is started, not awaited.
    QCoro::connect(loadProfitBreakdown(), this, [] {});
}

QCoro::Task<void> GeneralEmployeeReportController::loadProfitBreakdown()
{
    // Counted up before the right is checked, so that a refused call also retires an older fetch
    // still running.
    const int generation = ++profitGeneration_;
    // An empty canView counts as a refusal; it is tested first because calling an empty
    // std::function throws.
    if (!canView || !canView()) {
        profitBreakdown.set(nullptr);
        isProfitLoading.set(false);
        emit changed();
        co_return;
    }
    isProfitLoading.set(true);
    emit changed();
    QPointer<GeneralEmployeeReportController> self(this);
    const std::pair<Day, Day> bounds = boundsOf(range.get());
    const Outcome<ProfitBreakdownData> bundle = co_await attempt(_serviceProfitBundle(bounds.first, bounds.second));
    // An overtaken call leaves isProfitLoading alone, because the flag now belongs to whoever
    // raised the generation.
    if (!self || generation != profitGeneration_)
        co_return;
    // A failed fetch sets no error text. It leaves a null bundle, for which profitFor and
    // invoicesOf give empty answers.
    profitBreakdown.set(bundle.value ? std::make_shared<const ProfitBreakdownData>(*bundle.value) : nullptr);
    isProfitLoading.set(false);
    emit changed();
}

EmployeeDateRange GeneralEmployeeReportController::presetRange(const QString &key)
{
    const QDate today = Clock::now().date();
    // Both ends are built from one reading of the clock, so midnight passing in between cannot
    // split them. The end is the start of today, which is enough because boundsOf hands only the
    // dates to the queries.
    const QDateTime midnight(today, QTime(0, 0));
    if (key == QLatin1String("today"))
        return {midnight, midnight, key};
    if (key == QLatin1String("thisWeek")) {
        // Monday is 1 … Sunday 7: a Sunday starts its own week, a Saturday goes back six days.
        return {QDateTime(today.addDays(-(today.dayOfWeek() % 7)), QTime(0, 0)), midnight, key};
    }
    if (key == QLatin1String("thisMonth"))
        return {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), midnight, key};
    return _allTimeRange();
}

EmployeeDateRange GeneralEmployeeReportController::_customRange(Dates from, Dates to)
{
    const QDateTime start = from ? *from : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime end = to ? *to : QDateTime(Clock::now().date(), QTime(0, 0));
    return {start, end, QStringLiteral("custom")};
}

QCoro::Task<void> GeneralEmployeeReportController::applyPreset(QString key)
{
    range.set(presetRange(key));
    compareRange.set(std::nullopt);
    co_await loadAll();
}

QCoro::Task<void> GeneralEmployeeReportController::applyPeriods(Dates firstFrom, Dates firstTo, Dates secondFrom,
                                                                Dates secondTo)
{
    range.set(_customRange(firstFrom, firstTo));
    // One day of period 2 is enough to switch the comparison on. With only secondTo given as 5
    // March 2024, period 2 runs from 1 January 2000 to that day.
    if (!secondFrom && !secondTo)
        compareRange.set(std::nullopt);
    else
        compareRange.set(_customRange(secondFrom, secondTo));
    co_await loadAll();
}

QCoro::Task<void> GeneralEmployeeReportController::resetPeriods()
{
    range.set(_allTimeRange());
    compareRange.set(std::nullopt);
    co_await loadAll();
}

void GeneralEmployeeReportController::onSearchChanged(const QString &text)
{
    searchQuery.set(text);
    _applySearchFilter();
    emit changed();
}

void GeneralEmployeeReportController::clearSearch() { onSearchChanged(QString()); }

void GeneralEmployeeReportController::_applySearchFilter()
{
    // A text of blanks only becomes empty here and shows everyone.
    const QString q = searchQuery.get().trimmed().toLower();
    if (q.isEmpty()) {
        employees.set(allEmployees.get());
        return;
    }
    // The matches keep the order of allEmployees, so the search result is sorted by net sales too.
    QList<GeneralEmployeeReportModel> found;
    for (const GeneralEmployeeReportModel &r : allEmployees.get())
        if (containsFolded(r.employeeName, q) || containsFolded(r.idNumber, q) || containsFolded(r.employeeId, q)
            || containsFolded(r.email, q) || containsFolded(r.phone1, q) || containsFolded(r.phone2, q))
            found.append(r);
    employees.set(std::move(found));
}

// Counts over all loaded rows, whatever the search shows.
int GeneralEmployeeReportController::activeCount() const
{
    return int(std::count_if(allEmployees.get().cbegin(), allEmployees.get().cend(),
                             [](const GeneralEmployeeReportModel &r) { return r.isActive; }));
}

// The rows must already be sorted by sortBySales. If nobody sold more than 0 there is no top
// employee, even when the list has rows.
std::optional<GeneralEmployeeReportModel> GeneralEmployeeReportController::_topOf(const QList<GeneralEmployeeReportModel> &rows)
{
    for (const GeneralEmployeeReportModel &r : rows)
        if (r.totalSales > 0)
            return r;
    return std::nullopt;
}

QList<EmployeeSalesPoint> GeneralEmployeeReportController::chartPoints(int n) const
{
    QList<EmployeeSalesPoint> points;
    for (const GeneralEmployeeReportModel &r : allEmployees.get()) {
        // Tested before appending, so an n of 0 or less gives an empty list.
        if (points.size() >= n)
            break;
        if (r.totalSales > 0)
            points.append(EmployeeSalesPoint{r.displayName(), r.totalSales});
    }
    return points;
}

QList<EmployeeComparePoint> GeneralEmployeeReportController::comparePoints() const
{
    const QMap<QString, double> &b = compareSalesById.get();
    QList<EmployeeComparePoint> records;
    for (const GeneralEmployeeReportModel &r : allEmployees.get()) {
        const double salesA = r.totalSales;
        const double salesB = b.value(r.employeeId, 0.0);
        // One period above 0 is enough to stay: sales of -50 and 20 are kept, 0 and -10 are
        // skipped. An id without a row in period 2 counts as 0 there.
        if (!(salesA > 0) && !(salesB > 0))
            continue;
        const QString name = r.employeeName.trimmed();
        records.append(EmployeeComparePoint{r.employeeId, name.isEmpty() ? r.employeeId : name, salesA, salesB});
    }
    // Sales of (500, 100), (500, 300) and (200, 900) end as (500, 300), (500, 100), (200, 900):
    // period 2 decides only between equal period 1 values.
    std::stable_sort(records.begin(), records.end(), [](const EmployeeComparePoint &x, const EmployeeComparePoint &y) {
        if (x.netSalesA != y.netSalesA)
            return x.netSalesA > y.netSalesA;
        return x.netSalesB > y.netSalesB;
    });
    // Cut after sorting, so that a tie at the eighth place is settled by period 2 and not by the
    // incoming order.
    if (records.size() > 8)
        records.resize(8);
    return records;
}

// No bundle yet and an employee missing from the bundle give the same empty answer; a caller that
// must tell them apart has to look at profitBreakdown.
std::optional<EmployeeProfitRow> GeneralEmployeeReportController::profitFor(const QString &employeeId) const
{
    const Bundle &bundle = profitBreakdown.get();
    if (!bundle)
        return std::nullopt;
    for (const EmployeeProfitRow &row : bundle->employees)
        if (row.employeeKey == employeeId)
            return row;
    return std::nullopt;
}

QList<InvoiceProfitRow> GeneralEmployeeReportController::invoicesOf(const QString &employeeKey) const
{
    const Bundle &bundle = profitBreakdown.get();
    return bundle ? bundle->invoicesOf(employeeKey) : QList<InvoiceProfitRow>{};
}

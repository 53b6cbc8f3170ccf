/*
 * Loads the whole report with four reads, after which the rows and the chart can be reloaded
 * separately. Rows pass through three stages: initialRows holds the unfiltered answer, baseRows
 * the rows of the current filter, and visibleRows what the search leaves of them. The search runs
 * in memory, so it is applied again when baseRows gets new rows. Row loads and chart loads have
 * separate counters, and a load whose number is no longer the latest drops its answer after the
 * await.
 */
#include "controllers/reports/supplier_purchase_report_controller.h"

#include "controllers/reports/report_controller_base.h"
#include "core/localization/access_texts.h"
#include "services/reports_service.h"

#include <QPointer>

#include <algorithm>

SupplierPurchaseReportController::SupplierPurchaseReportController(QObject *parent)
    : ReportDataController([] { return ReportControllerBase::hasReportPermission(QStringLiteral("reports_suppliers")); },
                           parent),
      fetchSummary(&ReportsService::getSupplierPurchaseSummary),
      fetchOptions(&ReportsService::getSupplierPurchaseSearchOptions),
      fetchRows([](Dates from, std::optional<QString> supplierId, Dates to) {
          // The supplier id sits between the two dates here, whereas _loadFilteredRows takes it
          // last. Both dates have the same type, so swapping them would still compile.
          return ReportsService::getSupplierPurchaseRows(from, std::move(supplierId), to);
      }),
      fetchChart(&ReportsService::getSupplierPurchaseChartPoints)
{
    // A new report shows its loading state until the first answer.
    isLoading.set(true);
}

void SupplierPurchaseReportController::onInit()
{
    QCoro::connect(loadInitialData(), this, [] {});
}

// Empties the loaded data only: the chosen dates, supplier, chart period and search text stay as
// they are.
void SupplierPurchaseReportController::_clearData()
{
    summary.set(SupplierPurchaseSummaryModel::zero);
    initialRows.set({});
    baseRows.set({});
    visibleRows.set({});
    chartPoints.set({});
    supplierOptions.set({});
    searchResults.set({});
}

// Looks at visibleRows, not baseRows, so a search without matches counts as having no rows. A
// non-zero total or a single chart point is still enough to make the report not blank.
bool SupplierPurchaseReportController::isBlank() const
{
    const SupplierPurchaseSummaryModel &s = summary.get();
    return s.numberOfInvoices == 0 && s.totalPurchaseValue == 0 && s.invoiceDiscounts == 0 && s.paymentDiscounts == 0
        && visibleRows.get().isEmpty() && chartPoints.get().isEmpty();
}

QCoro::Task<void> SupplierPurchaseReportController::loadInitialData()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // A filter or chart period chosen while this load runs wins over its rows and points.
    const int rowsGeneration = ++rowsGeneration_;
    const int chartGeneration = ++chartGeneration_;
    QPointer<SupplierPurchaseReportController> self(this);
    // All four reads are started before the first is awaited, so they can overlap instead of
    // adding up their waiting times.
    auto summaryRun = attempt(fetchSummary());
    auto optionsRun = attempt(fetchOptions());
    auto rowsRun = attempt(fetchRows(std::nullopt, std::nullopt, std::nullopt));
    auto chartRun = attempt(fetchChart(SupplierPurchaseChartPeriod::daily));
    const Outcome<SupplierPurchaseSummaryModel> s = co_await std::move(summaryRun);
    const Outcome<QList<SupplierPurchaseSearchModel>> options = co_await std::move(optionsRun);
    const Outcome<QList<SupplierPurchaseListItemModel>> rows = co_await std::move(rowsRun);
    const Outcome<QList<SupplierPurchaseChartPointModel>> points = co_await std::move(chartRun);
    if (!self || !_isCurrent(*generation))
        co_return;
    // The load succeeds only as a whole. The first error in the order summary, options, rows,
    // chart is reported: if options and chart both fail, the options error is shown. A null string
    // means that nothing failed.
    QString failure = !s.value ? s.error : !options.value ? options.error : !rows.value ? rows.error : !points.value ? points.error : QString();
    if (failure.isNull()) {
        summary.set(*s.value);
        supplierOptions.set(*options.value);
        initialRows.set(*rows.value);
        // If this load took number 3 and a filter has since raised the counter to 4, baseRows is
        // left to that filter. initialRows is stored regardless, because resetFilters restores
        // from it.
        if (rowsGeneration == rowsGeneration_)
            baseRows.set(*rows.value);
        if (chartGeneration == chartGeneration_)
            chartPoints.set(*points.value);
        // Text may have been typed while the reads ran, so the new rows go through the current
        // query.
        _applySearchFilter();
    } else {
        _clearData();
    }
    _endLoad(failure);
}

void SupplierPurchaseReportController::_applySearchFilter()
{
    const QString q = searchQuery.get().trimmed().toLower();
    if (q.isEmpty()) {
        // Without a query the rows keep the order of baseRows and no suggestions are offered.
        visibleRows.set(baseRows.get());
        searchResults.set({});
        emit changed();
        return;
    }
    // Each name is lower-cased once, then the matches are sorted by that key.
    QList<std::pair<QString, const SupplierPurchaseListItemModel *>> keyed;
    for (const SupplierPurchaseListItemModel &row : baseRows.get()) {
        QString key = row.supplierName.toLower();
        if (key.contains(q))
            keyed.append({std::move(key), &row});
    }
    // Names are compared by character value, not by locale rules, and suppliers with equal keys
    // keep their baseRows order. The pairs point into baseRows, so it must not change before the
    // rows are copied out below.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<SupplierPurchaseListItemModel> rows;
    QList<SupplierPurchaseSearchModel> results;
    rows.reserve(keyed.size());
    results.reserve(keyed.size());
    for (const auto &[key, row] : keyed) {
        rows.append(*row);
        results.append(SupplierPurchaseSearchModel::fromListItem(*row));
    }
    visibleRows.set(std::move(rows));
    searchResults.set(std::move(results));
    emit changed();
}

void SupplierPurchaseReportController::onSearchChanged(const QString &text)
{
    searchQuery.set(text);
    _applySearchFilter();
}

void SupplierPurchaseReportController::clearSearch()
{
    searchQuery.set(QString());
    _applySearchFilter();
}

void SupplierPurchaseReportController::selectSearchSupplier(SupplierPurchaseSearchModel option)
{
    searchQuery.set(option.displayName());
    searchResults.set({});
    QList<SupplierPurchaseListItemModel> rows;
    // Matches by id, not by the name now in the search box, so two suppliers with similar names
    // are not mixed. For that reason _applySearchFilter is not called here.
    for (const SupplierPurchaseListItemModel &row : baseRows.get())
        if (row.supplierId == option.supplierId)
            rows.append(row);
    visibleRows.set(std::move(rows));
    emit changed();
}

bool SupplierPurchaseReportController::_allowed()
{
    // An unset canView counts as a refusal.
    if (canView && canView())
        return true;
    _clearData();
    errorMessage.set(AccessTexts::accessDeniedMessage());
    emit changed();
    return false;
}

QCoro::Task<void> SupplierPurchaseReportController::refreshChartPeriod(SupplierPurchaseChartPeriod period)
{
    // The period is stored before the permission check, so the choice is kept even when the load
    // is refused.
    chartPeriod.set(period);
    if (!_allowed())
        co_return;
    const int generation = ++chartGeneration_;
    isChartLoading.set(true);
    emit changed();
    QPointer<SupplierPurchaseReportController> self(this);
    const Outcome<QList<SupplierPurchaseChartPointModel>> points = co_await attempt(fetchChart(period));
    // An outdated load leaves the loading flag alone too, since the newer load is still using it.
    if (!self || generation != chartGeneration_)
        co_return;
    if (points.value) {
        chartPoints.set(*points.value);
    } else {
        errorMessage.set(points.error);
        // A failed chart read empties the chart but leaves the totals and rows in place.
        chartPoints.set({});
    }
    isChartLoading.set(false);
    emit changed();
}

QCoro::Task<void> SupplierPurchaseReportController::applySuppliersFilter(Dates from, Dates to)
{
    filterMode.set(SupplierPurchaseFilterMode::suppliers);
    selectedSupplier.set(std::nullopt);
    fromDate.set(from);
    toDate.set(to);
    co_await _loadFilteredRows(from, to, std::nullopt);
}

QCoro::Task<void> SupplierPurchaseReportController::applySingleSupplierFilter(Dates from, SupplierPurchaseSearchModel supplier, Dates to)
{
    filterMode.set(SupplierPurchaseFilterMode::supplier);
    // The id is copied first because the next statement moves the supplier away.
    const QString id = supplier.supplierId;
    selectedSupplier.set(std::move(supplier));
    fromDate.set(from);
    toDate.set(to);
    co_await _loadFilteredRows(from, to, id);
}

QCoro::Task<void> SupplierPurchaseReportController::_loadFilteredRows(Dates from, Dates to, std::optional<QString> supplierId)
{
    if (!_allowed())
        co_return;
    const int generation = ++rowsGeneration_;
    isRowsLoading.set(true);
    errorMessage.set(QString());
    emit changed();
    QPointer<SupplierPurchaseReportController> self(this);
    const Outcome<QList<SupplierPurchaseListItemModel>> rows = co_await attempt(fetchRows(from, std::move(supplierId), to));
    if (!self || generation != rowsGeneration_)
        co_return;
    if (rows.value) {
        baseRows.set(*rows.value);
        // Goes through the search again, so a query entered earlier also narrows the newly
        // filtered rows.
        _applySearchFilter();
    } else {
        errorMessage.set(rows.error);
        // Old rows are removed on failure, otherwise they would appear to belong to the filter
        // just chosen.
        baseRows.set({});
        visibleRows.set({});
        searchResults.set({});
    }
    isRowsLoading.set(false);
    emit changed();
}

void SupplierPurchaseReportController::resetFilters()
{
    // A row load still running is outdated by the reset.
    ++rowsGeneration_;
    isRowsLoading.set(false);
    filterMode.set(SupplierPurchaseFilterMode::suppliers);
    selectedSupplier.set(std::nullopt);
    fromDate.set(std::nullopt);
    toDate.set(std::nullopt);
    // Restores the all-time rows from memory without another fetch. The search text is not reset
    // and still applies to them.
    baseRows.set(initialRows.get());
    _applySearchFilter();
}

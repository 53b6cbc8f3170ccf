/*
 * Lets the user find a customer by typing, then loads that customer's movement report and prepares
 * its orders and chart values for display. Typed text waits on a timer before _runSearch asks for
 * matches, and selectCustomer stores the choice and loads the report. Searches and report loads
 * each carry their own sequence number, so a late answer to an older request is dropped. Changing
 * the text away from the selected name drops both the selection and its report.
 */
#include "controllers/reports/customer_movement_report_controller.h"

#include "controllers/reports/report_controller_base.h"
#include "services/reports_service.h"

#include <QPointer>

#include <algorithm>

CustomerMovementReportController::CustomerMovementReportController(QObject *parent)
    : ReportDataController([] { return ReportControllerBase::hasReportPermission(QStringLiteral("reports_customers")); },
                           parent),
      fetchSearch(&ReportsService::searchCustomersForMovementReport),
      fetchReport([](QString id, std::optional<QDateTime> start, std::optional<QDateTime> end) {
          return ReportsService::getCustomerMovementReport(std::move(id), start, end);
      })
{
    // The timer fires once after typing pauses and searches for pendingQuery_ as it stands at that
    // moment.
    searchDebounce_.setSingleShot(true);
    connect(&searchDebounce_, &QTimer::timeout, this, [this] { QCoro::connect(_runSearch(pendingQuery_), this, [] {}); });
}

CustomerMovementReportController::~CustomerMovementReportController() = default;

void CustomerMovementReportController::onClose()
{
    searchDebounce_.stop();
}

void CustomerMovementReportController::_clearLoadedReportData()
{
    orders.set({});
    chartPoints.set({});
    summary.set(CustomerMovementSummaryModel::empty);
    currentOrderIndex.set(0);
}

void CustomerMovementReportController::onSearchChanged(const QString &text)
{
    const QString q = text.trimmed();
    // The text is published as typed, while the trimmed form is used for comparing and searching.
    searchQuery.set(text);
    const std::optional<CustomerMovementSearchModel> selected = selectedCustomer.get();
    // With "Customer A" selected, the same text with spaces around it keeps the report; shortening
    // it to "Customer" drops the selection and starts a search.
    const bool differs = selected && q != selected->displayName();
    if (differs) {
        _clearLoadedReportData();
        selectedCustomer.set(std::nullopt);
    }
    if (!selected || differs) {
        // The stop also matters for empty text, which starts no new search and must not let the
        // pending one fire. Otherwise each keystroke restarts the full delay.
        searchDebounce_.stop();
        if (!q.isEmpty()) {
            pendingQuery_ = q;
            searchDebounce_.start(searchDelayMs);
            emit changed();
            return;
        }
    }
    // Reached when the text is empty or still names the selected customer; in both cases there is
    // nothing to suggest.
    searchResults.set({});
    isSearching.set(false);
    emit changed();
}

QCoro::Task<void> CustomerMovementReportController::_runSearch(QString query)
{
    // The number is taken before the permission check, so a refused search also outdates the one
    // before it. An unset canView counts as no permission.
    const int seq = ++searchSeq_;
    if (!canView || !canView()) {
        searchResults.set({});
        isSearching.set(false);
        emit changed();
        co_return;
    }
    isSearching.set(true);
    emit changed();
    QPointer<CustomerMovementReportController> self(this);
    const Outcome<QList<CustomerMovementSearchModel>> found = co_await attempt(fetchSearch(query));
    // Testing self first keeps searchSeq_ from being read on a destroyed controller.
    if (!self || seq != searchSeq_)
        co_return;
    // A failed search shows an empty result list and sets no error message here.
    searchResults.set(found.value ? *found.value : QList<CustomerMovementSearchModel>{});
    isSearching.set(false);
    emit changed();
}

QCoro::Task<void> CustomerMovementReportController::selectCustomer(CustomerMovementSearchModel customer)
{
    // The name is read before customer is moved from, and the selection is stored before the load,
    // which reads it from selectedCustomer.
    searchQuery.set(customer.displayName());
    selectedCustomer.set(std::move(customer));
    searchResults.set({});
    currentOrderIndex.set(0);
    emit changed();
    co_await loadSelectedCustomerReport();
}

QCoro::Task<void> CustomerMovementReportController::loadSelectedCustomerReport()
{
    const std::optional<CustomerMovementSearchModel> customer = selectedCustomer.get();
    if (!customer) {
        _clearLoadedReportData();
        emit changed();
        co_return;
    }
    // Without a generation no load was begun, so there is no loading state to end.
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    // From the start of the first day; the service takes the last day whole.
    std::optional<QDateTime> start, end;
    if (fromDate.get())
        start = QDateTime(*fromDate.get(), QTime(0, 0));
    if (toDate.get())
        end = QDateTime(*toDate.get(), QTime(0, 0));
    QPointer<CustomerMovementReportController> self(this);
    const Outcome<CustomerMovementReportData> report = co_await attempt(fetchReport(customer->customerId, start, end));
    if (!self || !_isCurrent(*generation))
        co_return;
    // The customer was let go (the search text changed or the selection was cleared) meanwhile.
    const std::optional<CustomerMovementSearchModel> now = selectedCustomer.get();
    // The generation is still current here, so this load has to end the loading state itself. It
    // does so without an error and leaves the report data untouched.
    if (!now || now->customerId != customer->customerId) {
        _endLoad(QString());
        co_return;
    }
    if (report.value) {
        summary.set(report.value->summary);
        orders.set(report.value->orders);
        chartPoints.set(report.value->chartPoints);
        currentOrderIndex.set(0);
    } else {
        // A failed load clears the figures, so those of an earlier load don't stand beside the
        // error.
        _clearLoadedReportData();
    }
    _endLoad(report.value ? QString() : report.error);
}

void CustomerMovementReportController::clearSelection()
{
    searchDebounce_.stop();
    // A search or a report load still running is outdated.
    ++searchSeq_;
    // The outdated search returns without touching isSearching, so it is reset here. A running
    // report load notices the missing selection after its await and ends itself.
    isSearching.set(false);
    searchQuery.set(QString());
    searchResults.set({});
    errorMessage.set(QString());
    selectedCustomer.set(std::nullopt);
    _clearLoadedReportData();
    emit changed();
}

QCoro::Task<void> CustomerMovementReportController::applyDateFilter(std::optional<QDate> from, std::optional<QDate> to)
{
    // The days are stored even when no customer is selected, and the next selection loads with
    // them.
    fromDate.set(from);
    toDate.set(to);
    currentOrderIndex.set(0);
    emit changed();
    if (selectedCustomer.get())
        co_await loadSelectedCustomerReport();
}

QCoro::Task<void> CustomerMovementReportController::resetFilters()
{
    co_await applyDateFilter(std::nullopt, std::nullopt);
}

QList<QPointF> CustomerMovementReportController::chartData() const
{
    // With no points the chart still gets one point at the origin, matched by the single "-" title
    // in chartBottomTitles. Otherwise both lists follow the order of chartPoints, so an index
    // means the same bucket in each.
    if (chartPoints.get().isEmpty())
        return {QPointF(0, 0)};
    QList<QPointF> data;
    for (const CustomerMovementChartPointModel &p : chartPoints.get())
        data.append(QPointF(p.discountTotal, p.expenseTotal));
    return data;
}

QStringList CustomerMovementReportController::chartBottomTitles() const
{
    if (chartPoints.get().isEmpty())
        return {QStringLiteral("-")};
    QStringList titles;
    for (const CustomerMovementChartPointModel &p : chartPoints.get())
        titles.append(p.bucketDate.toString(QStringLiteral("dd/MM")));
    return titles;
}

double CustomerMovementReportController::chartMaxY() const
{
    double m = 0;
    for (const CustomerMovementChartPointModel &p : chartPoints.get())
        m = std::max(m, p.discountTotal + p.expenseTotal);
    // Leaves a fifth of headroom above the highest sum of discount and expense: 40 and 10 give 50,
    // so the axis ends at 60. With no positive sum it ends at 10, which keeps the axis from having
    // zero height.
    return m > 0 ? 1.2 * m : 10;
}

std::optional<CustomerMovementOrderModel> CustomerMovementReportController::currentOrder() const
{
    const QList<CustomerMovementOrderModel> &list = orders.get();
    // The empty case must leave first, since std::clamp needs a lower bound no greater than the
    // upper one. With 3 orders, an index of 5 gives the last order, at index 2.
    if (list.isEmpty())
        return std::nullopt;
    return list.at(std::clamp(currentOrderIndex.get(), 0, int(list.size()) - 1));
}

/*
 * Keeps the general customer report: the customer list with its sorting and filters, the
 * receivable and its aging, and a sales chart for a date range. loadAll reads customers, guest id
 * and aged debts together and publishes them as one set, then loads the chart, which has its own
 * generation counter because range and guest changes reload it alone. The list is shown through
 * indices into customers. Lowercased search texts and sorted orders are cached and rebuilt on the
 * next use after customers changes, so those indices must not be kept across such a change.
 */
#include "controllers/reports/general_customer_report_controller.h"

#include "controllers/reports/report_controller_base.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "services/reports_service.h"
#include "services/zakat/zakat_service.h"

#include <QPointer>

#include <algorithm>

namespace {

// Between a customer's search texts when they are searched at once.
constexpr QChar kSeparator(0x1);

} // namespace

GeneralCustomerReportController::GeneralCustomerReportController(QObject *parent)
    : ReportDataController([] { return ReportControllerBase::hasReportPermission(QStringLiteral("reports_customers")); },
                           parent),
      fetchCustomers(&ReportsService::getGeneralCustomerReports),
      fetchGuestId(&ReportsService::getGuestCustomerId),
      fetchSalesPoints(&ReportsService::getCustomerSalesPoints),
      fetchAgedDebts([]() -> QCoro::Task<QList<ZakatCustomerDebt>> {
          const std::optional<QString> org = SessionContext::organizationId();
          // Without an organization the answer is an empty list and not a failure, so loadAll
          // still accepts the customers.
          if (!org)
              co_return QList<ZakatCustomerDebt>{};
          co_return co_await ZakatService::loadCustomerDebts(*org, LocalIso::todayEnd());
      })
{
    fetchStatement = [](QString id, QString name, std::optional<QDate> start, std::optional<QDate> end, bool detailed) {
        return ReportsService::getCustomerStatement(std::move(id), std::move(name), start, end, detailed);
    };
    // Marks the cached keys stale on a change of customers; the rebuild waits until rowKeys is
    // next called, so several changes in a row cost one rebuild.
    connect(&customers, &ObservableBase::changed, this, [this] { rowKeysStale_ = true; });
}

QString GeneralCustomerReportController::statementContext() const
{
    return QStringLiteral("GeneralCustomerReportController._loadStatement");
}

void GeneralCustomerReportController::_clearData()
{
    customers.set({});
    guestCustomerId.reset();
    agedBuckets_.clear();
    salesPoints.set({});
    salesTotal.set(0.0);
}

void GeneralCustomerReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

QCoro::Task<void> GeneralCustomerReportController::loadAll()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    QPointer<GeneralCustomerReportController> self(this);
    // All three reads are started before the first is awaited, so the wait is about that of the
    // slowest and not the sum.
    auto rowsRun = attempt(fetchCustomers());
    auto guestRun = attempt(fetchGuestId());
    auto agedRun = attempt(fetchAgedDebts());
    const Outcome<QList<GeneralCustomerReportModel>> rows = co_await std::move(rowsRun);
    const Outcome<std::optional<QString>> guest = co_await std::move(guestRun);
    const Outcome<QList<ZakatCustomerDebt>> aged = co_await std::move(agedRun);
    // Checked once after the last wait, before any member is used: the controller may be gone or a
    // newer load may have begun.
    if (!self || !_isCurrent(*generation))
        co_return;
    // One failed read rejects all three answers, and the previous set stays in place, so balances,
    // guest and aging are not mixed from different loads. The first failure in this order is the
    // one reported.
    const QString failure = !rows.value ? rows.error : !guest.value ? guest.error : !aged.value ? aged.error : QString();
    if (failure.isNull()) {
        // The guest id and the buckets are set before customers, because setting customers
        // notifies listeners, and those that then ask for totals or aging read both.
        guestCustomerId = *guest.value;
        agedBuckets_.clear();
        for (const ZakatCustomerDebt &debt : *aged.value)
            agedBuckets_.insert(debt.customerId, debt.aging.buckets());
        customers.set(*rows.value);
    }
    _endLoad(failure);
    // The chart comes after the guest id is known, since _loadChart needs it to leave out the
    // guest's sales. It is loaded even when the set above failed.
    co_await _loadChart();
}

QCoro::Task<void> GeneralCustomerReportController::_loadChart()
{
    // The right is checked here again because range and guest changes call this method without
    // passing through _beginLoad.
    if (!canView || !canView())
        co_return;
    // Two quick range changes take, say, generations 5 and 6; when the answer to 5 arrives the
    // counter is at 6 and that answer is dropped, whichever comes first.
    const int generation = ++chartGeneration_;
    const CustomerDateRange r = range.get();
    QPointer<GeneralCustomerReportController> self(this);
    // The range is cut to calendar days here, so the times of day in a custom range do not narrow
    // the chart.
    const Outcome<QList<CustomerSalesPointModel>> answer = co_await attempt(fetchSalesPoints(r.start.date(), r.end.date()));
    // A failed load keeps the chart in hand; an older answer is dropped.
    if (!self || generation != chartGeneration_ || !answer.value)
        co_return;
    // Read after the wait, so a guest toggle made during the load counts. The test for a known id
    // also guards the dereference in the loop.
    const bool leaveGuest = hideGuest.get() && guestCustomerId.has_value();
    QList<CustomerSalesPointModel> kept;
    double total = 0;
    for (const CustomerSalesPointModel &p : *answer.value) {
        // Customers with zero net sales or a blank name are left out of both the points and the
        // total. Negative net sales stay: 500, 0 and -80 give two points and a total of 420.
        if (p.netSales == 0 || p.customerName.trimmed().isEmpty() || (leaveGuest && p.customerId == *guestCustomerId))
            continue;
        kept.append(p);
        total += p.netSales;
    }
    salesPoints.set(std::move(kept));
    salesTotal.set(total);
    // Sent after both the points and their total are set, so a listener sees the two in agreement.
    emit changed();
}

QCoro::Task<void> GeneralCustomerReportController::applyPreset(QString key)
{
    range.set(presetRange(key));
    // Announces the new range at once; the chart keeps its old points until the load below
    // answers.
    emit changed();
    co_await _loadChart();
}

QCoro::Task<void> GeneralCustomerReportController::applyRange(QDateTime from, QDateTime to)
{
    range.set(CustomerDateRange{from, to, QStringLiteral("custom")});
    emit changed();
    co_await _loadChart();
}

void GeneralCustomerReportController::setSort(CustomerListSort value)
{
    sort.set(value);
    emit changed();
}

void GeneralCustomerReportController::setListSearch(const QString &text)
{
    listSearch.set(text);
    // Typing in the list search sends listChanged and not changed, so listeners can tell it from
    // the wider changes; nothing is reloaded.
    emit listChanged();
}

void GeneralCustomerReportController::toggleOnlyDebtors()
{
    onlyDebtors.set(!onlyDebtors.get());
    emit changed();
}

void GeneralCustomerReportController::toggleHideGuest()
{
    hideGuest.set(!hideGuest.get());
    emit changed();
    // The list drops or shows the guest when it is next asked for, but the chart must be read
    // again, because _loadChart discards the guest's points instead of keeping them.
    QCoro::connect(_loadChart(), this, [] {});
}

const std::vector<GeneralCustomerReportController::RowKeys> &GeneralCustomerReportController::rowKeys() const
{
    // The keys are built on demand in a const method. Entry i belongs to customer i, so keys and
    // rows share their indices.
    if (rowKeysStale_) {
        const QList<GeneralCustomerReportModel> &rows = customers.get();
        rowKeys_.clear();
        rowKeys_.reserve(rows.size());
        for (const GeneralCustomerReportModel &c : rows) {
            RowKeys k;
            // The name keeps its letter case for sorting by name; the search uses lowercased
            // copies, matching the lowercased text typed.
            k.name = c.displayName();
            k.searchTexts = {k.name.toLower(), c.nickname.toLower(), c.mobile1.toLower(), c.mobile2.toLower(),
                             c.customerId.toLower()};
            // The separator stops a match from running across two texts: with "ali" and "ben" side
            // by side, a search for "ib" finds nothing.
            k.haystack = k.searchTexts.join(kSeparator);
            rowKeys_.push_back(std::move(k));
        }
        // The sorted orders hold indices into the earlier list, so they are dropped together with
        // the keys; kept, they could point past the end of a shorter list.
        for (std::vector<qsizetype> &ordered : orders_)
            ordered.clear();
        rowKeysStale_ = false;
    }
    return rowKeys_;
}

const std::vector<qsizetype> &GeneralCustomerReportController::order(CustomerListSort by) const
{
    const std::vector<RowKeys> &keys = rowKeys(); // drops the orders of an earlier list
    const QList<GeneralCustomerReportModel> &rows = customers.get();
    // The sort's enum value is the slot, so orders_ needs a slot for each value of
    // CustomerListSort.
    std::vector<qsizetype> &ordered = orders_[size_t(by)];
    // An empty order means not sorted yet. An empty customer list has to be tested as well, since
    // its order is empty however often it is built.
    if (!ordered.empty() || rows.isEmpty())
        return ordered;
    // Sorts indices instead of the customers themselves: balances 50, 200 and 0 give the order 1,
    // 0, 2 for the largest first. Customers that compare equal keep their loaded order.
    ordered.resize(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        ordered[size_t(i)] = i;
    switch (by) {
    case CustomerListSort::balanceDesc:
        std::stable_sort(ordered.begin(), ordered.end(), [&rows](qsizetype a, qsizetype b) { return rows.at(a).balance > rows.at(b).balance; });
        break;
    case CustomerListSort::balanceAsc:
        std::stable_sort(ordered.begin(), ordered.end(), [&rows](qsizetype a, qsizetype b) { return rows.at(a).balance < rows.at(b).balance; });
        break;
    case CustomerListSort::nameAsc:
        // Plain UTF-16 code units: upper case before lower case, no folding of any script.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys.at(size_t(a)).name < keys.at(size_t(b)).name; });
        break;
    }
    return ordered;
}

std::vector<qsizetype> GeneralCustomerReportController::filteredIndices() const
{
    const QList<GeneralCustomerReportModel> &rows = customers.get();
    const QString q = listSearch.get().trimmed().toLower();
    const std::vector<RowKeys> &keys = rowKeys();
    const bool leaveGuest = hideGuest.get();
    const bool debtors = onlyDebtors.get();
    // The whole list is put in each order once; a search keeps the matches in that order (which is
    // the order that sorting the matches alone would give, the sorts being stable).
    // One search in the joined texts of a customer, unless the text typed holds the separator.
    const bool joined = !q.contains(kSeparator);
    std::vector<qsizetype> shown;
    for (const qsizetype i : order(sort.get())) {
        const GeneralCustomerReportModel &c = rows.at(i);
        // Only balances above 0 count as debtors, so settled customers and those in credit drop
        // out when that filter is on.
        if ((leaveGuest && isGuest(c)) || (debtors && c.balance <= 0))
            continue;
        if (!q.isEmpty()) {
            const RowKeys &k = keys.at(size_t(i));
            // Typed text that holds the separator could match across two joined texts, so in that
            // case each text is searched by itself.
            const bool found = joined ? k.haystack.contains(q)
                                      : std::any_of(k.searchTexts.cbegin(), k.searchTexts.cend(),
                                                    [&q](const QString &s) { return s.contains(q); });
            if (!found)
                continue;
        }
        // The value kept is the position in customers, not in the shown list; callers must look it
        // up there.
        shown.push_back(i);
    }
    return shown;
}

QList<GeneralCustomerReportModel> GeneralCustomerReportController::filteredCustomers() const
{
    const QList<GeneralCustomerReportModel> &rows = customers.get();
    QList<GeneralCustomerReportModel> shown;
    for (const qsizetype i : filteredIndices())
        shown.append(rows.at(i));
    return shown;
}

double GeneralCustomerReportController::totalReceivable() const
{
    QList<CustomerBalance> balances;
    balances.reserve(customers.get().size());
    // Goes through all customers, so the search, the debtor filter and the hidden guest do not
    // change the total. The guest is marked for Receivables, which gets the counting rule as its
    // second argument.
    for (const GeneralCustomerReportModel &c : customers.get())
        balances.append({c.balance, isGuest(c)});
    return Receivables::total(balances, kReceivablesCount);
}

CustomerAgingBuckets GeneralCustomerReportController::aging() const
{
    // Each debtor's open debts as zakat ages them (its debits matched first in, first out by its
    // credits, each open part by the days since its own date), in the report's four buckets: the
    // last holds zakat's 91-120 and over 120 days. A debt of no dated row is the oldest, as there.
    CustomerAgingBuckets b;
    // Sums the whole customer list regardless of the list filters; customers without a debt and
    // the guest add nothing.
    for (const GeneralCustomerReportModel &c : customers.get()) {
        const CustomerAgingBuckets one = agingOf(c);
        b.upTo30Days += one.upTo30Days;
        b.days31To60 += one.days31To60;
        b.days61To90 += one.days61To90;
        b.over90Days += one.over90Days;
    }
    return b;
}

CustomerAgingBuckets GeneralCustomerReportController::agingOf(const GeneralCustomerReportModel &c) const
{
    CustomerAgingBuckets b;
    if (c.balance <= 0 || isGuest(c))
        return b;
    const auto aged = agedBuckets_.constFind(c.customerId);
    if (aged == agedBuckets_.cend()) {
        // A debtor without aged debts puts the whole balance in the oldest bucket: a balance of
        // 240 shows as 240 over 90 days.
        b.over90Days = c.balance;
        return b;
    }
    // The five zakat amounts become four: 100, 50, 0, 30 and 20 give 100, 50, 0 and 50.
    b.upTo30Days = aged->at(0);
    b.days31To60 = aged->at(1);
    b.days61To90 = aged->at(2);
    b.over90Days = aged->at(3) + aged->at(4);
    return b;
}

/*
 * Keeps a paged, filtered invoice list that merges rows read from the database with invoices still
 * parked for upload. A table change, a sidelined-uploads change or a financial summary tick
 * refreshes the parked rows and restarts paging through _filterOrders; further pages continue from
 * the stored cursor. Searching runs in two steps: the page is filtered at once on the typed text,
 * and a delayed item search then adds invoices by their items and filters again. Reads are
 * coroutines, so generation counters decide whether a finished read still belongs to the current
 * state, and open_ tells late results that the screen has closed.
 */
#include "controllers/invoices/invoice_history_controller.h"

#include "bindings/registry.h"
#include "core/helper/financial_summary_bus.h"
#include "core/session/session_context.h"
#include "core/utils/decimal_text.h"
#include "core/utils/detach.h"
#include "core/utils/invoice_bank_filter.h"
#include "core/utils/invoice_employee_filter.h"
#include "core/utils/invoice_item_search.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/returned_movement_filter.h"
#include "core/utils/row_values.h"
#include "models/upload/pending_upload_invoices.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/auth/auth_service.h"
#include "services/money/banks_service.h"
#include "services/pos/invoice_history_service.h"
#include "services/record_numbers/record_numbers.h"
#include "services/sync/power_sync_manager.h"
#include "services/upload/sidelined_uploads_service.h"

#include <syncdb/database.h>

namespace {

// The total as it reads in the list (120.0, 99.5).
QString totalText(const QVariant &total)
{
    // A missing total gives empty text, so no search term can match it.
    if (RowValues::isNull(total))
        return QString();
    if (RowValues::isNumber(total))
        return DecimalText::withPoint(total.toDouble());
    return total.toString();
}

} // namespace

InvoiceHistoryController::InvoiceHistoryController(QObject *parent) : QObject(parent)
{
    // Each start replaces the one before, so fast typing ends in one item search, for the last
    // term, after the pause.
    itemSearchTimer_.setSingleShot(true);
    connect(&itemSearchTimer_, &QTimer::timeout, this, [this] { startDetached(_runItemSearch(pendingTerm_), this); });
}

InvoiceHistoryController::~InvoiceHistoryController()
{
    // Nobody waits for the pages still being read.
    pageReads_.cancel();
    close();
}

// Empty when no organization is cached; the parked rows and the bank watch are then skipped.
QString InvoiceHistoryController::organizationId() const
{
    return currentOrganizationIdFromCache().value_or(QString());
}

// Resolved on first use and then reused, so the database pages, the day totals, the employee
// options and the parked rows go by the same scope. Without a registered AuthService the scope is
// unrestricted.
const OwnFiguresScope &InvoiceHistoryController::_scope()
{
    if (!scope_) {
        if (Registry::hasInstance() && Registry::instance().isRegistered<AuthService>())
            scope_ = OwnFiguresScope::current(SessionContext::roleGrants(OwnFiguresScope::kPermission),
                                              SessionContext::actingUserId());
        else
            scope_ = OwnFiguresScope::unrestricted();
    }
    return *scope_;
}

// Starts the watches but reads no page itself: the first page comes from _onTablesChanged once one
// of the sources fires. Preset methods other than cash, bank and debt are dropped, as are repeats,
// so {cash, cash, card} becomes {cash}.
void InvoiceHistoryController::open(const QStringList &presetMethods)
{
    methods_.clear();
    for (const QString &m : presetMethods)
        if ((m == QLatin1String("cash") || m == QLatin1String("bank") || m == QLatin1String("debt")) &&
            !methods_.contains(m))
            methods_ << m;
    // Set before the watches start, because their handlers do nothing while open_ is false.
    open_ = true;
    _startWatching();
    _startWatchingBanks();
    // The sidelined service may be absent, and then there are no parked rows to follow. These
    // connections go into listeners_ because their senders outlive the screen's watches and
    // close() has to cut them one by one.
    if (sidelined)
        listeners_ << connect(&sidelined->opCountNotifier, &ObservableBase::changed, this,
                              [this] { startDetached(_onTablesChanged(), this); });
    listeners_ << connect(&FinancialSummaryBus::tick(), &ObservableBase::changed, this,
                          [this] { startDetached(_onTablesChanged(), this); });
}

void InvoiceHistoryController::close()
{
    // Cleared first so that coroutines resumed after this point drop their results instead of
    // filling a closed list.
    open_ = false;
    for (const QMetaObject::Connection &c : std::as_const(listeners_))
        disconnect(c);
    listeners_.clear();
    itemSearchTimer_.stop();
    if (listWatch_)
        listWatch_->deleteLater();
    if (bankWatch_)
        bankWatch_->deleteLater();
    listWatch_ = nullptr;
    bankWatch_ = nullptr;
    // Makes a snapshot read that is still running fail its generation test, so it cannot put back
    // the snapshot released below.
    ++snapshotGeneration_;
    snapshot_.reset();
}

// Drops the snapshot and marks it stale without reading a new one; _loadFirstPage starts that read
// later, if a search is typed. Until then _withTermStart passes filters through unchanged.
void InvoiceHistoryController::_reloadSearchSnapshot()
{
    ++snapshotGeneration_;
    snapshot_.reset();
    snapshotStale_ = true;
}

QCoro::Task<void> InvoiceHistoryController::_readSearchSnapshot(int generation)
{
    // The controller can be destroyed during any co_await. The QPointer turns null in that case,
    // so it is tested before a member is touched again.
    QPointer<InvoiceHistoryController> self(this);
    const QString org = organizationId();
    std::shared_ptr<const InvoiceSearchSnapshot> read;
    try {
        read = co_await InvoiceHistoryService::searchSnapshot(org);
    } catch (...) {
        // A failed read is not reported: searching still works without the snapshot, just without
        // a known starting point.
        read.reset();
    }
    if (!self || !open_ || generation != snapshotGeneration_ || !read)
        co_return;
    snapshot_ = read;
}

// Uses the in-memory snapshot to tell the page query where the first match lies. No match sets
// termMatchesNothing, an index of 0 or more sets termFrom to that entry, and a negative index
// leaves the filter as it came.
QCoro::Task<InvoiceHistoryFilter> InvoiceHistoryController::_withTermStart(InvoiceHistoryFilter filter,
                                                                           std::optional<InvoiceHistoryCursor> cursor)
{
    // The local shared pointer keeps the entries alive across the awaits below, even if a table
    // change resets snapshot_ meanwhile.
    const std::shared_ptr<const InvoiceSearchSnapshot> snapshot = snapshot_;
    if (filter.term.isEmpty() || !snapshot)
        co_return filter;
    QSet<QByteArray> customers;
    std::optional<QString> quoted;
    try {
        customers = co_await InvoiceHistoryService::customerIdsNamed(filter.term);
        quoted = co_await RecordNumbers::idOf(RecordNumbers::Kind::Invoice, filter.organizationId, filter.term);
    } catch (...) {
        // The start is a shortcut, so a failed lookup falls back to the plain filter rather than
        // failing the page.
        co_return filter;
    }
    const std::optional<qsizetype> at =
        snapshot->firstMatch(filter.term, customers, filter.itemMatchIds, cursor, quoted ? quoted->toUtf8() : QByteArray());
    if (!at) {
        filter.termMatchesNothing = true;
    } else if (*at >= 0) {
        const InvoiceSearchSnapshot::Entry &e = snapshot->entries[size_t(*at)];
        filter.termFrom = InvoiceHistoryCursor{QString::fromUtf8(e.createdAt), QString::fromUtf8(e.id)};
    }
    co_return filter;
}

void InvoiceHistoryController::_startWatching()
{
    if (listWatch_)
        listWatch_->deleteLater();
    listWatch_ = nullptr;
    syncdb::Database &db = PowerSyncManager::db();
    // Only the moments of change are watched; the rows are read by pages.
    syncdb::WatchOptions options;
    // The query below names no table, so the tables to watch have to be listed here. A table
    // missing from this list would not refresh the invoices.
    options.tables = {QStringLiteral("orders"), QStringLiteral("payments"), QStringLiteral("ledger_entries")};
    listWatch_ = db.watch(QStringLiteral("SELECT 1 AS changed"), {}, options, this);
    connect(listWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &) {
        // deleteLater() removes the watch only when the event loop gets to it, so a result can
        // still arrive after close().
        if (!open_)
            return;
        _reloadSearchSnapshot();
        startDetached(_onTablesChanged(), this);
    });
    connect(listWatch_, &syncdb::Watch::error, this, [this](const QString &message) {
        qWarning().noquote() << "[InvoiceHistory] list query failed:" << message;
        // Ends the loading state, as no page load may follow to do it.
        loading_ = false;
        emit changed();
    });
}

// The order matters: the employee check and _filterOrders both read pending_, so the parked rows
// are refreshed first. With a search typed, the item search is scheduled again too, since changed
// invoices may hold other items.
QCoro::Task<void> InvoiceHistoryController::_onTablesChanged()
{
    QPointer<InvoiceHistoryController> self(this);
    co_await _refreshPendingRows();
    if (!self || !open_)
        co_return;
    co_await _dropStaleEmployeeFilter();
    if (!self || !open_)
        co_return;
    if (!searchText_.trimmed().isEmpty())
        _scheduleItemSearch();
    _filterOrders();
}

// Rebuilds pending_ in a local list through several reads and assigns it at the end, so a page
// load running meanwhile sees the previous complete list. The steps drop orders already listed,
// then other people's orders for a restricted scope, then fill in names.
QCoro::Task<void> InvoiceHistoryController::_refreshPendingRows()
{
    QPointer<InvoiceHistoryController> self(this);
    const QString org = organizationId();
    if (!sidelined || org.isEmpty())
        co_return;
    const OwnFiguresScope scope = _scope();
    QList<QVariantMap> pending = pendingUploadInvoiceRows(sidelined->getAll(), {}, org);
    // Nothing was parked before and nothing is now, so the reads can be skipped. If rows were
    // parked before, the method must go on to clear them.
    if (pending.isEmpty() && pending_.isEmpty())
        co_return;
    try {
        // A parked order that the database lists already is shown once, as listed.
        QStringList ids;
        for (const QVariantMap &row : std::as_const(pending))
            ids << RowValues::toText(row.value(QStringLiteral("id")));
        const QSet<QString> listed = co_await InvoiceHistoryService::listedIdsAmong(org, scope, ids);
        if (!self)
            co_return;
        QList<QVariantMap> kept;
        for (const QVariantMap &row : std::as_const(pending))
            if (!listed.contains(RowValues::toText(row.value(QStringLiteral("id")))))
                kept << row;
        pending = kept;
    } catch (...) {
        // Without knowing which orders are listed, a parked one might appear twice, so none are
        // shown.
        pending.clear();
    }
    if (scope.isRestricted() && !pending.isEmpty()) {
        try {
            const QString user = scope.userId().value_or(QString());
            QStringList own = co_await InvoiceHistoryService::employeeIdsOfUser(user, org);
            if (!self)
                co_return;
            // A parked row's employee_id is accepted when it holds either one of the user's
            // employee ids or the user id itself.
            own << user;
            QList<QVariantMap> kept;
            for (const QVariantMap &row : std::as_const(pending))
                if (own.contains(RowValues::toText(row.value(QStringLiteral("employee_id")))))
                    kept << row;
            pending = kept;
        } catch (...) {
            // Ownership could not be established, so a restricted user sees no parked rows rather
            // than someone else's.
            pending.clear();
        }
    }
    try {
        // Names are for display and searching; if they cannot be resolved, the rows are still
        // kept.
        co_await InvoiceHistoryService::_resolvePendingNames(&pending, org);
    } catch (...) {
    }
    if (!self || !open_)
        co_return;
    pending_ = mergePendingUploadRows({}, pending); // newest first
}

// Clears the employee filter when neither a parked row nor the database has that employee any
// more, which would otherwise leave an empty list under a choice that is gone.
QCoro::Task<void> InvoiceHistoryController::_dropStaleEmployeeFilter()
{
    QPointer<InvoiceHistoryController> self(this);
    if (!employeeKey_)
        co_return;
    const QString key = *employeeKey_;
    for (const QVariantMap &row : std::as_const(pending_))
        if (InvoiceEmployeeFilter::keyOf(row) == key)
            co_return;
    bool listed = true;
    try {
        listed = co_await InvoiceHistoryService::hasEmployeeKey(organizationId(), _scope(), key);
    } catch (...) {
        // A failed check counts as still listed, so a read error does not undo the user's choice.
        listed = true;
    }
    // The comparison with key protects an employee picked while the check was running.
    if (self && !listed && employeeKey_ == key)
        employeeKey_.reset();
}

QCoro::Task<QList<QVariantMap>> InvoiceHistoryController::employeeOptionRows()
{
    QPointer<InvoiceHistoryController> self(this);
    QList<QVariantMap> rows;
    try {
        rows = co_await InvoiceHistoryService::employeeRows(organizationId(), _scope());
    } catch (...) {
        rows.clear();
    }
    // Parked rows are added so that an employee whose invoices are all still waiting for upload
    // can be chosen as well.
    if (self)
        rows << pending_;
    co_return rows;
}

// Gives none both when no account is chosen and when the chosen one is not in the latest bank
// list; in either case no bank filter applies.
std::optional<BankModel> InvoiceHistoryController::_selectedBankAccount() const
{
    if (!bankAccount_)
        return std::nullopt;
    for (const BankModel &b : bankAccounts_)
        if (b.organizationBankId == bankAccount_)
            return b;
    return std::nullopt;
}

bool InvoiceHistoryController::_isSoleAccountAtBank(const BankModel &account) const
{
    // A bank without a count reads as 0 and passes as sole: 0 or 1 gives true, 2 gives false.
    return accountsPerBank_.value(account.id, 0) < 2;
}

bool InvoiceHistoryController::_matchesBank(const QVariantMap &row) const
{
    const std::optional<BankModel> account = _selectedBankAccount();
    if (!account)
        return true;
    return InvoiceBankFilter::matchesRow(row, account->organizationBankId, account->id, _isSoleAccountAtBank(*account));
}

// Applies to parked rows the conditions that _filter hands to the database for listed ones. The
// two have to change together, or parked and listed rows would follow different filters.
bool InvoiceHistoryController::_passesFilters(const QVariantMap &row) const
{
    const QString term = searchText_.trimmed().toLower();
    const QString id = RowValues::toText(row.value(QStringLiteral("id")));
    if (hideReturned_ && ReturnedMovementFilter::hiddenOrderIds(pending_).contains(id))
        return false;
    if (!PaymentMethodMatch::matchesRow(row, methods_) || !_matchesBank(row) ||
        !InvoiceEmployeeFilter::matchesRow(row, employeeKey_))
        return false;
    if (term.isEmpty())
        return true;
    // Totals are compared as displayed, so 120 is found by "120.0". Item matches count only if
    // they were found for this very term; those of an earlier term are ignored until the new
    // search ends.
    return id.toLower().contains(term) || totalText(row.value(QStringLiteral("total"))).contains(term) ||
        RowValues::toText(row.value(QStringLiteral("customer_name"))).toLower().contains(term) ||
        (itemMatchesTerm_ == term && itemMatches_.contains(id));
}

InvoiceHistoryFilter InvoiceHistoryController::_filter()
{
    InvoiceHistoryFilter f;
    f.organizationId = organizationId();
    f.scope = _scope();
    f.methods = methods_;
    if (const std::optional<BankModel> account = _selectedBankAccount()) {
        f.bankKey = account->organizationBankId;
        f.bankAlternative = account->id;
        f.bankAlternativeCounts = _isSoleAccountAtBank(*account);
    }
    f.hideReturned = hideReturned_;
    if (hideReturned_) {
        // Parked returns can concern invoices that the database lists, so the ids they hide are
        // passed on to the query too.
        const QSet<QString> hidden = ReturnedMovementFilter::hiddenOrderIds(pending_);
        f.hiddenIds = QStringList(hidden.begin(), hidden.end());
    }
    f.employeeKey = employeeKey_;
    f.term = searchText_.trimmed().toLower();
    if (!f.term.isEmpty() && itemMatchesTerm_ == f.term)
        f.itemMatchIds = itemMatches_;
    return f;
}

// Restarts the list from its first page under the current filters. Call it after changing any
// filter field, since the fields are read here and in _loadFirstPage.
void InvoiceHistoryController::_filterOrders()
{
    // Raised before the cancel, so a load that ends through cancellation already finds itself
    // overtaken and leaves the state alone.
    const int generation = ++pageGeneration_;
    // The reads of the load this one overtakes stop where they are (typing on asks a page a key).
    pageReads_.cancel();
    // A cancelled handle stays cancelled, so the new load needs its own.
    pageReads_ = syncdb::ReadCancel();
    shownPending_.clear();
    for (const QVariantMap &row : std::as_const(pending_))
        if (_passesFilters(row))
            shownPending_ << row;
    // Makes page() return nothing until the first page has settled, as cursor_ and shown_ still
    // belong to the old filters.
    busy_ = true;
    startDetached(_loadFirstPage(generation), this);
}

// Reads up to limit listed rows after the cursor and merges in parked rows from position
// pendingUsed, newest first. With limit 2, listed rows at 10:00 and 08:00 and a parked one at
// 09:00, the page is 10:00, 09:00; the cursor stays at 10:00, so 08:00 is read again for the next
// page. Callers compare the generation before they use the result.
QCoro::Task<InvoiceHistoryController::Page> InvoiceHistoryController::_readPage(InvoiceHistoryFilter filter,
                                                                                std::optional<InvoiceHistoryCursor> cursor,
                                                                                int pendingUsed, int limit)
{
    QPointer<InvoiceHistoryController> self(this);
    const int generation = pageGeneration_;
    const syncdb::ReadCancel cancel = pageReads_;
    const InvoiceHistoryFilter bounded = co_await _withTermStart(filter, cursor);
    // A read overtaken meanwhile (typing on) asks nothing more of the reader.
    if (!self || generation != pageGeneration_)
        co_return Page{};
    const QList<QVariantMap> listed = co_await InvoiceHistoryService::historyPage(bounded, cursor, limit, cancel);
    Page out;
    out.cursor = cursor;
    if (!self)
        co_return out;
    // Parked rows go between the listed ones by date, after a listed row of the same moment.
    const auto keyOf = [](const QVariantMap &row) {
        // Keys are compared as text and 'T' sorts after a space, so mixed date forms of the same
        // day would otherwise be ordered wrongly.
        return RowValues::toText(row.value(QStringLiteral("created_at"))).replace(QLatin1Char('T'), QLatin1Char(' '));
    };
    QSet<QString> listedIds;
    for (const QVariantMap &row : listed)
        listedIds.insert(RowValues::toText(row.value(QStringLiteral("id"))));
    const QList<QVariantMap> &pending = shownPending_;
    qsizetype i = 0, j = pendingUsed;
    while (out.rows.size() < limit && (i < listed.size() || j < pending.size())) {
        if (j < pending.size() && (i >= listed.size() || keyOf(pending.at(j)) > keyOf(listed.at(i)))) {
            // A parked row that this page also lists is skipped but still counted as used, so it
            // does not come back on the next page.
            if (!listedIds.contains(RowValues::toText(pending.at(j).value(QStringLiteral("id")))))
                out.rows << pending.at(j);
            ++j;
            continue;
        }
        const QVariantMap &row = listed.at(i++);
        out.rows << row;
        // Moves with listed rows only; parked rows are tracked by pendingUsed, since the database
        // cursor knows nothing of them.
        out.cursor = InvoiceHistoryCursor{RowValues::toText(row.value(QStringLiteral("created_at"))),
                                          RowValues::toText(row.value(QStringLiteral("id")))};
    }
    out.pendingUsed = int(j);
    // A full read may have more behind it, so the end is declared only after a short read with
    // both sources used up. If exactly limit rows remain, one more page is asked for and comes
    // back empty.
    out.atEnd = listed.size() < limit && i >= listed.size() && j >= pending.size();
    co_return out;
}

// Totals for the days that first appear in these rows; days already in daysAsked_ are left out, so
// each page adds just its new ones. Rows on 1 and 5 March ask for the range 1 to 5, but only those
// two days are returned.
QCoro::Task<QHash<QDate, double>> InvoiceHistoryController::_newDayTotals(InvoiceHistoryFilter filter, QList<QVariantMap> rows,
                                                                           syncdb::ReadCancel cancel)
{
    QHash<QDate, double> totals;
    QDate from, to;
    QSet<QDate> days;
    for (const QVariantMap &row : std::as_const(rows)) {
        const std::optional<QDateTime> at = InvoiceHistoryService::orderDateOf(row);
        if (!at || daysAsked_.contains(at->date()))
            continue;
        const QDate day = at->date();
        days.insert(day);
        from = from.isValid() ? std::min(from, day) : day;
        to = to.isValid() ? std::max(to, day) : day;
    }
    if (days.isEmpty())
        co_return totals;
    // Marked before the read, so another call made during the await does not ask for the same
    // days.
    daysAsked_.unite(days);
    QPointer<InvoiceHistoryController> self(this);
    const QHash<QDate, double> listed = co_await InvoiceHistoryService::dayTotals(filter, from, to, cancel);
    // A screen closed during the read took its controller with it: its callers drop these totals.
    if (!self)
        co_return totals;
    // Takes all parked rows that pass the filters, not just those on this page, so a day's total
    // is complete when first shown: 200 listed and 50 parked give 250.
    const QHash<QDate, double> parked = InvoiceHistoryService::dayTotalsOf(shownPending_);
    for (const QDate &day : std::as_const(days)) {
        const auto a = listed.constFind(day);
        const auto b = parked.constFind(day);
        if (a != listed.constEnd() || b != parked.constEnd())
            totals.insert(day, (a != listed.constEnd() ? *a : 0.0) + (b != parked.constEnd() ? *b : 0.0));
    }
    co_return totals;
}

QCoro::Task<void> InvoiceHistoryController::_loadFirstPage(int generation)
{
    QPointer<InvoiceHistoryController> self(this);
    const InvoiceHistoryFilter filter = _filter();
    const syncdb::ReadCancel cancel = pageReads_;
    try {
        Page first = co_await _readPage(filter, std::nullopt, 0, kPageSize);
        if (!self || generation != pageGeneration_)
            co_return;
        // Cleared only after the generation test; an overtaken load would otherwise erase the days
        // of the newer one.
        daysAsked_.clear();
        const QHash<QDate, double> totals = co_await _newDayTotals(filter, first.rows, cancel);
        if (!self || generation != pageGeneration_)
            co_return;
        // The page and its totals are stored together after both reads, so the screen does not see
        // new rows with old totals.
        dayTotals_ = totals;
        shown_ = first.rows;
        cursor_ = first.cursor;
        pendingUsed_ = first.pendingUsed;
        atEnd_ = first.atEnd;
    } catch (const std::exception &e) {
        if (!self || generation != pageGeneration_)
            co_return;
        qWarning().noquote() << "[InvoiceHistory] page query failed:" << e.what();
        shown_.clear();
        dayTotals_.clear();
        // Stops page() from asking on after a failure; the next _filterOrders starts afresh.
        atEnd_ = true;
    }
    busy_ = false;
    loading_ = false;
    ++pagingResets_;
    emit changed();
    // The search snapshot is read once a search is typed (browsing costs the reader nothing), after
    // the page it would have delayed.
    if (snapshotStale_ && open_ && !searchText_.trimmed().isEmpty()) {
        // Cleared before the read starts, so later page loads do not start a second one; the next
        // table change sets it again.
        snapshotStale_ = false;
        startDetached(_readSearchSnapshot(snapshotGeneration_), this);
    }
}

// Serves rows already shown from memory and otherwise reads the next page. A request reaching past
// the shown rows returns what is there: with 50 shown, offset 40 and limit 20 give 10 rows.
QCoro::Task<QList<QVariantMap>> InvoiceHistoryController::page(int offset, int limit)
{
    QPointer<InvoiceHistoryController> self(this);
    if (offset < shown_.size())
        co_return shown_.mid(offset, limit);
    // A new page can only be appended directly after the shown rows, because the cursor knows just
    // that position; a larger offset would leave a gap.
    if (offset > shown_.size() || atEnd_ || busy_ || limit <= 0)
        co_return QList<QVariantMap>{};
    const int generation = pageGeneration_;
    const InvoiceHistoryFilter filter = _filter();
    const syncdb::ReadCancel cancel = pageReads_;
    Page next;
    QHash<QDate, double> totals;
    try {
        next = co_await _readPage(filter, cursor_, pendingUsed_, limit);
        if (!self || generation != pageGeneration_)
            co_return QList<QVariantMap>{};
        totals = co_await _newDayTotals(filter, next.rows, cancel);
    } catch (const syncdb::ReadCancelled &) {
        // The list moved back to its start meanwhile: this page is not wanted.
        co_return QList<QVariantMap>{};
    }
    if (!self || generation != pageGeneration_)
        co_return QList<QVariantMap>{};
    // Adds the new days to those of earlier pages, whereas a first page replaces the whole map.
    dayTotals_.insert(totals);
    shown_ << next.rows;
    cursor_ = next.cursor;
    pendingUsed_ = next.pendingUsed;
    atEnd_ = next.atEnd;
    co_return next.rows;
}

void InvoiceHistoryController::setSearchText(const QString &text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    _onSearchChanged();
}

void InvoiceHistoryController::_onSearchChanged()
{
    // Filters at once by number, total and customer; item matches follow after the delay and
    // filter the list a second time.
    _filterOrders();
    _scheduleItemSearch();
}

void InvoiceHistoryController::_scheduleItemSearch()
{
    itemSearchTimer_.stop();
    const QString term = searchText_.trimmed();
    if (InvoiceItemSearch::isSearchable(term)) {
        pendingTerm_ = term;
        itemSearchTimer_.start(itemSearchDelayMs);
        return;
    }
    // The term is too short or unsuitable for an item search, so a search still running is made
    // outdated here. The list is filtered again only if earlier item matches have to go.
    ++generation_;
    if (!itemMatches_.isEmpty() || !itemMatchesTerm_.isEmpty()) {
        itemMatches_.clear();
        itemMatchesTerm_.clear();
        _filterOrders();
    }
}

QCoro::Task<void> InvoiceHistoryController::_runItemSearch(QString term)
{
    QPointer<InvoiceHistoryController> self(this);
    const int generation = ++generation_;
    QSet<QString> ids;
    try {
        const InvoiceItemSearch::ReadRows read = [](QString sql, QVariantList args) -> QCoro::Task<QList<QVariantMap>> {
            const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, args);
            co_return QList<QVariantMap>(rows.begin(), rows.end());
        };
        ids = co_await InvoiceItemSearch::salesOrderIds(read, organizationId(), term);
    } catch (...) {
        // A failed search is stored below as one without matches, so the text filters keep
        // working.
        ids.clear();
    }
    // The term is compared as well as the generation, because the text may have changed while the
    // timer for the next search has not yet fired.
    if (!self || !open_ || generation_ != generation || searchText_.trimmed() != term)
        co_return;
    itemMatches_ = ids;
    // Lower case, because _passesFilters and _filter compare it with a lowered term; otherwise
    // "Aspirin" would never match its own results.
    itemMatchesTerm_ = term.toLower();
    _filterOrders();
}

void InvoiceHistoryController::_startWatchingBanks()
{
    const QString org = organizationId();
    if (org.isEmpty())
        return;
    if (bankWatch_)
        bankWatch_->deleteLater();
    bankWatch_ = nullptr;
    try {
        BanksService banks;
        bankWatch_ = banks.watchSelectedBanks(org, this);
    } catch (...) {
        // Without the bank watch the invoice list still works; the accounts are just not updated.
        return;
    }
    connect(bankWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        startDetached(onBanks(BanksService::mapSelectedBanks(rows)), this);
    });
}

// Takes over a new account list. The counts are read first so that accounts and counts change
// together. If the chosen account is no longer among them, the choice is dropped and the list
// reloaded; otherwise just changed() is emitted.
QCoro::Task<void> InvoiceHistoryController::onBanks(QList<BankModel> banks)
{
    QPointer<InvoiceHistoryController> self(this);
    const QHash<QString, int> counts = co_await InvoiceHistoryService::_loadAccountsPerBank(organizationId());
    if (!self || !open_)
        co_return;
    // True from the start when no account is chosen, as there is nothing that could have become
    // invalid.
    bool stillValid = !bankAccount_;
    for (const BankModel &b : std::as_const(banks))
        stillValid = stillValid || b.organizationBankId == bankAccount_;
    bankAccounts_ = banks;
    accountsPerBank_ = counts;
    if (!stillValid) {
        bankAccount_.reset();
        _filterOrders();
    } else {
        emit changed();
    }
}

// Sets the four filters together and then restarts paging once, so no page is read with half of
// them applied.
void InvoiceHistoryController::applyFilters(QStringList methods, std::optional<QString> bankAccount, bool hideReturned,
                                            std::optional<QString> employeeKey)
{
    methods_ = std::move(methods);
    bankAccount_ = std::move(bankAccount);
    hideReturned_ = hideReturned;
    employeeKey_ = std::move(employeeKey);
    _filterOrders();
    emit changed(); // the filter count, before the first page has been read
}

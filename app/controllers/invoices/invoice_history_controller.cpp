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
#include "services/sync/power_sync_manager.h"
#include "services/upload/sidelined_uploads_service.h"

#include <syncdb/database.h>

namespace {

QList<QVariantMap> mapsOf(const syncdb::Rows &rows)
{
    return QList<QVariantMap>(rows.begin(), rows.end());
}

// The total as it reads in the list (120.0, 99.5).
QString totalText(const QVariant &total)
{
    if (RowValues::isNull(total))
        return QString();
    if (RowValues::isNumber(total))
        return DecimalText::withPoint(total.toDouble());
    return total.toString();
}

} // namespace

InvoiceHistoryController::InvoiceHistoryController(QObject *parent) : QObject(parent)
{
    itemSearchTimer_.setSingleShot(true);
    connect(&itemSearchTimer_, &QTimer::timeout, this, [this] { startDetached(_runItemSearch(pendingTerm_), this); });
}

InvoiceHistoryController::~InvoiceHistoryController()
{
    close();
}

QString InvoiceHistoryController::organizationId() const
{
    return currentOrganizationIdFromCache().value_or(QString());
}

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

void InvoiceHistoryController::open(const QStringList &presetMethods)
{
    methods_.clear();
    for (const QString &m : presetMethods)
        if ((m == QLatin1String("cash") || m == QLatin1String("bank") || m == QLatin1String("debt")) &&
            !methods_.contains(m))
            methods_ << m;
    open_ = true;
    _startWatching();
    _startWatchingBanks();
    if (sidelined)
        listeners_ << connect(&sidelined->opCountNotifier, &ObservableBase::changed, this,
                              [this] { startDetached(_refreshPendingRows(), this); });
    listeners_ << connect(&FinancialSummaryBus::tick(), &ObservableBase::changed, this,
                          [this] { startDetached(_loadOrders(), this); });
}

void InvoiceHistoryController::close()
{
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
}

void InvoiceHistoryController::_startWatching()
{
    if (listWatch_)
        listWatch_->deleteLater();
    listWatch_ = nullptr;
    syncdb::Database &db = PowerSyncManager::db();
    const OwnFiguresScope &scope = _scope();
    syncdb::WatchOptions options;
    options.tables = {QStringLiteral("orders"), QStringLiteral("payments"), QStringLiteral("ledger_entries")};
    listWatch_ = db.watch(InvoiceHistoryService::_ordersSqlFor(scope),
                          InvoiceHistoryService::_ordersParams(organizationId(), scope), options, this);
    connect(listWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        if (!open_)
            return;
        applyListed(mapsOf(rows));
        if (!searchText_.trimmed().isEmpty())
            _scheduleItemSearch();
        startDetached(_refreshPendingRows(), this);
    });
    connect(listWatch_, &syncdb::Watch::error, this, [this](const QString &message) {
        qWarning().noquote() << "[InvoiceHistory] list query failed:" << message;
        loading_ = false;
        emit changed();
    });
}

void InvoiceHistoryController::applyListed(const QList<QVariantMap> &rows)
{
    listed_ = rows;
    all_ = _mergedOrders();
    loading_ = false;
    _dropStaleEmployeeFilter();
    _filterOrders();
}

QCoro::Task<void> InvoiceHistoryController::_loadOrders()
{
    QPointer<InvoiceHistoryController> self(this);
    try {
        const OwnFiguresScope scope = _scope();
        const QString sql = InvoiceHistoryService::_ordersSqlFor(scope);
        const QVariantList params = InvoiceHistoryService::_ordersParams(organizationId(), scope);
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        if (!self || !open_)
            co_return;
        applyListed(mapsOf(rows));
    } catch (...) {
        if (!self)
            co_return;
        loading_ = false;
        emit changed();
    }
}

QCoro::Task<void> InvoiceHistoryController::_refreshPendingRows()
{
    QPointer<InvoiceHistoryController> self(this);
    const QString org = organizationId();
    if (!sidelined || org.isEmpty())
        co_return;
    QSet<QString> listedIds;
    for (const QVariantMap &row : std::as_const(listed_))
        listedIds.insert(RowValues::toText(row.value(QStringLiteral("id"))));
    QList<QVariantMap> pending = pendingUploadInvoiceRows(sidelined->getAll(), listedIds, org);
    const OwnFiguresScope scope = _scope();
    if (scope.isRestricted() && !pending.isEmpty()) {
        try {
            const QString user = scope.userId().value_or(QString());
            QStringList own = co_await InvoiceHistoryService::employeeIdsOfUser(user, org);
            if (!self)
                co_return;
            own << user;
            QList<QVariantMap> kept;
            for (const QVariantMap &row : std::as_const(pending))
                if (own.contains(RowValues::toText(row.value(QStringLiteral("employee_id")))))
                    kept << row;
            pending = kept;
        } catch (...) {
            pending.clear();
        }
    }
    if (!self || (pending.isEmpty() && pending_.isEmpty()))
        co_return;
    try {
        co_await InvoiceHistoryService::_resolvePendingNames(&pending, org);
    } catch (...) {
    }
    if (!self || !open_)
        co_return;
    pending_ = pending;
    all_ = _mergedOrders();
    _filterOrders();
}

QList<QVariantMap> InvoiceHistoryController::_mergedOrders() const
{
    // A parked order that the list returns again is shown once, also before the pending rows are
    // refreshed.
    QSet<QString> listedIds;
    for (const QVariantMap &row : listed_)
        listedIds.insert(RowValues::toText(row.value(QStringLiteral("id"))));
    QList<QVariantMap> pending;
    for (const QVariantMap &row : pending_)
        if (!listedIds.contains(RowValues::toText(row.value(QStringLiteral("id")))))
            pending << row;
    return mergePendingUploadRows(listed_, pending);
}

void InvoiceHistoryController::_dropStaleEmployeeFilter()
{
    if (!employeeKey_)
        return;
    for (const QVariantMap &row : std::as_const(all_))
        if (InvoiceEmployeeFilter::keyOf(row) == *employeeKey_)
            return;
    employeeKey_.reset();
}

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
    return accountsPerBank_.value(account.id, 0) < 2;
}

bool InvoiceHistoryController::_matchesBank(const QVariantMap &row) const
{
    const std::optional<BankModel> account = _selectedBankAccount();
    if (!account)
        return true;
    return InvoiceBankFilter::matchesRow(row, account->organizationBankId, account->id, _isSoleAccountAtBank(*account));
}

void InvoiceHistoryController::_filterOrders()
{
    const QString term = searchText_.trimmed().toLower();
    const QSet<QString> hidden = hideReturned_ ? ReturnedMovementFilter::hiddenOrderIds(all_) : QSet<QString>();
    if (term.isEmpty() && methods_.isEmpty() && !_selectedBankAccount() && !employeeKey_ && hidden.isEmpty()) {
        shown_ = all_;
    } else {
        const bool useMatches = itemMatchesTerm_ == term;
        shown_.clear();
        for (const QVariantMap &row : std::as_const(all_)) {
            const QString id = RowValues::toText(row.value(QStringLiteral("id")));
            if (hidden.contains(id) || !PaymentMethodMatch::matchesRow(row, methods_) || !_matchesBank(row) ||
                !InvoiceEmployeeFilter::matchesRow(row, employeeKey_))
                continue;
            if (!term.isEmpty() && !id.toLower().contains(term) &&
                !totalText(row.value(QStringLiteral("total"))).contains(term) &&
                !RowValues::toText(row.value(QStringLiteral("customer_name"))).toLower().contains(term) &&
                !(useMatches && itemMatches_.contains(id)))
                continue;
            shown_ << row;
        }
    }
    ++pagingResets_;
    emit changed();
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
        ids.clear();
    }
    if (!self || !open_ || generation_ != generation || searchText_.trimmed() != term)
        co_return;
    itemMatches_ = ids;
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
        return;
    }
    connect(bankWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        startDetached(onBanks(BanksService::mapSelectedBanks(rows)), this);
    });
}

QCoro::Task<void> InvoiceHistoryController::onBanks(QList<BankModel> banks)
{
    QPointer<InvoiceHistoryController> self(this);
    const QHash<QString, int> counts = co_await InvoiceHistoryService::_loadAccountsPerBank(organizationId());
    if (!self || !open_)
        co_return;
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

void InvoiceHistoryController::applyFilters(QStringList methods, std::optional<QString> bankAccount, bool hideReturned,
                                            std::optional<QString> employeeKey)
{
    methods_ = std::move(methods);
    bankAccount_ = std::move(bankAccount);
    hideReturned_ = hideReturned;
    employeeKey_ = std::move(employeeKey);
    _filterOrders();
}

/*
 * Keeps the invoice tabs of a sale or refund screen, with one live working copy of the selected
 * tab in the entry fields, cart and flags. _loadTabData copies a tab into that live state and
 * _saveCurrentTabData copies it back, so a switch must save before it moves the index. Changes go
 * on to stored drafts through _saveDraft, which writes only for the organization noted in open().
 * Refresh holds gather redraws and draft saves until the last hold ends. The closing methods turn
 * the live entry into a cart row with its cost and pack sizes.
 */
#include "controllers/pos/point_of_sales_screen_state.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/app_flags.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/clock.h"
#include "core/utils/decimal_text.h"
#include "core/utils/detach.h"
#include "models/pos/pos_cost_basis.h"
#include "services/pos/pos_draft_service.h"
#include "services/stocktaking/stocktaking_service.h"

#include <utility>
#include "services/storages/storages_service.h"

#include <QPointer>

namespace {
// All the tabs exist from the start, so adding one on screen only raises the visible count and
// selects an index that is already there.
QList<InvoiceTabData> twentyTabs()
{
    QList<InvoiceTabData> tabs;
    for (int i = 0; i < InvoiceTabCount::kMaxTabs; ++i)
        tabs.append(InvoiceTabData{});
    return tabs;
}

// A listed key takes a view away here. No role, or the manager role, hides nothing; the student
// role hides everything; other roles hide only what their permissions list, so "hide_cost_prices"
// in that list makes canViewCost false.
bool roleHides(const QString &key)
{
    const SessionState &s = SessionContext::current();
    if (!s.roleType || *s.roleType == QLatin1String("manager"))
        return false;
    if (*s.roleType == QLatin1String("student"))
        return true;
    return s.permissions.contains(key);
}
} // namespace

PointOfSalesScreenState::PointOfSalesScreenState(Args args, QObject *parent)
    : QObject(parent), tabs(twentyTabs()), args_(std::move(args))
{
}

PointOfSalesScreenState::~PointOfSalesScreenState() = default;

// The static inside the function is shared by all instances and stays set until it is replaced.
// While it is empty, _loadMultiStorageFlag asks the storage service.
std::function<QCoro::Task<bool>(QString)> &PointOfSalesScreenState::multiStorageForTests()
{
    static std::function<QCoro::Task<bool>(QString)> hook;
    return hook;
}

QString PointOfSalesScreenState::_orgId()
{
    return currentOrganizationIdFromCache().value_or(QString()).trimmed();
}

// An empty id counts as no user, so callers have one case to test.
std::optional<QString> PointOfSalesScreenState::_currentUserId()
{
    const std::optional<QString> id = SessionContext::userId();
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

// Falls back to the user id when the organization is unknown or no employee record is found, so
// the result is empty only when there is no user.
QCoro::Task<std::optional<QString>> PointOfSalesScreenState::_resolveEmployeeId()
{
    const std::optional<QString> userId = _currentUserId();
    const QString organizationId = _orgId();
    if (!userId || userId->isEmpty() || organizationId.isEmpty())
        co_return userId;
    StocktakingService stocktaking;
    const std::optional<QString> employee = co_await stocktaking.getEmployeeIdByUserAndOrganization(*userId, organizationId);
    co_return employee ? employee : userId;
}

void PointOfSalesScreenState::_readRoleGates()
{
    canBackdate = SessionContext::roleGrants(QStringLiteral("invoice_backdate"));
    canViewCost = !roleHides(QStringLiteral("hide_cost_prices"));
}

bool PointOfSalesScreenState::_sessionClosing()
{
    return sessionInvalidatingObs().get();
}

// The organization is noted first because the tab count and the drafts are read under it, and
// later writes are compared with it. Drafts are loaded before the resale rows are placed, so that
// the search for an empty tab sees what was restored.
void PointOfSalesScreenState::open()
{
    openedOrgId_ = _orgId();
    _readRoleGates();
    costBasis = PosCostBasis::read();
    savedTabCount = PosDraftService::loadTabCount(_isRefund(), openedOrgId_);
    if (args_.returnSourceRows.isEmpty()) {
        _loadDraft();
        // One settling run is started however many tabs carry an unfinished save, hence the break.
        for (const InvoiceTabData &tab : std::as_const(tabs))
            if (tab.savingOrderId) {
                startDetached(_settleInterruptedSaves(), this);
                break;
            }
    }
    if (!args_.resaleSourceRows.isEmpty()) {
        // Choosing an empty tab keeps restored drafts from being mixed with the resale. When every
        // tab holds data, the selected one is kept.
        selectedTabIndex = _firstEmptyTabIndex();
        _loadTabData(selectedTabIndex);
    }
    visibleColumns = PosCartRow::titles();
}

// closed_ is set before the save because _saveDraft ignores refresh holds once it is true;
// otherwise the last draft would only be marked for later. A second call does nothing.
void PointOfSalesScreenState::close()
{
    if (closed_)
        return;
    closed_ = true;
    _saveDraft();
    emit costLoadFinished(); // an auto-add waiting for the cost stops
}

void PointOfSalesScreenState::_loadDraft()
{
    const std::optional<PosDraftData> draft = PosDraftService::loadDraft(_isRefund(), openedOrgId_);
    if (!draft)
        return;
    tabs = draft->tabs;
    selectedTabIndex = draft->selectedTabIndex;
    _loadTabData(selectedTabIndex);
}

// Overwrites the whole live state, so unsaved entries are lost unless _saveCurrentTabData ran
// first. An index out of range changes nothing.
void PointOfSalesScreenState::_loadTabData(int index)
{
    if (index < 0 || index >= tabs.size())
        return;
    const InvoiceTabData &tab = tabs[index];
    entry.item = tab.selectedItem;
    entry.currentQty = tab.currentQty;
    entry.expiry = tab.expireDate;
    entry.publicPrice = tab.publicPrice;
    entry.costPrice = tab.costPrice;
    entry.boxes = tab.boxCount;
    entry.strips = tab.stripCount;
    entry.pills = tab.pillCount;
    entry.totalQty = tab.totalQty;
    entry.unitPrice = tab.unitPrice;
    entry.total = tab.total;
    mirrorGuard = true;
    entry.discount = tab.discount;
    entry.discountPercent = tab.discountPercent;
    mirrorGuard = false;
    // The mode is read back from the percent text: a stored "10" restores percent mode, an empty
    // text restores the plain discount.
    percentMode = !tab.discountPercent.isEmpty();
    entry.tax = tab.tax;
    cart = tab.invoiceItems;
    selectedProduct = tab.selectedProduct;
    isNearExpiry = tab.isNearExpiry;
    isExpired = tab.isExpired;
    isOutOfStock = tab.isOutOfStock;
    noCostRecorded = tab.noCostRecorded;
    cartHasLines = !cart.isEmpty();
    // The index pointed into the previous cart and would name an unrelated line in this one.
    editIndex.reset();
    _syncLastPurchaseDisplay();
    // The item entry restores the tab's selected product (from selectedProductGlobalId or the item's
    // name) and refreshes the Last purchase price field from the cost price text.
    emit refresh(All);
}

void PointOfSalesScreenState::_saveCurrentTabData()
{
    if (selectedTabIndex < 0 || selectedTabIndex >= tabs.size())
        return;
    InvoiceTabData &tab = tabs[selectedTabIndex];
    tab.selectedItem = entry.item;
    tab.currentQty = entry.currentQty;
    tab.expireDate = entry.expiry;
    tab.publicPrice = entry.publicPrice;
    tab.costPrice = entry.costPrice;
    tab.boxCount = entry.boxes;
    tab.stripCount = entry.strips;
    tab.pillCount = entry.pills;
    tab.totalQty = entry.totalQty;
    tab.unitPrice = entry.unitPrice;
    tab.total = entry.total;
    tab.discount = entry.discount;
    // Kept only in percent mode, because _loadTabData takes a non-empty percent text as the sign
    // of that mode.
    tab.discountPercent = percentMode ? entry.discountPercent : QString();
    tab.tax = entry.tax;
    tab.invoiceItems = cart;
    tab.selectedProduct = selectedProduct;
    tab.isNearExpiry = isNearExpiry;
    tab.isExpired = isExpired;
    tab.isOutOfStock = isOutOfStock;
    tab.noCostRecorded = noCostRecorded;
}

// Holds nest. With two of them, the first release goes from 2 to 1 and returns; the second reaches
// 0, saves the draft if one was asked for, then sends one refresh for all the gathered sections.
// Each mark is cleared before it is acted on, so work started from there begins afresh.
void PointOfSalesScreenState::_releaseRefresh()
{
    if (refreshHolds_ == 0 || --refreshHolds_ > 0)
        return;
    if (std::exchange(draftHeld_, false))
        _saveDraft();
    if (const quint32 sections = std::exchange(heldSections_, 0))
        emit refresh(sections);
}

// Returns true when the refresh was kept back. The section bits are merged, so Entry followed by
// Cart ends as a single refresh of both.
bool PointOfSalesScreenState::_heldRefresh(quint32 sections)
{
    if (refreshHolds_ == 0)
        return false;
    heldSections_ |= sections;
    return true;
}

void PointOfSalesScreenState::_saveDraft()
{
    // Under a hold the save is only noted, and _releaseRefresh carries it out. A closed screen
    // saves at once.
    if (refreshHolds_ > 0 && !closed_) {
        draftHeld_ = true;
        return;
    }
    // The live state is copied into its tab even when the checks below stop the draft from being
    // written.
    _saveCurrentTabData();
    // Only under the pharmacy the screen opened for, and never while sign-out or a pharmacy switch
    // tears the session down: that clean-up has just removed these drafts.
    if (openedOrgId_.isEmpty() || _sessionClosing() || _orgId() != openedOrgId_)
        return;
    PosDraftService::saveDraft(_isRefund(), openedOrgId_, selectedTabIndex, tabs);
}

void PointOfSalesScreenState::_clearRefundPins()
{
    refundPricePins.clear();
    refundCostPins.clear();
}

// The tab is emptied first and then loaded, which blanks the live fields too. Otherwise the next
// save would copy the old entry back into the cleared tab.
void PointOfSalesScreenState::_clearCurrentTab()
{
    _clearRefundPins();
    priceNeeded = false;
    tabs[selectedTabIndex].clear();
    cart.clear();
    _loadTabData(selectedTabIndex);
    cartHasLines = false;
    selectedProduct.reset();
    isNearExpiry = isExpired = isOutOfStock = false;
    emit refresh(All);
    // The same conditions as in _saveDraft: stored drafts are left alone when the session is
    // ending or belongs to another organization.
    if (openedOrgId_.isEmpty() || _sessionClosing() || _orgId() != openedOrgId_)
        return;
    PosDraftService::clearTab(_isRefund(), openedOrgId_, selectedTabIndex, selectedTabIndex, tabs);
}

int PointOfSalesScreenState::_firstEmptyTabIndex() const
{
    for (int i = 0; i < tabs.size(); ++i)
        if (!tabs[i].hasData())
            return i;
    return selectedTabIndex;
}

QList<bool> PointOfSalesScreenState::tabsWithData() const
{
    QList<bool> out;
    for (const InvoiceTabData &tab : tabs)
        out << tab.hasData();
    return out;
}

bool PointOfSalesScreenState::anyTabHasData() const
{
    return tabsWithDataCount() > 0;
}

int PointOfSalesScreenState::tabsWithDataCount() const
{
    int n = 0;
    for (const InvoiceTabData &tab : tabs)
        n += tab.hasData() ? 1 : 0;
    return n;
}

bool PointOfSalesScreenState::currentTabHasData() const
{
    return selectedTabIndex >= 0 && selectedTabIndex < tabs.size() && tabs[selectedTabIndex].hasData();
}

int PointOfSalesScreenState::_visibleTabCount(bool desktop) const
{
    return InvoiceTabCount::resolve(selectedTabIndex, desktop, tabsWithData(), savedTabCount);
}

// Runs apart from open() and redraws only if the answer differs from the current flag. The state
// may be destroyed or closed during the wait, so both are tested before the flag is written.
QCoro::Task<void> PointOfSalesScreenState::_loadMultiStorageFlag()
{
    const QString organizationId = openedOrgId_;
    if (organizationId.isEmpty())
        co_return;
    QPointer<PointOfSalesScreenState> self(this);
    bool enabled = false;
    try {
        if (multiStorageForTests())
            enabled = co_await multiStorageForTests()(organizationId);
        else
            enabled = co_await StoragesService().isMultiStorageEnabled(organizationId);
    } catch (const std::exception &) {
        co_return; // no database: a single storage
    }
    if (!self || closed_ || enabled == multiStorage)
        co_return;
    multiStorage = enabled;
    emit refresh(Storage | Entry);
}

void PointOfSalesScreenState::_onTabChanged(int index)
{
    if (index < 0 || index >= tabs.size())
        return;
    // Must come before the index changes, or the old tab's entry would be written into the new
    // tab.
    _saveCurrentTabData();
    selectedTabIndex = index;
    _loadTabData(index);
    _saveDraft();
}

// With 3 tabs visible, the count becomes 4 and index 3, the fourth tab, is selected. At kMaxTabs
// it returns false and changes nothing.
bool PointOfSalesScreenState::_onAddTab(bool desktop)
{
    const int n = _visibleTabCount(desktop);
    if (n >= InvoiceTabCount::kMaxTabs)
        return false;
    savedTabCount = n + 1;
    if (!openedOrgId_.isEmpty() && !_sessionClosing() && _orgId() == openedOrgId_)
        PosDraftService::saveTabCount(n + 1, _isRefund(), openedOrgId_);
    _onTabChanged(n);
    return true;
}

// Offers only visible, empty tabs other than the selected one, so copying to one of them replaces
// no data.
QList<int> PointOfSalesScreenState::copyDestinations(bool desktop) const
{
    QList<int> out;
    const int visible = _visibleTabCount(desktop);
    for (int i = 0; i < visible && i < tabs.size(); ++i)
        if (i != selectedTabIndex && !tabs[i].hasData())
            out << i;
    return out;
}

void PointOfSalesScreenState::_copyCurrentTabTo(int index)
{
    if (index < 0 || index >= tabs.size())
        return;
    // The copy is made from the stored tab, so the live entry has to be written there first.
    _saveCurrentTabData();
    tabs[index] = tabs[selectedTabIndex].cloneContent();
    selectedTabIndex = index;
    _loadTabData(index);
    _saveDraft();
}

// Empties every tab and removes all the stored drafts, while the selected index stays as it was.
void PointOfSalesScreenState::clearAllTabs()
{
    _clearRefundPins();
    for (InvoiceTabData &tab : tabs)
        tab.clear();
    cart.clear();
    _loadTabData(selectedTabIndex);
    cartHasLines = false;
    selectedProduct.reset();
    isNearExpiry = isExpired = isOutOfStock = false;
    emit refresh(All);
    if (!_sessionClosing() && _orgId() == openedOrgId_)
        PosDraftService::clearAll(_isRefund(), openedOrgId_);
}

// A full timestamp is tried first, then a plain day, which is read as midnight. Empty or
// unreadable text gives no date, which _isCurrentTabBackdated treats as not backdated.
std::optional<QDateTime> PointOfSalesScreenState::_currentTabInvoiceDate() const
{
    const QString text = tabs[selectedTabIndex].invoiceDate;
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

bool PointOfSalesScreenState::_isCurrentTabBackdated() const
{
    const std::optional<QDateTime> date = _currentTabInvoiceDate();
    // Only the calendar days are compared, so a different time today does not count.
    return date && date->date() != Clock::now().date();
}

void PointOfSalesScreenState::setInvoiceDay(const QDate &day)
{
    if (!day.isValid())
        return;
    // Today is stored as empty text, not as a fixed day, so an invoice left open past midnight
    // follows the new day and does not become backdated.
    tabs[selectedTabIndex].invoiceDate = day == Clock::now().date() ? QString() : _fmtInvoiceDay(day);
    emit refresh(Cart);
    _saveDraft();
}

QString PointOfSalesScreenState::invoiceDayLabel(const QDate &day)
{
    // The two invisible characters isolate the date as left-to-right text, so its parts keep their
    // order inside an Arabic label.
    return tx(u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi") + QStringLiteral(": \u2066") + _fmtInvoiceDay(day) +
        QStringLiteral("\u2069");
}

// Zero padding makes 5 March 2024 read 2024-03-05, the form that _currentTabInvoiceDate can parse
// back.
QString PointOfSalesScreenState::_fmtInvoiceDay(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Zero means that the product has no usable strip count: no product, no value, or a value below 1.
// _pillsPerBox follows the same rule.
double PointOfSalesScreenState::_stripsPerBox() const
{
    if (!selectedProduct || !selectedProduct->productStripsCount)
        return 0;
    const double n = double(*selectedProduct->productStripsCount);
    return n >= 1 ? n : 0;
}

double PointOfSalesScreenState::_pillsPerBox() const
{
    if (!selectedProduct || !selectedProduct->productPillsCount)
        return 0;
    const double n = double(*selectedProduct->productPillsCount);
    return n >= 1 ? n : 0;
}

// A refund's pinned cost comes first, then the loaded cost, then the average in the entry with no
// basis. The loaded cost is used only if its product id matches the selected product, so a cost
// left from another product is not put on this line.
std::pair<QString, QString> PointOfSalesScreenState::_lineCostForRow() const
{
    if (_isRefund() && selectedProduct && refundCostPins.contains(selectedProduct->id)) {
        const RefundCostPin &pin = refundCostPins.value(selectedProduct->id);
        const QString cost = pin.unitCost ? DecimalText::shortest(*pin.unitCost) : entry.averageCost;
        // The basis is given only along with the pinned unit cost. Without that cost the average
        // is used, and the pin's basis would not describe it.
        const QString basis = pin.basis && pin.unitCost ? *pin.basis : QString();
        return {basis, cost};
    }
    if (activeCost && selectedProduct && activeCost->productId == selectedProduct->productId)
        return {activeCost->basis, DecimalText::shortest(activeCost->unitCost)};
    return {QString(), entry.averageCost};
}

// Cells under column titles are joined by extra keys that carry cost, pack sizes and ids. The
// organization product id is the one rowOfProduct searches for when a code is scanned again.
// Without a selected product the ids are empty and the pack sizes are "0".
CartRow PointOfSalesScreenState::_buildInvoiceRow() const
{
    using C = PosCartRow::Column;
    const auto [basis, cost] = _lineCostForRow();
    // An unknown stock quantity stays an empty text, which keeps it apart from a known zero.
    QString current;
    if (selectedProduct && selectedProduct->quantity)
        current = formatQty(*selectedProduct->quantity);
    return CartRow{
        {PosCartRow::title(C::item), entry.item},
        {PosCartRow::title(C::currentQty), current},
        {PosCartRow::title(C::boxes), entry.boxes},
        {PosCartRow::title(C::strips), entry.strips},
        {PosCartRow::title(C::pills), entry.pills},
        {PosCartRow::title(C::actualTotal), entry.totalQty},
        {PosCartRow::title(C::price), PosCartRow::priceText(entry.unitPrice)},
        {PosCartRow::title(C::amount), entry.total},
        {PosCartRow::kCostPrice, entry.costPrice},
        {PosCartRow::kAvgCostPrice, cost},
        {PosCartRow::kCostBasis, basis},
        {PosCartRow::kStripsPerBox, QString::number(qint64(_stripsPerBox()))},
        {PosCartRow::kPillsPerBox, QString::number(qint64(_pillsPerBox()))},
        {PosCartRow::kOrgProductId, selectedProduct ? selectedProduct->id : QString()},
        {PosCartRow::kProductId, selectedProduct ? selectedProduct->productId : QString()},
    };
}

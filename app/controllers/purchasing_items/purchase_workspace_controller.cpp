/*
 * Keeps the purchase invoices or returns being written in a fixed set of draft tabs, and saves or
 * shares the active one. The observable text fields are the live side and draftState the kept
 * side: _persistCurrentSlot copies the fields into the active tab, _restoreActiveSlot copies the
 * tab back into the fields, and _persistDrafts writes the tabs to the cache. Field listeners
 * answer typing by recalculating discounts and starting a delayed save, while _isRestoring and
 * orderDiscountGuard_ quiet them when the code itself fills a field. Saving and sharing both run
 * through _writeActiveSlot, which checks the tab, sends it and empties it on success. onInit has
 * to come first, because the cache keys and the permission to write depend on the organization it
 * records.
 */
#include "controllers/purchasing_items/purchase_workspace_controller.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/profile/profile_controller.h"
#include "core/cache/cache_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/app_flags.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/supplier_picker_service/supplier_picker_service.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Joined with a drafts key to form the marker of _stripInjectedTaxOnce, so each mode and
// organization has a marker of its own.
const QString kTaxStrippedPrefix = QStringLiteral("purchaseDraftTaxStripped_");

QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

// Turns an empty string into "no value", so that callers need one test for both. Text made only of
// spaces still counts as a value, since nothing is trimmed here.
std::optional<QString> nonEmpty(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

// The product of a line or of a stored editor, with its price as the known cost.
PurchaseSearchProductModel editedProduct(const QString &id, const QString &name, const std::optional<QString> &orgProductId,
                                         double onHand, int strips, int pills, double cost, double sell,
                                         std::optional<int> reorderLimit, const QString &expiry)
{
    PurchaseSearchProductModel product;
    product.productId = id;
    product.productName = name;
    product.organizationProductId = orgProductId;
    product.currentQuantity = onHand;
    product.productStripsCount = strips;
    product.productPillsCount = pills;
    product.organizationCostPrice = cost;
    // The one price fills both cost fields, so a reader of either finds the price the line or
    // editor already had.
    product.latestOrderRequestCostPrice = cost;
    product.organizationSellPrice = sell;
    product.organizationReorderLimit = reorderLimit;
    // An empty expiry leaves the product's date untouched instead of storing an empty string as if
    // it were a date.
    if (!expiry.isEmpty())
        product.organizationExpireDate = expiry;
    return product;
}

} // namespace

PurchaseWorkspaceController::PurchaseWorkspaceController(Options options, QObject *parent)
    : QObject(parent), isReturnMode(options.isReturnMode), options_(std::move(options))
{
    draftSaveTimer_.setSingleShot(true);
    // The fields are copied into the active tab before the tabs are written. In the other order
    // the cache would get the tab as it was before the last typing.
    connect(&draftSaveTimer_, &QTimer::timeout, this, [this] {
        _persistCurrentSlot();
        _persistDrafts();
        emit refresh(PurchaseSection::tabs);
    });
    searchTimer_.setSingleShot(true);
    // The term is read when the timer fires, not when it starts, so the search runs with the
    // latest pending term.
    connect(&searchTimer_, &QTimer::timeout, this, [this] { _runSearch(pendingSearchTerm_); });
}

// Covers an owner that destroys the controller without closing it. closed_ keeps the closing work
// from running twice.
PurchaseWorkspaceController::~PurchaseWorkspaceController()
{
    if (!closed_)
        onClose();
}

// ---- Keys ----

QString PurchaseWorkspaceController::draftsBaseKeyFor(bool isReturn)
{
    return cacheKeyName(isReturn ? CacheKeys::purchaseReturnDrafts : CacheKeys::purchaseDrafts);
}

// An organization adds its id to the base key, so organization 7 gets the base followed by "_7".
// Without an id the bare base key is used, which is also where _loadDrafts looks for drafts to
// move to an organization's key.
QString PurchaseWorkspaceController::draftsCacheKeyFor(bool isReturn, const std::optional<QString> &organizationId)
{
    const QString base = draftsBaseKeyFor(isReturn);
    if (!organizationId || organizationId->isEmpty())
        return base;
    return base + QLatin1Char('_') + *organizationId;
}

QString PurchaseWorkspaceController::tabCountCacheKeyFor(bool isReturn, const std::optional<QString> &organizationId)
{
    const QString base = cacheKeyName(isReturn ? CacheKeys::purchaseReturnTabCount : CacheKeys::purchaseTabCount);
    if (!organizationId || organizationId->isEmpty())
        return base;
    return base + QLatin1Char('_') + *organizationId;
}

// Reads the purchase drafts, not the returns, straight from the given cache without changing any
// workspace. A missing entry, one that is not an object, and one that throws a std::exception
// while being read or parsed all give the empty state.
PurchaseDraftState PurchaseWorkspaceController::peekDraftState(const CacheController &cache,
                                                                const std::optional<QString> &organizationId)
{
    try {
        const std::optional<CacheController::Json> stored = cache.getterRaw(draftsCacheKeyFor(false, organizationId), true);
        if (!stored || !stored->is_object())
            return PurchaseDraftState::empty();
        return PurchaseDraftState::fromMap(*stored);
    } catch (const std::exception &) {
        return PurchaseDraftState::empty();
    }
}

// Takes the cache given in the options first, then the registered one. The last resort is one
// static instance shared by the controllers that get this far, so they still see each other's
// entries.
CacheController &PurchaseWorkspaceController::cache() const
{
    if (options_.cache)
        return *options_.cache;
    if (Registry::hasInstance() && Registry::instance().isRegistered<CacheController>())
        return Registry::instance().get<CacheController>();
    static CacheController fallback;
    return fallback;
}

QString PurchaseWorkspaceController::_draftsKey() const
{
    return draftsCacheKeyFor(isReturnMode, openedOrganizationId_);
}

// The signed-in user's organization comes before the cached one. An empty id counts as missing at
// both steps, so the result is either a usable id or nullopt.
std::optional<QString> PurchaseWorkspaceController::_organizationId() const
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
        if (std::optional<QString> id = nonEmpty(Registry::instance().get<AuthController>().currentOrganizationId()))
            return id;
    return nonEmpty(currentOrganizationIdFromCache());
}

// Tries the profile user, then the AuthController's user, then the session. An empty id moves on
// to the next source instead of ending the search.
std::optional<QString> PurchaseWorkspaceController::_userId() const
{
    if (profileUser && nonEmpty(profileUser->id))
        return profileUser->id;
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>()) {
        const AuthController &auth = Registry::instance().get<AuthController>();
        if (auth.user && nonEmpty(auth.user->id))
            return auth.user->id;
    }
    return nonEmpty(SessionContext::userId());
}

// Prefers the country's icon and falls back to its currency text. An icon made only of spaces is
// empty after trimming, so it falls back too. Without a user or a country the symbol is empty.
QString PurchaseWorkspaceController::currencySymbol() const
{
    if (!profileUser || !profileUser->country)
        return QString();
    const QString icon = profileUser->country->icon.value_or(QString()).trimmed();
    if (!icon.isEmpty())
        return icon;
    return profileUser->country->currency.value_or(QString()).trimmed();
}

// ---- Totals and discount modes ----

double PurchaseWorkspaceController::subTotal() const { return PurchaseMath::subTotal(activeSlot().items); }

// The discount is read from the field and not from the tab's header, so a figure just typed counts
// before the delayed save has copied it. With lines worth 200 and 30 in the field the result is
// 170.
double PurchaseWorkspaceController::afterDiscount() const
{
    return subTotal() - parseFlexibleDouble(orderDiscountAmountField.get());
}

double PurchaseWorkspaceController::taxAmount() const
{
    return PurchaseMath::taxOf(subTotal(), parseFlexibleDouble(orderDiscountAmountField.get()),
                               parseFlexibleDouble(taxPercentField.get()));
}

double PurchaseWorkspaceController::finalTotal() const
{
    return PurchaseMath::finalTotal(subTotal(), parseFlexibleDouble(orderDiscountAmountField.get()),
                                    parseFlexibleDouble(taxPercentField.get()));
}

// Whatever is not exactly "per_item" reads as "total", so a header with an empty or unknown mode
// still gives one of the two valid names.
QString PurchaseWorkspaceController::discountMode() const
{
    return activeSlot().header.discountMode == QLatin1String("per_item") ? QStringLiteral("per_item")
                                                                         : QStringLiteral("total");
}

QList<PurchaseDraftItem> PurchaseWorkspaceController::linesOverHundredPercent() const
{
    return PurchaseMath::linesOverHundredPercent(activeSlot().items);
}

// Sets a field without waking the order discount handlers. Amount and percent are each worked out
// from the other, so without the guard a calculated value would be taken for typing and would
// change percentLast_. The guard is lowered at the end, so code that needs it for several fields
// raises the flag itself, as _restoreActiveSlot does.
void PurchaseWorkspaceController::setGuarded(Observable<QString> &field, const QString &text)
{
    orderDiscountGuard_ = true;
    field.set(text);
    orderDiscountGuard_ = false;
}

void PurchaseWorkspaceController::setDiscountMode(const QString &mode)
{
    // A percent still waiting for its timer belongs to the current mode, so it is applied before
    // the modes are compared or switched. Left waiting, it would fire later and put the tab back
    // into per_item.
    _flushPendingDiscountFill();
    if (activeSlot().header.discountMode == mode)
        return;
    if (mode == QLatin1String("per_item")) {
        _applyPerItemDiscountFill(parseFlexibleDouble(orderDiscountPercentField.get()));
        return;
    }
    // Fills the lines with 0 percent so that their discounts do not count on top of the order
    // discount. The fill also marks the header as per_item, which is why the header is set to
    // total only afterwards.
    _applyPerItemDiscountFill(0);
    PurchaseDraftSlot slot = activeSlot();
    PurchaseDraftHeader::Changes changes;
    changes.discountMode = QStringLiteral("total");
    changes.perItemDiscountPercent = 0;
    slot.header = slot.header.copyWith(changes);
    _updateCurrentSlot(slot);
    // The tab must already be in total mode here, since this call skips the recalculation in
    // per_item mode. If 10 percent was typed last and the lines come to 200, the amount field
    // becomes 20.
    _syncOrderDiscountForSubtotalChange();
    _persistDrafts();
    emit refresh(PurchaseSection::invoice | PurchaseSection::items | PurchaseSection::tabs);
}

// Gives each line of the active tab the same percent and records the tab as per_item. The order
// discount is set to 0 in the header and emptied in its field, so the discount lives in the lines
// alone. The amount field is emptied through setGuarded, because this is not the user typing an
// amount.
void PurchaseWorkspaceController::_applyPerItemDiscountFill(double percent)
{
    PurchaseDraftSlot slot = activeSlot();
    for (PurchaseDraftItem &line : slot.items)
        line = PurchaseMath::applyDiscountFill(line, percent);
    PurchaseDraftHeader::Changes changes;
    changes.discountMode = QStringLiteral("per_item");
    changes.perItemDiscountPercent = percent;
    changes.orderDiscount = 0;
    slot.header = slot.header.copyWith(changes);
    _updateCurrentSlot(slot);
    setGuarded(orderDiscountAmountField, QString());
    _persistDrafts();
    emit refresh(PurchaseSection::invoice | PurchaseSection::items | PurchaseSection::tabs);
}

// Applies a waiting per-item percent at once instead of after its delay. It does nothing when no
// fill is waiting, so it can be called before any step that needs the lines up to date, such as a
// save, a mode change or the closing.
void PurchaseWorkspaceController::_flushPendingDiscountFill()
{
    if (!fillTimer_ || !fillTimer_->isActive())
        return;
    fillTimer_->stop();
    fillTimer_->deleteLater();
    fillTimer_ = nullptr;
    _applyPerItemDiscountFill(parseFlexibleDouble(orderDiscountPercentField.get()));
}

// To be called once, from onInit; a second call would connect each field again and run each
// reaction twice. Fields that touch a total get a handler that recalculates, while plain text
// fields only schedule a save.
void PurchaseWorkspaceController::_attachListeners()
{
    connect(&invoiceNumberField, &ObservableBase::changed, this, [this] { _scheduleDraftSave(); });
    connect(&noteField, &ObservableBase::changed, this, [this] { _scheduleDraftSave(); });
    connect(&orderDiscountAmountField, &ObservableBase::changed, this, [this] { _onOrderDiscountAmountChanged(); });
    connect(&orderDiscountPercentField, &ObservableBase::changed, this, [this] { _onOrderDiscountPercentChanged(); });
    connect(&taxPercentField, &ObservableBase::changed, this, [this] { _onSummaryChanged(); });
    for (Observable<QString> *figure : {&costPriceField, &packsField, &stripsField, &pillsField, &bonusField})
        connect(figure, &ObservableBase::changed, this, [this] { _onLineFigureChanged(); });
    connect(&discountPercentField, &ObservableBase::changed, this, [this] { _onLineFigureChanged(); });
    connect(&discountAmountField, &ObservableBase::changed, this, [this] { _onLineDiscountAmountChanged(); });
    for (Observable<QString> *text : {&expireDateField, &sellPriceField, &reorderLimitField, &lotNumberField})
        connect(text, &ObservableBase::changed, this, [this] { _scheduleDraftSave(); });
}

void PurchaseWorkspaceController::_onSummaryChanged()
{
    if (_isRestoring)
        return;
    _scheduleDraftSave();
    emit refresh(PurchaseSection::invoice);
}

void PurchaseWorkspaceController::_onOrderDiscountAmountChanged()
{
    if (orderDiscountGuard_ || _isRestoring || isPerItemDiscountMode())
        return;
    // Makes the typed amount the figure to keep: when the lines change later, the percent is
    // recalculated and the amount stays.
    percentLast_ = false;
    _syncOrderDiscountPercentFromAmount();
    _onSummaryChanged();
}

void PurchaseWorkspaceController::_onOrderDiscountPercentChanged()
{
    if (orderDiscountGuard_ || _isRestoring)
        return;
    percentLast_ = true;
    // In per_item mode a percent rewrites the lines of the tab, so the fill waits until the typing
    // pauses. Each change drops the former timer and starts a new one: typing 1 and then 5 within
    // the delay fills 15 once, and never 1.
    if (isPerItemDiscountMode()) {
        if (fillTimer_) {
            fillTimer_->stop();
            fillTimer_->deleteLater();
        }
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            // Forgets the pointer only if it still means this timer, so that a newer one stays
            // known to _flushPendingDiscountFill and clearActiveSlot.
            if (fillTimer_ == timer)
                fillTimer_ = nullptr;
            timer->deleteLater();
            _applyPerItemDiscountFill(parseFlexibleDouble(orderDiscountPercentField.get()));
        });
        fillTimer_ = timer;
        timer->start(fillDelayMs);
        _scheduleDraftSave();
        return;
    }
    _syncOrderDiscountAmountFromPercent();
    _onSummaryChanged();
}

void PurchaseWorkspaceController::_syncOrderDiscountPercentFromAmount()
{
    const double sub = subTotal();
    const double amount = parseFlexibleDouble(orderDiscountAmountField.get());
    // An amount of 30 on lines worth 200 shows 15 percent. A subtotal of zero gives 0 and avoids
    // the division.
    setGuarded(orderDiscountPercentField, formatEditableNumber(sub > 0 ? amount / sub * 100 : 0));
}

void PurchaseWorkspaceController::_syncOrderDiscountAmountFromPercent()
{
    const double sub = subTotal();
    const double percent = parseFlexibleDouble(orderDiscountPercentField.get());
    // The reverse calculation: 15 percent of 200 gives 30. Without a positive subtotal the amount
    // is 0.
    setGuarded(orderDiscountAmountField, formatEditableNumber(sub > 0 ? sub * percent / 100 : 0));
}

// Keeps the figure the user typed last and recalculates the other. When the lines fall from 200 to
// 150, a typed 10 percent changes the amount from 20 to 15, while a typed amount of 20 changes the
// percent from 10 to about 13.33. It reads the subtotal from the active tab, so callers must store
// the changed lines first.
void PurchaseWorkspaceController::_syncOrderDiscountForSubtotalChange()
{
    if (_isRestoring || orderDiscountGuard_)
        return;
    if (!isPerItemDiscountMode()) {
        if (percentLast_)
            _syncOrderDiscountAmountFromPercent();
        else
            _syncOrderDiscountPercentFromAmount();
    }
    emit refresh(PurchaseSection::invoice);
}

// ---- Lines ----

void PurchaseWorkspaceController::removeItem(const QString &localItemId)
{
    // Works on a copy that is put back as a whole. An id that matches no line leaves the lines as
    // they were, though the drafts are still written and the views refreshed.
    PurchaseDraftSlot slot = activeSlot();
    slot.items.removeIf([&localItemId](const PurchaseDraftItem &line) { return line.localItemId == localItemId; });
    _updateCurrentSlot(slot);
    _persistDrafts();
    _syncOrderDiscountForSubtotalChange();
    emit refresh(PurchaseSection::invoice | PurchaseSection::items | PurchaseSection::tabs | PurchaseSection::error);
}

// Puts a line of the invoice back into the editor. The product is rebuilt from the line itself
// with no search, so its stock on hand is given as 0 and its known cost is the line's unit price.
void PurchaseWorkspaceController::loadItemIntoEditor(const PurchaseDraftItem &line)
{
    const PurchaseSearchProductModel product =
        editedProduct(line.productId, line.productName, line.organizationProductId, 0, line.stripsPerBox,
                      line.pillsPerStrip, line.unitPrice, line.sellPrice, line.reorderLimit, line.expireDate);
    errorMessage.clear();
    _dropSearchResults();
    selectedProduct = product;
    _refreshSellPriceSuggestionContext();
    // Filling the search field here is not typing, so handlers that check the flag pass over it.
    _isRestoring = true;
    searchField.set(line.productName);
    _isRestoring = false;
    restoreExistingItemFields(line);
    _persistDrafts();
    emit refresh(PurchaseSection::editor | PurchaseSection::search | PurchaseSection::error | PurchaseSection::tabs);
}

// ---- Shared drafts ----

QSet<QString> PurchaseWorkspaceController::openSharedDraftIds() const
{
    QSet<QString> ids;
    for (const PurchaseDraftSlot &slot : draftState.draftSlots)
        if (const std::optional<QString> id = nonEmpty(slot.sourceSharedDraftId))
            ids.insert(*id);
    return ids;
}

// Follows the same choice of tab as openSharedDraft: a draft already open or a tab without data
// means nothing is lost. True means that opening the draft would replace the active tab, so a
// caller can ask the user first.
bool PurchaseWorkspaceController::sharedDraftNeedsOverwrite(const SharedPurchaseDraft &draft) const
{
    if (openSharedDraftIds().contains(draft.id))
        return false;
    for (const PurchaseDraftSlot &slot : draftState.draftSlots)
        if (!slot.hasData())
            return false;
    return true;
}

// Chooses the tab in three steps: the one that already holds this draft, else the first without
// data, else the active one, whose content is replaced. Returns true when the draft was already
// open; the tab is then shown as it stands, with its local edits, and the given copy is not used.
bool PurchaseWorkspaceController::openSharedDraft(const SharedPurchaseDraft &draft)
{
    // Keeps what is typed in the current tab before another is shown, since _restoreActiveSlot
    // overwrites the fields.
    _persistCurrentSlot();
    int target = -1;
    bool alreadyOpen = false;
    for (int i = 0; i < draftState.draftSlots.size() && target < 0; ++i)
        if (draftState.draftSlots[i].sourceSharedDraftId == draft.id) {
            target = i;
            alreadyOpen = true;
        }
    for (int i = 0; i < draftState.draftSlots.size() && target < 0; ++i)
        if (!draftState.draftSlots[i].hasData())
            target = i;
    if (target < 0)
        target = draftState.activeSlot;
    if (!alreadyOpen) {
        PurchaseDraftSlot slot = draft.slot;
        // Remembers where the tab came from. openSharedDraftIds finds it by this id, and a
        // successful save or share closes the shared draft with it.
        slot.sourceSharedDraftId = draft.id;
        draftState.draftSlots[target] = slot;
    }
    draftState.activeSlot = target;
    _restoreActiveSlot();
    _persistDrafts();
    emit refresh(PurchaseSection::all);
    return alreadyOpen;
}

// ---- Invoice day ----

std::optional<QDate> PurchaseWorkspaceController::invoiceDate() const
{
    const QString text = activeSlot().header.invoiceDate.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only the first ten characters are read, so a stored date with a time after it still gives
    // its day. Text that is not an ISO day counts as no day chosen.
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// True for a chosen day that differs from today, a later day included. Without a readable day the
// answer is false.
bool PurchaseWorkspaceController::isInvoiceBackdated() const
{
    const std::optional<QDate> day = invoiceDate();
    return day && *day != Clock::now().date();
}

bool PurchaseWorkspaceController::canBackdateInvoice() const
{
    return SessionContext::roleGrants(QStringLiteral("invoice_backdate"));
}

// ---- Saving and sharing ----

QString PurchaseWorkspaceController::_failureText(const QString &message) const
{
    if (message.isEmpty() || message == QLatin1String("purchase_draft_missing_required_data"))
        return somethingWentWrong();
    return message;
}

// Fills both ids and tests the tab in order: ids, supplier, lines. The first failure sets
// errorMessage and returns false with isSaving untouched. On true isSaving is already on, and the
// caller has to turn it off on each way out.
bool PurchaseWorkspaceController::_checkReady(std::optional<QString> &organizationId, std::optional<QString> &userId)
{
    organizationId = _organizationId();
    userId = _userId();
    if (!organizationId || !userId) {
        errorMessage = somethingWentWrong();
        emit refresh(PurchaseSection::error);
        return false;
    }
    // The chosen supplier stays outside the tab until this copy, so the supplier check below would
    // otherwise look at an older header.
    _persistCurrentSlot();
    if (!nonEmpty(activeSlot().header.supplierId)) {
        errorMessage = tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç");
        emit refresh(PurchaseSection::error);
        return false;
    }
    if (activeSlot().items.isEmpty()) {
        errorMessage =
            tx(u"لا توجد أصناف في هذه الفاتورة", u"There are no items in this invoice", u"Bu faturada hiçbir öğe yok");
        emit refresh(PurchaseSection::error);
        return false;
    }
    isSaving = true;
    errorMessage.clear();
    successMessage.clear();
    emit refresh(PurchaseSection::savingOverlay | PurchaseSection::error);
    return true;
}

// Without an employee record for this user and organization the user id stands in, so the write
// always has someone to act for. The ids are taken by value because the coroutine outlives the
// call that started it.
QCoro::Task<QString> PurchaseWorkspaceController::_actingEmployee(QString userId, QString organizationId)
{
    const std::optional<QString> employee =
        co_await PurchasingItemsService().getEmployeeIdByUserAndOrganization(userId, organizationId);
    co_return nonEmpty(employee).value_or(userId);
}

// The common path of saving and sharing: check, find the employee, send, then call onSuccess and
// empty the tab. Returns true only when the service accepted the tab. A refusal puts its message
// in errorMessage and leaves the tab filled for another try; an exception turns isSaving off and
// is passed on to the caller.
QCoro::Task<bool> PurchaseWorkspaceController::_writeActiveSlot(SlotWrite write, std::function<void(const PurchaseDraftSlot &)> onSuccess)
{
    // One write at a time: a second press during a save returns false and does not send the
    // invoice twice.
    if (isSaving)
        co_return false;
    // The lines must carry the typed per-item percent before they are checked and sent, even if
    // its delay has not run out.
    _flushPendingDiscountFill();
    std::optional<QString> organizationId;
    std::optional<QString> userId;
    if (!_checkReady(organizationId, userId))
        co_return false;
    QPointer<PurchaseWorkspaceController> self(this);
    bool done = false;
    try {
        const QString employee = co_await _actingEmployee(*userId, *organizationId);
        // The controller may have been destroyed during the wait, and then no member may be
        // touched. The same test follows the write below.
        if (!self)
            co_return false;
        // A copy, so that the write and onSuccess work on the same content, whatever the tab holds
        // when the answer arrives.
        const PurchaseDraftSlot slot = activeSlot();
        const Result<Unit> result = co_await write(employee, *organizationId, slot);
        if (!self)
            co_return false;
        if (result.isLeft()) {
            errorMessage = _failureText(result.failure().message());
        } else {
            // Runs before the tab is emptied. clearActiveSlot clears errorMessage but not
            // successMessage, so a message set by onSuccess stays visible.
            onSuccess(slot);
            clearActiveSlot();
            done = true;
        }
        emit refresh(PurchaseSection::savingOverlay | PurchaseSection::error);
    } catch (...) {
        // Without this reset isSaving would stay on, and the check at the top would refuse each
        // later save.
        if (self) {
            isSaving = false;
            emit refresh(PurchaseSection::savingOverlay);
        }
        throw;
    }
    isSaving = false;
    emit refresh(PurchaseSection::savingOverlay);
    co_return done;
}

QCoro::Task<bool> PurchaseWorkspaceController::saveInvoice()
{
    // A coroutine lambda reads its captures from the function object, which must therefore live
    // until the coroutine ends. The copy held by _writeActiveSlot as a parameter sees to that.
    const SlotWrite write = [this](QString employee, QString organizationId,
                                   PurchaseDraftSlot slot) -> QCoro::Task<Result<Unit>> {
        // A day kept in a tab by a user who has since lost the right is ignored.
        const std::optional<QDate> day = canBackdateInvoice() ? invoiceDate() : std::nullopt;
        co_return co_await PurchasingItemsService().saveDraftOrderRequest(slot, employee, day, isReturnMode,
                                                                          organizationId);
    };
    const std::function<void(const PurchaseDraftSlot &)> onSuccess = [this](const PurchaseDraftSlot &slot) {
        successMessage = isReturnMode ? tx(u"تم حفظ المردود بنجاح", u"The return has been saved successfully",
                                           u"İade başarıyla kaydedildi")
                                      : tx(u"تم حفظ الفاتورة بنجاح", u"The invoice has been saved successfully",
                                           u"Fatura başarıyla kaydedildi");
        // The invoice now exists, so the shared draft it came from is finalized rather than
        // deleted.
        if (const std::optional<QString> draftId = nonEmpty(slot.sourceSharedDraftId))
            closeSharedDraft(*draftId, true);
    };
    co_return co_await _writeActiveSlot(write, onSuccess);
}

// Sends the active tab for approval, with the note kept in the function object until the request
// is made. Unlike saveInvoice it sets no successMessage, so the caller reports success from the
// returned true.
QCoro::Task<bool> PurchaseWorkspaceController::submitCurrentSlotToManager(std::optional<QString> note)
{
    const SlotWrite write = [this, note](QString employee, QString organizationId,
                                         PurchaseDraftSlot slot) -> QCoro::Task<Result<Unit>> {
        co_return co_await PurchasingItemsService().submitDraftForApproval(employee, isReturnMode, note,
                                                                           organizationId, slot);
    };
    // The new submission replaces the draft the tab was loaded from.
    const std::function<void(const PurchaseDraftSlot &)> onSuccess = [](const PurchaseDraftSlot &slot) {
        if (const std::optional<QString> draftId = nonEmpty(slot.sourceSharedDraftId))
            closeSharedDraft(*draftId, false);
    };
    co_return co_await _writeActiveSlot(write, onSuccess);
}

// Starts the request and returns at once. The id travels as a parameter of the inner coroutine,
// not as a capture, because the lambda object is gone after this statement while the coroutine may
// still be waiting. A std::exception is reported and goes no further.
void PurchaseWorkspaceController::closeSharedDraft(QString draftId, bool finalized)
{
    // Not awaited: the save or share is done whatever becomes of the draft.
    [](QString id, bool finalize) -> QCoro::Task<void> {
        try {
            if (finalize)
                co_await PurchasingItemsService().finalizeSharedDraft(id);
            else
                co_await PurchasingItemsService().deleteSharedDraft(id);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController.closeSharedDraft"));
        }
    }(std::move(draftId), finalized);
}

// ---- Draft state ----

void PurchaseWorkspaceController::_updateCurrentSlot(const PurchaseDraftSlot &slot)
{
    draftState.draftSlots[draftState.activeSlot] = slot;
}

// Copies the fields and the chosen supplier and storage into the active tab, in memory only.
// Discount mode, per-item percent and invoice day have no field copied here, so they keep the
// values already in the header. The order percent is not stored in total mode either;
// _restoreActiveSlot works it out again from the amount.
void PurchaseWorkspaceController::_persistCurrentSlot()
{
    PurchaseDraftSlot slot = activeSlot();
    PurchaseDraftHeader &h = slot.header;
    h.supplierId = selectedSupplierId;
    h.supplierName = selectedSupplierName;
    h.invoiceNumber = invoiceNumberField.get().trimmed();
    h.note = noteField.get().trimmed();
    h.orderDiscount = parseFlexibleDouble(orderDiscountAmountField.get());
    h.taxPercentage = parseFlexibleDouble(taxPercentField.get());
    h.defaultStorageId = selectedStorageId;
    h.defaultStorageName = selectedStorageName;
    slot.editor = _buildCurrentEditor();
    _updateCurrentSlot(slot);
}

// Refuses while the session is being ended and after a switch to another organization. Two missing
// organizations count as equal, so a workspace opened without one may still write to the bare key.
bool PurchaseWorkspaceController::_mayWriteDrafts() const
{
    if (sessionInvalidatingObs().get())
        return false;
    // The tabs belong to the pharmacy the workspace opened for; after a switch they are not
    // written under (or into) another pharmacy's key.
    return nonEmpty(currentOrganizationIdFromCache()) == openedOrganizationId_;
}

// Writes draftState as it stands; text still in the fields gets there only through
// _persistCurrentSlot. A std::exception is reported and the tabs stay in memory, so a later write
// can succeed.
void PurchaseWorkspaceController::_persistDrafts()
{
    draftSaveTimer_.stop();
    if (!_mayWriteDrafts())
        return;
    try {
        cache().writeJsonText(_draftsKey(), _draftsDocumentText());
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController._persistDrafts"));
    }
}

// Builds the document from one text per tab and renews only the texts whose tab changed since the
// last call. With three tabs and an edit in the second, one tab is converted and two texts are
// reused. An empty text marks a tab that has not been converted yet.
std::string PurchaseWorkspaceController::_draftsDocumentText()
{
    const QList<PurchaseDraftSlot> &tabs = draftState.draftSlots;
    keptSlots_.resize(size_t(tabs.size()));
    slotTexts_.resize(size_t(tabs.size()));
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        std::string &slotText = slotTexts_[size_t(i)];
        if (slotText.empty() || !(keptSlots_[size_t(i)] == tabs.at(i))) {
            keptSlots_[size_t(i)] = tabs.at(i);
            slotText = tabs.at(i).toJsonText();
        }
    }
    return PurchaseDraftState::documentText(draftState.activeSlot, slotTexts_);
}

// Each call restarts the timer, so a run of keystrokes ends in one write after the last of them.
// Restoring a tab is not an edit, and a closed workspace starts no more saves.
void PurchaseWorkspaceController::_scheduleDraftSave()
{
    if (closed_ || _isRestoring)
        return;
    draftSaveTimer_.start(draftSaveDelayMs);
}

// Shows the active tab in the fields, so activeSlot must be set before the call. What the fields
// held is lost unless _persistCurrentSlot ran first.
void PurchaseWorkspaceController::_restoreActiveSlot()
{
    ++_selectionGeneration;
    _isRestoring = true;
    // The tab stores the amount and not the percent, so after a restore the amount is the figure
    // kept when the lines change.
    percentLast_ = false;
    const PurchaseDraftSlot &slot = activeSlot();
    const PurchaseDraftHeader &h = slot.header;
    selectedSupplierId = h.supplierId;
    selectedSupplierName = h.supplierName;
    selectedStorageId = h.defaultStorageId;
    selectedStorageName = h.defaultStorageName;
    orderDiscountGuard_ = true;
    invoiceNumberField.set(h.invoiceNumber);
    noteField.set(h.note);
    // In per_item mode the discount is in the lines, so the amount stays empty and the stored
    // percent is shown. In total mode the percent comes from the amount: 30 on lines worth 200
    // shows 15.
    if (h.discountMode == QLatin1String("per_item")) {
        orderDiscountAmountField.set(QString());
        orderDiscountPercentField.set(formatEditableNumber(h.perItemDiscountPercent));
    } else {
        orderDiscountAmountField.set(formatEditableNumber(h.orderDiscount));
        const double sub = subTotal();
        orderDiscountPercentField.set(formatEditableNumber(sub > 0 ? h.orderDiscount / sub * 100 : 0));
    }
    _setControllerText(taxPercentField, formatEditableNumber(h.taxPercentage));
    orderDiscountGuard_ = false;

    const PurchaseDraftEditor &e = slot.editor;
    if (nonEmpty(e.selectedProductId)) {
        selectedProduct = editedProduct(*e.selectedProductId, e.selectedProductName.value_or(QString()),
                                        e.organizationProductId, e.systemQuantity, e.stripsPerBox, e.pillsPerStrip,
                                        e.costPrice, e.sellPrice, e.reorderLimit, e.expireDate);
    } else {
        selectedProduct.reset();
    }
    _refreshSellPriceSuggestionContext();
    // With no search text stored, the name of the chosen product fills the field, so a restored
    // editor still shows what is selected.
    searchField.set(!e.searchText.isEmpty() ? e.searchText : e.selectedProductName.value_or(QString()));
    expireDateField.set(_expireDateToDisplay(e.expireDate));
    lotNumberField.set(e.lotNumber);
    capturedGtin = e.gtin;
    costPriceField.set(formatEditableNumber(e.unitPrice));
    sellPriceField.set(formatEditableNumber(e.sellPrice));
    packsField.set(formatEditableNumber(e.packsQuantity));
    stripsField.set(formatEditableNumber(e.stripsQuantity));
    pillsField.set(formatEditableNumber(e.pillsQuantity));
    bonusField.set(formatEditableNumber(e.bonus));
    discountPercentField.set(formatEditableNumber(e.discountPercent));
    reorderLimitField.set(_reorderLimitToText(e.reorderLimit));
    _isRestoring = false;
    // The restore fills only the percent of the line discount, so the amount is derived from it
    // once the price and the quantities are in place.
    _syncDiscountAmountFromPercent();
    _dropSearchResults();
    // A restore is not an edit, so a save that the steps after lowering _isRestoring may have
    // scheduled is dropped.
    draftSaveTimer_.stop();
    _validateDefaultStorageAgainstOrg();
    // An editor without a product has no line to go on editing, so the leftover link to one is
    // removed from the tab.
    if (!nonEmpty(e.selectedProductId) && nonEmpty(e.editingLocalItemId)) {
        PurchaseDraftSlot cleared = activeSlot();
        cleared.editor = cleared.editor.copyWith(std::nullopt, true);
        _updateCurrentSlot(cleared);
    }
}

// Empties the tabs in memory first and lets clearActiveSlot refill the fields, write the drafts
// and refresh the views once. Only the active tab keeps its chosen storage.
void PurchaseWorkspaceController::clearAllSlots()
{
    for (PurchaseDraftSlot &slot : draftState.draftSlots)
        slot = PurchaseDraftSlot::empty();
    clearActiveSlot();
}

void PurchaseWorkspaceController::discardSharedDraft(const QString &draftId)
{
    startDetached([](QString id) -> QCoro::Task<void> {
        try {
            auto deleting = PurchasingItemsService().deleteSharedDraft(id);
            co_await std::move(deleting);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController.discardSharedDraft"));
        }
    }(draftId));
}

bool PurchaseWorkspaceController::hasAnySlotData() const
{
    for (const PurchaseDraftSlot &slot : draftState.draftSlots)
        if (slot.hasData())
            return true;
    return false;
}

// Also the last step of a successful save or share. A waiting per-item fill is dropped and not
// applied, because the lines it was meant for are going.
void PurchaseWorkspaceController::clearActiveSlot()
{
    if (fillTimer_) {
        fillTimer_->stop();
        fillTimer_->deleteLater();
        fillTimer_ = nullptr;
    }
    // The invoice empties; the storage the goods go into stays as chosen.
    PurchaseDraftSlot cleared = PurchaseDraftSlot::empty();
    cleared.header.defaultStorageId = selectedStorageId;
    cleared.header.defaultStorageName = selectedStorageName;
    _updateCurrentSlot(cleared);
    _restoreActiveSlot();
    selectedSupplierId.reset();
    selectedSupplierName.reset();
    _dropSearchResults();
    errorMessage.clear();
    _persistDrafts();
    // The saving overlay is left out because _writeActiveSlot calls this while isSaving is still
    // on, and refreshes the overlay itself when it ends.
    emit refresh(PurchaseSection::all & ~PurchaseSection::savingOverlay);
}

// ---- Start, restore and close ----

std::optional<QDateTime> &PurchaseWorkspaceController::lastProfileRefresh()
{
    static std::optional<QDateTime> last;
    return last;
}

void PurchaseWorkspaceController::onInit()
{
    // Recorded before anything else: _draftsKey builds the cache key from it and _mayWriteDrafts
    // compares with it. It is not changed later, which is how a switch of organization is noticed.
    openedOrganizationId_ = nonEmpty(_organizationId());
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>()) {
        AuthController &auth = Registry::instance().get<AuthController>();
        profileUser = auth.user ? auth.user : auth.getCurrentUser();
    }
    // Connected before the drafts load; the handlers stay quiet during the restore because
    // _isRestoring is raised there.
    _attachListeners();
    _loadDrafts();
    _refreshProfileMeta();
    loadSupplierOptions();
    try {
        supplierCount_ = SuppliersRepository().watchCount(this);
        connect(supplierCount_, &SupplierCountWatch::value, this, [this](int) {
            // The first count is only the starting value, and the options were requested just
            // above. Later values mean that the suppliers changed, so the list is loaded again.
            if (!supplierCountPrimed_) {
                supplierCountPrimed_ = true;
                return;
            }
            loadSupplierOptions();
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController.watchCount"));
    }
}

// May be called more than once; closed_ makes the later calls do nothing. The coroutines that
// check closed_ after a wait then leave the controller unchanged.
void PurchaseWorkspaceController::onClose()
{
    if (closed_)
        return;
    if (supplierCount_)
        supplierCount_->deleteLater();
    supplierCount_ = nullptr;
    // A draft save still waiting is dropped; a waiting per-item fill is applied and written.
    draftSaveTimer_.stop();
    searchTimer_.stop();
    ++_searchGeneration;
    _flushPendingDiscountFill();
    closed_ = true;
}

// Called at the start and again when the supplier count changes. An answer for a destroyed or
// closed workspace is dropped, and a std::exception leaves the former options in place.
QCoro::Task<void> PurchaseWorkspaceController::loadSupplierOptions()
{
    QPointer<PurchaseWorkspaceController> self(this);
    try {
        QList<PartyOption> options = co_await SupplierPickerService::load();
        if (!self || closed_)
            co_return;
        supplierOptions = std::move(options);
        emit refresh(PurchaseSection::form);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController.loadSupplierOptions"));
    }
}

QCoro::Task<void> PurchaseWorkspaceController::_refreshProfileMeta()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<ProfileController>())
        co_return;
    const QDateTime now = Clock::now();
    std::optional<QDateTime> &last = lastProfileRefresh();
    if (last && last->secsTo(now) < kProfileRefreshSeconds)
        co_return;
    // Set before the wait, so a second workspace opened meanwhile does not send another request. A
    // request that brings no profile counts too, and the next try waits for the full interval.
    last = now;
    QPointer<PurchaseWorkspaceController> self(this);
    ProfileController &profile = Registry::instance().get<ProfileController>();
    co_await profile.getProfile();
    if (!self || closed_)
        co_return;
    // Prefers the user of the last profile answer. With none, the AuthController's user is taken,
    // or its getCurrentUser when it holds no user.
    if (std::optional<User> user = profile.profileUser()) {
        profileUser = user;
    } else if (Registry::instance().isRegistered<AuthController>()) {
        AuthController &auth = Registry::instance().get<AuthController>();
        profileUser = auth.user ? auth.user : auth.getCurrentUser();
    }
    emit refresh(PurchaseSection::invoice | PurchaseSection::editor | PurchaseSection::tabs);
}

// Sets the tax of the stored tabs to 0 once for each drafts key. A stored 15 becomes 0 on the
// first load; after that the marker exists, and a 15 typed later is kept. It works on its own copy
// of the document and skips parts that do not have the expected shape.
QCoro::Task<PurchaseDraftJson> PurchaseWorkspaceController::_stripInjectedTaxOnce(QString draftsKey,
                                                                                  PurchaseDraftJson state)
{
    const QString marker = kTaxStrippedPrefix + draftsKey;
    if (cache().getterRaw(marker, false))
        co_return state;
    bool changed = false;
    const auto tabs = state.find("slots");
    if (tabs != state.end() && tabs->is_array()) {
        for (auto &slot : *tabs) {
            if (!slot.is_object())
                continue;
            const auto header = slot.find("header");
            if (header == slot.end() || !header->is_object())
                continue;
            const auto tax = header->find("taxPercentage");
            if (tax != header->end() && tax->is_number() && tax->get<double>() != 0) {
                *tax = 0;
                changed = true;
            }
        }
    }
    // The cleaned document is written before the marker. If the work stops between the two, the
    // next load cleans again, whereas the other order could leave the old tax behind a marker. The
    // permission is tested before each write, because the organization may change during the wait.
    if (changed && _mayWriteDrafts())
        co_await cache().setterRaw(draftsKey, state, true);
    if (_mayWriteDrafts())
        co_await cache().setterRaw(marker, PurchaseDraftJson("1"), false);
    co_return state;
}

// Reads the stored tabs, then lets the drafts from the options take their place, and only then
// fills the fields. Unreadable content ends in the empty state, so the workspace still opens.
QCoro::Task<void> PurchaseWorkspaceController::_loadDrafts()
{
    QPointer<PurchaseWorkspaceController> self(this);
    const QString key = _draftsKey();
    const QString bare = draftsBaseKeyFor(isReturnMode);
    std::optional<PurchaseDraftJson> stored;
    try {
        stored = cache().getterRaw(key, true);
    } catch (const std::exception &) {
        stored.reset();
    }
    // Drafts stored without an organization move to the opened one, but only when it has none of
    // its own. They are written under the new key before the bare key is cleared, so stopping
    // halfway leaves a copy.
    if (!stored && key != bare && _mayWriteDrafts()) {
        std::optional<PurchaseDraftJson> old;
        try {
            old = cache().getterRaw(bare, true);
        } catch (const std::exception &) {
            old.reset();
        }
        if (old && old->is_object()) {
            co_await cache().setterRaw(key, *old, true);
            co_await cache().setterRaw(bare, std::nullopt, false);
            stored = old;
        }
    }
    PurchaseDraftState state = PurchaseDraftState::empty();
    if (stored && stored->is_object()) {
        const PurchaseDraftJson cleaned = co_await _stripInjectedTaxOnce(key, *stored);
        try {
            state = PurchaseDraftState::fromMap(cleaned);
        } catch (const std::exception &) {
            state = PurchaseDraftState::empty();
        }
    }
    if (!self)
        co_return;
    draftState = state;

    savedTabCount.reset();
    try {
        const std::optional<PurchaseDraftJson> count =
            cache().getterRaw(tabCountCacheKeyFor(isReturnMode, openedOrganizationId_), false);
        std::optional<qint64> n;
        // The count may be stored as a number or as text, so both 3 and "3" give 3. Other values
        // are tried as text: 3.5 does not parse as a whole number and leaves the count unset.
        if (count && count->is_number_integer()) {
            n = count->get<qint64>();
        } else {
            const QString text = !count ? QString()
                                 : count->is_string() ? QString::fromStdString(count->get<std::string>())
                                                      : QString::fromStdString(count->dump());
            bool ok = false;
            const qint64 parsed = text.trimmed().toLongLong(&ok);
            if (ok)
                n = parsed;
        }
        // Limited before the cast, so a huge stored number cannot overflow int. A stored 0 gives
        // 1, since at least one tab is shown.
        if (n)
            savedTabCount = int(std::clamp<qint64>(*n, 1, PurchaseDraftState::kSlotCount));
    } catch (const std::exception &) {
        savedTabCount.reset();
    }

    // Both steps may change the active tab, so the fields are filled after them. When both options
    // are given, the reorder is placed last and decides which tab is shown.
    _applyInitialDraftSlot();
    _applyReorderDraftSlot();
    _restoreActiveSlot();
    loaded_ = true;
    emit refresh(PurchaseSection::all);
}

// Only a return workspace takes this slot. It replaces whatever the first tab had stored and is
// written at once, so the replaced content does not come back on the next load.
void PurchaseWorkspaceController::_applyInitialDraftSlot()
{
    if (!isReturnMode || !options_.initialDraftSlot)
        return;
    draftState.draftSlots[0] = *options_.initialDraftSlot;
    draftState.activeSlot = 0;
    _persistDrafts();
}

// A valid wanted tab is used even when it has data: the reorder lines go in front of its own and
// its header stays. Two reorder lines on a tab with three give five, the reorder's first. Without
// a wanted tab, or with one out of range, the first tab without data is taken, and if there is
// none, the active tab is replaced.
void PurchaseWorkspaceController::_applyReorderDraftSlot()
{
    if (!options_.reorderDraftSlot)
        return;
    QList<PurchaseDraftSlot> tabs = draftState.draftSlots;
    const PurchaseDraftSlot &reorder = *options_.reorderDraftSlot;
    int target = -1;
    const std::optional<int> wanted = options_.reorderTargetSlot;
    if (wanted && *wanted >= 0 && *wanted < PurchaseDraftState::kSlotCount) {
        target = *wanted;
        if (tabs[target].hasData()) {
            QList<PurchaseDraftItem> lines = reorder.items;
            lines += tabs[target].items;
            tabs[target].items = lines;
        } else {
            tabs[target] = reorder;
        }
    } else {
        for (int i = 0; i < tabs.size(); ++i)
            if (!tabs[i].hasData()) {
                target = i;
                break;
            }
        if (target < 0)
            target = draftState.activeSlot;
        tabs[target] = reorder;
    }
    draftState.draftSlots = tabs;
    draftState.activeSlot = target;
    _persistDrafts();
}

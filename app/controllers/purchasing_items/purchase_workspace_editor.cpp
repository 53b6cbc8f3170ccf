// The line editor, its arithmetic, the product search and choice, and the default storage of the
// purchase workspace.

#include "controllers/purchasing_items/purchase_workspace_controller.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/expiry_date_range.h"
#include "services/purchasing_items/purchasing_items_service.h"

#include <QDebug>
#include <QPointer>
#include <QUuid>

#include <stdexcept>

namespace {

// An empty text counts as absent here, the same as none, so the callers need one test for both.
bool filled(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// The reorder field as a whole number; none for anything else ("7.5", "", "x").
std::optional<int> reorderLimitOf(const QString &text)
{
    // toInt gives 0 on failure, so only the flag tells a typed "0", which is a limit of 0, from a
    // text that is no number.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// None and 0 both come out as an empty field, so a product without a known price shows a blank
// instead of "0.00"; 12.5 comes out as "12.50".
QString twoDecimalsOrEmpty(const std::optional<double> &value)
{
    if (!value || *value == 0)
        return QString();
    return QString::number(*value, 'f', 2);
}

} // namespace

// ---- Line figures ----

double PurchaseWorkspaceController::itemPricedQuantity() const
{
    // Without a selected product both counts are 0, so strips and pills add nothing and only the
    // packs count.
    const int s = selectedProduct ? selectedProduct->productStripsCount : 0;
    const int q = selectedProduct ? selectedProduct->productPillsCount : 0;
    // Everything is expressed in packs. With 10 strips and 100 pills to the box, 2 packs, 3 strips
    // and 5 pills give 2 + 0.3 + 0.05 = 2.35. The guards on s and q also keep the divisions away
    // from zero.
    double p = parseFlexibleDouble(packsField.get());
    if (s >= 1)
        p += parseFlexibleDouble(stripsField.get()) / s;
    if (q >= 1)
        p += parseFlexibleDouble(pillsField.get()) / q;
    return p;
}

double PurchaseWorkspaceController::itemBonusQuantity() const { return parseFlexibleDouble(bonusField.get()); }
// The bonus is added as packs. It raises the quantity received but never the amount paid, since
// itemCostSubtotal uses the priced quantity alone.
double PurchaseWorkspaceController::itemTotalQuantity() const { return itemPricedQuantity() + itemBonusQuantity(); }
double PurchaseWorkspaceController::itemEnteredPrice() const { return parseFlexibleDouble(costPriceField.get()); }
double PurchaseWorkspaceController::itemDiscountPercent() const { return parseFlexibleDouble(discountPercentField.get()); }
double PurchaseWorkspaceController::itemCostSubtotal() const { return itemPricedQuantity() * itemEnteredPrice(); }

// Takes the percent typed in the editor only. In per-item mode the tab's own percent is added when
// the line is committed, so the committed total can be lower than this figure.
double PurchaseWorkspaceController::itemLineTotal() const
{
    return PurchaseMath::lineTotal(itemDiscountPercent(), itemCostSubtotal());
}

// Spreads the line total over the bonus as well: 10 packs at 12 with 2 bonus packs and no discount
// give 120 / 12 = 10 a pack. While no quantity is entered the typed price stands in, which avoids
// a division by zero.
double PurchaseWorkspaceController::itemCostPrice() const
{
    const double t = itemTotalQuantity();
    return t > 0 ? itemLineTotal() / t : itemEnteredPrice();
}

double PurchaseWorkspaceController::orderDiscount() const { return parseFlexibleDouble(orderDiscountAmountField.get()); }
double PurchaseWorkspaceController::taxPercentage() const { return parseFlexibleDouble(taxPercentField.get()); }

// Derived from the amount field: 30 off a subtotal of 200 gives 15. An empty tab gives 0 rather
// than a division by zero.
double PurchaseWorkspaceController::orderDiscountPercent() const
{
    const double sub = subTotal();
    return sub > 0 ? orderDiscount() / sub * 100 : 0;
}

// The binding lives in the tab's stored editor, not in the controller, so it belongs to the tab
// and changes with the active one.
bool PurchaseWorkspaceController::isEditingExistingItem() const { return filled(activeSlot().editor.editingLocalItemId); }

void PurchaseWorkspaceController::clearError()
{
    if (errorMessage.isEmpty())
        return;
    errorMessage.clear();
    emit refresh(PurchaseSection::error);
}

// ---- Committing a line ----

bool PurchaseWorkspaceController::addOrUpdateCurrentItem()
{
    // Every failed check leaves through here with false, before the tab or the editor fields are
    // touched, so the user can correct the entry and add again.
    const auto refuse = [this](const QString &message) {
        errorMessage = message;
        emit refresh(PurchaseSection::error);
        return false;
    };
    if (!selectedProduct)
        return refuse(tx(u"الصنف مطلوب", u"Item required", u"Öğe gerekli"));
    const PurchaseSearchProductModel product = *selectedProduct;
    const double k = parseFlexibleDouble(packsField.get());
    const double sQty = parseFlexibleDouble(stripsField.get());
    const double lQty = parseFlexibleDouble(pillsField.get());
    const double b = itemBonusQuantity();
    const double u = itemEnteredPrice();
    const double d = itemDiscountPercent();
    const int s = product.productStripsCount;
    const int q = product.productPillsCount;
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // prices.
    if (!(u > 0))
        return refuse(tx(u"تكلفة الفارق(المفقود)", u"Missing Cost", u"Eksik Maliyet"));
    // itemPricedQuantity skips strips when the product has no strip count, so without this refusal
    // the typed strips would vanish from the quantity unnoticed. The pills check below does the
    // same for pills.
    if (sQty > 0 && !(s > 0))
        return refuse(tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
                         u"Bu ürün için kutudaki şerit sayısı tanımlanmamış"));
    if (lQty > 0 && !(q > 0))
        return refuse(tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
                         u"Bu ürün için kutudaki tablet sayısı tanımlanmamış"));
    const double p = itemPricedQuantity();
    // The priced quantity alone must be positive; a line holding nothing but a bonus is refused.
    if (!(p > 0))
        return refuse(tx(u"أدخل الكمية", u"Enter quantity", u"Miktar girin"));
    if (const std::optional<ExpiryDateProblem> problem = expiryDateProblem(expireDateField.get()))
        return refuse(expiryDateProblemMessage(*problem));

    errorMessage.clear();
    const double t = p + b;
    const double g = p * u;
    qInfo().noquote() << "[Purchase] SAVE:" << "priced" << p << "bonus" << b << "total" << t << "price" << u
                      << "cost" << itemCostPrice() << "unit" << u << "subtotal" << g << "lineTotal" << itemLineTotal();

    // The percent the tab applies to each line, used only in per-item mode; in any other mode it
    // adds nothing.
    const double x = isPerItemDiscountMode() ? activeSlot().header.perItemDiscountPercent : 0;
    PurchaseDraftItem line;
    const std::optional<QString> editing = activeSlot().editor.editingLocalItemId;
    // Keeping the id of the line being edited is what makes the loop below replace it in place. A
    // line that is not an edit gets a fresh id, matches nothing and is added at the top.
    line.localItemId = filled(editing) ? *editing : QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.productId = product.productId;
    line.organizationProductId = product.organizationProductId;
    line.productName = product.productName;
    line.packsQuantity = k;
    line.stripsQuantity = sQty;
    line.pillsQuantity = lQty;
    line.bonus = b;
    line.quantity = p;
    line.totalQuantity = t;
    line.unitPrice = u;
    // The two percents add up, they do not compound: 5 from the tab and 3 from the line take 8%
    // off, so a gross of 200 becomes 184.
    line.discountPercent = x + d;
    // The line's own percent is kept apart from the sum so that reopening the line in per-item
    // mode seeds the editor with 3, not 8; otherwise the tab's 5 would be added again on the next
    // commit.
    line.baseDiscountPercent = d;
    line.lineTotal = g - (g * (x + d)) / 100;
    // Continuing that example with 10 priced packs at 20 and 2 bonus packs, the cost is 184 / 12,
    // about 15.33 a pack.
    line.costPrice = t > 0 ? line.lineTotal / t : u;
    line.sellPrice = parseFlexibleDouble(sellPriceField.get());
    line.reorderLimit = reorderLimitOf(reorderLimitField.get());
    line.expireDate = _expireDateToIso(expireDateField.get());
    line.lotNumber = lotNumberField.get().trimmed();
    line.gtin = capturedGtin;
    line.stripsPerBox = s;
    // This count is the one itemPricedQuantity divides pills by to get packs, so it holds the
    // pills of a whole box.
    line.pillsPerStrip = q;

    // activeSlot() gives a const reference, so changes are made on a copy and handed back through
    // _updateCurrentSlot.
    PurchaseDraftSlot slot = activeSlot();
    bool replaced = false;
    for (PurchaseDraftItem &existing : slot.items)
        if (existing.localItemId == line.localItemId) {
            existing = line;
            replaced = true;
            break;
        }
    // Also reached when the line being edited is no longer in the tab: it then returns at the top
    // under its old id.
    if (!replaced)
        slot.items.prepend(line);
    slot.editor = PurchaseDraftEditor();
    _updateCurrentSlot(slot);
    // Must come after the line has been built, since it empties the fields the line was read from.
    // It also raises _selectionGeneration, so an expiry suggestion still on its way cannot land in
    // the emptied editor.
    _resetEditor();
    _persistDrafts();
    _syncOrderDiscountForSubtotalChange();
    emit refresh(PurchaseSection::editor | PurchaseSection::search | PurchaseSection::invoice | PurchaseSection::items |
                 PurchaseSection::tabs | PurchaseSection::error);
    return true;
}

// Expects selectedProduct to be the line's product already: the strip and pill counts come from
// it, and without them the discount amount worked out below would miss those quantities.
void PurchaseWorkspaceController::restoreExistingItemFields(const PurchaseDraftItem &line)
{
    ++_selectionGeneration;
    // Mutes the field listeners while the fields are filled one by one; otherwise each write would
    // recompute the discount from a half-filled editor and schedule a draft save.
    _isRestoring = true;
    packsField.set(formatEditableNumber(line.packsQuantity));
    stripsField.set(formatEditableNumber(line.stripsQuantity));
    pillsField.set(formatEditableNumber(line.pillsQuantity));
    bonusField.set(formatEditableNumber(line.bonus));
    costPriceField.set(QString::number(line.unitPrice, 'f', 2));
    sellPriceField.set(formatEditableNumber(line.sellPrice));
    reorderLimitField.set(_reorderLimitToText(line.reorderLimit));
    expireDateField.set(_expireDateToDisplay(line.expireDate));
    lotNumberField.set(line.lotNumber);
    capturedGtin = line.gtin;
    discountPercentField.set(formatEditableNumber(_editorDiscountSeedFor(line)));
    // Called by hand because the listeners are muted, and only after quantities, price and percent
    // are in place, as the amount is derived from all of them.
    _syncDiscountAmountFromPercent();
    _isRestoring = false;
    PurchaseDraftSlot slot = activeSlot();
    // The editor is rebuilt from the fields just filled and then given the line's id, which is
    // what makes isEditingExistingItem true and the next add a replacement.
    slot.editor = _buildCurrentEditor().copyWith(line.localItemId);
    _updateCurrentSlot(slot);
    emit refresh(PurchaseSection::editor | PurchaseSection::tabs);
}

// ---- Editor helpers ----

void PurchaseWorkspaceController::_clearEditorFields(bool keepSearchText)
{
    // Disowns a product choice still waiting for an answer: selectProduct compares this number
    // after each wait and stops when it has moved.
    ++_selectionGeneration;
    // The earlier value is put back instead of false, so a caller that is itself restoring stays
    // muted after this returns.
    const bool wasRestoring = _isRestoring;
    _isRestoring = true;
    // The text is kept when the user is in the middle of typing a new search, which is how
    // onSearchChanged calls this.
    if (!keepSearchText)
        searchField.set(QString());
    for (Observable<QString> *field : {&expireDateField, &lotNumberField, &costPriceField, &sellPriceField,
                                       &reorderLimitField, &packsField, &stripsField, &pillsField, &bonusField,
                                       &discountPercentField, &discountAmountField})
        field->set(QString());
    capturedGtin.clear();
    _isRestoring = wasRestoring;
}

void PurchaseWorkspaceController::_resetEditor()
{
    selectedProduct.reset();
    // With the product already reset this only clears the suggestion context and starts no
    // request, so the reset has to come first.
    _refreshSellPriceSuggestionContext();
    _clearEditorFields();
    PurchaseDraftSlot slot = activeSlot();
    slot.editor = PurchaseDraftEditor();
    _updateCurrentSlot(slot);
}

// Keeps the rest of the stored editor and drops only its line id. The next add then creates a new
// line instead of overwriting the one that was being edited.
void PurchaseWorkspaceController::_exitEditBinding()
{
    if (!filled(activeSlot().editor.editingLocalItemId))
        return;
    PurchaseDraftSlot slot = activeSlot();
    slot.editor = slot.editor.copyWith(std::nullopt, true);
    _updateCurrentSlot(slot);
}

double PurchaseWorkspaceController::_discountAmountFromPercent(double percent) const
{
    return itemCostSubtotal() * percent / 100;
}

void PurchaseWorkspaceController::_syncDiscountAmountFromPercent()
{
    if (_syncingLineDiscount)
        return;
    // Percent and amount each update the other. The flag stops the amount's handler from answering
    // this write by recomputing the percent out of the formatted amount, which could alter what
    // the user typed.
    _syncingLineDiscount = true;
    _setControllerText(discountAmountField, formatEditableNumber(_discountAmountFromPercent(itemDiscountPercent())));
    _syncingLineDiscount = false;
}

// In per-item mode the full percent includes the tab's share, which the commit adds by itself, so
// only the line's own part goes back into the editor. In the other mode the full percent is the
// one to edit.
double PurchaseWorkspaceController::_editorDiscountSeedFor(const PurchaseDraftItem &line) const
{
    return isPerItemDiscountMode() ? line.baseDiscountPercent : line.discountPercent;
}

void PurchaseWorkspaceController::_setControllerText(Observable<QString> &field, const QString &text)
{
    field.set(text); // Observable::set is silent for an equal value
}

// A text that does not convert to a date becomes the empty text, so the stored value is an ISO
// date or empty.
QString PurchaseWorkspaceController::_expireDateToIso(const QString &text)
{
    return toIsoDateOrNull(text).value_or(QString());
}

QString PurchaseWorkspaceController::_expireDateToDisplay(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return QString();
    if (const std::optional<QDateTime> date = tryParseAnyDate(*value))
        return formatDdMmYyyy(*date);
    // A stored value that cannot be read as a date is shown as it is, so the user sees it instead
    // of an empty field.
    return *value;
}

// Limits below 1 show as an empty field, and an empty field reads back as no limit: a stored 0
// therefore turns into none once the line is reopened and committed.
QString PurchaseWorkspaceController::_reorderLimitToText(std::optional<int> limit)
{
    if (!limit || *limit < 1)
        return QString();
    return QString::number(*limit);
}

void PurchaseWorkspaceController::_onLineFigureChanged()
{
    if (_isRestoring)
        return;
    // When quantity, price or percent changes, the percent holds and the amount follows: at 10%, a
    // gross going from 100 to 200 moves the amount from 10 to 20.
    _syncDiscountAmountFromPercent();
    _scheduleDraftSave();
    emit refresh(PurchaseSection::editor);
}

void PurchaseWorkspaceController::_onLineDiscountAmountChanged()
{
    if (_isRestoring || _syncingLineDiscount)
        return;
    const double gross = itemCostSubtotal();
    // The other direction: an amount of 30 on a gross of 200 becomes 15%. The percent is what a
    // line stores, so an amount typed before there is a quantity and a price counts as 0%.
    const double percent = gross > 0 ? parseFlexibleDouble(discountAmountField.get()) / gross * 100 : 0;
    _syncingLineDiscount = true;
    _setControllerText(discountPercentField, formatEditableNumber(percent));
    _syncingLineDiscount = false;
    _scheduleDraftSave();
    emit refresh(PurchaseSection::editor);
}

void PurchaseWorkspaceController::_refreshSellPriceSuggestionContext()
{
    // Cleared before the request, so the previous product's suggestion is not shown while the new
    // one loads or after a failure.
    sellPriceSuggestionContext.reset();
    if (!selectedProduct || selectedProduct->productId.isEmpty() || !openedOrganizationId_)
        return;
    const QString productId = selectedProduct->productId;
    const QString organizationId = *openedOrganizationId_;
    QPointer<PurchaseWorkspaceController> self(this);
    // The lambda captures nothing and takes everything by value: parameters are copied into the
    // coroutine's frame, while captures would die with the lambda when this function returns,
    // before the answer arrives.
    const auto load = [](QPointer<PurchaseWorkspaceController> self, QString org, QString id) -> QCoro::Task<void> {
        std::optional<OrganizationProduct> context;
        try {
            context = co_await PurchasingItemsService().sellPriceSuggestionContextFor(org, id);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController._refreshSellPriceSuggestionContext"));
            co_return;
        }
        // An answer for a product no longer selected is dropped.
        if (!self || !self->selectedProduct || self->selectedProduct->productId != id)
            co_return;
        self->sellPriceSuggestionContext = context;
        emit self->refresh(PurchaseSection::editor);
    };
    // The returned task is dropped on purpose. A QCoro task starts at once and runs on without its
    // handle, so failures have to be caught inside, as no one awaits it.
    load(self, organizationId, productId);
}

PurchaseDraftEditor PurchaseWorkspaceController::_buildCurrentEditor() const
{
    const PurchaseDraftEditor &before = activeSlot().editor;
    PurchaseDraftEditor e;
    if (selectedProduct) {
        e.selectedProductId = selectedProduct->productId;
        e.selectedProductName = selectedProduct->productName;
        e.organizationProductId = selectedProduct->organizationProductId;
        e.systemQuantity = selectedProduct->currentQuantity;
        e.stripsPerBox = selectedProduct->productStripsCount;
        e.pillsPerStrip = selectedProduct->productPillsCount;
        e.hasExistingOrganizationProduct = selectedProduct->hasOrganizationProduct();
    } else {
        // With no product chosen the box counts come from the stored editor, so rebuilding it does
        // not reset them to their defaults.
        e.stripsPerBox = before.stripsPerBox;
        e.pillsPerStrip = before.pillsPerStrip;
    }
    e.searchText = searchField.get();
    e.costPrice = itemCostPrice();
    e.totalQuantity = itemTotalQuantity();
    e.lineTotal = itemLineTotal();
    e.unitPrice = parseFlexibleDouble(costPriceField.get());
    e.sellPrice = parseFlexibleDouble(sellPriceField.get());
    e.packsQuantity = parseFlexibleDouble(packsField.get());
    e.stripsQuantity = parseFlexibleDouble(stripsField.get());
    e.pillsQuantity = parseFlexibleDouble(pillsField.get());
    e.bonus = parseFlexibleDouble(bonusField.get());
    e.discountPercent = parseFlexibleDouble(discountPercentField.get());
    e.reorderLimit = reorderLimitOf(reorderLimitField.get());
    e.expireDate = _expireDateToIso(expireDateField.get());
    e.lotNumber = lotNumberField.get().trimmed();
    e.gtin = capturedGtin;
    // Carried over because no field holds it; leaving it out would unbind the line under edit each
    // time the editor is rebuilt.
    e.editingLocalItemId = before.editingLocalItemId;
    return e;
}

// ---- Product search ----

void PurchaseWorkspaceController::onSearchChanged(const QString &text, bool runSearch)
{
    errorMessage.clear();
    if (_isRestoring)
        return;
    const QString term = text.trimmed();
    // The field may be written by the screen already; keep the controller's copy in step.
    _isRestoring = true;
    searchField.set(text);
    _isRestoring = false;
    bool dropped = false;
    // Any text other than the chosen product's name means the user is looking for something else,
    // so the product and its line fields go, while the typed text stays.
    if (selectedProduct && term != selectedProduct->productName) {
        selectedProduct.reset();
        _refreshSellPriceSuggestionContext();
        _clearEditorFields(true);
        dropped = true;
    }
    _scheduleDraftSave();
    // Each keystroke restarts the wait, so a search runs only after searchDelayMs (280 ms by
    // default) without typing.
    searchTimer_.stop();
    if (!term.isEmpty()) {
        if (dropped)
            emit refresh(PurchaseSection::editor | PurchaseSection::tabs);
        if (runSearch) {
            // Set before the timer fires, so the screen can show the search as running during the
            // delay as well.
            isSearching = true;
            pendingSearchTerm_ = term;
            searchTimer_.start(searchDelayMs);
        } else {
            _dropSearchResults();
        }
        emit refresh(PurchaseSection::search | PurchaseSection::error);
        return;
    }
    _dropSearchResults();
    emit refresh(PurchaseSection::search | PurchaseSection::editor | PurchaseSection::tabs | PurchaseSection::error);
}

QCoro::Task<void> PurchaseWorkspaceController::searchNow(QString text)
{
    const QString term = text.trimmed();
    if (term.isEmpty()) {
        _dropSearchResults();
        emit refresh(PurchaseSection::search);
        co_return;
    }
    // Cancels the delayed search, which would otherwise run a second time right after this
    // immediate one.
    searchTimer_.stop();
    co_await _runSearch(term);
}

QCoro::Task<void> PurchaseWorkspaceController::_runSearch(QString term)
{
    // Each search takes a new number and compares it after the wait. If "as" answers after "asp"
    // was started, its number is out of date and its results are dropped.
    const int generation = ++_searchGeneration;
    if (!openedOrganizationId_) {
        isSearching = false;
        emit refresh(PurchaseSection::search);
        co_return;
    }
    isSearching = true;
    emit refresh(PurchaseSection::search);
    QPointer<PurchaseWorkspaceController> self(this);
    const QString organizationId = *openedOrganizationId_;
    QList<PurchaseSearchProductModel> found;
    if (options_.searchProducts) {
        // A local copy keeps the callable alive for the whole wait, even if the controller and its
        // options are destroyed meanwhile.
        const auto search = options_.searchProducts;
        found = co_await search(organizationId, term);
    } else {
        found = co_await PurchasingItemsService().searchPurchaseProducts(organizationId, term);
    }
    // A newer search, a choice or a tab switch owns the state now.
    if (!self || closed_ || _searchGeneration != generation)
        co_return;
    searchResults = found;
    isSearching = false;
    emit refresh(PurchaseSection::search);
}

void PurchaseWorkspaceController::_dropSearchResults()
{
    searchTimer_.stop();
    // Stopping the timer only prevents a search that has not begun; raising the number makes one
    // already running drop its answer. That search then leaves isSearching alone, so it is cleared
    // here.
    ++_searchGeneration;
    searchResults.clear();
    isSearching = false;
}

// ---- Choosing a product ----

QCoro::Task<bool> PurchaseWorkspaceController::selectProduct(PurchaseSearchProductModel product)
{
    errorMessage.clear();
    searchTimer_.stop();
    ++_searchGeneration;
    // A choice made later, a tab switch or an emptied editor owns the editor once this one waits.
    const int generation = ++_selectionGeneration;
    QPointer<PurchaseWorkspaceController> self(this);
    // self is tested first, since the other two read members and the controller may have been
    // destroyed during a wait.
    const auto movedOn = [&] { return !self || closed_ || _selectionGeneration != generation; };
    // Products that already carry the cost of the latest order request skip this round trip. A
    // failed reload is reported and the choice goes on with what is known.
    if (!product.latestOrderRequestCostPrice && openedOrganizationId_) {
        std::optional<PurchaseSearchProductModel> reloaded;
        try {
            reloaded = co_await PurchasingItemsService().getPurchaseProductById(*openedOrganizationId_, product.productId);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController.selectProduct"));
        }
        if (movedOn())
            co_return false;
        if (reloaded && reloaded->latestOrderRequestCostPrice) {
            PurchaseSearchProductModel::Changes changes;
            // Only the cost is taken from the reloaded product; its other values stay as they were
            // in the one passed in.
            changes.latestOrderRequestCostPrice = reloaded->latestOrderRequestCostPrice;
            product = product.copyWith(changes);
        }
    }
    selectedProduct = product;
    _refreshSellPriceSuggestionContext();
    capturedGtin.clear();
    _exitEditBinding();
    // Mutes the listeners for the prefill. Without it, the line handlers would recompute discounts
    // and redraw on each of these writes.
    _isRestoring = true;
    searchField.set(product.productName);
    costPriceField.set(twoDecimalsOrEmpty(product.resolvedCostPrice()));
    sellPriceField.set(twoDecimalsOrEmpty(product.organizationSellPrice));
    reorderLimitField.set(_reorderLimitToText(product.organizationReorderLimit));
    for (Observable<QString> *field : {&packsField, &stripsField, &pillsField, &bonusField, &discountPercentField,
                                       &discountAmountField})
        field->set(QString());
    _dropSearchResults();
    _isRestoring = false;
    _scheduleDraftSave();
    emit refresh(PurchaseSection::editor | PurchaseSection::search | PurchaseSection::error | PurchaseSection::tabs);
    // The editor is the user's from here: the suggested expiry lands later, and only in a field still
    // holding what it held when it was asked for (a day typed meanwhile stays).
    const QString expiryAsked = expireDateField.get();
    const std::optional<QString> expiry = co_await _suggestedExpiryFor(product);
    if (movedOn())
        co_return false;
    if (expireDateField.setIfStill(expiryAsked, _expireDateToDisplay(expiry)))
        emit refresh(PurchaseSection::editor);
    // True means the choice still owned the editor at the end. A choice overtaken during a wait
    // gives false, even if its product had already been put into the fields.
    co_return true;
}

QCoro::Task<std::optional<QString>> PurchaseWorkspaceController::_suggestedExpiryFor(PurchaseSearchProductModel product)
{
    // A day already past is no expiry for goods bought now: nothing is suggested then.
    const auto unlessPast = [](const std::optional<QString> &expiry) -> std::optional<QString> {
        const std::optional<QDateTime> day = expiry ? tryParseAnyDate(*expiry) : std::nullopt;
        // Only days before today are dropped; goods expiring today keep their date, and a text
        // that cannot be read as a date passes through unchanged.
        if (day && day->date() < Clock::now().date())
            return std::nullopt;
        return expiry;
    };
    if (openedOrganizationId_ && !product.productId.isEmpty()) {
        std::optional<QString> latest;
        try {
            if (options_.latestKnownExpiry) {
                // After the wait only the coroutine's own copies are used, never a member, so the
                // controller may be gone by the time the answer comes.
                const auto ask = options_.latestKnownExpiry;
                latest = co_await ask(*openedOrganizationId_, product.productId);
            } else {
                latest = co_await PurchasingItemsService().getLatestKnownExpiry(*openedOrganizationId_, product.productId);
            }
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController._suggestedExpiryFor"));
        }
        // A known expiry settles the matter even when it is past: the result is then none, and the
        // product's own date is not tried. That date is used only when the lookup fails or gives
        // nothing.
        if (filled(latest))
            co_return unlessPast(latest);
    }
    co_return unlessPast(product.organizationExpireDate);
}

QCoro::Task<bool> PurchaseWorkspaceController::selectScannedCode(QString code)
{
    if (!openedOrganizationId_)
        co_return false;
    // Products that already have a line in the tab are left out of the lookup, so scanning one of
    // them again does not choose it a second time.
    QSet<QString> excluded;
    for (const PurchaseDraftItem &line : activeSlot().items)
        excluded.insert(line.productId);
    QPointer<PurchaseWorkspaceController> self(this);
    const QString organizationId = *openedOrganizationId_;
    const std::optional<PurchaseSearchProductModel> found =
        co_await PurchasingItemsService().getPurchaseProductByCode(code, excluded, organizationId);
    if (!self)
        co_return false;
    if (found) {
        const PurchaseSearchProductModel product = *found;
        co_return co_await selectProduct(product);
    }
    errorMessage = tx(u"تم إضافة المنتج مسبقًا", u"Product already added", u"Ürün zaten eklendi");
    emit refresh(PurchaseSection::error | PurchaseSection::search);
    co_return false;
}

std::optional<PurchaseDraftItem> PurchaseWorkspaceController::findExistingItemByProductId(const QString &productId) const
{
    // An empty id would match every line stored without a product id, so it is treated as no
    // match.
    if (productId.isEmpty())
        return std::nullopt;
    for (const PurchaseDraftItem &line : activeSlot().items)
        if (line.productId == productId)
            return line;
    return std::nullopt;
}

QCoro::Task<PurchaseSearchProductModel> PurchaseWorkspaceController::createPendingProductForPurchase(
    CreatePendingProductInput input)
{
    // Unlike the methods that fill errorMessage, this one throws, and the exception surfaces where
    // the task is awaited; the caller has to catch it.
    if (!openedOrganizationId_)
        throw std::runtime_error(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti").toStdString());
    const QString organizationId = *openedOrganizationId_;
    co_return co_await PurchasingItemsService().createPendingProductForPurchase(std::move(input), organizationId);
}

// Nothing is caught here or in the lookups below, so a service failure reaches whoever awaits the
// task.
QCoro::Task<QList<ProductLookupOption>> PurchaseWorkspaceController::loadUnits()
{
    co_return co_await PurchasingItemsService().getUnits();
}

QCoro::Task<QList<ProductLookupOption>> PurchaseWorkspaceController::loadActiveIngredients()
{
    co_return co_await PurchasingItemsService().getActiveIngredients();
}

QCoro::Task<std::optional<ProductLookupOption>> PurchaseWorkspaceController::createActiveIngredient(QString name)
{
    co_return co_await PurchasingItemsService().createActiveIngredient(std::move(name));
}

QCoro::Task<QList<ProductLookupOption>> PurchaseWorkspaceController::loadDosageForms()
{
    co_return co_await PurchasingItemsService().getDosageForms();
}

QCoro::Task<QList<ProductLookupOption>> PurchaseWorkspaceController::loadProductCategories()
{
    co_return co_await PurchasingItemsService().getProductCategories();
}

// ---- Default storage ----

void PurchaseWorkspaceController::setStorages(const QList<OrganizationStorageModel> &list)
{
    storages = list;
    // Runs first, so a choice that is not in the new list is replaced or dropped before the loop
    // below fills an empty one with the main storage.
    _validateDefaultStorageAgainstOrg();
    if (!filled(selectedStorageId))
        for (const OrganizationStorageModel &storage : storages)
            if (storage.isMain) {
                selectedStorageId = storage.id;
                selectedStorageName = storage.name;
                break;
            }
    emit refresh(PurchaseSection::form | PurchaseSection::tabs);
}

void PurchaseWorkspaceController::_validateDefaultStorageAgainstOrg()
{
    // An empty list gives nothing to check against, so the tab's stored choice is kept instead of
    // being wiped.
    if (!filled(selectedStorageId) || storages.isEmpty())
        return;
    for (const OrganizationStorageModel &storage : storages)
        if (storage.id == *selectedStorageId)
            return;
    selectedStorageId.reset();
    selectedStorageName.reset();
    // Falls back to the main storage; when the list has none, the choice stays empty.
    for (const OrganizationStorageModel &storage : storages)
        if (storage.isMain) {
            selectedStorageId = storage.id;
            selectedStorageName = storage.name;
            break;
        }
    _scheduleDraftSave();
}

void PurchaseWorkspaceController::selectDefaultStorage(const QString &id)
{
    selectedStorageId.reset();
    selectedStorageName.reset();
    if (!id.isEmpty()) {
        // The id is kept even when no storage in the list carries it; only the name stays none
        // then.
        selectedStorageId = id;
        for (const OrganizationStorageModel &storage : storages)
            if (storage.id == id)
                selectedStorageName = storage.name;
    }
    _scheduleDraftSave();
    emit refresh(PurchaseSection::form | PurchaseSection::tabs);
}

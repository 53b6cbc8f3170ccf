// The form column's part of the workspace controller: the supplier and invoice day of the header,
// clearing the chosen product, the tab strip (switching and adding tabs), the captured GTIN and the
// sell price suggestion of the line editor.
#include "controllers/purchasing_items/purchase_workspace_controller.h"

#include "core/cache/cache_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"

// ---- Header ----

void PurchaseWorkspaceController::selectSupplier(const QString &id, const std::optional<QString> &shownName)
{
    // An empty id means no supplier, and the name is then left unset even if shownName was given.
    // For a real id, the label found in supplierOptions wins, and shownName is the fallback when
    // the options don't contain that id.
    selectedSupplierId = id;
    selectedSupplierName.reset();
    if (!id.isEmpty()) {
        selectedSupplierName = PartyOption::labelOf(supplierOptions, id);
        if (!selectedSupplierName)
            selectedSupplierName = shownName;
    }
    _scheduleDraftSave();
    emit refresh(PurchaseSection::form | PurchaseSection::tabs);
}

void PurchaseWorkspaceController::setInvoiceDate(const QDate &date)
{
    // The form may hold changes the delayed save has not written yet; they go with this write.
    _persistCurrentSlot();
    // This copy is taken after the write above, so that putting the changed slot back does not
    // undo those form changes. Today's date is stored as an empty string; another day is stored as
    // text, so 5 March 2024 becomes "2024-03-05".
    PurchaseDraftSlot slot = activeSlot();
    slot.header.invoiceDate = date == Clock::now().date() ? QString() : date.toString(QStringLiteral("yyyy-MM-dd"));
    _updateCurrentSlot(slot);
    _persistDrafts();
    emit refresh(PurchaseSection::form);
}

// ---- Search ----

QString PurchaseWorkspaceController::searchHint() const
{
    return tx(u"بحث عن المنتجات", u"Search for products", u"Ürün ara");
}

void PurchaseWorkspaceController::clearSelectedProduct()
{
    // The product is reset first, so the steps below run with none selected. The draft save is
    // scheduled after the editor fields are cleared.
    selectedProduct.reset();
    _refreshSellPriceSuggestionContext();
    _dropSearchResults();
    _clearEditorFields();
    _exitEditBinding();
    _scheduleDraftSave();
    emit refresh(PurchaseSection::editor | PurchaseSection::search | PurchaseSection::error | PurchaseSection::tabs);
}

// ---- Tabs ----

QList<bool> PurchaseWorkspaceController::tabsWithData() const
{
    // The active slot is reported as false even when it holds data. With slots 0 and 1 filled and
    // slot 1 active, the flags start true, false.
    QList<bool> flags;
    flags.reserve(draftState.draftSlots.size());
    for (int i = 0; i < draftState.draftSlots.size(); ++i)
        flags << (i != draftState.activeSlot && draftState.draftSlots.at(i).hasData());
    return flags;
}

QString PurchaseWorkspaceController::_tabCountCacheKey() const
{
    return tabCountCacheKeyFor(isReturnMode, _openedOrganizationId());
}

void PurchaseWorkspaceController::addTab(int currentCount)
{
    // currentCount is both the number of tabs now and the index of the new one: with 2 tabs the
    // saved count becomes 3 and slot 2 opens.
    if (currentCount >= PurchaseDraftState::kSlotCount || currentCount < 0)
        return;
    savedTabCount = currentCount + 1;
    try {
        cache().setterRaw(_tabCountCacheKey(), PurchaseDraftJson(currentCount + 1), false);
    } catch (const std::exception &e) {
        // A failed cache write is reported and the tab still opens, since savedTabCount is already
        // set.
        AppErrors::report(e, QStringLiteral("PurchaseWorkspaceController.addTab"));
    }
    switchSlot(currentCount);
    // switchSlot returns without a refresh when it refuses the index, so the new count is
    // announced here as well.
    emit refresh(PurchaseSection::tabs);
}

void PurchaseWorkspaceController::switchSlot(int index)
{
    if (index == draftState.activeSlot || index < 0 || index >= draftState.draftSlots.size())
        return;
    // Both calls must run while activeSlot still names the slot being left. If the index moved
    // first, the old form's contents would go into the newly opened slot.
    _flushPendingDiscountFill();
    _persistCurrentSlot();
    draftState.activeSlot = index;
    _restoreActiveSlot();
    _persistDrafts();
    emit refresh(PurchaseSection::tabs | PurchaseSection::form | PurchaseSection::editor | PurchaseSection::search |
                 PurchaseSection::error | PurchaseSection::invoice | PurchaseSection::items);
}

// ---- Line editor ----

void PurchaseWorkspaceController::setCapturedGtin(const QString &code)
{
    capturedGtin = code.trimmed();
    _scheduleDraftSave();
}

std::optional<SellPriceSuggestion>
PurchaseWorkspaceController::sellPriceSuggestionFrom(const std::optional<OrganizationProduct> &context, double liveCost)
{
    if (!context)
        return std::nullopt;
    return SellPriceSuggestion::fromOrganizationProductWithLiveCost(*context, liveCost);
}

std::optional<SellPriceSuggestion> PurchaseWorkspaceController::sellPriceSuggestion() const
{
    // The cost is parsed from the field's text on each call, so the suggestion follows what is
    // typed without being stored.
    return sellPriceSuggestionFrom(sellPriceSuggestionContext, parseFlexibleDouble(costPriceField.get()));
}

void PurchaseWorkspaceController::useSellPriceSuggestion(double value)
{
    sellPriceField.set(formatEditableNumber(value));
    emit refresh(PurchaseSection::editor);
}

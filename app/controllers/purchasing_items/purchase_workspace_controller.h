#pragma once

#include "models/organization_storages/organization_storage_model.h"

#include "bindings/lifecycle.h"
#include "models/auth/user.h"
#include "models/organization_products/organization_product_model.h"
#include "models/organization_storages/organization_storage_model.h"
#include "models/products/create_pending_product_input.h"
#include "models/products/product_lookup_option.h"
#include "models/purchasing_items/purchase_search_product_model.h"
#include "models/purchasing_items/purchase_draft.h"
#include "models/shared/party_option.h"
#include "services/purchasing_items/sell_price_suggestion.h"
#include "core/error/result.h"
#include "core/utils/observable.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CacheController;
class SupplierCountWatch;

// The sections of the workspace screen a change asks to redraw.
namespace PurchaseSection {
enum : quint32 {
    tabs = 1u << 0,          // "purchase_tabs_section"
    form = 1u << 1,          // "purchase_form_section"
    search = 1u << 2,        // "purchase_search_section"
    editor = 1u << 3,        // "purchase_editor_section"
    error = 1u << 4,         // "purchase_error_section"
    invoice = 1u << 5,       // "purchase_invoice_section"
    items = 1u << 6,         // "purchase_items_section"
    savingOverlay = 1u << 7, // "purchase_saving_overlay"
    all = 0xFFu,
};
}

// The purchase workspace of one screen: its twenty tabs of purchase invoices or purchase returns,
// stored per mode and pharmacy in the settings store, the form of the active tab, its totals and
// discount modes, and saving a tab or handing it to the manager.
class PurchaseWorkspaceController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    struct Options {
        bool isReturnMode = false;
        std::optional<PurchaseDraftSlot> initialDraftSlot; // return mode only: replaces tab 0
        std::optional<PurchaseDraftSlot> reorderDraftSlot; // lines placed into a tab
        std::optional<int> reorderTargetSlot;              // 0..19; none: the first empty tab
        // The cache the tabs are kept in; none: the registered one.
        CacheController *cache = nullptr;
        // The product search (pharmacy, term); none: the purchasing service's. Tests hold answers back.
        std::function<QCoro::Task<QList<PurchaseSearchProductModel>>(QString, QString)> searchProducts;
        // The latest expiry known for a product (pharmacy, product); none: the purchasing service's.
        std::function<QCoro::Task<std::optional<QString>>(QString, QString)> latestKnownExpiry;
    };
    explicit PurchaseWorkspaceController(Options options, QObject *parent = nullptr);
    ~PurchaseWorkspaceController() override;

    // "purchaseDrafts" or "purchaseReturnDrafts".
    static QString draftsBaseKeyFor(bool isReturn);
    // The base name, followed by "_" and the pharmacy id when there is one.
    static QString draftsCacheKeyFor(bool isReturn, const std::optional<QString> &organizationId);
    // "purchaseTabCount" or "purchaseReturnTabCount", followed the same way by the pharmacy id.
    static QString tabCountCacheKeyFor(bool isReturn, const std::optional<QString> &organizationId);
    // The purchase-mode tabs stored for the pharmacy; the empty state when there are none or they
    // cannot be read. Changes nothing.
    static PurchaseDraftState peekDraftState(const CacheController &cache, const std::optional<QString> &organizationId);

    // ---- State ----
    const bool isReturnMode;
    bool isSaving = false;
    QString errorMessage;
    QString successMessage;
    std::optional<User> profileUser;
    std::optional<int> savedTabCount;
    QList<PartyOption> supplierOptions;
    PurchaseDraftState draftState;
    // The supplier and storage chosen in the form of the active tab.
    std::optional<QString> selectedSupplierId;
    std::optional<QString> selectedSupplierName;
    std::optional<QString> selectedStorageId;
    std::optional<QString> selectedStorageName;

    // Text fields of the header the screen binds to.
    Observable<QString> invoiceNumberField;
    Observable<QString> noteField;
    Observable<QString> orderDiscountAmountField;
    Observable<QString> orderDiscountPercentField;
    Observable<QString> taxPercentField;

    // Text fields of the line editor and the product search.
    Observable<QString> searchField;
    Observable<QString> expireDateField;
    Observable<QString> costPriceField;
    Observable<QString> sellPriceField;
    Observable<QString> reorderLimitField;
    Observable<QString> packsField;
    Observable<QString> stripsField;
    Observable<QString> pillsField;
    Observable<QString> bonusField;
    Observable<QString> discountPercentField;
    Observable<QString> discountAmountField;
    Observable<QString> lotNumberField;

    // ---- Line editor and product search state ----
    QString capturedGtin;
    std::optional<PurchaseSearchProductModel> selectedProduct;
    QList<PurchaseSearchProductModel> searchResults;
    bool isSearching = false;
    QList<OrganizationStorageModel> storages;
    std::optional<OrganizationProduct> sellPriceSuggestionContext;
    bool _isRestoring = false;
    bool _syncingLineDiscount = false;
    int _searchGeneration = 0;
    int _selectionGeneration = 0; // each product choice, tab switch or emptied editor

    const PurchaseDraftSlot &activeSlot() const { return draftState.draftSlots.at(draftState.activeSlot); }
    QString currencySymbol() const;

    // ---- Totals and discount modes ----
    double subTotal() const;
    double afterDiscount() const;
    double taxAmount() const;
    double finalTotal() const;
    QString discountMode() const;
    bool isPerItemDiscountMode() const { return discountMode() == QLatin1String("per_item"); }
    QList<PurchaseDraftItem> linesOverHundredPercent() const;
    bool hasLinesOverHundredPercent() const { return !linesOverHundredPercent().isEmpty(); }
    void setDiscountMode(const QString &mode);
    void _applyPerItemDiscountFill(double percent);
    void _flushPendingDiscountFill();
    bool fillPending() const { return fillTimer_ && fillTimer_->isActive(); }

    // ---- Lines ----
    void removeItem(const QString &localItemId);
    // Puts the line and its product into the line editor, to be replaced in place by the next add.
    void loadItemIntoEditor(const PurchaseDraftItem &line);

    // ---- Line editor ----
    double itemPricedQuantity() const;
    double itemBonusQuantity() const;
    double itemTotalQuantity() const;
    double itemEnteredPrice() const;
    double itemDiscountPercent() const;
    double itemCostSubtotal() const;
    double itemLineTotal() const;
    double itemCostPrice() const;
    double orderDiscount() const;
    double taxPercentage() const;
    double orderDiscountPercent() const;
    bool isEditingExistingItem() const;
    // Checks the editor and puts its line at the top of the tab (or in place of the line it edits).
    bool addOrUpdateCurrentItem();
    // Loads a line of the tab into the editor and binds the editor to it.
    void restoreExistingItemFields(const PurchaseDraftItem &line);
    void clearError();
    void _resetEditor();
    void _clearEditorFields(bool keepSearchText = false);
    void _exitEditBinding();
    void _syncDiscountAmountFromPercent();
    double _discountAmountFromPercent(double percent) const;
    double _editorDiscountSeedFor(const PurchaseDraftItem &line) const;
    // Writes only when the text differs, so that no listener fires for an equal text.
    static void _setControllerText(Observable<QString> &field, const QString &text);
    static QString _expireDateToIso(const QString &text);
    static QString _expireDateToDisplay(const std::optional<QString> &value);
    static QString _reorderLimitToText(std::optional<int> limit);
    void _refreshSellPriceSuggestionContext();
    PurchaseDraftEditor _buildCurrentEditor() const;

    // ---- Product search and choice ----
    void onSearchChanged(const QString &text, bool runSearch = true);
    QCoro::Task<void> searchNow(QString text);
    QCoro::Task<void> _runSearch(QString term);
    void _dropSearchResults();
    QCoro::Task<bool> selectProduct(PurchaseSearchProductModel product);
    // Chooses the product that carries the code, unless it already has a line in the tab.
    QCoro::Task<bool> selectScannedCode(QString code);
    std::optional<PurchaseDraftItem> findExistingItemByProductId(const QString &productId) const;
    QCoro::Task<std::optional<QString>> _suggestedExpiryFor(PurchaseSearchProductModel product);
    QCoro::Task<PurchaseSearchProductModel> createPendingProductForPurchase(CreatePendingProductInput input);
    QCoro::Task<QList<ProductLookupOption>> loadUnits();
    QCoro::Task<QList<ProductLookupOption>> loadActiveIngredients();
    QCoro::Task<std::optional<ProductLookupOption>> createActiveIngredient(QString name);
    QCoro::Task<QList<ProductLookupOption>> loadDosageForms();
    QCoro::Task<QList<ProductLookupOption>> loadProductCategories();

    // ---- Storages ----
    void setStorages(const QList<OrganizationStorageModel> &list);
    void _validateDefaultStorageAgainstOrg();
    // The active tab's default storage: that id and its name among the storages (none when it is
    // empty).
    void selectDefaultStorage(const QString &id);
    const std::optional<QString> &defaultStorageId() const { return selectedStorageId; }

    // ---- Shared drafts ----
    // The ids of the shared drafts loaded into the tabs.
    QSet<QString> openSharedDraftIds() const;
    // True when loading the draft would overwrite the active tab (it is in no tab and none is empty).
    bool sharedDraftNeedsOverwrite(const SharedPurchaseDraft &draft) const;
    // Shows the tab holding the draft, else loads it into the first empty tab, else into the active
    // one. Gives true when it was already open.
    bool openSharedDraft(const SharedPurchaseDraft &draft);
    // Removes the shared draft from the inbox (soft deletion), without waiting.
    void discardSharedDraft(const QString &draftId);
    bool hasCurrentSlotData() const { return activeSlot().hasData(); }
    bool hasAnySlotData() const;


    // ---- Invoice day ----
    std::optional<QDate> invoiceDate() const;
    bool isInvoiceBackdated() const;
    bool canBackdateInvoice() const;

    // ---- Saving and sharing ----
    QCoro::Task<bool> saveInvoice();
    QCoro::Task<bool> submitCurrentSlotToManager(std::optional<QString> note = std::nullopt);

    // ---- Start, restore and close ----
    void onInit() override;
    void onClose() override;
    QCoro::Task<void> loadSupplierOptions();
    QCoro::Task<void> _refreshProfileMeta();
    QCoro::Task<void> _loadDrafts();
    QCoro::Task<PurchaseDraftJson> _stripInjectedTaxOnce(QString draftsKey, PurchaseDraftJson state);
    void _applyInitialDraftSlot();
    void _applyReorderDraftSlot();
    bool isLoaded() const { return loaded_; }
    // The process-wide time of the last profile refresh (none before the first).
    static std::optional<QDateTime> &lastProfileRefresh();
    static constexpr int kProfileRefreshSeconds = 15 * 60;

    // ---- Draft state ----
    void _updateCurrentSlot(const PurchaseDraftSlot &slot);
    // Copies the form (supplier, invoice number, note, order discount, tax, storage) into the tab.
    void _persistCurrentSlot();
    // Writes the tabs under the key of the pharmacy the workspace opened for; never while a
    // sign-out or switch runs, nor once another pharmacy is selected.
    void _persistDrafts();
    // The tabs as the compact JSON text of draftState.toMap(); a tab's text is made again only
    // once the tab changed, so a line committed into one tab does not serialize all twenty.
    std::string _draftsDocumentText();
    // Loads the active tab's header into the form fields.
    void _restoreActiveSlot();
    // Empties the active tab and the form, writes the cache and redraws the workspace.
    void clearActiveSlot();
    // Empties every tab (their number and the active one stay), then cleans up as clearActiveSlot.
    void clearAllSlots();
    // The cache write 140 ms after the last change.
    void _scheduleDraftSave();
    void _attachListeners();

    void _onSummaryChanged();
    void _onOrderDiscountAmountChanged();
    void _onOrderDiscountPercentChanged();
    void _syncOrderDiscountPercentFromAmount();
    void _syncOrderDiscountAmountFromPercent();
    void _syncOrderDiscountForSubtotalChange();
    bool percentLast() const { return percentLast_; }

    // ---- Form column: header fields, search, tabs ----
    // The supplier of the form (none for an empty id), its name from the supplier options.
    // The name is the one the supplier options give; shownName, the one the picker showed, stands where the
    // options read since no longer hold the supplier.
    void selectSupplier(const QString &id, const std::optional<QString> &shownName = std::nullopt);
    // Today stores the empty text; another day its year-month-day. Written to the cache at once.
    void setInvoiceDate(const QDate &date);
    // Drops the selected product and empties the line editor and the search.
    void clearSelectedProduct();
    // "Search for products" in the active language.
    QString searchHint() const;
    // One flag per tab: false for the active one, else whether the tab holds data.
    QList<bool> tabsWithData() const;
    // Adds a tab after the `currentCount` shown ones and makes it active; refused at 20.
    void addTab(int currentCount);
    // Writes the form into the tab being left and loads the tab of the index.
    void switchSlot(int index);
    QString _tabCountCacheKey() const;
    // The GTIN captured for the line being entered, trimmed.
    void setCapturedGtin(const QString &code);
    std::optional<SellPriceSuggestion> sellPriceSuggestion() const;
    static std::optional<SellPriceSuggestion> sellPriceSuggestionFrom(const std::optional<OrganizationProduct> &context,
                                                                     double liveCost);
    void useSellPriceSuggestion(double value);

    // Durations, shortened by tests.
    int fillDelayMs = 300;
    int draftSaveDelayMs = 140;
    int searchDelayMs = 280;

signals:
    void refresh(quint32 sections);

private:
    void setGuarded(Observable<QString> &field, const QString &text);
    void _onLineFigureChanged();
    void _onLineDiscountAmountChanged();
    std::optional<QString> _openedOrganizationId() const { return openedOrganizationId_; }
    std::optional<QString> _organizationId() const;
    std::optional<QString> _userId() const;
    bool _mayWriteDrafts() const;
    CacheController &cache() const;
    QString _draftsKey() const;
    // The acting employee of the user, else the user id.
    QCoro::Task<QString> _actingEmployee(QString userId, QString organizationId);
    // Shared checks of the save and the share: fills errorMessage and gives false when one fails.
    bool _checkReady(std::optional<QString> &organizationId, std::optional<QString> &userId);
    QString _failureText(const QString &message) const;
    // The write of a save or a share: (acting employee, pharmacy, the tab) to its result.
    using SlotWrite = std::function<QCoro::Task<Result<Unit>>(QString, QString, PurchaseDraftSlot)>;
    // The steps a save and a share have in common: the guard, the checks, the write, the outcome.
    QCoro::Task<bool> _writeActiveSlot(SlotWrite write, std::function<void(const PurchaseDraftSlot &)> onSuccess);
    // Finalizes (after a save) or removes (after a share) the shared draft a tab came from, without
    // waiting.
    static void closeSharedDraft(QString draftId, bool finalized);

    Options options_;
    // Each tab as last serialized, and its text.
    std::vector<PurchaseDraftSlot> keptSlots_;
    std::vector<std::string> slotTexts_;
    std::optional<QString> openedOrganizationId_;
    QPointer<QTimer> fillTimer_;
    QTimer draftSaveTimer_;
    QTimer searchTimer_;
    QString pendingSearchTerm_;
    QPointer<SupplierCountWatch> supplierCount_;
    bool supplierCountPrimed_ = false;
    bool orderDiscountGuard_ = false;
    bool percentLast_ = false;
    bool closed_ = false;
    bool loaded_ = false;
};

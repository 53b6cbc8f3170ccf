/*
 * Handles searching, scanning, paging, the create, edit and review dialogs, and the watch on the
 * multi-storage setting. A scanned code is first looked up exactly, then searched as text, and
 * finally kept as a barcode for a new product or dropped as a misread. The dialogs check service
 * and organization before opening, and a saved change is followed by a reload of the products and
 * then of the ids awaiting review. After each suspension the coroutines test that the screen still
 * exists before they use it.
 */
#include "views/categories/screens/categories_screen.h"
#include "views/categories/screens/categories_screen_helpers.h"

using namespace catalogue_screen;

// ---- search, scan and paging ---------------------------------------------------------------------

void CategoriesScreen::_onSearchChanged()
{
    const QString t = search_->field()->text().trimmed();
    const QString last = _lastScannedCode.value_or(QString()).trimmed();
    // Scan results survive only while the field still holds the scanned code. With "AB-12"
    // scanned, the same text keeps them, while "AB-1" or an empty field clears them.
    if (controller_ && (t.isEmpty() || t != last))
        controller_->clearScannedProducts();
    // The field is read when the delayed call runs, not now, so the search uses the text as it is
    // at that moment.
    debouncer_.call([this] {
        if (controller_)
            controller_->searchProducts(search_->field()->text());
    });
}

QCoro::Task<void> CategoriesScreen::_handleScannedCode(QString code)
{
    QPointer<CategoriesScreen> self(this);
    if (code.trimmed().isEmpty() || !controller_)
        co_return;
    // The code is plain text for the field and the lookups, nothing more.
    _lastScannedCode = code;
    search_->field()->setText(code);
    QPointer<OrganizationProductsController> ctl = controller_;
    co_await ctl->scanProductByCode(code);
    // Ends if the screen or controller is gone, if the exact lookup matched, or if a scan is still
    // running and will bring its own result.
    if (!self || !ctl || !ctl->scannedProducts.isEmpty() || ctl->isScanning)
        co_return;
    // The scan state is dropped before the text search, since render prefers scan mode and would
    // hide the rows found.
    ctl->clearScannedProducts();
    ctl->searchProducts(code);
    // Read directly after the search with no suspension between, so this relies on searchProducts
    // having updated the list before it returns.
    if (!ctl->displayedProducts.isEmpty()) {
        focusSearchField();
        startDetached(AppSnackBar::info(tx(u"الباركود ما طابق صنف بالضبط — هاي أقرب النتائج",
                                           u"No exact barcode match — showing the closest items",
                                           u"Tam barkod eşleşmesi yok — en yakın ürünler gösteriliyor"),
                                        std::nullopt, this),
                      this);
        co_return;
    }
    const QString trimmed = code.trimmed();
    // A code with any non-digit, such as "AB-12", is accepted as it is; only codes made of digits
    // alone have to pass the barcode check.
    if (!allDigits(trimmed) || BarcodeValidator::isPlausible(trimmed)) {
        clearSearchField();
        ctl->clearScannedProducts();
        focusSearchField();
        // The code stays, so that a product added next carries it as its barcode.
        startDetached(AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                              u"Barkod bulunamadı — onaylamak için isimle arayın"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    // All digits but no retail code: a misread, not carried into a new product.
    _lastScannedCode.reset();
    clearSearchField();
    ctl->clearScannedProducts();
    startDetached(AppSnackBar::warning(tx(u"الباركود ما انقرأ صح، أعد المسح", u"Couldn't read the barcode, please re-scan",
                                          u"Barkod okunamadı, lütfen tekrar tarayın"),
                                       std::nullopt, this),
                  this);
}

QCoro::Task<void> CategoriesScreen::_onBarcodeScanned()
{
    QPointer<CategoriesScreen> self(this);
    // Copied to a local so that the opener stays alive while the scanner is awaited.
    const ScannerOpener open = scannerOpener();
    if (!open)
        co_return;
    const std::optional<QVariantMap> result = co_await open(this);
    // An empty result means that the scanner gave no code; the search and the last code stay as
    // they were.
    if (!self || !result)
        co_return;
    const QVariant value = result->value(QStringLiteral("value"));
    // Only a text value is accepted. A number is not converted, and a missing key gives an invalid
    // QVariant that ends here too.
    if (value.typeId() != QMetaType::QString)
        co_return;
    const QString code = value.toString().trimmed();
    if (code.isEmpty())
        co_return;
    co_await _handleScannedCode(code);
}

void CategoriesScreen::_onScroll()
{
    if (!scroll_)
        return;
    const QScrollBar *bar = scroll_->verticalScrollBar();
    // Paging starts at 80 percent: with a maximum of 1000, at position 800. A maximum of 0 means
    // there is nothing to scroll, and without this test 0 >= 0 would always ask for more.
    if (bar->maximum() > 0 && bar->value() >= 0.8 * bar->maximum())
        _loadMoreProducts();
}

void CategoriesScreen::_loadMoreProducts()
{
    // Scrolling calls this many times in a row; the loading flag keeps one request at a time, and
    // the size test stops at the end of the filtered rows.
    if (controller_ && !controller_->isLoadingMore && controller_->displayedProducts.size() < controller_->filteredProducts.size())
        controller_->loadMoreProducts();
}

QCoro::Task<void> CategoriesScreen::_refresh()
{
    QPointer<OrganizationProductsController> ctl = controller_;
    QPointer<CategoriesScreen> self(this);
    // The products come first, then the review marks. Without a controller the marks are still
    // refreshed.
    if (ctl)
        co_await ctl->refreshProducts();
    if (self)
        co_await _refreshAwaitingReview();
}

// ---- add, edit, review ---------------------------------------------------------------------------

AddProductDialogParams CategoriesScreen::dialogParams(PurchasingItemsService &service) const
{
    AddProductDialogParams params = purchasingDialogParams(service);
    params.currencySuffix = QString();
    return params;
}

// The text in the field decides between a prefilled dialog and a blank one.
QCoro::Task<void> CategoriesScreen::_onAddButtonTap()
{
    if (!search_->field()->text().trimmed().isEmpty())
        co_await _openPendingProductDialog();
    else
        co_await _openPendingProductDialogEmpty();
}

QCoro::Task<void> CategoriesScreen::_openPendingProductDialog()
{
    const QString name = search_->field()->text().trimmed();
    if (name.isEmpty())
        co_return;
    // A remembered scan takes precedence over the typed text. After "AB-12" was not found and
    // "gauze" is typed, the dialog gets "AB-12" as barcode and no name; with no code remembered it
    // gets "gauze" as name.
    const QString last = _lastScannedCode.value_or(QString());
    if (!last.isEmpty())
        co_await openCreateDialog(std::nullopt, last, true);
    else
        co_await openCreateDialog(name, std::nullopt, true);
}

QCoro::Task<void> CategoriesScreen::_openPendingProductDialogEmpty()
{
    // Passing false leaves a remembered scan code in place, because this dialog did not use it.
    co_await openCreateDialog(std::nullopt, std::nullopt, false);
}

// Shared by both ways to add. It confirms first, then checks service and organization, then opens
// the dialog, so declining costs no lookup.
QCoro::Task<void> CategoriesScreen::openCreateDialog(std::optional<QString> initialName, std::optional<QString> initialBarcode,
                                                     bool clearsScan)
{
    QPointer<CategoriesScreen> self(this);
    const Confirm confirm = confirmCreate();
    // Stays false without a confirmation function, which ends the creation below.
    bool confirmed = false;
    if (confirm)
        confirmed = co_await confirm(this);
    if (!self || !confirmed)
        co_return;
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    AddProductDialogParams params = dialogParams(*service);
    params.initialName = initialName;
    params.initialBarcode = initialBarcode;
    const QString orgId = *org;
    // The callback owns a copy of the organization id, so the product goes to the organization
    // that was current when the dialog opened.
    const AddProductDialog<PurchaseSearchProductModel>::OnSubmit submit = [service, orgId](CreatePendingProductInput input) {
        return service->createPendingProductForPurchase(std::move(input), orgId);
    };
    const CreateDialog open = createDialog();
    const std::optional<PurchaseSearchProductModel> created = co_await open(this, std::move(params), submit);
    if (!self || !created)
        co_return;
    // Reached only after a product was created; closing the dialog keeps the code for another try.
    if (clearsScan)
        _lastScannedCode.reset();
    // The dialog can return a product that already existed, and the user is told so.
    if (created->matchedExistingProduct)
        showExistingItemNotice(this);
    QPointer<OrganizationProductsController> ctl = controller_;
    if (ctl)
        co_await ctl->refreshProducts();
    if (self)
        co_await _refreshAwaitingReview();
}

QCoro::Task<void> CategoriesScreen::_openEditProductDialog(OrganizationProductModel product)
{
    QPointer<CategoriesScreen> self(this);
    const QString productId = product.productId;
    // Without a product id there is nothing to load. The flag turns away a second click while the
    // first is still loading.
    if (productId.isEmpty() || _isOpeningEdit)
        co_return;
    // Set before the first suspension, otherwise a second click could pass the test above while
    // the service is answering.
    _isOpeningEdit = true;
    // Resets the flag on every way out, exceptions included. It lives until the coroutine ends, so
    // the guard also covers the open dialog and the refresh after it. The QPointer makes the reset
    // a no-op if the screen is gone.
    struct Clear {
        QPointer<CategoriesScreen> screen;
        ~Clear()
        {
            if (screen)
                screen->_isOpeningEdit = false;
        }
    } clear{self};
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    const QString orgId = *org;
    // The three reads run one after the other and use only locals, so a single test of the screen
    // after them is enough.
    const std::optional<CreatePendingProductInput> input = co_await service->getProductForEdit(orgId, productId);
    const std::optional<PendingProductEdit> pending = co_await service->pendingEditFor(orgId, productId);
    const std::optional<SellPriceSuggestion> suggestion = co_await service->sellPriceSuggestionFor(orgId, productId);
    if (!self)
        co_return;
    if (!input) {
        startDetached(AppSnackBar::danger(somethingWentWrong(), std::nullopt, this), this);
        co_return;
    }
    AddProductDialogParams params = dialogParams(*service);
    params.initialInput = input;
    params.productId = productId;
    params.pendingEdit = pending;
    params.sellPriceSuggestion = suggestion;
    // The values as loaded are kept apart from the dialog's parameters, because the save passes
    // both the old and the edited input to the service.
    const CreatePendingProductInput loaded = *input;
    const AddProductDialog<bool>::OnSubmit submit = [service, loaded, orgId, productId](CreatePendingProductInput edited) {
        return submitEdit(service, std::move(edited), loaded, orgId, productId);
    };
    const EditDialog open = editDialog();
    const std::optional<bool> result = co_await open(this, std::move(params), submit);
    // An empty result means that the dialog closed without saving, so there is no message and no
    // refresh.
    if (!self || !result)
        co_return;
    if (*result)
        startDetached(AppSnackBar::info(catalogArEn(u"تم إرسال التعديل للمراجعة", u"Edit sent for review"), PendingReviewSheet::noteText(), this),
                      this);
    else
        startDetached(AppSnackBar::success(tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"), std::nullopt, this), this);
    QPointer<OrganizationProductsController> ctl = controller_;
    if (ctl)
        co_await ctl->refreshProducts();
    if (self)
        co_await _refreshAwaitingReview();
}

// Asks for the pending edit anew instead of trusting the card, whose mark may be out of date.
QCoro::Task<void> CategoriesScreen::_showPendingReview(OrganizationProductModel product)
{
    QPointer<CategoriesScreen> self(this);
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    const std::optional<PendingProductEdit> pending = co_await service->pendingEditFor(*org, product.productId);
    if (!self)
        co_return;
    if (!pending) {
        // Decided meanwhile: the card loses its hourglass.
        _awaitingReviewIds.remove(product.productId);
        // The row's key has not changed, so without this flag renderList would keep the old card.
        cardsDirty_ = true;
        // List stays List so that the update happens in place; any other mode becomes None, which
        // gets past the early return for loading.
        mode_ = mode_ == List ? List : None;
        render();
        co_return;
    }
    co_await PendingReviewSheet::show(this, *pending, product.name);
}

QCoro::Task<void> CategoriesScreen::_refreshAwaitingReview()
{
    QPointer<CategoriesScreen> self(this);
    PurchasingItemsService *service = purchasingItems();
    const std::optional<QString> org = organizationId();
    if (!service || !org)
        co_return;
    const QSet<QString> ids = co_await service->productIdsAwaitingReview(*org);
    // An unchanged set ends here, which spares a full redraw after each refresh.
    if (!self || ids == _awaitingReviewIds)
        co_return;
    // The new set has to be in place before render, because cardFor reads it while building.
    _awaitingReviewIds = ids;
    cardsDirty_ = true;
    if (mode_ == Scan)
        mode_ = None;
    render();
}

// Follows one setting of the current organization and redraws the cards when it changes. Without
// an organization, or if the watch can't be created, the setting keeps its present value.
void CategoriesScreen::_subscribeToMultiStorageFlag()
{
    const std::optional<QString> org = organizationId();
    if (!org)
        return;
    // Without an open database there is nothing to watch (and no error to show).
    try {
        syncdb::WatchOptions options;
        // Names the table whose changes the watch has to follow.
        options.tables = {QStringLiteral("organizations")};
        flagWatch_ = PowerSyncManager::db().watch(
            QStringLiteral("SELECT multi_storage_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {*org}, options,
            this);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error watching the multi-storage setting: ") + QString::fromUtf8(e.what());
        return;
    }
    connect(flagWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        // No row, as for a deleted organization, counts as off; only the value 1 counts as on.
        const bool enabled = !rows.isEmpty() && RowValues::toInt(rows.first().value(QStringLiteral("multi_storage_enabled"))) == 1;
        // The watch can report again after an unrelated change to the table, and an equal value
        // must not redraw every card.
        if (enabled == _multiStorageEnabled)
            return;
        _multiStorageEnabled = enabled;
        cardsDirty_ = true;
        if (mode_ == Scan)
            mode_ = None;
        render();
    });
}

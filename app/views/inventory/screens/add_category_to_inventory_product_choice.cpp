/*
 * Runs the choice of a product for a count line, whether by typing, tapping a suggestion, scanning
 * a barcode or creating a new product. These ways meet in _selectProduct, which clears the old
 * line's data and then has _syncSelectedProductContext load prices and quantities. Searches are
 * numbered by _searchSeq: raising it makes an answer still on its way stale, so a late result
 * can't replace newer ones. The suggestions live in a layer that is built when shown and dropped
 * when hidden, and its rows follow the order of _productResults. A scan that finds no exact
 * product falls back to a text search before it is reported as a miss.
 */
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/screens/add_category_to_inventory_helpers.h"
#include "views/products/widgets/gtin_link_feedback.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/helper/product_creation_confirm.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/barcode_validator.h"
#include "core/utils/business_math.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/expiry_date_range.h"
#include "core/utils/gs1_parser.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/overlay_text_field.h"
#include "core/helper/image_helper.h"
#include "core/helper/picker_helper.h"
#include "core/utils/responsive.h"
#include "core/widgets/my_text_field.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "services/products/products_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/products/widgets/add_product_dialog.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"
#include "views/inventory/widgets/custom_multi_fields.h"
#include "views/inventory/widgets/ledger_range_error.h"
#include "views/organization_products/widgets/live_cost_price_suggestion.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/sync_status_pill.h"
#include "views/sync/first_sync_gate.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace count_line_form;

// The suggestions under the search field: a frameless child of the window over a transparent layer
// that takes the focus away when tapped. Never a popup window, so the field keeps the keyboard.
class _ProductSuggestionsLayer : public QWidget {
public:
    explicit _ProductSuggestionsLayer(QWidget *window) : QWidget(window)
    {
        // The layer and the widgets in it that could take focus refuse it, so a tap on a row or on
        // the add button leaves the cursor in the search field.
        setObjectName(QStringLiteral("product_suggestions_layer"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("product_suggestions"));
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setStyleSheet(QStringLiteral("#product_suggestions{background:%1;border:1px solid %2;border-radius:10px;}")
                                 .arg(ColorsManager::white().name(), ColorsManager::grayScaleLight100().name()));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(4, 4, 4, 4);
        list = new QListWidget(panel);
        list->setObjectName(QStringLiteral("product_suggestions_list"));
        list->setFocusPolicy(Qt::NoFocus);
        list->setFrameShape(QFrame::NoFrame);
        list->setWordWrap(true);
        column->addWidget(list);
        status = new QLabel(panel);
        status->setObjectName(QStringLiteral("product_suggestions_status"));
        status->setAlignment(Qt::AlignCenter);
        column->addWidget(status);
        add = new QPushButton(QStringLiteral("+ ") + tx(u"إضافة صنف جديد", u"Add new item", u"Yeni ürün ekle"));
        add->setObjectName(QStringLiteral("product_suggestions_add"));
        add->setFocusPolicy(Qt::NoFocus);
        emptyGate = new FirstSyncGate(add, true, true, panel);
        column->addWidget(emptyGate);
    }
    // Called for a press beside the panel. The owner sets it after construction, so it may be
    // empty and is tested before the call.
    std::function<void()> onOutside;
    QWidget *panel = nullptr;
    QListWidget *list = nullptr;
    QLabel *status = nullptr;
    QPushButton *add = nullptr;
    FirstSyncGate *emptyGate = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The layer spans the whole window, so a press beside the panel ends here and does not
        // reach the widget underneath.
        if (!panel->geometry().contains(event->position().toPoint()) && onOutside)
            onOutside();
    }
};

// ---- product choice ----

void AddCategoryToInventory::_onProductSearchChanged()
{
    // Set while the form itself changes the text, so that such a change neither starts a search
    // nor drops the selection.
    if (_suppressSearchListener)
        return;
    const QString text = productSearchController->text().trimmed();
    if (text.isEmpty() || text != _pendingScanCode.value_or(QString()))
        _pendingScanCode.reset();
    // Once the text differs from the chosen name, the choice no longer holds: with "Aspirin"
    // selected, deleting one letter clears it. Passing false keeps what the user is typing. In
    // edit mode the line's product stays fixed.
    if (!_isEditMode() && _selectedProduct && _selectedProduct->name.trimmed() != text)
        _clearSelectedProduct(false);
    if (!text.isEmpty()) {
        // Starting the timer again on a further keystroke puts the search off until typing pauses.
        _searchDebounce->start(searchDebounceMs);
    } else {
        _searchDebounce->stop();
        // A search that is still running would otherwise fill the list again after the field was
        // emptied.
        ++_searchSeq;
        _productResults.clear();
        _isSearching = false;
        _showSuggestions = false;
        _hideProductSuggestionsOverlay();
    }
    refreshItemFields();
}

// Opens the suggestions when the field gains focus with text that is not simply the selected
// product's name. When focus is lost they stay open as long as the pointer is over them, or the
// layer would vanish before a click on a row could arrive.
void AddCategoryToInventory::_onProductFocusChanged()
{
    const QString text = productSearchController->text().trimmed();
    _showSuggestions = productSearchController->hasFocus() && !text.isEmpty() && !_searchTextIsSelectedProduct();
    if (_showSuggestions)
        _showOrUpdateProductSuggestionsOverlay();
    else if (!_suggestionsEntry || !_suggestionsEntry->underMouse())
        _hideProductSuggestionsOverlay();
}

void AddCategoryToInventory::_onProductSearchTap()
{
    if (!_isStocktakingMode() || _isEditMode())
        return;
    const QString text = productSearchController->text().trimmed();
    if (text.isEmpty())
        return;
    // Results that are still held are shown again at once; a new search runs just when there are
    // none.
    if (!_productResults.isEmpty()) {
        _showSuggestions = true;
        _showOrUpdateProductSuggestionsOverlay();
    } else {
        startDetached(_searchProductsFromDb(text, true), this);
    }
}

// Searches the products and shows the outcome in the suggestions. With userRequested the list may
// open without focus and even when the text equals the selected product; otherwise it needs the
// focus and a text that differs. The text is taken by value because the coroutine goes on after
// its caller has returned.
QCoro::Task<void> AddCategoryToInventory::_searchProductsFromDb(QString text, bool userRequested)
{
    if (!_isStocktakingMode() || _isEditMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    text = text.trimmed();
    // Taken before the wait and compared after it. If search 4 is running when search 5 starts,
    // the answer to 4 finds _searchSeq at 5 and is thrown away.
    const int seq = ++_searchSeq;
    ++searchRuns_;
    // Uses this directly, so after the wait it may be called only once self has been tested.
    const auto wantsList = [this, userRequested] {
        if (!userRequested && !productSearchController->hasFocus())
            return false;
        if (productSearchController->text().trimmed().isEmpty())
            return false;
        return userRequested || !_searchTextIsSelectedProduct();
    };
    _isSearching = true;
    _showSuggestions = wantsList();
    // Emptied before the overlay is drawn, so that it shows the waiting mark instead of rows from
    // the previous text.
    _productResults.clear();
    _showOrUpdateProductSuggestionsOverlay();
    refreshItemFields();
    const Result<QList<QVariantMap>> result = co_await service().searchProductsForStocktaking(organizationId(), text);
    if (!self || seq != _searchSeq)
        co_return;
    // A failed search leaves this list empty and looks the same as no match. A single row that
    // can't be read is skipped and the others are kept.
    QList<OrganizationProductModel> rows;
    if (result.isRight()) {
        for (const QVariantMap &row : result.value()) {
            try {
                rows << OrganizationProductModel::fromMap(row);
            } catch (const std::exception &) {
            }
        }
    }
    _productResults = rows;
    _isSearching = false;
    // Asked again because the focus or the text may have changed during the wait.
    if (wantsList()) {
        _showSuggestions = true;
        _showOrUpdateProductSuggestionsOverlay();
    } else {
        _hideProductSuggestionsOverlay();
    }
    refreshItemFields();
}

bool AddCategoryToInventory::suggestionsShown() const { return _suggestionsEntry && _suggestionsEntry->isVisible(); }

QListWidget *AddCategoryToInventory::suggestionsList() const { return _suggestionsEntry ? _suggestionsEntry->list : nullptr; }

// Builds the layer if there is none, then refills and places it from the current state. It can be
// called repeatedly: while searching, after the results arrive and on focus changes. If there is
// nothing to show it hides the layer instead, also when the field has no width yet and the panel
// could not be placed.
void AddCategoryToInventory::_showOrUpdateProductSuggestionsOverlay()
{
    if (!_showSuggestions || _isEditMode() || productSearchController->text().trimmed().isEmpty() ||
        productSearchController->width() <= 0) {
        _hideProductSuggestionsOverlay();
        return;
    }
    // The layer is a child of the top window, not of the form, so the panel can reach past the
    // form's edges.
    QWidget *host = window();
    if (!_suggestionsEntry) {
        _suggestionsEntry = new _ProductSuggestionsLayer(host);
        QPointer<AddCategoryToInventory> self(this);
        _suggestionsEntry->onOutside = [self] {
            if (!self)
                return;
            self->productSearchController->clearFocus();
            self->_hideProductSuggestionsOverlay();
        };
        connect(_suggestionsEntry->add, &QPushButton::clicked, this, [this] { startDetached(_openAddProductDialog(), this); });
        connect(_suggestionsEntry->list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            // The row number is used as an index into _productResults, which works because the
            // list is filled from it in the same order. The range is tested because the results
            // may have been replaced since the list was drawn.
            const int row = _suggestionsEntry ? _suggestionsEntry->list->row(item) : -1;
            if (row >= 0 && row < _productResults.size())
                startDetached(_selectProduct(_productResults.at(row)), this);
        });
    }
    _ProductSuggestionsLayer *layer = _suggestionsEntry;
    layer->setGeometry(host->rect());
    // The field's position is translated into window coordinates, with a gap of 4 pixels below the
    // field.
    const QPoint at = productSearchController->mapTo(host, QPoint(0, productSearchController->height() + 4));
    const int maxHeight = int(host->height() * 0.42);
    layer->list->clear();
    for (const OrganizationProductModel &p : _productResults)
        layer->list->addItem(p.name);
    const bool rows = !_productResults.isEmpty();
    layer->list->setVisible(rows);
    layer->status->setVisible(!rows);
    layer->status->setText(_isSearching ? QStringLiteral("…")
                                        : tx(u"لم يتم العثور على منتجات", u"No products found", u"لم يتم العثور على منتجات"));
    // Adding a new product is offered once a search has ended without rows, not while it is still
    // running.
    layer->emptyGate->setVisible(!rows && !_isSearching);
    // 40 pixels a row plus 12 for the margins, capped at 42% of the window height. In a window 800
    // high the cap is 336: 5 rows take 212, while 10 rows would need 412 and are cut to 336,
    // leaving the list to scroll. Without rows the panel has a fixed height for the status text
    // and the add button.
    const int height = rows ? std::min(maxHeight, int(_productResults.size()) * 40 + 12) : 110;
    layer->panel->setGeometry(at.x(), at.y(), productSearchController->width(), height);
    layer->show();
    layer->raise();
}

// Hiding is often triggered from within the layer's own mouse or click handler, so the layer is
// deleted later, not at once. The pointer is cleared right away, and the next show builds a new
// layer.
void AddCategoryToInventory::_hideProductSuggestionsOverlay()
{
    if (_suggestionsEntry) {
        _suggestionsEntry->hide();
        _suggestionsEntry->deleteLater();
    }
    _suggestionsEntry = nullptr;
}

// The single way to make a product the current one. The product is taken by value because callers
// pass an element of _productResults, which may be refilled while this coroutine waits.
QCoro::Task<void> AddCategoryToInventory::_selectProduct(OrganizationProductModel product)
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    _searchDebounce->stop();
    // Together with stopping the timer, this keeps a search begun before the choice from opening
    // the list again.
    ++_searchSeq;
    _hideProductSuggestionsOverlay();
    // Foresees whether _syncSelectedProductContext will have to ask the service for the latest
    // order cost, so the loading mark is already set at the first refresh. The conditions must
    // stay in step with the lookup there.
    const bool costLookup = !_isEditMode() && _resolveInventoryType() != _InventoryTypeMode::primary &&
                            !product.latestOrderRequestCostPrice && !product.id.trimmed().isEmpty();
    _selectedProduct = product;
    _showSuggestions = false;
    // The GTIN and the pending code belonged to the previous choice. A caller that wants to record
    // a GTIN for this product has to set it after this coroutine is done.
    _lineGtin.reset();
    _pendingScanCode.reset();
    _isLoadingContext = costLookup;
    setSearchTextSilently(product.name);
    clearItemFields();
    refreshItemFields();
    rebuildPriceSuggestion();
    co_await _syncSelectedProductContext(product);
}

// Drops the selection and what depends on it. With clearSearchText the search text, the results
// and a running search go as well; without it they stay, as when the user types over a selected
// name.
void AddCategoryToInventory::_clearSelectedProduct(bool clearSearchText)
{
    _hideProductSuggestionsOverlay();
    if (clearSearchText)
        ++_searchSeq;
    _selectedProduct.reset();
    if (clearSearchText) {
        setSearchTextSilently(QString());
        _productResults.clear();
    }
    clearItemFields();
    _preferredExpiryDate = QDate::currentDate();
    _showSuggestions = productSearchController->hasFocus() && !productSearchController->text().trimmed().isEmpty();
    _isSearching = false;
    _isLoadingContext = false;
    if (_showSuggestions)
        _showOrUpdateProductSuggestionsOverlay();
    else
        _hideProductSuggestionsOverlay();
    // Runs after the selection was reset, since it reads _selectedProduct and without one just
    // removes the old suggestion.
    rebuildPriceSuggestion();
    refreshItemFields();
}

// Looks for an exact product by barcode and selects it if found. A failed lookup, no match and an
// unreadable row all continue in _handleScanExactMiss. Blank codes are ignored, as are scans in
// edit mode or outside stocktaking.
QCoro::Task<void> AddCategoryToInventory::_handleScannedCode(QString code)
{
    if (code.trimmed().isEmpty() || !_isStocktakingMode() || _isEditMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    code = code.trimmed();
    ++_searchSeq;
    setSearchTextSilently(code);
    // The focus matters for the fallback too: the text search that may follow shows its list only
    // while the field has it.
    productSearchController->setFocus();
    _isSearching = true;
    _showSuggestions = false;
    _productResults.clear();
    _hideProductSuggestionsOverlay();
    refreshItemFields();
    const Result<std::optional<QVariantMap>> found = co_await service().getStocktakingProductContextByBarcode(code, organizationId());
    if (!self)
        co_return;
    if (found.isRight() && found.value()) {
        _isSearching = false;
        std::optional<OrganizationProductModel> product;
        try {
            product = OrganizationProductModel::fromMap(*found.value());
        } catch (const std::exception &) {
        }
        if (product) {
            co_await _selectProduct(*product);
            co_return;
        }
    }
    co_await _handleScanExactMiss(code);
}

// Tries the code as search text and offers the closest products if there are some. With none, an
// implausible code is turned away first, so a misread barcode does not become the pending code for
// a new product.
QCoro::Task<void> AddCategoryToInventory::_handleScanExactMiss(QString code)
{
    QPointer<AddCategoryToInventory> self(this);
    co_await _searchProductsFromDb(code);
    if (!self)
        co_return;
    if (!_productResults.isEmpty()) {
        setSearchTextSilently(code);
        _showSuggestions = true;
        _showOrUpdateProductSuggestionsOverlay();
        showSnack(AppSnackBar::info(tx(u"الباركود ما طابق صنف بالضبط — هاي أقرب النتائج", u"No exact barcode match — showing the closest items",
                                      u"Tam barkod eşleşmesi yok — en yakın ürünler gösteriliyor"),
                                   std::nullopt, this));
        co_return;
    }
    if (!_rejectImplausibleScan(code))
        _handleStocktakingScanMiss(code);
}

// Returns true when it has dealt with the code by asking for a new scan. Just codes made up wholly
// of digits are judged: "AB12" gives false whatever the validator would say, and so does an empty
// code.
bool AddCategoryToInventory::_rejectImplausibleScan(const QString &code)
{
    bool digits = !code.isEmpty();
    for (const QChar c : code)
        digits = digits && c.isDigit();
    if (!digits || BarcodeValidator::isPlausible(code))
        return false;
    _isSearching = false;
    _productResults.clear();
    _showSuggestions = false;
    _pendingScanCode.reset();
    _hideProductSuggestionsOverlay();
    refreshItemFields();
    startDetached(AppSnackBar::warning(tx(u"الباركود ما انقرأ صح، أعد المسح", u"Couldn't read the barcode, please re-scan",
                                          u"Barkod okunamadı, lütfen tekrar tarayın"),
                                       std::nullopt, this),
                  this);
    return true;
}

// Keeps the unknown code so that _openAddProductDialog can fill it in for a new product, and
// empties the field for a search by name.
void AddCategoryToInventory::_handleStocktakingScanMiss(const QString &code)
{
    _isSearching = false;
    _productResults.clear();
    _showSuggestions = false;
    _pendingScanCode = code;
    // The change has to be silent: _onProductSearchChanged drops the pending code on an empty text
    // and would lose the one just stored.
    setSearchTextSilently(QString());
    _hideProductSuggestionsOverlay();
    productSearchController->setFocus();
    refreshItemFields();
    startDetached(AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                          u"Barkod bulunamadı — onaylamak için isimle arayın"),
                                       std::nullopt, this),
                  this);
}

// Gives the scanned value, or an empty string when the scanner returned no answer. A cameraScanner
// callback is used in place of the scanner screen when set.
QCoro::Task<QString> AddCategoryToInventory::_scanWithCamera()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    _hideProductSuggestionsOverlay();
    // Nothing of the form is touched once the camera has answered: it may be gone.
    std::optional<QVariantMap> answer;
    if (cameraScanner)
        answer = co_await cameraScanner();
    else
        answer = co_await BarcodeScannerScreen::open(this);
    co_return answer ? answer->value(QStringLiteral("value")).toString() : QString();
}

QCoro::Task<void> AddCategoryToInventory::_onBarcodeScanned()
{
    QPointer<AddCategoryToInventory> self(this);
    const QString value = co_await _scanWithCamera();
    if (self && !value.isEmpty())
        co_await _handleScannedCode(value);
}

// Builds the form's product from the created record, with the dialog's input filling the gaps in
// name, cost and expiry.
OrganizationProductModel AddCategoryToInventory::_createdPendingProductToInventoryProduct(const PurchaseSearchProductModel &created,
                                                                                         const CreatePendingProductInput &input) const
{
    OrganizationProductModel p;
    p.id = created.organizationProductId.value_or(QString());
    p.organizationId = organizationId();
    p.productId = created.productId;
    p.name = (created.productName.trimmed().isEmpty() ? input.name : created.productName).trimmed();
    const std::optional<double> resolved = created.resolvedCostPrice();
    p.costPrice = resolved ? resolved : std::optional<double>(input.costPrice);
    // Gets a value in either case. For a new line _selectProduct therefore plans no cost lookup,
    // and _syncSelectedProductContext can use this cost directly.
    p.latestOrderRequestCostPrice =
        created.latestOrderRequestCostPrice ? created.latestOrderRequestCostPrice : std::optional<double>(input.costPrice);
    const QString expiry = created.organizationExpireDate.value_or(input.expiryDate);
    // The first 10 characters are the yyyy-MM-dd part, so a full date-time is accepted as well.
    // Text that gives no valid date leaves the expiry unset.
    const QDate date = QDate::fromString(expiry.left(10), Qt::ISODate);
    if (date.isValid())
        p.expireDate = QDateTime(date, QTime(0, 0));
    p.groupId = input.categoryId;
    p.dosageFormId = input.dosageFormId;
    p.quantity = created.currentQuantity;
    p.productStripsCount = created.productStripsCount;
    p.productPillsCount = created.productPillsCount;
    p.barCode = created.barCode;
    p.qrCode = created.qrCode;
    p.createdAt = p.updatedAt = QDateTime::currentDateTime();
    return p;
}

QCoro::Task<void> AddCategoryToInventory::_openAddProductDialog()
{
    if (!_isStocktakingMode() || _isEditMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    const bool confirmed = co_await confirmCreateNewProduct(this);
    if (!confirmed || !self)
        co_return;
    // A code from a missed scan goes before the one the form was opened with.
    std::optional<QString> barcode;
    if (_pendingScanCode && !_pendingScanCode->trimmed().isEmpty())
        barcode = _pendingScanCode->trimmed();
    else if (args_.prefilledBarcode && !args_.prefilledBarcode->trimmed().isEmpty())
        barcode = args_.prefilledBarcode->trimmed();
    // Cleared before the dialog opens, set by the submit handler and read after the dialog has
    // closed. Without this, an earlier match would show the notice for a product that is really
    // new.
    _matchedExistingProduct = false;
    _hideProductSuggestionsOverlay();
    productSearchController->clearFocus();
    // Static, so the pointer captured by the loaders below stays valid however long the dialog is
    // open.
    static PurchasingItemsService fallback;
    PurchasingItemsService *purchasing = Registry::hasInstance() && Registry::instance().isRegistered<PurchasingItemsService>()
                                             ? &Registry::instance().get<PurchasingItemsService>()
                                             : &fallback;
    AddProductDialogParams params;
    if (!barcode)
        params.initialName = productSearchController->text().trimmed();
    params.initialBarcode = barcode;
    // A known code closes the dialog on its product; a name search keeps adding products.
    params.keepOpenAfterSave = !barcode.has_value();
    params.loadCategories = [purchasing] { return purchasing->getProductCategories(); };
    params.loadDosageForms = [purchasing] { return purchasing->getDosageForms(); };
    params.loadActiveIngredients = [purchasing] { return purchasing->getActiveIngredients(); };
    params.loadUnits = [purchasing] { return purchasing->getUnits(); };
    params.createActiveIngredient = [purchasing](QString name) { return purchasing->createActiveIngredient(name); };
    const QString org = organizationId();
    // A coroutine lambda reads its captures from the closure, so the closure must outlive the
    // task. Held in a local, it stays in this coroutine's frame until the dialog has answered.
    const AddProductDialog<OrganizationProductModel>::OnSubmit create =
        [self, purchasing, org](CreatePendingProductInput input) -> QCoro::Task<OrganizationProductModel> {
        const PurchaseSearchProductModel created = co_await purchasing->createPendingProductForPurchase(input, org);
        if (self)
            self->_matchedExistingProduct = created.matchedExistingProduct;
        // The record has been created even if the form is gone by now; an empty product is
        // returned because there is no form left to use it.
        co_return self ? self->_createdPendingProductToInventoryProduct(created, input) : OrganizationProductModel{};
    };
    const std::optional<OrganizationProductModel> product =
        co_await AddProductDialog<OrganizationProductModel>::show(this, std::move(params), create);
    if (!product || !self)
        co_return;
    _pendingScanCode.reset();
    if (_matchedExistingProduct)
        showExistingItemNotice(this);
    ++_searchSeq;
    co_await _selectProduct(*product);
}

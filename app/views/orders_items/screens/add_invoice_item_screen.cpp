/*
 * Builds the form that adds one product line to an invoice and runs its paging, search, scanning,
 * checking and saving. User actions change the member state, and _refresh() then copies that state
 * into the dropdown and the error labels, so a state change shows only after that call. A product
 * reaches the selection by name from the dropdown or directly from a scan; both ways set the id,
 * the name and the error together. The slow steps are coroutines that check after waiting whether
 * the form still exists. Saving validates first, then hands the line to the invoice controller.
 */
#include "views/orders_items/screens/add_invoice_item_screen.h"

#include "bindings/registry.h"
#include "controllers/order_requests/invoice_controller.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/modal_layer.h"
#include "services/auth/auth_service.h"
#include "services/products/products_service.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/orders_items/screens/order_line_fields.h"
#include "views/scanner/barcode_scanner_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OrderLineForm;

namespace {
// Puts the label in front of the translated phrase, so the English item label gives "Item is
// required".
QString required(const QString &label) { return label + QLatin1Char(' ') + tx(u"مطلوب", u"is required", u"gerekli"); }
QString itemLabel() { return tx(u"الصنف", u"Item", u"Ürün"); }
QString quantityLabel() { return tx(u"الكمية", u"Quantity", u"Miktar"); }
QString costLabel() { return tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"); }
QString expiryLabel() { return tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi"); }
QString selectItem() { return tx(u"اختر الصنف", u"Select item", u"Ürün Seç"); }

QStringList namesOf(const QList<ProductModel> &products)
{
    QStringList names;
    names.reserve(products.size());
    for (const ProductModel &p : products)
        names << p.name;
    return names;
}

// Used when the caller passes no service and the registry has none. The static object is created
// on first use and shared by later forms, so service_ can point to it without owning it.
ProductsService &fallbackProducts()
{
    static ProductsService service;
    return service;
}
} // namespace

// Builds the widgets first, then calls _refresh() and starts the first page load. That order
// matters because _refresh() dereferences the dropdown and all four error labels. The controllers
// are held as QPointer and may be null; the service falls back from the argument to the registry
// and then to the shared local one.
AddInvoiceItemScreen::AddInvoiceItemScreen(QStringList excludedProductIds, InvoiceController *invoice,
                                           OrderRequestsController *requests, ProductsService *products, QWidget *parent)
    : QWidget(parent), excluded_(std::move(excludedProductIds)), invoice_(invoice), requests_(requests), service_(products)
{
    setObjectName(QStringLiteral("AddInvoiceItemScreen"));
    if (!service_)
        service_ = Registry::hasInstance() && Registry::instance().isRegistered<ProductsService>()
                       ? &Registry::instance().get<ProductsService>()
                       : &fallbackProducts();
    // Evaluated at each scan, so it reads the role current at that time. A gap anywhere in the
    // chain, from registry to organisation id, gives an empty string. Being a public member, it
    // can be replaced after construction.
    organizationId = []() -> QString {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
            return QString();
        const std::optional<Roles> role = Registry::instance().get<AuthService>().getCurrentRole();
        if (!role || !role->organization || !role->organization->id)
            return QString();
        return *role->organization->id;
    };
    openScanner = [](QWidget *context) { return BarcodeScannerScreen::open(context); };

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->addWidget(new AlertDialogHeader(tx(u"اضافة صنف للفاتورة", u"Add an item to the invoice", u"Faturaya bir öğe ekleyin")));
    column->addWidget(new QLabel(itemLabel(), content));
    auto *itemRow = new QHBoxLayout;
    _buildProductDropdown();
    itemRow->addWidget(dropdown_, 1);
    BtnWidget::Args camera;
    camera.icon = QStringLiteral("camera");
    // A tap handler cannot co_await, so the coroutine is started detached. The other void
    // callbacks here do the same.
    camera.onTap = [this] { startDetached(_onScanBarcodeOrQr(), this); };
    auto *cameraButton = new BtnWidget(camera, content);
    cameraButton->setObjectName(QStringLiteral("add_line_camera"));
    itemRow->addWidget(cameraButton);
    // The row and the dropdown in it have no parent until now; adding the row to the column makes
    // content the parent of its widgets.
    column->addLayout(itemRow);
    productErrorLabel_ = _errorText(QStringLiteral("add_line_product_error"));
    column->addWidget(productErrorLabel_);

    quantity_ = field(content, column, quantityLabel(), QStringLiteral("1"), TextKeyboard::number, QStringLiteral("add_line_quantity"));
    // The starting value of 1 already passes the minimum that _validateForm() sets.
    quantity_->setText(QStringLiteral("1"));
    // textEdited fires for typing but not for setText(), so only the user's own change removes the
    // old message. The value is not checked again until the next save.
    connect(quantity_, &QLineEdit::textEdited, this, [this] {
        quantityError_.reset();
        _refresh();
    });
    quantityErrorLabel_ = _errorText(QStringLiteral("add_line_quantity_error"));
    column->addWidget(quantityErrorLabel_);

    cost_ = field(content, column, costLabel(), QStringLiteral("0.00"), TextKeyboard::decimal, QStringLiteral("add_line_cost"),
                  CurrencyHelper::suffixText().value_or(QString()));
    connect(cost_, &QLineEdit::textEdited, this, [this] {
        costError_.reset();
        _refresh();
    });
    costErrorLabel_ = _errorText(QStringLiteral("add_line_cost_error"));
    column->addWidget(costErrorLabel_);

    // The handler opens the date picker; the date that counts is kept in chosenExpiry_, while the
    // field shows its text.
    expiry_ = expiryField(content, column, QStringLiteral("add_line_expiry"), [this] { startDetached(_openDatePicker(), this); });
    expiryErrorLabel_ = _errorText(QStringLiteral("add_line_expiry_error"));
    column->addWidget(expiryErrorLabel_);

    bonus_ = field(content, column, tx(u"البونص", u"Bonus", u"Bonus"), QStringLiteral("0"), TextKeyboard::decimal,
                   QStringLiteral("add_line_bonus"));
    bonus_->setText(QStringLiteral("0"));
    discount_ = field(content, column, tx(u"الخصم على قيمة الفاتورة", u"Discount on invoice", u"Fatura indirimi"), discountHint(),
                      TextKeyboard::decimal, QStringLiteral("add_line_discount"));
    discount_->setText(QStringLiteral("0"));
    reorder_ = field(content, column, tx(u"حد إعادة الطلب ", u"Reorder Limit", u"Yeniden Sipariş Limiti"), QStringLiteral("0"),
                     TextKeyboard::number, QStringLiteral("add_line_reorder_limit"));

    FormSmallActionsBtns::Args buttons;
    // Returns the save as a task to the button row instead of starting it detached as the other
    // handlers do.
    buttons.onSaveTask = [this] { return _onSave(); };
    auto *actions = new FormSmallActionsBtns(buttons, content);
    actions->setObjectName(QStringLiteral("add_line_buttons"));
    column->addWidget(actions);

    // Codes read by a keyboard-wedge scanner while the form is shown select their product.
    auto *scope = new BarcodeWedgeScope(content, [this](const QString &code) { startDetached(_handleScannedCode(code), this); });
    scope->setObjectName(QStringLiteral("add_line_wedge_scope"));
    // Placing the scope in this layout makes the form its parent, and with it the owner of the
    // whole content tree.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);
    _refresh();
    startDetached(_loadFirstPage(), this);
}

// The label is created without a parent and gets one when the caller adds it to the column. It
// starts explicitly hidden, so it takes no room in the layout until _refresh() has a message to
// show.
QLabel *AddInvoiceItemScreen::_errorText(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #F75555;"));
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setContentsMargins(0, 6, 0, 0);
    label->hide();
    return label;
}

// Sets the parts of the dropdown that stay fixed, the hint and the callbacks. Items, selection and
// loading flags are filled in later by _refresh(), which starts from these same arguments.
void AddInvoiceItemScreen::_buildProductDropdown()
{
    CategoryDropdownManual::Args args;
    args.hint = selectItem();
    args.onChanged = [this](const QString &name) { _onProductNameSelected(name); };
    args.onLoadMore = [this] { startDetached(_loadMore(), this); };
    args.onSearch = [this](const QString &query) { startDetached(_onSearchInDb(query), this); };
    args.onSearchCleared = [this] { _onSearchCleared(); };
    dropdown_ = new CategoryDropdownManual(args);
    dropdown_->setObjectName(QStringLiteral("add_line_product"));
}

// Call this after changing any state that the dropdown or the labels show. It is cheap in logic
// but rebuilds the name lists each time, and it needs all the widgets to exist.
void AddInvoiceItemScreen::_refresh()
{
    // Starting from the current arguments keeps the callbacks and the hint; only the changing
    // values below are replaced.
    CategoryDropdownManual::Args args = dropdown_->args();
    args.items = namesOf(products_);
    args.value = selectedName_.isEmpty() ? selectItem() : selectedName_;
    args.hasMore = hasMore_;
    args.loadingMore = loadingMore_;
    args.loading = firstLoading_;
    // No value means that no search is active, while an empty list means that a search found
    // nothing. The two must stay distinct for the dropdown.
    args.searchResults = searchResults_ ? std::optional<QStringList>(namesOf(*searchResults_)) : std::nullopt;
    args.searching = searching_;
    dropdown_->setArgs(args);
    const auto show = [](QLabel *label, const std::optional<QString> &message) {
        // An empty message counts as no message, so the label is hidden rather than shown blank.
        const bool shown = message && !message->isEmpty();
        label->setText(shown ? *message : QString());
        label->setVisible(shown);
    };
    show(productErrorLabel_, productError_);
    show(quantityErrorLabel_, quantityError_);
    show(costErrorLabel_, costError_);
    show(expiryErrorLabel_, expiryError_);
}

// A product without an id cannot be matched against the list and is therefore kept.
bool AddInvoiceItemScreen::_isExcluded(const ProductModel &product) const
{
    return product.id && excluded_.contains(*product.id);
}

QCoro::Task<void> AddInvoiceItemScreen::_loadFirstPage()
{
    // The form can be closed and destroyed while the coroutine waits. The QPointer is taken before
    // the wait and becomes null in that case, so it must be tested before any member is touched
    // afterwards.
    QPointer<AddInvoiceItemScreen> self(this);
    firstLoading_ = true;
    _refresh();
    const QList<ProductModel> page = co_await service_->getProductsPage(0);
    if (!self)
        co_return;
    products_.clear();
    for (const ProductModel &p : page)
        if (!_isExcluded(p))
            products_ << p;
    // The offset counts the rows fetched, before the exclusions.
    offset_ = int(page.size());
    // A full page suggests that more rows follow, and a shorter one ends the paging. If the last
    // page happens to be exactly full, one further request returns nothing and ends it.
    hasMore_ = page.size() == ProductsService::kPageSize;
    firstLoading_ = false;
    _refresh();
}

// Appends the next page. It does nothing while another such load runs, after the last page, or
// while search results are held, since those are not paged.
QCoro::Task<void> AddInvoiceItemScreen::_loadMore()
{
    if (loadingMore_ || !hasMore_ || searchResults_)
        co_return;
    QPointer<AddInvoiceItemScreen> self(this);
    // Set before the wait so that a second call arriving meanwhile stops at the check above.
    loadingMore_ = true;
    _refresh();
    const QList<ProductModel> page = co_await service_->getProductsPage(offset_);
    if (!self)
        co_return;
    for (const ProductModel &p : page)
        if (!_isExcluded(p))
            products_ << p;
    // Advances by the rows fetched, not the rows kept. With 30 rows fetched at offset 30 and 4 of
    // them excluded, the list grows by 26 but the next request starts at 60; counting 26 would
    // fetch some rows again.
    offset_ += int(page.size());
    hasMore_ = page.size() == ProductsService::kPageSize;
    loadingMore_ = false;
    _refresh();
}

// Puts the matches in searchResults_ and leaves products_ and its offset alone, so clearing the
// search brings back the pages already loaded. A blank query is treated as clearing.
// _handleScannedCode() also awaits this and then reads searchResults_.
QCoro::Task<void> AddInvoiceItemScreen::_onSearchInDb(QString query)
{
    const QString q = query.trimmed();
    if (q.isEmpty()) {
        _onSearchCleared();
        co_return;
    }
    QPointer<AddInvoiceItemScreen> self(this);
    searching_ = true;
    _refresh();
    const QList<ProductModel> found = co_await service_->searchProductsWithFallback(q);
    if (!self)
        co_return;
    QList<ProductModel> kept;
    for (const ProductModel &p : found)
        if (!_isExcluded(p))
            kept << p;
    // Assigned even when nothing was kept, which marks the search as done without a match.
    searchResults_ = kept;
    searching_ = false;
    _refresh();
}

void AddInvoiceItemScreen::_onSearchCleared()
{
    searchResults_.reset();
    searching_ = false;
    _refresh();
}

// The dropdown reports only a name, so the id is looked up in the loaded products. The first
// product with that name supplies it.
void AddInvoiceItemScreen::_onProductNameSelected(const QString &name)
{
    // An empty search result falls back to the paged products, so a name can still be matched
    // there.
    const QList<ProductModel> &shown = searchResults_ && !searchResults_->isEmpty() ? *searchResults_ : products_;
    selectedName_ = name;
    // Cleared before the lookup so that the id of an earlier choice cannot remain beside the new
    // name. Without a match it stays empty, and _validateForm() then reports the item as missing.
    selectedId_.reset();
    for (const ProductModel &p : shown) {
        if (p.name == name) {
            selectedId_ = p.id;
            break;
        }
    }
    productError_.reset();
    _refresh();
}

void AddInvoiceItemScreen::_select(const ProductModel &product)
{
    selectedId_ = product.id;
    selectedName_ = product.name;
    productError_.reset();
    _refresh();
}

// Opens the scanner and passes the trimmed code to the same handling that the wedge scanner uses.
// No result, or a blank code, leaves the form as it was.
QCoro::Task<void> AddInvoiceItemScreen::_onScanBarcodeOrQr()
{
    QPointer<AddInvoiceItemScreen> self(this);
    const std::optional<QVariantMap> result = co_await openScanner(this);
    if (!self || !result)
        co_return;
    const QString code = result->value(QStringLiteral("value")).toString().trimmed();
    if (!code.isEmpty())
        co_await _handleScannedCode(code);
}

// Asks which of two products a code meant. It is static and uses no form state, so it does not
// depend on the form after the wait; the products are taken by value, which keeps them in the
// coroutine until the answer arrives.
QCoro::Task<std::optional<ProductModel>> AddInvoiceItemScreen::_askTie(QWidget *context, ProductModel best, ProductModel runnerUp)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("add_line_tie_dialog"));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(new AlertDialogHeader(tx(u"اختر الصنف", u"Select product", u"Select product")));
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), panel);
    cancel->setObjectName(QStringLiteral("add_line_tie_cancel"));
    auto *second = new QPushButton(runnerUp.name, panel);
    second->setObjectName(QStringLiteral("add_line_tie_runner_up"));
    auto *first = new QPushButton(best.name, panel);
    first->setObjectName(QStringLiteral("add_line_tie_best"));
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel); });
    // The number passed to close() is the answer read below: 2 for the runner-up and 1 for the
    // best match.
    QObject::connect(second, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, 2); });
    QObject::connect(first, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, 1); });
    for (QPushButton *b : {cancel, second, first}) {
        b->setFlat(true);
        row->addWidget(b);
    }
    column->addLayout(row);
    // An answer without a value converts to 0, which matches neither number and so ends in no
    // product.
    const QVariant answer = co_await CustomAlertMixin::showAlert(context, panel, 0.3);
    if (answer.toInt() == 1)
        co_return best;
    if (answer.toInt() == 2)
        co_return runnerUp;
    co_return std::nullopt;
}

// Tries to resolve the code to a product first, and searches by text only if that gives nothing.
// The code is taken by value because it is still needed after the first wait, when the caller's
// string may be gone.
QCoro::Task<void> AddInvoiceItemScreen::_handleScannedCode(QString code)
{
    if (code.isEmpty())
        co_return;
    QPointer<AddInvoiceItemScreen> self(this);
    const QString org = organizationId ? organizationId() : QString();
    const std::optional<ScannedCodeResolution> resolved = co_await service_->resolveScannedCode(code, org);
    if (!self)
        co_return;
    if (resolved) {
        std::optional<ProductModel> chosen = resolved->best;
        // A runner-up means that the code fits two products, so the user decides. Cancelling
        // returns without changing the earlier selection.
        if (resolved->runnerUp) {
            chosen = co_await _askTie(this, resolved->best, *resolved->runnerUp);
            if (!self || !chosen)
                co_return;
        }
        _select(*chosen);
        co_return;
    }
    co_await _onSearchInDb(code);
    if (!self)
        co_return;
    std::optional<ProductModel> single;
    // A search hit is taken only when exactly one product remains after the exclusions; with none
    // or several, the warning below is shown instead. The product is copied here because the next
    // call discards the results.
    if (searchResults_ && searchResults_->size() == 1)
        single = searchResults_->first();
    _onSearchCleared();
    if (single) {
        _select(*single);
        startDetached(AppSnackBar::info(tx(u"الباركود ما طابق صنف بالضبط — هاي أقرب النتائج",
                                           u"No exact barcode match — showing the closest items",
                                           u"Tam barkod eşleşmesi yok — en yakın ürünler gösteriliyor"),
                                        std::nullopt, this));
    } else {
        startDetached(AppSnackBar::warning(tx(u"الباركود", u"Barcode", u"Barkod") + QStringLiteral(": ") +
                                               tx(u"لا يوجد منتج بهذا الرمز", u"There is no product with this code",
                                                  u"Bu koda sahip ürün bulunmamaktadır"),
                                           std::nullopt, this));
    }
}

// Also the path that the date picker uses, so date, text and error change together here. The time
// is set to midnight, local time.
void AddInvoiceItemScreen::setExpiryForTesting(QDate date)
{
    chosenExpiry_ = QDateTime(date, QTime(0, 0));
    expiry_->setText(ymd(date));
    expiryError_.reset();
    _refresh();
}

QCoro::Task<void> AddInvoiceItemScreen::_openDatePicker()
{
    QPointer<AddInvoiceItemScreen> self(this);
    // The present choice is passed to the picker. If no date comes back, that choice stays.
    const std::optional<QDate> picked = co_await pickExpiry(this, chosenExpiry_);
    if (!self || !picked)
        co_return;
    setExpiryForTesting(*picked);
}

// Checks all four required inputs before reporting, so that every missing one gets its label at
// once, along with a single message. A true result guarantees that selectedId_ holds a non-empty
// id and that quantity and cost can be read, which _onSave() relies on.
bool AddInvoiceItemScreen::_validateForm()
{
    productError_ = !selectedId_ || selectedId_->isEmpty() ? std::optional<QString>(required(itemLabel())) : std::nullopt;
    // Text that gives no whole number is reported as missing, whereas a number below 1, such as 0,
    // gets the message about being greater than zero.
    const std::optional<int> quantity = wholeNumber(quantity_->text());
    if (!quantity)
        quantityError_ = required(quantityLabel());
    else if (*quantity < 1)
        quantityError_ = quantityLabel() + QLatin1Char(' ') +
                         tx(u"يجب أن تكون أكبر من صفر", u"Must be greater than zero", u"Sıfırdan büyük olmalı");
    else
        quantityError_.reset();
    const QString costText = cost_->text().trimmed();
    // The cost has three outcomes: empty text is reported as required, an unreadable or negative
    // value such as -1 as invalid, and 0 or more is accepted.
    const std::optional<double> cost = decimal(costText);
    if (costText.isEmpty())
        costError_ = required(costLabel());
    else if (!cost || *cost < 0)
        costError_ = tx(u"سعر التكلفة يجب أن يكون رقماً صالحاً وغير سالب", u"The cost price must be a valid, non-negative number",
                        u"Maliyet fiyatı geçerli, negatif olmayan bir sayı olmalıdır");
    else
        costError_.reset();
    expiryError_ = chosenExpiry_ ? std::nullopt : std::optional<QString>(required(expiryLabel()));
    _refresh();
    if (productError_ || quantityError_ || costError_ || expiryError_) {
        startDetached(AppSnackBar::danger(tx(u"يرجى تعبئة الحقول المطلوبة: الصنف، الكمية، سعر التكلفة، تاريخ الانتهاء",
                                             u"Please fill out the required fields: item, quantity, cost price, expiration date",
                                             u"Lütfen gerekli alanları doldurun: kalem, miktar, maliyet fiyatı, son kullanma tarihi"),
                                          std::nullopt, this));
        return false;
    }
    return true;
}

QCoro::Task<void> AddInvoiceItemScreen::_onSave()
{
    // A second press while a save runs books nothing more.
    if (saving_ || (requests_ && requests_->isSaving.get()) || InputRule::refuseSave(this))
        co_return;
    if (!_validateForm())
        co_return;
    // Quantity and cost have just passed validation, so their fallback of 0 is only formal. Bonus
    // and reorder limit are optional and stay without a value when left empty.
    const int quantity = wholeNumber(quantity_->text()).value_or(0);
    const double cost = decimal(cost_->text()).value_or(0);
    const std::optional<int> bonus = bonus_->text().trimmed().isEmpty() ? std::nullopt : wholeNumber(bonus_->text());
    const double discount = decimal(discount_->text()).value_or(0);
    const std::optional<int> reorderLimit = wholeNumber(reorder_->text());
    if (bonus && *bonus < 0) {
        startDetached(AppSnackBar::danger(tx(u"البونص يجب أن يكون رقماً موجباً", u"The bonus must be a positive number",
                                             u"Bonus pozitif bir sayı olmalıdır"),
                                          std::nullopt, this));
        co_return;
    }
    if (discount < 0) {
        startDetached(AppSnackBar::danger(tx(u"الخصم يجب أن يكون رقماً صالحاً (نسبة مئوية)",
                                             u"The discount must be a valid number (percentage).",
                                             u"İndirim geçerli bir sayı (yüzde) olmalıdır."),
                                          std::nullopt, this));
        co_return;
    }
    // A QPointer is also null once its controller has been destroyed. Leaving here, before saving_
    // is set, keeps the form usable.
    if (!invoice_)
        co_return;
    QPointer<AddInvoiceItemScreen> self(this);
    QPointer<InvoiceController> invoice = invoice_;
    // Must be set before the wait, since the check at the top depends on it to stop a second
    // press. It is reset afterwards on success and failure alike, so the user can try again.
    saving_ = true;
    // The entered cost is both the cost price and the unit price of the line.
    const bool added = co_await invoice->addProductToInvoice(*selectedId_, quantity, cost, cost, discount, bonus, chosenExpiry_,
                                                             reorderLimit);
    if (!self)
        co_return;
    saving_ = false;
    // The form does not close itself; after a success the owner acts through onSaved, if set.
    // After a failure the entries stay, and the text shown is the one held by the requests
    // controller, or an empty one without that controller.
    if (added) {
        if (onSaved)
            onSaved();
    } else {
        startDetached(AppSnackBar::danger(requests_ ? requests_->errorMessage.get() : QString(), std::nullopt, this));
    }
}

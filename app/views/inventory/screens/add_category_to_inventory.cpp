#include "views/inventory/screens/add_category_to_inventory.h"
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

void closeInventoryPage(QWidget *screen)
{
    if (!screen)
        return;
    QWidget *top = AppNavigator::top();
    if (top && (top == screen || top->isAncestorOf(screen)))
        AppNavigator::pop();
    else
        screen->close();
}

namespace {

constexpr double kZero = 0.000001;

QString selectItemText() { return tx(u"اختر الصنف", u"Select item", u"Ürün Seç"); }
QString costTooLarge()
{
    return tx(u"سعر التكلفة أكبر من أن يُسجَّل — تأكّد أنه ليس باركوداً", u"Cost price is too large to record — check it isn't a barcode",
              u"Maliyet fiyatı kaydedilemeyecek kadar büyük — barkod olmadığını kontrol edin");
}
QString quantityTooLarge()
{
    return tx(u"الكمية أكبر من أن تُسجَّل — تأكّد أنها ليست باركوداً", u"Quantity is too large to record — check it isn't a barcode",
              u"Miktar kaydedilemeyecek kadar büyük — barkod olmadığını kontrol edin");
}
QString stripsMissing()
{
    return tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
              u"Bu ürün için kutudaki şerit sayısı tanımlanmamış");
}
QString pillsMissing()
{
    return tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
              u"Bu ürün için kutudaki tablet sayısı tanımlanmamış");
}
QString existingItemNotice()
{
    return tx(u"هذا الصنف موجود مسبقاً، تم اختياره.", u"This item already exists. Existing item selected.",
              u"Bu ürün zaten mevcut. Mevcut ürün seçildi.");
}

// Messages never hold the flow that shows them.
void showSnack(QCoro::Task<void> task) { startDetached(std::move(task)); }

qint64 perBox(const std::optional<qint64> &count) { return count && *count >= 1 ? *count : 0; }

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

MyTextField *numberField(const QString &name, const QString &hint, TextKeyboard keyboard, QWidget *parent, bool readOnly = false)
{
    MyTextField::Args args;
    args.hintText = hint;
    args.keyboardType = keyboard;
    args.readOnly = readOnly;
    auto *f = new MyTextField(args, parent);
    f->setObjectName(name);
    return f;
}

} // namespace

// The suggestions under the search field: a frameless child of the window over a transparent layer
// that takes the focus away when tapped. Never a popup window, so the field keeps the keyboard.
class _ProductSuggestionsLayer : public QWidget {
public:
    explicit _ProductSuggestionsLayer(QWidget *window) : QWidget(window)
    {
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
    std::function<void()> onOutside;
    QWidget *panel = nullptr;
    QListWidget *list = nullptr;
    QLabel *status = nullptr;
    QPushButton *add = nullptr;
    FirstSyncGate *emptyGate = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!panel->geometry().contains(event->position().toPoint()) && onOutside)
            onOutside();
    }
};

AddCategoryToInventory::AddCategoryToInventory(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), _preferredExpiryDate(QDate::currentDate())
{
    setObjectName(QStringLiteral("AddCategoryToInventory"));
    _searchDebounce = new QTimer(this);
    _searchDebounce->setSingleShot(true);
    connect(_searchDebounce, &QTimer::timeout, this, [this] {
        startDetached(_searchProductsFromDb(productSearchController->text().trimmed()), this);
    });
    buildUi();
    connect(numberBoxesController, &QLineEdit::textChanged, this, &AddCategoryToInventory::_updateActualQuantityAndDifference);
    connect(numberTapesController, &QLineEdit::textChanged, this, &AddCategoryToInventory::_updateActualQuantityAndDifference);
    connect(numberGrainsController, &QLineEdit::textChanged, this, &AddCategoryToInventory::_updateActualQuantityAndDifference);
    connect(productSearchController, &QLineEdit::textChanged, this, &AddCategoryToInventory::_onProductSearchChanged);
    productSearchController->installEventFilter(this);
    retranslate();
    refreshItemFields();
    if (!_isStocktakingMode())
        return;
    if (_isEditMode()) {
        _applyExistingProduct();
    } else if (args_.prefilledBarcode && !args_.prefilledBarcode->trimmed().isEmpty()) {
        QPointer<AddCategoryToInventory> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                startDetached(AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                                      u"Barkod bulunamadı — onaylamak için isimle arayın"),
                                                   std::nullopt, self),
                              self);
        });
    }
}

AddCategoryToInventory::~AddCategoryToInventory()
{
    _hideProductSuggestionsOverlay();
    if (expiryOverlay_)
        delete expiryOverlay_.data();
    _searchDebounce->stop();
}

StocktakingService &AddCategoryToInventory::service() const
{
    static StocktakingService fallback;
    return args_.service ? *args_.service : fallback;
}

bool AddCategoryToInventory::_isStocktakingMode() const
{
    return args_.organizationId && !args_.organizationId->isEmpty() && args_.userId && !args_.userId->isEmpty();
}

void AddCategoryToInventory::buildUi()
{
    auto *content = new QWidget;
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(16, 8, 16, 16);
    auto *pill = new QHBoxLayout;
    pill->addStretch(1);
    pill->addWidget(new SyncStatusPill(content));
    page->addLayout(pill);

    auto *header = new QHBoxLayout;
    auto *back = new QToolButton(content);
    back->setObjectName(QStringLiteral("count_form_back"));
    back->setText(QStringLiteral("←"));
    connect(back, &QToolButton::clicked, this, [this] { closeInventoryPage(this); });
    header->addWidget(back);
    auto *titles = new QVBoxLayout;
    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("count_form_title"));
    title_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    subtitle_ = new QLabel(content);
    subtitle_->setObjectName(QStringLiteral("count_form_subtitle"));
    subtitle_->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight400().name()));
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    page->addLayout(header);

    // Product selector.
    selectorBox_ = new QWidget(content);
    auto *selector = new QVBoxLayout(selectorBox_);
    selectorCaption_ = new QLabel(selectorBox_);
    selector->addWidget(selectorCaption_);
    auto *searchRow = new QHBoxLayout;
    MyTextField::Args searchArgs;
    searchArgs.keyboardType = TextKeyboard::search;
    searchArgs.readOnly = _isEditMode();
    searchArgs.onTap = [this] { _onProductSearchTap(); };
    productSearchController = new MyTextField(searchArgs, selectorBox_);
    productSearchController->setObjectName(QStringLiteral("count_product_search"));
    searchRow->addWidget(productSearchController, 1);
    clearButton_ = new QToolButton(selectorBox_);
    clearButton_->setObjectName(QStringLiteral("count_product_clear"));
    clearButton_->setText(QStringLiteral("✕"));
    connect(clearButton_, &QToolButton::clicked, this, [this] {
        _clearSelectedProduct();
        productSearchController->setFocus();
    });
    searchRow->addWidget(clearButton_);
    cameraButton_ = new QToolButton(selectorBox_);
    cameraButton_->setObjectName(QStringLiteral("count_product_camera"));
    cameraButton_->setText(QStringLiteral("⌗"));
    connect(cameraButton_, &QToolButton::clicked, this, [this] { startDetached(_onBarcodeScanned(), this); });
    searchRow->addWidget(cameraButton_);
    clearButton_->setVisible(false);
    cameraButton_->setVisible(!_isEditMode());
    selector->addLayout(searchRow);
    page->addWidget(selectorBox_);

    progress_ = new QProgressBar(content);
    progress_->setObjectName(QStringLiteral("count_form_progress"));
    progress_->setRange(0, 0);
    progress_->setFixedHeight(3);
    progress_->setTextVisible(false);
    page->addWidget(progress_);

    // Item fields.
    itemFields_ = new QWidget(content);
    auto *fields = new QVBoxLayout(itemFields_);
    fields->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [this](QWidget *field, std::function<QString()> text) {
        auto *box = new QWidget(itemFields_);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *l = new QLabel(box);
        labels_ << qMakePair(l, text);
        column->addWidget(l);
        column->addWidget(field);
        return box;
    };
    currentQuantityController = numberField(QStringLiteral("count_system_quantity"), QStringLiteral("0"), TextKeyboard::decimal, itemFields_, true);
    costPriceController = numberField(QStringLiteral("count_cost_price"), QStringLiteral("0.00"), TextKeyboard::decimal, itemFields_);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(labelled(currentQuantityController, [] { return tx(u"كمية النظام", u"System quantity", u"Sistem Miktarı"); }));
    row1->addWidget(labelled(costPriceController, [] { return tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"); }));
    fields->addLayout(row1);
    costGuard_ = LedgerRangeError::cost(costPriceController, [this] { return _canEditPrice(); }, costTooLarge(), itemFields_);
    costGuard_->setObjectName(QStringLiteral("count_cost_guard"));
    fields->addWidget(costGuard_);

    countFields_ = new CustomMultiFields({}, {}, itemFields_);
    numberBoxesController = countFields_->field(0);
    numberTapesController = countFields_->field(1);
    numberGrainsController = countFields_->field(2);
    numberBoxesController->setObjectName(QStringLiteral("count_boxes"));
    numberTapesController->setObjectName(QStringLiteral("count_strips"));
    numberGrainsController->setObjectName(QStringLiteral("count_pills"));
    fields->addWidget(countFields_);

    totalAmountController = numberField(QStringLiteral("count_actual_quantity"), QStringLiteral("0"), TextKeyboard::decimal, itemFields_, true);
    differenceQuantityController =
        numberField(QStringLiteral("count_difference_quantity"), QStringLiteral("0"), TextKeyboard::decimal, itemFields_, true);
    auto *row3 = new QHBoxLayout;
    row3->addWidget(labelled(totalAmountController, [] { return tx(u"الكمية الفعلية", u"Actual Quantity", u"Gerçek Miktar"); }));
    row3->addWidget(labelled(differenceQuantityController, [] { return tx(u"كمية الفرق", u"Difference Quantity", u"Fark Miktarı"); }));
    fields->addLayout(row3);
    differenceGuard_ = LedgerRangeError::difference(totalAmountController, quantityTooLarge(), currentQuantityController, itemFields_);
    differenceGuard_->setObjectName(QStringLiteral("count_difference_guard"));
    fields->addWidget(differenceGuard_);

    MyTextField::Args dateArgs;
    dateArgs.isDate = true;
    fromDateController = new MyTextField(dateArgs, itemFields_);
    fromDateController->setObjectName(QStringLiteral("count_expiry"));
    connect(fromDateController, &QLineEdit::textChanged, this, [this] {
        const std::optional<QString> error = _expiryDateError();
        expiryError_->setText(error.value_or(QString()));
        expiryError_->setVisible(error.has_value());
    });
    lotController = new MyTextField(MyTextField::Args{}, itemFields_);
    lotController->setObjectName(QStringLiteral("count_batch"));
    auto *row4 = new QHBoxLayout;
    row4->setSpacing(8);
    auto *expiryBox = labelled(fromDateController, [] { return tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"); });
    row4->addWidget(expiryBox, 6);
    auto *calendar = new QToolButton(itemFields_);
    calendar->setObjectName(QStringLiteral("count_expiry_calendar"));
    calendar->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("calendar"), ColorsManager::brandBlue(), 20, 20)));
    connect(calendar, &QToolButton::clicked, this, &AddCategoryToInventory::_openExpiryCalendar);
    row4->addWidget(calendar, 0, Qt::AlignBottom);
    auto *gs1 = new QToolButton(itemFields_);
    gs1->setObjectName(QStringLiteral("count_gs1_camera"));
    gs1->setText(QStringLiteral("▦"));
    gs1->setToolTip(tx(u"كاميرا GS1", u"GS1 camera", u"GS1 kamerası"));
    connect(gs1, &QToolButton::clicked, this, [this] { startDetached(_runGs1Capture(), this); });
    row4->addWidget(gs1, 0, Qt::AlignBottom);
    row4->addWidget(labelled(lotController, [] { return tx(u"التشغيلة", u"Batch", u"Parti"); }), 5);
    fields->addLayout(row4);
    expiryError_ = new QLabel(itemFields_);
    expiryError_->setObjectName(QStringLiteral("count_expiry_error"));
    expiryError_->setStyleSheet(QStringLiteral("color:#F75555;font-size:12px;"));
    expiryError_->setVisible(false);
    fields->addWidget(expiryError_);

    publicPriceController = numberField(QStringLiteral("count_public_price"), QStringLiteral("0.00"), TextKeyboard::decimal, itemFields_);
    reorderLimitController = numberField(QStringLiteral("count_reorder_limit"), QStringLiteral("0"), TextKeyboard::number, itemFields_);
    auto *row5 = new QHBoxLayout;
    row5->addWidget(labelled(publicPriceController, [] { return tx(u"السعر للجمهور", u"Public Price", u"Halka Açık Fiyat"); }));
    row5->addWidget(labelled(reorderLimitController, [] { return tx(u"حد الطلب", u"Order Limit", u"Sipariş Limiti"); }));
    fields->addLayout(row5);
    suggestionHost_ = new QWidget(itemFields_);
    new QVBoxLayout(suggestionHost_);
    suggestionHost_->layout()->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(suggestionHost_);
    page->addWidget(itemFields_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(content);
    cancelButton_->setObjectName(QStringLiteral("count_cancel"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] { closeInventoryPage(this); });
    saveButton_ = new QPushButton(content);
    saveButton_->setObjectName(QStringLiteral("count_save"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { startDetached(_onSave(), this); });
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    page->addLayout(buttons);
    page->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    content->setMaximumWidth(860);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BarcodeWedgeScope(scroll, [this](const QString &code) { startDetached(_handleScannedCode(code), this); },
                                           true, this));
}

void AddCategoryToInventory::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

bool AddCategoryToInventory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == productSearchController && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, [this] { _onProductFocusChanged(); });
    return QWidget::eventFilter(watched, event);
}

void AddCategoryToInventory::retranslate()
{
    const QString mode = _isEditMode() ? tx(u"تعديل صنف", u"Edit Item", u"Ürünü Düzenle")
                                       : tx(u"اضافة أصناف للجرد", u"Add Inventory Items", u"Envanter Ürünleri Ekle");
    const QString title = args_.stocktakingTitle.value_or(QString()).trimmed();
    title_->setText(title.isEmpty() ? mode : title);
    subtitle_->setText(mode);
    selectorCaption_->setText(selectItemText());
    productSearchController->setPlaceholderText(selectItemText());
    cameraButton_->setToolTip(tx(u"الباركود", u"Barcode", u"Barkod"));
    fromDateController->setPlaceholderText(tx(u"اختر تاريخ الانتهاء", u"Pick expiry date", u"Tarih seçin"));
    lotController->setPlaceholderText(tx(u"التشغيلة", u"Batch", u"Parti"));
    for (const auto &[l, text] : labels_)
        l->setText(text());
    saveButton_->setText(tx(u"حفظ", u"Save", u"Kaydet"));
    cancelButton_->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    refreshItemFields();
}

std::optional<QString> AddCategoryToInventory::_packagingSubtitle(bool productSelected, std::optional<qint64> count,
                                                                  const QString &missing, const QString &unit)
{
    if (!productSelected)
        return std::nullopt;
    if (count && *count >= 1)
        return QStringLiteral("(%1 / %2)").arg(*count).arg(unit);
    return missing;
}

void AddCategoryToInventory::refreshItemFields()
{
    const bool selected = _selectedProduct.has_value();
    const std::optional<qint64> strips = selected ? _selectedProduct->productStripsCount : std::nullopt;
    const std::optional<qint64> pills = selected ? _selectedProduct->productPillsCount : std::nullopt;
    std::array<CustomMultiFields::Field, 3> f;
    f[0].label = tx(u"عدد العلب ", u"Number of Boxes ", u"Kutu Sayısı ") + numberBoxesController->text();
    f[1].label = tx(u"عدد الأشرطة ", u"Number of Strips ", u"Şerit Sayısı ") + numberTapesController->text();
    f[2].label = tx(u"عدد الحبوب ", u"Number of Pills ", u"Hap Sayısı ") + numberGrainsController->text();
    f[1].subtitle = _packagingSubtitle(selected, strips, stripsMissing(), tx(u"علبة", u"can", u"olabilmek"));
    f[2].subtitle = _packagingSubtitle(selected, pills, pillsMissing(), tx(u"شريط", u"Strip", u"Serit"));
    f[1].readOnly = perBox(strips) < 1;
    f[2].readOnly = perBox(pills) < 1;
    countFields_->update(f);
    const bool editable = _canEditItemFields();
    itemFields_->setEnabled(editable);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(itemFields_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(itemFields_);
        itemFields_->setGraphicsEffect(effect);
    }
    effect->setOpacity(editable ? 1.0 : 0.55);
    const bool canPrice = _canEditPrice();
    costPriceController->setReadOnly(!canPrice);
    costGuard_->refresh();
    progress_->setVisible(_isSearching || _isLoadingContext);
    clearButton_->setVisible(!_isEditMode() && !productSearchController->text().trimmed().isEmpty());
    saveButton_->setEnabled(_canSaveItem());
    saveButton_->setText(_isSaving ? QStringLiteral("…") : tx(u"حفظ", u"Save", u"Kaydet"));
}

_InventoryTypeMode AddCategoryToInventory::_resolveInventoryType() const
{
    const QString word = args_.stocktakingType.value_or(QString()).trimmed().toLower();
    // The labels go in as written, so a capitalised one never matches the lower-cased word.
    const QStringList primary{StocktakingTypeHelper::kPrimary, StocktakingTypeHelper::labelFromCanonical(StocktakingTypeHelper::kPrimary),
                              QStringLiteral("birincil")};
    const QStringList seasonal{StocktakingTypeHelper::kSeasonal,
                               StocktakingTypeHelper::labelFromCanonical(StocktakingTypeHelper::kSeasonal), QStringLiteral("sezonluk")};
    const QStringList custom{StocktakingTypeHelper::kCustom, StocktakingTypeHelper::labelFromCanonical(StocktakingTypeHelper::kCustom),
                             QStringLiteral("özel")};
    if (primary.contains(word))
        return _InventoryTypeMode::primary;
    if (seasonal.contains(word))
        return _InventoryTypeMode::seasonal;
    if (custom.contains(word))
        return _InventoryTypeMode::custom;
    return _InventoryTypeMode::unknown;
}

bool AddCategoryToInventory::_canEditItemFields() const
{
    if (!_isEditMode() && !_selectedProduct)
        return false;
    return !_isLoadingContext;
}

bool AddCategoryToInventory::_canEditPrice() const
{
    if (_resolveInventoryType() == _InventoryTypeMode::primary)
        return true;
    std::optional<double> cost = _selectedProduct ? _selectedProduct->costPrice : std::nullopt;
    if (!cost && args_.existingProduct)
        cost = args_.existingProduct->costPrice;
    if (!cost || std::fabs(*cost) <= kZero)
        return true;
    QString opId = _selectedProduct ? _selectedProduct->id : QString();
    if (opId.trimmed().isEmpty() && args_.existingProduct)
        opId = args_.existingProduct->organizationProductId.value_or(QString());
    return opId.trimmed().isEmpty();
}

bool AddCategoryToInventory::_canSaveItem() const
{
    return _isStocktakingMode() && !_isSaving && !_isLoadingContext && (_isEditMode() || _selectedProduct);
}

bool AddCategoryToInventory::_searchTextIsSelectedProduct() const
{
    return _selectedProduct && productSearchController->text().trimmed() == _selectedProduct->name.trimmed();
}

void AddCategoryToInventory::_openExpiryCalendar()
{
    QPointer<AddCategoryToInventory> self(this);
    const auto picked = [self](QDate day) {
        if (!self)
            return;
        self->fromDateController->setText(dateText(day));
        self->_preferredExpiryDate = day;
    };
    if (!Responsive::isDesktop(this)) {
        startDetached(PickerHelper::showCustomCalendarDialog(this, _preferredExpiryDate, picked), this);
        return;
    }
    if (expiryOverlay_) {
        expiryOverlay_->deleteLater();
        expiryOverlay_ = nullptr;
        return;
    }
    CustomCalenderWidget::Args a;
    a.selectedDate = _preferredExpiryDate;
    a.focusedDate = _preferredExpiryDate;
    a.isEmbedded = true;
    const auto close = [self] {
        if (self && self->expiryOverlay_) {
            self->expiryOverlay_->hide();
            self->expiryOverlay_->deleteLater();
            self->expiryOverlay_ = nullptr;
        }
    };
    a.onSave = [picked, close](QDate day, QDate) {
        picked(day);
        close();
    };
    a.onClose = close;
    auto *panel = new CustomCalenderWidget(a);
    panel->setObjectName(QStringLiteral("count_expiry_calendar_panel"));
    panel->setAutoFillBackground(true);
    expiryOverlay_ = new DropdownOverlay(fromDateController, panel);
    connect(expiryOverlay_, &DropdownOverlay::dismissed, this, close);
    panel->setGeometry(OverlayTextField::panelGeometry(expiryOverlay_->rectOf(fromDateController), expiryOverlay_->size(), QSize(400, 460)));
    panel->show();
}

QWidget *AddCategoryToInventory::expiryCalendarPanel() const
{
    return expiryOverlay_ ? expiryOverlay_->card() : nullptr;
}

std::optional<QString> AddCategoryToInventory::_expiryDateError() const
{
    const std::optional<ExpiryDateProblem> problem = expiryDateProblem(fromDateController->text());
    if (!problem)
        return std::nullopt;
    return expiryDateProblemMessage(*problem);
}

QString AddCategoryToInventory::dateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString AddCategoryToInventory::_formatSignedDecimal(double value)
{
    const QString text = formatQty(value);
    return value > 0 && text != QStringLiteral("0") ? QLatin1Char('+') + text : text;
}

void AddCategoryToInventory::setSearchTextSilently(const QString &text)
{
    _suppressSearchListener = true;
    productSearchController->setText(text);
    _suppressSearchListener = false;
}

void AddCategoryToInventory::clearItemFields()
{
    for (MyTextField *f : {currentQuantityController, costPriceController, publicPriceController, reorderLimitController,
                           fromDateController, lotController, totalAmountController, differenceQuantityController,
                           numberBoxesController, numberTapesController, numberGrainsController})
        f->clear();
    _initialPublicPriceText.reset();
    _initialReorderLimitText.reset();
}

// ---- product choice ----

void AddCategoryToInventory::_onProductSearchChanged()
{
    if (_suppressSearchListener)
        return;
    const QString text = productSearchController->text().trimmed();
    if (text.isEmpty() || text != _pendingScanCode.value_or(QString()))
        _pendingScanCode.reset();
    if (!_isEditMode() && _selectedProduct && _selectedProduct->name.trimmed() != text)
        _clearSelectedProduct(false);
    if (!text.isEmpty()) {
        _searchDebounce->start(searchDebounceMs);
    } else {
        _searchDebounce->stop();
        ++_searchSeq;
        _productResults.clear();
        _isSearching = false;
        _showSuggestions = false;
        _hideProductSuggestionsOverlay();
    }
    refreshItemFields();
}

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
    if (!_productResults.isEmpty()) {
        _showSuggestions = true;
        _showOrUpdateProductSuggestionsOverlay();
    } else {
        startDetached(_searchProductsFromDb(text, true), this);
    }
}

QCoro::Task<void> AddCategoryToInventory::_searchProductsFromDb(QString text, bool userRequested)
{
    if (!_isStocktakingMode() || _isEditMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    text = text.trimmed();
    const int seq = ++_searchSeq;
    ++searchRuns_;
    const auto wantsList = [this, userRequested] {
        if (!userRequested && !productSearchController->hasFocus())
            return false;
        if (productSearchController->text().trimmed().isEmpty())
            return false;
        return userRequested || !_searchTextIsSelectedProduct();
    };
    _isSearching = true;
    _showSuggestions = wantsList();
    _productResults.clear();
    _showOrUpdateProductSuggestionsOverlay();
    refreshItemFields();
    const Result<QList<QVariantMap>> result = co_await service().searchProductsForStocktaking(organizationId(), text);
    if (!self || seq != _searchSeq)
        co_return;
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

void AddCategoryToInventory::_showOrUpdateProductSuggestionsOverlay()
{
    if (!_showSuggestions || _isEditMode() || productSearchController->text().trimmed().isEmpty() ||
        productSearchController->width() <= 0) {
        _hideProductSuggestionsOverlay();
        return;
    }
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
            const int row = _suggestionsEntry ? _suggestionsEntry->list->row(item) : -1;
            if (row >= 0 && row < _productResults.size())
                startDetached(_selectProduct(_productResults.at(row)), this);
        });
    }
    _ProductSuggestionsLayer *layer = _suggestionsEntry;
    layer->setGeometry(host->rect());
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
    layer->emptyGate->setVisible(!rows && !_isSearching);
    const int height = rows ? std::min(maxHeight, int(_productResults.size()) * 40 + 12) : 110;
    layer->panel->setGeometry(at.x(), at.y(), productSearchController->width(), height);
    layer->show();
    layer->raise();
}

void AddCategoryToInventory::_hideProductSuggestionsOverlay()
{
    if (_suggestionsEntry) {
        _suggestionsEntry->hide();
        _suggestionsEntry->deleteLater();
    }
    _suggestionsEntry = nullptr;
}

QCoro::Task<void> AddCategoryToInventory::_selectProduct(OrganizationProductModel product)
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    _searchDebounce->stop();
    ++_searchSeq;
    _hideProductSuggestionsOverlay();
    const bool costLookup = !_isEditMode() && _resolveInventoryType() != _InventoryTypeMode::primary &&
                            !product.latestOrderRequestCostPrice && !product.id.trimmed().isEmpty();
    _selectedProduct = product;
    _showSuggestions = false;
    _lineGtin.reset();
    _pendingScanCode.reset();
    _isLoadingContext = costLookup;
    setSearchTextSilently(product.name);
    clearItemFields();
    refreshItemFields();
    rebuildPriceSuggestion();
    co_await _syncSelectedProductContext(product);
}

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
    rebuildPriceSuggestion();
    refreshItemFields();
}

QCoro::Task<void> AddCategoryToInventory::_handleScannedCode(QString code)
{
    if (code.trimmed().isEmpty() || !_isStocktakingMode() || _isEditMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    code = code.trimmed();
    ++_searchSeq;
    setSearchTextSilently(code);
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

void AddCategoryToInventory::_handleStocktakingScanMiss(const QString &code)
{
    _isSearching = false;
    _productResults.clear();
    _showSuggestions = false;
    _pendingScanCode = code;
    setSearchTextSilently(QString());
    _hideProductSuggestionsOverlay();
    productSearchController->setFocus();
    refreshItemFields();
    startDetached(AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                          u"Barkod bulunamadı — onaylamak için isimle arayın"),
                                       std::nullopt, this),
                  this);
}

QCoro::Task<void> AddCategoryToInventory::_onBarcodeScanned()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    _hideProductSuggestionsOverlay();
    QPointer<AddCategoryToInventory> self(this);
    std::optional<QVariantMap> answer;
    if (cameraScanner)
        answer = co_await cameraScanner();
    else
        answer = co_await BarcodeScannerScreen::open(this);
    if (!self || !answer)
        co_return;
    const QString value = answer->value(QStringLiteral("value")).toString();
    if (!value.isEmpty())
        co_await _handleScannedCode(value);
}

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
    p.latestOrderRequestCostPrice =
        created.latestOrderRequestCostPrice ? created.latestOrderRequestCostPrice : std::optional<double>(input.costPrice);
    const QString expiry = created.organizationExpireDate.value_or(input.expiryDate);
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
    std::optional<QString> barcode;
    if (_pendingScanCode && !_pendingScanCode->trimmed().isEmpty())
        barcode = _pendingScanCode->trimmed();
    else if (args_.prefilledBarcode && !args_.prefilledBarcode->trimmed().isEmpty())
        barcode = args_.prefilledBarcode->trimmed();
    _matchedExistingProduct = false;
    _hideProductSuggestionsOverlay();
    productSearchController->clearFocus();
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
    const AddProductDialog<OrganizationProductModel>::OnSubmit create =
        [self, purchasing, org](CreatePendingProductInput input) -> QCoro::Task<OrganizationProductModel> {
        const PurchaseSearchProductModel created = co_await purchasing->createPendingProductForPurchase(input, org);
        if (self)
            self->_matchedExistingProduct = created.matchedExistingProduct;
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

// ---- GS1 capture ----

QCoro::Task<void> AddCategoryToInventory::_runGs1Capture()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    _hideProductSuggestionsOverlay();
    QPointer<AddCategoryToInventory> self(this);
    std::optional<QVariantMap> answer;
    if (cameraScanner)
        answer = co_await cameraScanner();
    else
        answer = co_await BarcodeScannerScreen::open(this);
    if (!self || !answer)
        co_return;
    const QString value = answer->value(QStringLiteral("value")).toString();
    if (value.isEmpty())
        co_return;
    const Gs1ScanResult scan = Gs1Parser::parse(value);
    if (scan.isEmpty()) {
        showSnack(AppSnackBar::warning(tx(u"لم يتم العثور على رمز GS1", u"No GS1 code detected", u"GS1 kodu bulunamadı"), std::nullopt, this));
        co_return;
    }
    std::optional<QString> remembered = _selectedProduct ? std::optional<QString>(_selectedProduct->productId) : std::nullopt;
    if (scan.gtin) {
        const QString gtin = *scan.gtin;
        if (_selectedProduct && !_selectedProduct->productId.isEmpty()) {
            const QString name = _selectedProduct->name;
            ConfirmDialogArgs confirm;
            confirm.message = GtinLinkFeedback::confirmMessage(name);
            const bool yes = co_await AppConfirmDialog::show(this, ConfirmKind::info, GtinLinkFeedback::confirmTitle(), confirm);
            if (!yes || !self)
                co_return;
            GtinLink link;
            if (attachGtin) {
                link = co_await attachGtin(_selectedProduct->productId, gtin);
            } else {
                static ProductsService fallback;
                ProductsService &products = Registry::hasInstance() && Registry::instance().isRegistered<ProductsService>()
                                                ? Registry::instance().get<ProductsService>()
                                                : fallback;
                const GtinAttachOutcome outcome = co_await products.attachGtin(_selectedProduct->productId, gtin);
                link.ownerName = outcome.conflictProductName;
                switch (outcome.status) {
                case GtinAttachStatus::created: link.status = QStringLiteral("created"); break;
                case GtinAttachStatus::alreadyLinked: link.status = QStringLiteral("alreadyLinked"); break;
                case GtinAttachStatus::conflict: link.status = QStringLiteral("conflict"); break;
                case GtinAttachStatus::invalid: link.status = QStringLiteral("invalid"); break;
                }
            }
            if (!self)
                co_return;
            const bool same = _selectedProduct && std::optional<QString>(_selectedProduct->productId) == remembered;
            if (link.status == QStringLiteral("created") || link.status == QStringLiteral("alreadyLinked")) {
                if (same)
                    _lineGtin = GtinHelper::canonicalCode(gtin);
            }
            const GtinAttachStatus status = link.status == QStringLiteral("created")         ? GtinAttachStatus::created
                                            : link.status == QStringLiteral("alreadyLinked") ? GtinAttachStatus::alreadyLinked
                                            : link.status == QStringLiteral("conflict")      ? GtinAttachStatus::conflict
                                                                                             : GtinAttachStatus::invalid;
            GtinLinkFeedback::showOutcome(this, status, link.ownerName);
        } else if (_isStocktakingMode()) {
            const QString code = GtinHelper::normalizeGtin(gtin).value_or(gtin);
            const Result<std::optional<QVariantMap>> found = co_await service().getStocktakingProductContextByBarcode(code, organizationId());
            if (!self)
                co_return;
            std::optional<OrganizationProductModel> product;
            if (found.isRight() && found.value()) {
                try {
                    product = OrganizationProductModel::fromMap(*found.value());
                } catch (const std::exception &) {
                }
            }
            if (!product) {
                startDetached(AppSnackBar::info(tx(u"اختر صنفاً أولاً ثم التقط", u"Select an item first, then capture",
                                                   u"Önce bir ürün seçin, sonra tarayın"),
                                                std::nullopt, this),
                              this);
            } else {
                co_await _selectProduct(*product);
                if (!self)
                    co_return;
                if (_selectedProduct && _selectedProduct->productId == product->productId) {
                    _lineGtin = GtinHelper::canonicalCode(gtin);
                    remembered = product->productId;
                }
            }
        }
    }
    if (!self)
        co_return;
    const std::optional<QString> current = _selectedProduct ? std::optional<QString>(_selectedProduct->productId) : std::nullopt;
    if (current != remembered)
        co_return; // the product changed while the capture ran
    if (scan.expiry || (scan.batch && !scan.batch->isEmpty())) {
        if (scan.expiry) {
            _preferredExpiryDate = *scan.expiry;
            fromDateController->setText(dateText(*scan.expiry));
        }
        if (scan.batch && !scan.batch->isEmpty())
            lotController->setText(*scan.batch);
        co_return;
    }
    if (!scan.gtin)
        showSnack(AppSnackBar::warning(tx(u"لا يوجد تاريخ انتهاء في الكود الممسوح", u"No expiry date in the scanned code",
                                         u"Taranan kodda son kullanma tarihi yok"),
                                      std::nullopt, this));
}

// ---- context, quantities and save ----

void AddCategoryToInventory::_setCostPriceFieldValue(std::optional<double> value)
{
    costPriceController->setText(value && std::fabs(*value) > kZero ? formatQty(*value) : QString());
}

void AddCategoryToInventory::_setPublicPriceFieldValue(std::optional<double> value)
{
    publicPriceController->setText(value && std::fabs(*value) > kZero ? formatQty(*value) : QString());
}

void AddCategoryToInventory::_setReorderLimitFieldValue(std::optional<qint64> value)
{
    reorderLimitController->setText(!value || *value < 1 ? QString() : QString::number(*value));
}

void AddCategoryToInventory::rebuildPriceSuggestion()
{
    delete suggestion_;
    suggestion_ = nullptr;
    if (!_selectedProduct)
        return;
    const LiveCostPriceSuggestion::CostParser parse = [](const QString &text) -> std::optional<double> {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    };
    suggestion_ = new LiveCostPriceSuggestion(*_selectedProduct, costPriceController, parse,
                                              [this](double price) { _setPublicPriceFieldValue(price); }, suggestionHost_);
    suggestionHost_->layout()->addWidget(suggestion_);
}

void AddCategoryToInventory::_applyExistingProduct()
{
    const StocktakingProductModel &line = *args_.existingProduct;
    OrganizationProductModel product;
    product.id = line.organizationProductId.value_or(QString());
    product.organizationId = line.organizationId;
    product.productId = line.productId;
    product.costPrice = line.costPrice;
    product.sellPrice = line.sellPrice;
    if (line.reorderLimit)
        product.reorderLimit = *line.reorderLimit;
    if (line.expireDate)
        product.expireDate = QDateTime(*line.expireDate, QTime(0, 0));
    product.name = line.productName.value_or(QString());
    product.quantity = line.productsCount;
    product.createdAt = line.createdAt;
    product.updatedAt = line.updatedAt;
    _productResults = {product};
    _selectedProduct = product;
    setSearchTextSilently(product.name);
    currentQuantityController->setText(formatQty(line.productsCount));
    _setCostPriceFieldValue(line.costPrice);
    numberBoxesController->blockSignals(true);
    numberTapesController->blockSignals(true);
    numberGrainsController->blockSignals(true);
    numberBoxesController->setText(QString::number(line.productPacksCount));
    numberTapesController->setText(QString::number(line.productStripsCount));
    numberGrainsController->setText(QString::number(line.productPillsCount));
    numberBoxesController->blockSignals(false);
    numberTapesController->blockSignals(false);
    numberGrainsController->blockSignals(false);
    totalAmountController->setText(formatQty(line.productsCountInStock));
    differenceQuantityController->setText(_formatSignedDecimal(line.difference));
    if (line.expireDate) {
        fromDateController->setText(dateText(*line.expireDate));
        _preferredExpiryDate = *line.expireDate;
    }
    rebuildPriceSuggestion();
    refreshItemFields();
    startDetached(_syncSelectedProductContext(product, true, true, line.expireDate), this);
}

QCoro::Task<std::optional<double>> AddCategoryToInventory::_resolvePerStorageQuantity(QString organizationProductId)
{
    const QString storage = args_.storageId.value_or(QString()).trimmed();
    const QString org = organizationId().trimmed();
    if (storage.isEmpty() || org.isEmpty() || organizationProductId.trimmed().isEmpty() || !args_.storages)
        co_return std::nullopt;
    try {
        const QList<StorageStockRow> rows = co_await args_.storages->getProductStockBreakdown(org, organizationProductId.trimmed());
        for (const StorageStockRow &row : rows)
            if (row.storageId == storage)
                co_return row.qty;
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> AddCategoryToInventory::_syncSelectedProductContext(OrganizationProductModel product, bool preserveCountInputs,
                                                                      bool preserveCountedCostPrice,
                                                                      std::optional<QDate> preferredExpiryDate)
{
    if (!_isStocktakingMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    const QString key = product.productId;
    const auto stillSelected = [self, key] { return self && self->_selectedProduct && self->_selectedProduct->productId == key; };
    std::optional<double> keptCost;
    if (preserveCountedCostPrice) {
        const double typed = parseFlexibleDouble(costPriceController->text());
        if (typed > 0)
            keptCost = typed;
    }
    const _InventoryTypeMode mode = _resolveInventoryType();
    OrganizationProductModel working = product;
    if (_isEditMode()) {
        _isLoadingContext = true;
        refreshItemFields();
        const Result<std::optional<QVariantMap>> row = co_await service().getStocktakingProductContext(organizationId(), product.productId);
        if (!stillSelected())
            co_return;
        if (row.isRight() && row.value()) {
            try {
                working = OrganizationProductModel::fromMap(*row.value());
            } catch (const std::exception &) {
            }
        }
    }
    std::optional<double> cost = working.costPrice ? working.costPrice : product.costPrice;
    if (keptCost) {
        cost = keptCost;
    } else if (mode != _InventoryTypeMode::primary) {
        const std::optional<double> latest =
            working.latestOrderRequestCostPrice ? working.latestOrderRequestCostPrice : product.latestOrderRequestCostPrice;
        const QString opId = (!working.id.trimmed().isEmpty() ? working.id : product.id).trimmed();
        if (latest) {
            cost = latest;
        } else if (!opId.isEmpty()) {
            if (!_isEditMode()) {
                _isLoadingContext = true;
                refreshItemFields();
            }
            const Result<std::optional<double>> purchase = co_await service().getLatestOrderRequestItemCostPrice(organizationId(), opId);
            if (!stillSelected())
                co_return;
            if (purchase.isRight() && purchase.value())
                cost = purchase.value();
        }
    }
    const std::optional<QDateTime> expiry = preferredExpiryDate ? std::optional<QDateTime>(QDateTime(*preferredExpiryDate, QTime(0, 0)))
                                                                : working.expireDate;
    std::optional<double> system = co_await _resolvePerStorageQuantity(working.id.trimmed());
    if (!stillSelected())
        co_return;
    if (!system)
        system = working.quantity;
    _selectedProduct = working.copyWith(cost.value_or(0), system.value_or(0));
    if (!cost)
        _selectedProduct->costPrice.reset();
    currentQuantityController->setText(formatQty(system.value_or(0)));
    _setCostPriceFieldValue(cost);
    _setPublicPriceFieldValue(product.sellPrice ? product.sellPrice : working.sellPrice);
    _setReorderLimitFieldValue(product.reorderLimit ? product.reorderLimit : working.reorderLimit);
    _initialPublicPriceText = publicPriceController->text().trimmed();
    _initialReorderLimitText = reorderLimitController->text().trimmed();
    fromDateController->setText(expiry ? dateText(expiry->date()) : QString());
    _preferredExpiryDate = expiry ? expiry->date() : QDate::currentDate();
    if (!preserveCountInputs) {
        numberBoxesController->clear();
        numberTapesController->clear();
        numberGrainsController->clear();
    }
    _isLoadingContext = false;
    rebuildPriceSuggestion();
    _updateActualQuantityAndDifference();
}

void AddCategoryToInventory::_updateActualQuantityAndDifference()
{
    if (!_selectedProduct) {
        totalAmountController->clear();
        differenceQuantityController->clear();
        refreshItemFields();
        return;
    }
    const qint64 s = perBox(_selectedProduct->productStripsCount);
    const qint64 p = perBox(_selectedProduct->productPillsCount);
    const double b = parseFlexibleDouble(numberBoxesController->text());
    const double t = parseFlexibleDouble(numberTapesController->text());
    const double q = parseFlexibleDouble(numberGrainsController->text());
    const double counted = b + (s > 0 ? t / double(s) : 0) + (p > 0 ? q / double(p) : 0);
    const double system = parseFlexibleDouble(currentQuantityController->text());
    totalAmountController->setText(formatQty(counted));
    differenceQuantityController->setText(_formatSignedDecimal(counted - system));
    refreshItemFields();
}

QString AddCategoryToInventory::_saveFailureText(const Failure &failure)
{
    if (failure == StocktakingApprovedFailure())
        return tx(u"الجرد معتمد — فك الاعتماد أولاً لإضافة صنف أو تعديل كميته.",
                  u"This count is approved — unapprove it first to add an item or change its quantity.",
                  u"Bu sayım onaylı — ürün eklemek veya miktarını değiştirmek için önce onayı kaldırın.");
    return failure.message();
}

QCoro::Task<void> AddCategoryToInventory::_onSave()
{
    if (_isSaving || !_isStocktakingMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    _isSaving = true;
    refreshItemFields();
    // Every way out clears the saving mark.
    struct Done {
        QPointer<AddCategoryToInventory> form;
        ~Done()
        {
            if (form) {
                form->_isSaving = false;
                form->refreshItemFields();
            }
        }
    } done{self};
    const auto fail = [this](const QString &text) { startDetached(AppSnackBar::danger(text, std::nullopt, this), this); };
    if (!_selectedProduct) {
        startDetached(AppSnackBar::info(selectItemText(), std::nullopt, this), this);
        co_return;
    }
    const double counted = parseFlexibleDouble(totalAmountController->text());
    const double system = parseFlexibleDouble(currentQuantityController->text());
    const double typedCost = parseFlexibleDouble(costPriceController->text());
    const std::optional<double> sell = publicPriceController->text().trimmed().isEmpty()
                                           ? std::nullopt
                                           : std::optional<double>(parseFlexibleDouble(publicPriceController->text()));
    const std::optional<int> reorder = wholeNumber(reorderLimitController->text());
    const bool canPrice = _canEditPrice();
    const double cost = canPrice ? typedCost : _selectedProduct->costPrice.value_or(0);
    if (!(cost > 0)) {
        fail(tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı") + QLatin1Char(' ') + tx(u"مطلوب", u"is required", u"gerekli"));
        co_return;
    }
    if (canPrice && !StocktakingMath::costFitsLedger(cost)) {
        fail(costTooLarge());
        co_return;
    }
    if (!StocktakingMath::differenceFitsLedger(counted, system)) {
        fail(quantityTooLarge());
        co_return;
    }
    const qint64 s = perBox(_selectedProduct->productStripsCount);
    const qint64 p = perBox(_selectedProduct->productPillsCount);
    if ((s >= 1 || p >= 1) &&
        !StocktakingMath::hasCountInput(numberBoxesController->text(), numberGrainsController->text(), numberTapesController->text())) {
        fail(tx(u"أدخل الكمية", u"Enter quantity", u"Miktar girin"));
        co_return;
    }
    if (parseFlexibleDouble(numberTapesController->text()) > 0 && s < 1) {
        fail(stripsMissing());
        co_return;
    }
    if (parseFlexibleDouble(numberGrainsController->text()) > 0 && p < 1) {
        fail(pillsMissing());
        co_return;
    }
    if (const std::optional<QString> error = _expiryDateError()) {
        expiryError_->setText(*error);
        expiryError_->setVisible(true);
        fail(*error);
        co_return;
    }
    const QString userId = args_.userId.value_or(QString());
    const std::optional<QString> resolved = co_await service().getEmployeeIdByUserAndOrganization(userId, organizationId());
    if (!self)
        co_return;
    const QString countedBy = resolved && !resolved->isEmpty() ? *resolved : userId;
    qInfo().noquote() << QStringLiteral("[Inventory] userId=") + userId + QStringLiteral(", resolvedEmployeeId=") +
                             resolved.value_or(QStringLiteral("null")) + QStringLiteral(", countedByEmployeeId=") + countedBy;

    StocktakingProductCount count;
    count.employeeId = countedBy;
    count.expireDate = toIsoDateOrNull(fromDateController->text()).value_or(QString());
    count.gtin = _lineGtin.value_or(QString());
    count.lotNumber = lotController->text().trimmed();
    count.organizationId = organizationId();
    count.costPrice = cost;
    count.systemQuantity = system;
    count.countedQuantity = counted;
    count.organizationProductId = _selectedProduct->id.isEmpty() ? std::nullopt : std::optional<QString>(_selectedProduct->id);
    count.productId = _selectedProduct->productId;
    count.boxes = wholeNumber(numberBoxesController->text()).value_or(0);
    count.pills = wholeNumber(numberGrainsController->text()).value_or(0);
    count.strips = wholeNumber(numberTapesController->text()).value_or(0);
    count.reorderLimit = reorder;
    count.sellPrice = sell;
    count.stocktakingId = args_.stocktakingId;
    count.storageId = args_.storageId;
    const QString saved = tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet");

    if (_isEditMode()) {
        const StocktakingProductModel &line = *args_.existingProduct;
        count.lineId = line.id.value_or(QString());
        count.stocktakingId = line.stocktakingId;
        count.organizationProductId = line.organizationProductId;
        const Result<Unit> result = co_await service().updateStocktakingProduct(count);
        if (!self)
            co_return;
        if (result.isLeft()) {
            fail(_saveFailureText(result.failure()));
            co_return;
        }
        if (args_.onSaved)
            args_.onSaved();
        startDetached(AppSnackBar::success(saved, std::nullopt, window()), window());
        closeInventoryPage(this);
        co_return;
    }
    if (count.productId.isEmpty()) {
        startDetached(AppSnackBar::info(selectItemText(), std::nullopt, this), this);
        co_return;
    }
    const std::optional<QVariantMap> existing =
        co_await service().findStocktakingProduct(organizationId(), count.productId, args_.stocktakingId, args_.storageId);
    if (!self)
        co_return;
    if (!existing) {
        const Result<QString> result = co_await service().addStocktakingProduct(count);
        if (!self)
            co_return;
        if (result.isLeft()) {
            fail(_saveFailureText(result.failure()));
            co_return;
        }
        if (args_.onSaved)
            args_.onSaved();
        startDetached(AppSnackBar::success(saved, std::nullopt, this), this);
        _resetFormAfterSave();
        co_return;
    }
    const double recorded = parseFlexibleDouble(existing->value(QStringLiteral("products_count_in_stock")).toString());
    const auto countOf = [&existing](const char *column) { return existing->value(QString::fromLatin1(column)).toInt(); };
    ConfirmDialogArgs confirm;
    confirm.message = tx(u"«", u"\"", u"«") + _selectedProduct->name +
                      tx(u"» له سطر في هذا الجرد. الحفظ سيُضيف الكمية المُدخَلة إلى المسجّلة ولن يستبدلها.",
                         u"\" already has a line on this stocktaking. Saving ADDS the entered quantity to the recorded one — it does not replace it.",
                         u"» له سطر في هذا الجرد. الحفظ سيُضيف الكمية المُدخَلة إلى المسجّلة ولن يستبدلها.");
    confirm.details = {{tx(u"المسجّل حالياً", u"Already recorded", u"المسجّل حالياً"), formatQty(recorded), false},
                       {tx(u"المُدخَل الآن", u"Entering now", u"المُدخَل الآن"), formatQty(counted), false},
                       {tx(u"الإجمالي بعد الحفظ", u"Total after saving", u"الإجمالي بعد الحفظ"), formatQty(recorded + counted), true}};
    confirm.confirmText = tx(u"أضِف إلى المسجّل", u"Add to the recorded", u"أضِف إلى المسجّل");
    const bool yes = co_await AppConfirmDialog::show(this, ConfirmKind::warning,
                                                     tx(u"الصنف مجرود مسبقاً", u"Item already counted", u"الصنف مجرود مسبقاً"), confirm);
    if (!yes || !self)
        co_return;
    count.lineId = existing->value(QStringLiteral("id")).toString();
    count.countedQuantity = recorded + counted;
    count.boxes += countOf("product_packs_count");
    count.strips += countOf("product_strips_count");
    count.pills += countOf("product_pills_count");
    if (publicPriceController->text().trimmed() == _initialPublicPriceText.value_or(QString()))
        count.sellPrice.reset();
    if (reorderLimitController->text().trimmed() == _initialReorderLimitText.value_or(QString()))
        count.reorderLimit.reset();
    const Result<Unit> result = co_await service().updateStocktakingProduct(count);
    if (!self)
        co_return;
    if (result.isLeft()) {
        fail(_saveFailureText(result.failure()));
        co_return;
    }
    if (args_.onSaved)
        args_.onSaved();
    startDetached(AppSnackBar::warning(existingItemNotice(), std::nullopt, this), this);
    _resetFormAfterSave();
}

void AddCategoryToInventory::_resetFormAfterSave()
{
    _searchDebounce->stop();
    ++_searchSeq;
    _hideProductSuggestionsOverlay();
    _selectedProduct.reset();
    _pendingScanCode.reset();
    _lineGtin.reset();
    _productResults.clear();
    _showSuggestions = false;
    _isSearching = false;
    _isLoadingContext = false;
    _matchedExistingProduct = false;
    _preferredExpiryDate = QDate::currentDate();
    setSearchTextSilently(QString());
    const QString batch = lotController->text(); // kept until the next product is chosen
    clearItemFields();
    lotController->setText(batch);
    expiryError_->setVisible(false);
    rebuildPriceSuggestion();
    refreshItemFields();
    productSearchController->setFocus();
}

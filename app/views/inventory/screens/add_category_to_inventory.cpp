/*
 * Builds the count line form and derives its look and permissions from a small set of state
 * fields: the selected product, the loading, searching and saving flags, and the launch arguments.
 * buildUi creates the widgets once, retranslate fills in their wording, and refreshItemFields
 * turns the current state into enabled, read-only and visible settings. User input enters through
 * the search field, the scanner scope, the camera buttons and the count fields, and is handed to
 * handlers or detached coroutines that run on the form. Code that changes the state has to call
 * refreshItemFields afterwards, because the widgets do not watch the flags. The predicates near
 * the middle hold the editing and saving rules and change nothing themselves.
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


// The page on top of the stack may be the screen itself or a container around it, so both cases
// are tested; isAncestorOf is false for a widget compared with itself. A screen that is not in the
// top page gets close(), which hides it and deletes it only if Qt's delete-on-close attribute is
// set. A null screen is ignored.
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



// The order matters: buildUi must run before the connects, since the field pointers are null until
// then, and retranslate touches widgets made there. Outside stocktaking mode the constructor stops
// after the first refresh, leaving a form with saving disabled. An existing product wins over a
// prefilled barcode: the barcode branch is reached only when there is nothing to edit.
AddCategoryToInventory::AddCategoryToInventory(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), _preferredExpiryDate(QDate::currentDate())
{
    setObjectName(QStringLiteral("AddCategoryToInventory"));
    _searchDebounce = new QTimer(this);
    _searchDebounce->setSingleShot(true);
    // The text is read when the timer fires, not when it is started, so a run of keystrokes that
    // restarts the timer ends in one search for the latest text.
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
        // The zero delay postpones the message until control is back in the event loop, when the
        // constructor has finished and the form can serve as the parent of the snack bar.
        QTimer::singleShot(0, this, [self] {
            if (self)
                startDetached(AppSnackBar::warning(tx(u"ما لقينا الباركود، ابحث بالاسم للتأكد", u"Barcode not found — search by name to confirm",
                                                      u"Barkod bulunamadı — onaylamak için isimle arayın"),
                                                   std::nullopt, self),
                              self);
        });
    }
}

// Both overlays are taken down while the form's members still exist, because their callbacks point
// back into it. The expiry overlay is held by a QPointer that turns null when the overlay is
// deleted elsewhere, so it cannot be deleted twice.
AddCategoryToInventory::~AddCategoryToInventory()
{
    _hideProductSuggestionsOverlay();
    if (expiryOverlay_)
        delete expiryOverlay_.data();
    _searchDebounce->stop();
}

// A service passed in the arguments is borrowed: the form does not delete it, so it must outlive
// the form. Without one, forms share a single static instance that is built on first use.
StocktakingService &AddCategoryToInventory::service() const
{
    static StocktakingService fallback;
    return args_.service ? *args_.service : fallback;
}

// Both the organization and the user must be present and non-empty. Saving depends on this through
// _canSaveItem, and the constructor uses it to decide whether to load an existing line.
bool AddCategoryToInventory::_isStocktakingMode() const
{
    return args_.organizationId && !args_.organizationId->isEmpty() && args_.userId && !args_.userId->isEmpty();
}

// Runs once, from the constructor. Fields are created before the guards that receive them as
// arguments, so rows cannot be reordered freely. The rows go into a content widget, which sits in
// a scroll area inside the scanner scope.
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
    // When a line is being corrected its product is fixed, so the search text is read-only and the
    // camera button is hidden further down.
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
    // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage, which
    // suits work of unknown length.
    progress_->setRange(0, 0);
    progress_->setFixedHeight(3);
    progress_->setTextVisible(false);
    page->addWidget(progress_);

    // Item fields.
    itemFields_ = new QWidget(content);
    auto *fields = new QVBoxLayout(itemFields_);
    fields->setContentsMargins(0, 0, 0, 0);
    // Wraps a field in a box with a caption above it. The caption is stored as a function rather
    // than a string, so retranslate can call it again and get the wording of the new language; the
    // label stays empty until that first call.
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
    // The guard gets a callback instead of a fixed value because the right to edit the cost
    // changes with the selected product during the life of the form.
    costGuard_ = LedgerRangeError::cost(costPriceController, [this] { return _canEditPrice(); }, costTooLarge(), itemFields_);
    costGuard_->setObjectName(QStringLiteral("count_cost_guard"));
    fields->addWidget(costGuard_);

    countFields_ = new CustomMultiFields({}, {}, itemFields_);
    // The positions are a contract: 0 is boxes, 1 is strips, 2 is pills. refreshItemFields fills
    // its array in the same order, so changing one side alone would put captions and locks on the
    // wrong fields.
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
    // The lambda uses expiryError_, which is created further down. This works because the member
    // is read when the signal arrives, but the date text must not be set before that label exists.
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
    // The cap keeps the rows from stretching across a wide window, while the resizable scroll area
    // still lets the content shrink and grow below 860 pixels.
    content->setMaximumWidth(860);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The scope wraps the whole scroll area rather than the search field, so a scanner code is
    // taken at form level and passed to _handleScannedCode.
    outer->addWidget(new BarcodeWedgeScope(scroll, [this](const QString &code) { startDetached(_handleScannedCode(code), this); },
                                           true, this));
}

void AddCategoryToInventory::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Watches the search field for focus changes without consuming them. The reaction is queued so
// that it runs after Qt has finished moving the focus and sees the final focus widget; with the
// form as context, the call is dropped if the form is destroyed first.
bool AddCategoryToInventory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == productSearchController && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, [this] { _onProductFocusChanged(); });
    return QWidget::eventFilter(watched, event);
}

// Called from the constructor and again on a language change, so it must be repeatable. A missing
// or blank stocktaking title falls back to the mode text, in which case title and subtitle read
// the same. It ends with refreshItemFields because the count captions and the save button text
// depend on state as well as language.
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

// Gives the pack size note under a count field. With a product and a count of 10 the result is
// "(10 / unit)"; a count of 0 or no count gives the missing text instead; without a product there
// is no note.
std::optional<QString> AddCategoryToInventory::_packagingSubtitle(bool productSelected, std::optional<qint64> count,
                                                                  const QString &missing, const QString &unit)
{
    if (!productSelected)
        return std::nullopt;
    if (count && *count >= 1)
        return QStringLiteral("(%1 / %2)").arg(*count).arg(unit);
    return missing;
}

// Recomputes the item area from the present state and keeps nothing of its own, so calling it
// repeatedly is harmless and calling it too seldom leaves stale locks on screen.
void AddCategoryToInventory::refreshItemFields()
{
    const bool selected = _selectedProduct.has_value();
    const std::optional<qint64> strips = selected ? _selectedProduct->productStripsCount : std::nullopt;
    const std::optional<qint64> pills = selected ? _selectedProduct->productPillsCount : std::nullopt;
    std::array<CustomMultiFields::Field, 3> f;
    // The caption repeats the typed number, so 3 in the boxes field reads "Number of Boxes 3". It
    // is therefore out of date after typing until the next refresh.
    f[0].label = tx(u"عدد العلب ", u"Number of Boxes ", u"Kutu Sayısı ") + numberBoxesController->text();
    f[1].label = tx(u"عدد الأشرطة ", u"Number of Strips ", u"Şerit Sayısı ") + numberTapesController->text();
    f[2].label = tx(u"عدد الحبوب ", u"Number of Pills ", u"Hap Sayısı ") + numberGrainsController->text();
    f[1].subtitle = _packagingSubtitle(selected, strips, stripsMissing(), boxUnitName());
    f[2].subtitle = _packagingSubtitle(selected, pills, pillsMissing(), stripUnitName());
    // Strips and pills can be converted into a quantity only when the pack size is known, so a
    // perBox result below 1 locks the matching field. Boxes need no pack size and get no such
    // lock.
    f[1].readOnly = perBox(strips) < 1;
    f[2].readOnly = perBox(pills) < 1;
    countFields_->update(f);
    const bool editable = _canEditItemFields();
    itemFields_->setEnabled(editable);
    // The effect is looked up and reused, because the widget owns it and setGraphicsEffect deletes
    // the previous one. Only the first refresh creates it.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(itemFields_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(itemFields_);
        itemFields_->setGraphicsEffect(effect);
    }
    effect->setOpacity(editable ? 1.0 : 0.55);
    const bool canPrice = _canEditPrice();
    // The read-only state is set before the guard is refreshed, since the guard was given the same
    // permission rule and has to follow it.
    costPriceController->setReadOnly(!canPrice);
    costGuard_->refresh();
    progress_->setVisible(_isSearching || _isLoadingContext);
    clearButton_->setVisible(!_isEditMode() && !productSearchController->text().trimmed().isEmpty());
    saveButton_->setEnabled(_canSaveItem());
    // While saving, the ellipsis replaces the label that retranslate may just have set, so a
    // language change in the middle of a save keeps the busy sign.
    saveButton_->setText(_isSaving ? QStringLiteral("…") : tx(u"حفظ", u"Save", u"Kaydet"));
}

// Maps the free-form type to a mode by comparing the trimmed, lower-cased word with the accepted
// spellings. " Sezonluk " becomes "sezonluk" and gives seasonal. A word found in none of the lists
// gives unknown, which _canEditPrice treats like any non-primary type.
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

// Adding needs a selected product, while editing does not, because the line already names one. In
// both modes the fields are locked while the product context loads, so typing does not mix with
// values that are still arriving.
bool AddCategoryToInventory::_canEditItemFields() const
{
    if (!_isEditMode() && !_selectedProduct)
        return false;
    return !_isLoadingContext;
}

// Decides whether the cost may be typed. A primary stocktaking allows it outright. Otherwise a
// known cost is locked once it belongs to an identified product: cost 12.5 with a non-empty id
// gives false, while a missing cost, a cost within kZero of zero, or a blank id gives true.
bool AddCategoryToInventory::_canEditPrice() const
{
    if (_resolveInventoryType() == _InventoryTypeMode::primary)
        return true;
    // The selected product's cost comes first; the existing line is consulted only when that cost
    // is absent, not when it is zero. A selected cost of 0 therefore leaves the price editable
    // whatever the line holds.
    std::optional<double> cost = _selectedProduct ? _selectedProduct->costPrice : std::nullopt;
    if (!cost && args_.existingProduct)
        cost = args_.existingProduct->costPrice;
    if (!cost || std::fabs(*cost) <= kZero)
        return true;
    // The id follows the same preference, but here a blank id also triggers the fallback to the
    // line.
    QString opId = _selectedProduct ? _selectedProduct->id : QString();
    if (opId.trimmed().isEmpty() && args_.existingProduct)
        opId = args_.existingProduct->organizationProductId.value_or(QString());
    return opId.trimmed().isEmpty();
}

// Looks at the form's state, not at the field contents, so an enabled save button does not mean
// the entered values are valid. The saving flag blocks a second save while one is running.
bool AddCategoryToInventory::_canSaveItem() const
{
    return _isStocktakingMode() && !_isSaving && !_isLoadingContext && (_isEditMode() || _selectedProduct);
}

// False when nothing is selected. The comparison ignores outer spaces but is case-sensitive, so
// editing the name in the field makes the text count as a new search.
bool AddCategoryToInventory::_searchTextIsSelectedProduct() const
{
    return _selectedProduct && productSearchController->text().trimmed() == _selectedProduct->name.trimmed();
}

// On desktop the calendar button works as a toggle: a second press closes the open panel.
// Elsewhere a dialog is started and the overlay is not used.
void AddCategoryToInventory::_openExpiryCalendar()
{
    QPointer<AddCategoryToInventory> self(this);
    // Shared by dialog and panel. Setting the text also triggers the expiry check through
    // textChanged, and storing the day makes the next opening start there. The QPointer covers a
    // pick that arrives after the form is gone.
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
        // deleteLater leaves the object alive until the event loop runs, so the pointer is cleared
        // by hand; otherwise a quick further press would still find the old overlay and not open a
        // new one.
        expiryOverlay_ = nullptr;
        return;
    }
    CustomCalenderWidget::Args a;
    a.selectedDate = _preferredExpiryDate;
    a.focusedDate = _preferredExpiryDate;
    a.isEmbedded = true;
    // Save, close and an outside dismissal can all end here, possibly one after another, so a call
    // that finds the pointer cleared does nothing. The overlay is hidden at once and deleted
    // later, because this code may be running inside a callback of the panel it contains.
    const auto close = [self] {
        if (self && self->expiryOverlay_) {
            self->expiryOverlay_->hide();
            self->expiryOverlay_->deleteLater();
            self->expiryOverlay_ = nullptr;
        }
    };
    // The calendar reports two dates, but an expiry is a single day, so the second is ignored. The
    // day is stored before the panel is taken down.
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
    // The field's rectangle is asked from the overlay so that the panel is placed in the overlay's
    // own coordinates; this is why the overlay has to exist before the geometry is set.
    panel->setGeometry(OverlayTextField::panelGeometry(expiryOverlay_->rectOf(fromDateController), expiryOverlay_->size(), QSize(400, 460)));
    panel->show();
}

QWidget *AddCategoryToInventory::expiryCalendarPanel() const
{
    return expiryOverlay_ ? expiryOverlay_->card() : nullptr;
}

// Checks the text in the field rather than _preferredExpiryDate, so typed dates are judged the
// same way as picked ones. No value means no problem was found.
std::optional<QString> AddCategoryToInventory::_expiryDateError() const
{
    const std::optional<ExpiryDateProblem> problem = expiryDateProblem(fromDateController->text());
    if (!problem)
        return std::nullopt;
    return expiryDateProblemMessage(*problem);
}

// Month and day are padded to two digits, so 7 March 2025 gives "2025-03-07". The year is written
// without padding.
QString AddCategoryToInventory::dateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Adds a plus sign to positive differences, so a value shown as "5" becomes "+5". A positive
// remainder small enough to be formatted as "0" stays "0" instead of "+0"; zero and negative
// values keep the text formatQty gives.
QString AddCategoryToInventory::_formatSignedDecimal(double value)
{
    const QString text = formatQty(value);
    return value > 0 && text != QStringLiteral("0") ? QLatin1Char('+') + text : text;
}

// textChanged is delivered inside setText, so the flag is up for exactly that one notification and
// marks the change as made by the program, not the user. The flag is set to false afterwards
// rather than restored, so calls should not be nested.
void AddCategoryToInventory::setSearchTextSilently(const QString &text)
{
    _suppressSearchListener = true;
    productSearchController->setText(text);
    _suppressSearchListener = false;
}

// Empties the item fields but leaves the search text and the selected product to the caller.
// Clearing a filled count field fires textChanged and reruns the quantity calculation; clearing a
// filled date reruns the expiry check.
void AddCategoryToInventory::clearItemFields()
{
    for (MyTextField *f : {currentQuantityController, costPriceController, publicPriceController, reorderLimitController,
                           fromDateController, lotController, totalAmountController, differenceQuantityController,
                           numberBoxesController, numberTapesController, numberGrainsController})
        f->clear();
    // The remembered starting texts describe the values just cleared, so they go too; otherwise
    // those of one product would remain when the next is entered.
    _initialPublicPriceText.reset();
    _initialReorderLimitText.reset();
}

/*
 * Builds the add and edit form for a catalog product inside a modal layer and hands the outcome
 * back to the caller that awaits it. The constructor creates the widgets, copies the prefilled
 * values into them and then starts loading the lookup lists, an order each step relies on.
 * Category, dosage form, ingredients and units are kept as ids, with the fields showing only their
 * labels, so a label can arrive later than its id. Pickers, scanner and code checks are coroutines
 * that hold a QPointer to the dialog and test it after waiting, because the user may have closed
 * it meanwhile.
 */
#include "views/products/widgets/add_product_dialog.h"
#include "views/products/widgets/add_product_dialog_texts.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/decimal_text.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "services/products/product_code_ownership.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/organization_products/widgets/price_suggestion_row.h"
#include "views/products/widgets/alternative_barcodes_section.h"
#include "views/products/widgets/product_dialog_parts.h"
#include "views/products/widgets/product_lookup_pickers.h"
#include "views/scanner/barcode_scanner_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace add_product_dialog_texts;

namespace {

// The constant is in 0xAARRGGBB form, so the leading FF makes the colour fully opaque.
const QColor kBlue = QColor::fromRgba(0xFF0277BF);

// The tune callback runs after the defaults are set and before the field is constructed, so it can
// replace any of them, and it has finished when this returns, which lets callers capture locals by
// reference in it. Two object names result: "cost_price" for the labelled wrapper and
// "cost_price_input" for the input inside it.
LabeledTextField *labeled(const QString &name, QString label, QString hint, QWidget *parent,
                          std::function<void(LabeledTextField::Args &)> tune = {})
{
    LabeledTextField::Args args;
    args.label = std::move(label);
    args.hint = std::move(hint);
    args.labelFontSize = 13;
    if (tune)
        tune(args);
    auto *field = new LabeledTextField(args, parent);
    field->setObjectName(name);
    field->field()->setObjectName(name + QStringLiteral("_input"));
    return field;
}

// Both widgets get stretch 1 and so share the width equally. The returned row has no parent yet;
// the caller has to add it to a layout, which then takes it over.
QHBoxLayout *sideBySide(QWidget *a, QWidget *b)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

QCoro::Task<std::optional<QVariantMap>> openBarcodeScanner(QWidget *context)
{
    co_return co_await BarcodeScannerScreen::open(context);
}

} // namespace

QString addNewItemLabel()
{
    return tx(u"إضافة صنف جديد", u"Add new item", u"Yeni ürün ekle");
}

QString existingItemSelectedLabel()
{
    return tx(u"هذا الصنف موجود مسبقًا. تم اختيار الصنف الموجود.", u"This item already exists. Existing item selected.",
              u"Bu ürün zaten mevcut. Mevcut ürün seçildi.");
}

// The callbacks keep a plain pointer to the service and run long after this function has returned,
// so the service must outlive every dialog opened with these params.
AddProductDialogParams purchasingDialogParams(PurchasingItemsService &service)
{
    AddProductDialogParams params;
    PurchasingItemsService *s = &service;
    params.keepOpenAfterSave = false;
    params.loadCategories = [s] { return s->getProductCategories(); };
    params.loadDosageForms = [s] { return s->getDosageForms(); };
    params.loadActiveIngredients = [s] { return s->getActiveIngredients(); };
    params.loadUnits = [s] { return s->getUnits(); };
    params.createActiveIngredient = [s](QString name) { return s->createActiveIngredient(std::move(name)); };
    return params;
}

void showExistingItemNotice(QWidget *context)
{
    AppSnackBar::warning(existingItemSelectedLabel(), std::nullopt, context);
}

// Returns a reference to one opener shared by all dialogs, so assigning to it replaces the scanner
// everywhere from the next scan on. It starts as the real scanner screen.
_AddProductDialogState::ScannerOpener &_AddProductDialogState::scannerOpener()
{
    static ScannerOpener opener = openBarcodeScanner;
    return opener;
}

QString _AddProductDialogState::_formatNumber(double value)
{
    return DecimalText::shortest(value);
}

// Looks for "qr" anywhere in the format name regardless of case, so "QR_CODE" and "qrCode" both
// match. A missing or null format counts as not QR, which makes _scanInto treat the value as a
// barcode.
bool _AddProductDialogState::_isQrScanFormat(const QVariant &format)
{
    if (!format.isValid() || format.isNull())
        return false;
    return format.toString().toLower().contains(QLatin1String("qr"));
}

std::optional<double> _AddProductDialogState::_readNumber(const QString &text)
{
    // Infinity and not-a-number read as no number, so that neither reaches the input.
    const std::optional<double> value = parseDecimalText(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Whole numbers only: " 12 " gives 12, while an empty text, "2.5" or a value too large for int
// gives no number instead of 0, so callers can tell a blank field from a typed zero.
std::optional<int> _AddProductDialogState::_readInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The order matters. _buildForm needs the one blank ingredient row to have a line to draw,
// _fillFromParams writes into the widgets _buildForm created, and _loadLookups comes last because
// it turns the ids set by _fillFromParams into labels. The loading task is not awaited: it runs on
// by itself after the constructor returns.
_AddProductDialogState::_AddProductDialogState(AddProductDialogParams params, Submit onSubmit,
                                               std::shared_ptr<std::optional<std::any>> result, QWidget *parent)
    : QWidget(parent), params_(std::move(params)), onSubmit_(std::move(onSubmit)), result_(std::move(result))
{
    setObjectName(QStringLiteral("add_product_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#add_product_dialog { background: %1; border-radius: 16px; }").arg(ColorsManager::white().name()));
    _ingredientRows.append(_IngredientRow{});
    _buildForm();
    _fillFromParams();
    _loadLookups();
}

_AddProductDialogState::~_AddProductDialogState() = default;

// Shows the dialog and resumes once its layer is closed. An empty result means the dialog was
// cancelled or closed without one.
QCoro::Task<std::optional<std::any>> _AddProductDialogState::open(QWidget *context, AddProductDialogParams params,
                                                                  Submit onSubmit)
{
    // The holder is shared between this coroutine and the dialog, so the result can still be read
    // after the dialog widget itself has been destroyed.
    auto result = std::make_shared<std::optional<std::any>>();
    auto *dialog = new _AddProductDialogState(std::move(params), std::move(onSubmit), result);
    ModalLayer::Options options;
    options.margins = QMargins(16, 16, 16, 16);
    // Sizes are worked out from the host widget: a host 800 high allows a dialog of at most 720,
    // and the width limit is 560 on desktop or a scaled 430 elsewhere.
    options.adjust = [](const QWidget *host, ModalLayer::Options &o) {
        o.maxWidth = Responsive::isDesktop(host) ? 560 : int(sx(430));
        o.maxHeight = int(host->height() * 0.9);
    };
    co_await ModalLayer::open(context, dialog, options);
    co_return *result;
}

// The result has to be stored before the layer closes, since closing is what lets open() go on and
// read it.
void _AddProductDialogState::_close(std::optional<std::any> result)
{
    *result_ = std::move(result);
    ModalLayer::close(this, true);
}

// ---------------------------------------------------------------------------------------------
// The form

void _AddProductDialogState::_buildForm()
{
    // Editing decides most differences in the form: the shared catalog part and the cost price
    // become read-only, while reorder limit, sell price and expiry date stay open for input
    // because they belong to the pharmacy alone.
    const bool editing = _isEditing();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(8);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("product_dialog_content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(0);
    // Captures the local layout by reference, so it may only be used while this function runs and
    // must not be stored in a handler.
    auto gap = [&] { column->addWidget(new _DialogGap(content)); };

    column->addWidget(new _DialogHeader(editing ? tx(u"تعديل الصنف", u"Edit Item", u"Ürünü Düzenle") : addNewItemLabel(),
                                        [this] { _close(std::nullopt); }, content));
    gap();
    if (params_.pendingEdit) {
        column->addWidget(new _PendingEditBanner(*params_.pendingEdit, content));
        gap();
    }
    column->addWidget(new _SectionHeader(arOnly(QStringLiteral("بيانات الصنف — مشتركة مع كل الصيدليات"),
                                                u"Product details — shared with every pharmacy"),
                                         editing ? tx(u"للقراءة فقط", u"Read-only", u"Salt okunur")
                                                 : arOnly(QStringLiteral("تُحفظ فورًا"), u"Saved instantly"),
                                         editing, content));
    gap();
    if (editing) {
        column->addWidget(new _SharedCatalogReadOnlyNotice(content));
        gap();
    }
    // The shared fields live in a group widget of their own so that editing can disable and fade
    // them together without touching the pharmacy's fields below.
    sharedGroup_ = _sharedCatalogFields();
    column->addWidget(sharedGroup_);
    gap();

    column->addWidget(new _SectionHeader(arOnly(QStringLiteral("بيانات صيدليتك"), u"Your pharmacy's details"),
                                         arOnly(QStringLiteral("تُحفظ فورًا"), u"Saved instantly"), false, content));
    gap();
    reorderLimitController = labeled(QStringLiteral("reorder_limit"), tx(u"حد إعادة الطلب", u"Reorder Limit", u"Yeniden Sipariş Limiti"),
                                     QStringLiteral("0"), content,
                                     [](LabeledTextField::Args &a) { a.keyboardType = TextKeyboard::number; });
    column->addWidget(reorderLimitController);
    gap();
    // A suffix made only of spaces counts as missing and falls back to the app's currency suffix;
    // if that has no value either, the price fields get an empty suffix.
    std::optional<QString> suffix = params_.currencySuffix.trimmed().isEmpty() ? CurrencyHelper::suffixText()
                                                                               : std::optional<QString>(params_.currencySuffix);
    const QString suffixText = suffix.value_or(QString());
    costPriceController = labeled(QStringLiteral("cost_price"), tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"),
                                  QStringLiteral("0"), content, [&](LabeledTextField::Args &a) {
                                      a.keyboardType = TextKeyboard::decimal;
                                      a.suffixText = suffixText;
                                      a.readOnly = editing;
                                  });
    column->addWidget(costPriceController);
    // The cost price is locked during editing, and this line tells the user where its changes come
    // from instead.
    if (editing) {
        auto *info = new DialogHintLine(tx(u"يتم تحديث سعر التكلفة من الجرد والمشتريات فقط",
                                           u"Cost price is updated from stocktaking and purchasing only",
                                           u"Maliyet fiyatı yalnızca sayım ve satın alma ile güncellenir"),
                                        kBlue, content);
        info->setObjectName(QStringLiteral("cost_price_info"));
        column->addWidget(info);
    }
    gap();
    sellPriceController = labeled(QStringLiteral("sell_price"), tx(u"سعر البيع", u"Sell Price", u"Satış Fiyatı"),
                                  QStringLiteral("0"), content, [&](LabeledTextField::Args &a) {
                                      a.keyboardType = TextKeyboard::decimal;
                                      a.suffixText = suffixText;
                                  });
    column->addWidget(sellPriceController);
    if (params_.sellPriceSuggestion) {
        // The suggested price is copied into a local because the handler runs later, when the user
        // accepts the suggestion; it then overwrites whatever is in the sell price field.
        const double suggested = params_.sellPriceSuggestion->suggestedSellPrice;
        auto *row = new PriceSuggestionRow(*params_.sellPriceSuggestion, [this, suggested] {
            sellPriceController->field()->setText(_formatNumber(suggested));
        }, content);
        row->setObjectName(QStringLiteral("sell_price_suggestion"));
        column->addWidget(row);
    }
    gap();
    // The date can be typed or picked. The calendar icon opens _pickExpiryDate, which starts from
    // the date already typed when that can be parsed.
    expiryDateController = labeled(QStringLiteral("expiry_date"), tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"),
                                   QStringLiteral("DD/MM/YYYY"), content, [this](LabeledTextField::Args &a) {
                                       a.isDate = true;
                                       a.suffixIcon = QStringLiteral("calendar");
                                       a.onSuffixIconTap = [this] { _pickExpiryDate(); };
                                   });
    column->addWidget(expiryDateController);
    gap();
    errorLine_ = new QLabel(content);
    errorLine_->setObjectName(QStringLiteral("product_dialog_error"));
    errorLine_->setWordWrap(true);
    // Messages can contain product names and exception texts. Plain text keeps characters such as
    // "<" from being read as markup by the label.
    errorLine_->setTextFormat(Qt::PlainText);
    errorLine_->setStyleSheet(QStringLiteral("color: #F75555;"));
    // Starts hidden so that an empty error takes no room in the column.
    errorLine_->hide();
    column->addWidget(errorLine_);
    column->addStretch(1);

    // Only the content scrolls. The action bar is added to the outer layout below it, so Cancel
    // and Save stay visible however long the form grows with ingredient rows.
    auto *scroll = new SheetScrollArea(content, this);
    scroll->setObjectName(QStringLiteral("product_dialog_scroll"));
    outer->addWidget(scroll, 1);
    actions_ = new _DialogActions(tx(u"إلغاء", u"Cancel", u"İptal"),
                                  editing ? tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet") : saveText(),
                                  [this] { _close(std::nullopt); }, [this] { _submit(); }, false, this);
    outer->addWidget(actions_);
}

// Creates the fields of the product that all pharmacies share and returns their group, without a
// parent; _buildForm places it. The read-only treatment for editing comes at the very end, because
// it has to reach widgets that must exist by then, the first ingredient line included.
QWidget *_AddProductDialogState::_sharedCatalogFields()
{
    const bool editing = _isEditing();
    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("shared_catalog_fields"));
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto gap = [&] { column->addWidget(new _DialogGap(group)); };

    nameController = labeled(QStringLiteral("item_name"), itemNameText(), itemNameText(), group,
                             [](LabeledTextField::Args &a) { a.textInputAction = FormFocusAction::next; });
    nameFocusNode = nameController->field();
    column->addWidget(nameController);
    gap();
    const QString groupLabel = tx(u"مجموعة الصنف", u"Item Group", u"Ürün Grubu");
    // The field is read-only because its text is just the label of _selectedCategoryId. Free
    // typing would let the shown text and the stored id drift apart, so a tap on the field or on
    // its arrow opens the picker instead.
    categoryController = labeled(QStringLiteral("item_group"), groupLabel, tx(u"اختر المجموعة", u"Select category", u"Kategori seçin"),
                                 group, [this](LabeledTextField::Args &a) {
                                     a.readOnly = true;
                                     a.suffixIcon = QStringLiteral("arrow-down");
                                     a.onTap = [this] { _openCategoryPicker(); };
                                     a.onSuffixIconTap = [this] { _openCategoryPicker(); };
                                 });
    column->addWidget(categoryController);
    gap();

    // The ingredient lines have a container and layout to themselves, so that a line's position in
    // this layout equals its index in _ingredientRows. Adding any other widget here would break
    // the row lookup done by the line handlers.
    ingredientLines_ = new QWidget(group);
    ingredientLines_->setObjectName(QStringLiteral("ingredient_lines"));
    ingredientBox_ = new QVBoxLayout(ingredientLines_);
    ingredientBox_->setContentsMargins(0, 0, 0, 0);
    ingredientBox_->setSpacing(8);
    column->addWidget(ingredientLines_);
    auto *addIngredient = new QPushButton(tx(u"المادة الفعالة", u"Active Ingredient", u"Etkin Madde"), group);
    addIngredient->setObjectName(QStringLiteral("add_ingredient_row"));
    addIngredient->setFlat(true);
    addIngredient->setText(QStringLiteral("+  ") + addIngredient->text());
    addIngredient->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; }").arg(kBlue.name()));
    connect(addIngredient, &QPushButton::clicked, this, [this] { _addIngredientRow(); });
    column->addWidget(addIngredient, 0, Qt::AlignLeading);
    gap();

    const QString formLabel = arOnly(QStringLiteral("شكل الجرعة"), u"Dosage Form");
    dosageFormController = labeled(QStringLiteral("dosage_form"), formLabel, tx(u"اختر الشكل", u"Select form", u"Form seçin"),
                                   group, [this](LabeledTextField::Args &a) {
                                       a.readOnly = true;
                                       a.suffixIcon = QStringLiteral("arrow-down");
                                       a.onTap = [this] { _openDosageFormPicker(); };
                                       a.onSuffixIconTap = [this] { _openDosageFormPicker(); };
                                   });
    column->addWidget(dosageFormController);
    gap();

    const QString qrLabel = tx(u"رمز QR", u"QR Code", u"QR Kodu");
    barcodeController = labeled(QStringLiteral("barcode"), barcodeText(), barcodeText(), group,
                                [this, editing](LabeledTextField::Args &a) {
                                    a.readOnly = editing;
                                    if (!editing) {
                                        a.suffixIcon = QStringLiteral("camera");
                                        // The handler reads the member when the icon is tapped. It
                                        // could not capture the field itself, since the field is
                                        // still being built from these arguments.
                                        a.onSuffixIconTap = [this] { _scanInto(barcodeController->field()); };
                                    }
                                });
    qrCodeController = labeled(QStringLiteral("qr_code"), qrLabel, qrLabel, group, [this, editing](LabeledTextField::Args &a) {
        a.readOnly = editing;
        if (!editing) {
            a.suffixIcon = QStringLiteral("camera");
            a.onSuffixIconTap = [this] { _scanInto(qrCodeController->field()); };
        }
    });
    column->addLayout(sideBySide(barcodeController, qrCodeController));
    // Asks for a check only when a new product was opened with a barcode already filled in, where
    // the user has not typed or seen the code in this form before.
    if (!editing && params_.initialBarcode && !params_.initialBarcode->trimmed().isEmpty()) {
        auto *confirm = new DialogHintLine(tx(u"تأكد من الباركود قبل الإضافة", u"Confirm the barcode before adding",
                                              u"Eklemeden önce barkodu doğrulayın"),
                                           kBlue, group);
        confirm->setObjectName(QStringLiteral("confirm_barcode_hint"));
        column->addWidget(confirm);
    }
    gap();

    alternativeSection_ = new _AlternativeBarcodesSection([this] { _promptAddAlternativeBarcode(); },
                                                          [this](const QString &code) { _removeAlternativeBarcode(code); }, group);
    // While editing, the section still lists the alternative codes but does not let them be
    // changed.
    alternativeSection_->setInteractive(!editing);
    column->addWidget(alternativeSection_);
    gap();

    const QString description = tx(u"الوصف", u"Description", u"Açıklama");
    descriptionController = labeled(QStringLiteral("description"), description, description, group,
                                    [](LabeledTextField::Args &a) { a.maxLines = 3; });
    column->addWidget(descriptionController);
    gap();

    const QString notDefined = arOnly(QStringLiteral("غير محدد — لن تتمكن من البيع بالشريط"),
                                      u"Not defined — you will not be able to sell by strip");
    // Each count field passes only its own text, whereas the summary needs both, so the argument
    // is ignored and both fields are read afresh. The checks skip the refresh as long as one of
    // the three widgets is not there yet.
    auto refreshSummary = [this](const QString &) {
        if (packaging_ && stripCountController && pillCountController)
            packaging_->update(stripCountController->field()->text(), pillCountController->field()->text());
    };
    // Shared by both count fields. The hint spells out what leaving the count empty means for
    // selling, so it takes the place of a plain zero.
    auto digits = [refreshSummary, notDefined](LabeledTextField::Args &a) {
        a.keyboardType = TextKeyboard::number;
        a.hint = notDefined;
        a.onChanged = refreshSummary;
    };
    stripCountController = labeled(QStringLiteral("strips_count"), arOnly(QStringLiteral("عدد الشرائط"), u"Strips Count"),
                                   notDefined, group, digits);
    pillCountController = labeled(QStringLiteral("pills_count"), arOnly(QStringLiteral("عدد الحبوب"), u"Pills Count"),
                                  notDefined, group, digits);
    column->addLayout(sideBySide(stripCountController, pillCountController));
    packaging_ = new _PackagingSummary(group);
    column->addWidget(packaging_);

    // Draws the blank row that the constructor appended; _fillFromParams may replace it
    // afterwards.
    _rebuildIngredientLines();

    if (editing) {
        // Shown faded; takes neither the focus nor taps.
        auto *fade = new QGraphicsOpacityEffect(group);
        fade->setOpacity(0.45);
        group->setGraphicsEffect(fade);
        // Qt passes the disabled state on to children, including lines that a later rebuild adds
        // to the group. The focus loop below reaches only the widgets that exist at this moment.
        group->setEnabled(false);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (QWidget *child : group->findChildren<QWidget *>())
            child->setFocusPolicy(Qt::NoFocus);
    }
    return group;
}

// Builds the widgets for one row and points the row at them, carrying over texts from its previous
// widgets. Those must still be alive during the call, which is why _rebuildIngredientLines deletes
// old lines only afterwards. Only the first line has labels; they serve as column headings for the
// ones below. The index is used for the object names and the labels, not by the handlers.
QWidget *_AddProductDialogState::_ingredientLine(int index)
{
    _IngredientRow &row = _ingredientRows[index];
    const bool first = index == 0;
    auto *line = new QWidget(ingredientLines_);
    line->setObjectName(QStringLiteral("ingredient_row_%1").arg(index));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *ingredient = labeled(QStringLiteral("ingredient_%1").arg(index), first ? tx(u"المادة الفعالة", u"Active Ingredient", u"Etkin Madde") : QString(),
                               tx(u"اختر المواد الفعالة", u"Select active ingredients", u"Etkin maddeleri seçin"), line,
                               [this, line](LabeledTextField::Args &a) {
                                   a.readOnly = true;
                                   a.suffixIcon = QStringLiteral("arrow-down");
                                   auto open = [this, line] {
                                       // The position is looked up at the moment of the tap, not
                                       // fixed at construction. A line that is no longer in the
                                       // layout gives -1, which the picker refuses.
                                       const int at = ingredientLines_->layout()->indexOf(line);
                                       // The second argument tells the picker that lookups are
                                       // still loading, and it then does not open. A finished but
                                       // failed load does let it open, with an empty list.
                                       _openIngredientPickerForRow(at, !lookupsDone_);
                                   };
                                   a.onTap = open;
                                   a.onSuffixIconTap = open;
                               });
    auto *strength = labeled(QStringLiteral("strength_%1").arg(index), first ? strengthText() : QString(), QStringLiteral("0"), line,
                             // What is typed stays, as in every amount field; a strength that is no
                             // number is refused when the product is saved.
                             [](LabeledTextField::Args &a) { a.keyboardType = TextKeyboard::decimal; });
    auto *unit = labeled(QStringLiteral("unit_%1").arg(index), first ? unitText() : QString(), unitText(), line,
                         [this, line](LabeledTextField::Args &a) {
                             a.readOnly = true;
                             a.suffixIcon = QStringLiteral("arrow-down");
                             auto open = [this, line] { _openUnitPicker(ingredientLines_->layout()->indexOf(line)); };
                             a.onTap = open;
                             a.onSuffixIconTap = open;
                         });
    // Keep the texts the row had before its line was rebuilt.
    if (row.ingredientController)
        ingredient->field()->setText(row.ingredientController->text());
    // A freshly added row has no widgets yet, so its new fields simply stay empty.
    if (row.strengthController)
        strength->field()->setText(row.strengthController->text());
    if (row.unitController)
        unit->field()->setText(row.unitController->text());
    // Only now may the row switch to the new inputs. Done before the copying above, each field
    // would read its own empty text and the user's entries would be lost.
    row.ingredientController = ingredient->field();
    row.strengthController = strength->field();
    row.unitController = unit->field();
    row.widget = line;
    layout->addWidget(ingredient, 3);
    layout->addWidget(strength, 2);
    layout->addWidget(unit, 2);
    // The last remaining line gets no remove button, so the form always shows at least one. With
    // two rows both lines have the button; after one is removed, the rebuild draws the other
    // without it.
    if (_ingredientRows.size() >= 2) {
        auto *remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("remove_ingredient_%1").arg(index));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, line] { _removeIngredientRow(ingredientLines_->layout()->indexOf(line)); });
        layout->addWidget(remove, 0, Qt::AlignBottom);
    }
    return line;
}

void _AddProductDialogState::_rebuildIngredientLines()
{
    // Texts move from the old lines to the new ones before the old ones go.
    QList<QWidget *> old;
    // The old lines are collected first, because _ingredientLine overwrites row.widget and they
    // could not be found afterwards.
    for (const _IngredientRow &row : _ingredientRows)
        if (row.widget)
            old << row.widget;
    QList<QWidget *> lines;
    for (int i = 0; i < _ingredientRows.size(); ++i)
        lines << _ingredientLine(i);
    // Deleting a layout item frees only the item, not the widget it held, so the old widgets need
    // the separate loop that follows.
    while (QLayoutItem *item = ingredientBox_->takeAt(0))
        delete item;
    // These lines are destroyed at once, so this function must not be called straight from a
    // signal of a widget inside a line that is still in _ingredientRows. _removeIngredientRow
    // takes the sender's line out of the list first for that reason.
    for (QWidget *w : old)
        delete w;
    // Adding in row order restores the match between layout position and row index that the
    // handlers depend on.
    for (QWidget *line : lines)
        ingredientBox_->addWidget(line);
}

void _AddProductDialogState::_addIngredientRow()
{
    // All lines are rebuilt, not just the new one, because going from one row to two also gives
    // the first line its remove button.
    _ingredientRows.append(_IngredientRow{});
    _rebuildIngredientLines();
}

void _AddProductDialogState::_removeIngredientRow(int index)
{
    // Keeps at least one row and turns away the -1 that indexOf returns for a line no longer in
    // the layout.
    if (_ingredientRows.size() < 2 || index < 0 || index >= _ingredientRows.size())
        return;
    QPointer<QWidget> line = _ingredientRows[index].widget;
    // Taking the row out before the rebuild keeps its line off the list of widgets that are
    // deleted immediately.
    _ingredientRows.removeAt(index);
    if (line) {
        // Its remove button may be the sender: it goes once the click is over.
        ingredientBox_->removeWidget(line);
        line->hide();
        // Detaching the line means it no longer belongs to the container while it waits for its
        // deferred deletion.
        line->setParent(nullptr);
        line->deleteLater();
    }
    // The remaining lines are renumbered and relabelled: when row 0 goes, the former row 1 becomes
    // the first line and receives the headings.
    _rebuildIngredientLines();
}

void _AddProductDialogState::_fillFromParams()
{
    // A complete initial input takes precedence. Its missing barcode or QR code falls back to the
    // separately passed initial code, and a cost price of 0 leaves the field blank. Without an
    // input, only name, barcode and QR code are prefilled.
    const std::optional<CreatePendingProductInput> &input = params_.initialInput;
    auto set = [](LabeledTextField *f, const QString &text) { f->field()->setText(text); };
    if (input) {
        set(nameController, input->name);
        // Only the ids are known here. The visible labels are filled in by _resolvePrefillLabels
        // once the option lists have arrived.
        _selectedCategoryId = input->categoryId;
        _selectedDosageFormId = input->dosageFormId;
        set(barcodeController, input->barcode.value_or(params_.initialBarcode.value_or(QString())));
        set(qrCodeController, input->qrCode.value_or(params_.initialQrCode.value_or(QString())));
        set(descriptionController, input->description.value_or(QString()));
        set(reorderLimitController, input->reorderLimit ? QString::number(*input->reorderLimit) : QString());
        set(stripCountController, QString::number(input->stripsCount));
        set(pillCountController, QString::number(input->pillsCount));
        set(costPriceController, input->costPrice > 0 ? _formatNumber(input->costPrice) : QString());
        set(sellPriceController, input->sellPrice ? _formatNumber(*input->sellPrice) : QString());
        const QString stored = input->expiryDate;
        if (!stored.trimmed().isEmpty()) {
            // A date that can be parsed is shown as day, month, year, so the fifth of March 2031
            // reads 05/03/2031. One that cannot is shown exactly as stored, so the user sees it
            // instead of an empty field.
            const std::optional<QDateTime> parsed = tryParseAnyDate(stored);
            set(expiryDateController, parsed ? formatDdMmYyyy(*parsed) : stored);
        }
        alternativeBarcodes = input->alternativeBarcodes;
        // An input without ingredients keeps the blank row from the constructor, so there is still
        // a line to fill in.
        if (!input->activeIngredients.isEmpty()) {
            // The lines are deleted here because clearing the list drops the only pointers through
            // which the rebuild would find them.
            for (_IngredientRow &row : _ingredientRows)
                delete row.widget.data();
            _ingredientRows.clear();
            for (const ActiveIngredientEntry &entry : input->activeIngredients) {
                _IngredientRow row;
                row.ingredientId = entry.activeIngredientId;
                row.unitId = entry.unitId;
                _ingredientRows.append(row);
            }
            // The rows have no input widgets until this call, so the strengths can be set only
            // after it. Ingredient and unit names stay blank until the lookups are resolved.
            _rebuildIngredientLines();
            for (int i = 0; i < _ingredientRows.size(); ++i)
                _ingredientRows[i].strengthController->setText(input->activeIngredients.at(i).strength.value_or(QString()));
        }
    } else {
        set(nameController, params_.initialName.value_or(QString()));
        set(barcodeController, params_.initialBarcode.value_or(QString()));
        set(qrCodeController, params_.initialQrCode.value_or(QString()));
    }
    // Both branches end here, so the code list and the packaging summary match the prefilled
    // fields before the user changes anything.
    alternativeSection_->setCodes(alternativeBarcodes);
    packaging_->update(stripCountController->field()->text(), pillCountController->field()->text());
}

// ---------------------------------------------------------------------------------------------
// Options

QCoro::Task<void> _AddProductDialogState::_loadLookups()
{
    // Loads the four lists one after another. The dialog may be destroyed during any of the waits,
    // so self is tested after each one before a member is touched.
    QPointer<_AddProductDialogState> self(this);
    // The loaders are copied into the coroutine's own frame, so the one being awaited stays valid
    // even if the dialog and its params_ are gone. The order has to match the lists[0] to lists[3]
    // assignments below.
    AddProductDialogParams::Loader loaders[] = {params_.loadCategories, params_.loadDosageForms, params_.loadActiveIngredients,
                                                params_.loadUnits};
    QList<ProductLookupOption> lists[4];
    bool ok = true;
    try {
        for (int i = 0; i < 4; ++i) {
            // A loader that was not supplied just leaves its list empty; that is no failure.
            if (loaders[i])
                lists[i] = co_await loaders[i]();
            if (!self)
                co_return;
        }
    } catch (const std::exception &) {
        ok = false;
    }
    // An exception skips the test inside the loop, so the dialog has to be checked again before
    // its members are used.
    if (!self)
        co_return;
    // All or nothing: if the units fail to load, the three lists already fetched are dropped too
    // and the option members keep their previous content.
    if (ok) {
        _categoryOptions = lists[0];
        _dosageFormOptions = lists[1];
        _ingredientOptions = lists[2];
        _unitOptions = lists[3];
        _resolvePrefillLabels();
    }
    // Set after a failure as well, since it means that loading has ended, not that it worked.
    // Category and dosage form pickers still stay shut then, as they also require a non-empty
    // list.
    lookupsDone_ = true;
}

void _AddProductDialogState::_resolvePrefillLabels()
{
    // Returns the label of the option with the given id, or nothing when there is no id or no such
    // option. In the latter case the field stays blank while the stored id is kept unchanged.
    auto labelOf = [](const QList<ProductLookupOption> &options, const std::optional<QString> &id) -> std::optional<QString> {
        if (!id)
            return std::nullopt;
        for (const ProductLookupOption &option : options)
            if (option.id == *id)
                return option.displayLabel();
        return std::nullopt;
    };
    // Only blank fields are filled, here and for the rows below, so a text that is already present
    // is never replaced by a late lookup.
    if (_selectedCategoryId && categoryController->field()->text().isEmpty())
        categoryController->field()->setText(labelOf(_categoryOptions, _selectedCategoryId).value_or(QString()));
    if (_selectedDosageFormId && dosageFormController->field()->text().isEmpty())
        dosageFormController->field()->setText(labelOf(_dosageFormOptions, _selectedDosageFormId).value_or(QString()));
    for (_IngredientRow &row : _ingredientRows) {
        if (row.ingredientId && row.ingredientController->text().isEmpty())
            row.ingredientController->setText(labelOf(_ingredientOptions, row.ingredientId).value_or(QString()));
        if (row.unitId && row.unitController->text().isEmpty())
            row.unitController->setText(labelOf(_unitOptions, row.unitId).value_or(QString()));
    }
}

QCoro::Task<void> _AddProductDialogState::_openLookupSheet(bool enabled, std::function<void(const ProductLookupOption &)> onSelected,
                                                           QList<ProductLookupOption> options, QString title)
{
    // Callers pass their own readiness condition; when it is false, the tap has no effect and no
    // empty sheet appears.
    if (!enabled)
        co_return;
    QPointer<_AddProductDialogState> self(this);
    LookupPickerArgs args;
    args.title = title;
    args.searchHint = tx(u"بحث", u"Search", u"Ara");
    args.emptyText = tx(u"لا توجد نتائج", u"No results found", u"Sonuç bulunamadı");
    const std::optional<ProductLookupOption> chosen = co_await openLookupPicker(this, std::move(options), args);
    // The callers' onSelected captures the dialog as a plain this, so it may run only while the
    // dialog is alive. Dismissing the sheet without a choice changes nothing.
    if (self && chosen)
        onSelected(*chosen);
}

QCoro::Task<void> _AddProductDialogState::_openCategoryPicker()
{
    // Id and label are set together, so the text on screen always names the category that is
    // stored.
    const std::function<void(const ProductLookupOption &)> onSelected = [this](const ProductLookupOption &option) {
        _selectedCategoryId = option.id;
        categoryController->field()->setText(option.displayLabel());
    };
    const QString title = tx(u"مجموعة الصنف", u"Item Group", u"Ürün Grubu");
    co_await _openLookupSheet(lookupsDone_ && !_categoryOptions.isEmpty(), onSelected, _categoryOptions, title);
}

QCoro::Task<void> _AddProductDialogState::_openDosageFormPicker()
{
    // As with the category, the stored id and the visible label change in one step.
    const std::function<void(const ProductLookupOption &)> onSelected = [this](const ProductLookupOption &option) {
        _selectedDosageFormId = option.id;
        dosageFormController->field()->setText(option.displayLabel());
    };
    const QString title = arOnly(QStringLiteral("شكل الجرعة"), u"Dosage Form");
    co_await _openLookupSheet(lookupsDone_ && !_dosageFormOptions.isEmpty(), onSelected, _dosageFormOptions, title);
}

QCoro::Task<void> _AddProductDialogState::_openUnitPicker(int rowIndex)
{
    QPointer<_AddProductDialogState> self(this);
    LookupPickerArgs args;
    args.title = unitText();
    args.searchHint = tx(u"بحث", u"Search", u"Ara");
    args.emptyText = tx(u"لا توجد نتائج", u"No results found", u"Sonuç bulunamadı");
    args.desktopWidth = 380;
    args.narrowWidth = 300;
    args.heightShare = 0.4;
    // Remembers the line widget instead of the index, because rows may be added or removed while
    // the picker is open. An index outside the list gives a null line, and the choice is then
    // dropped.
    const QPointer<QWidget> line = rowIndex >= 0 && rowIndex < _ingredientRows.size() ? _ingredientRows[rowIndex].widget : nullptr;
    const std::optional<ProductLookupOption> chosen = co_await openLookupPicker(this, _unitOptions, args);
    // If the lines were rebuilt in the meantime, the old line has been deleted and the QPointer is
    // null, so the choice cannot end up in the wrong row.
    if (!self || !chosen || !line)
        co_return;
    // Finds the row again by its widget. Its index may differ from the one the picker was opened
    // with.
    for (_IngredientRow &row : _ingredientRows) {
        if (row.widget == line) {
            row.unitId = chosen->id;
            row.unitController->setText(chosen->displayLabel());
        }
    }
}

QCoro::Task<void> _AddProductDialogState::_openIngredientPickerForRow(int rowIndex, bool loading)
{
    if (loading || rowIndex < 0 || rowIndex >= _ingredientRows.size())
        co_return;
    QPointer<_AddProductDialogState> self(this);
    // Serves the same purpose as in _openUnitPicker: the row is recognised by its line after the
    // wait, not by its index.
    const QPointer<QWidget> line = _ingredientRows[rowIndex].widget;
    LookupPickerArgs args;
    args.title = tx(u"اختر المواد الفعالة", u"Select active ingredients", u"Etkin maddeleri seçin");
    args.searchHint = tx(u"ابحث عن المادة الفعالة", u"Search Active Ingredient", u"Etkin Madde Ara");
    args.emptyText = tx(u"لا توجد مواد فعالة", u"No active ingredients", u"Etkin madde yok");
    const bool editing = _isEditing();
    // A copy is taken so that the create callback does not need the dialog's params_ when it runs
    // later.
    auto create = params_.createActiveIngredient;
    args.onCreate = [editing, create](QWidget *over, QString term) {
        return showCreateActiveIngredientDialog(over, std::move(term), editing, create);
    };
    // A newly created ingredient is added to the dialog's own options, even if the user then
    // leaves the picker without choosing it, so the next row can offer it too. An id that is
    // already known is not added twice.
    args.onCreated = [self](const ProductLookupOption &option) {
        if (!self)
            return;
        for (const ProductLookupOption &known : self->_ingredientOptions)
            if (known.id == option.id)
                return;
        self->_ingredientOptions.append(option);
    };
    const std::optional<ProductLookupOption> chosen = co_await openLookupPicker(this, _ingredientOptions, args);
    if (!self || !chosen || !line)
        co_return;
    for (_IngredientRow &row : _ingredientRows) {
        if (row.widget == line) {
            row.ingredientId = chosen->id;
            row.ingredientController->setText(chosen->displayLabel());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Codes and dates

QCoro::Task<void> _AddProductDialogState::_scanInto(MyTextField *field)
{
    // The scanned format, not the tapped field, decides where the value goes. Scanning a QR code
    // from the barcode field fills the QR field, and scanning a barcode from the QR field fills
    // the barcode field.
    if (_isEditing())
        co_return;
    QPointer<_AddProductDialogState> self(this);
    // Remembered so that the field the scan was started from can be cleared if it holds the same
    // value.
    const bool fromBarcode = field == barcodeController->field();
    const std::optional<QVariantMap> result = co_await scannerOpener()(this);
    if (!self || !result)
        co_return;
    const QString value = result->value(QStringLiteral("value")).toString().trimmed();
    if (value.isEmpty())
        co_return;
    MyTextField *barcode = barcodeController->field();
    MyTextField *qr = qrCodeController->field();
    // Example: the barcode field holds "123" and its camera reads a QR code "123". The QR field
    // receives it and the barcode field is cleared, so the value is not kept twice. A different
    // barcode, say "456", would stay.
    if (_isQrScanFormat(result->value(QStringLiteral("format")))) {
        qr->setText(value);
        if (fromBarcode && barcode->text().trimmed() == value)
            barcode->clear();
    } else {
        barcode->setText(value);
        // The mirror case: a barcode read from the QR field's camera moves to the barcode field,
        // and the QR field is cleared only if it held that same value.
        if (!fromBarcode && qr->text().trimmed() == value)
            qr->clear();
    }
}

QCoro::Task<void> _AddProductDialogState::_pickExpiryDate()
{
    QPointer<_AddProductDialogState> self(this);
    const QDate today = Clock::now().date();
    // The calendar opens on the typed date, or on today when the field is empty or cannot be
    // parsed.
    QDate initial = today;
    if (const std::optional<QDateTime> parsed = tryParseAnyDate(expiryDateController->field()->text()))
        initial = parsed->date();
    // An expiry date already in the past would lie before the first selectable day, so the
    // calendar opens on today instead.
    if (initial < today)
        initial = today;
    // The last selectable day is the first of January ten years ahead: any day in 2030 gives 1
    // January 2040.
    const QDate last(today.year() + 10, 1, 1);
    const std::optional<QDate> picked = co_await CustomCalenderWidget::showDialog(this, initial, today, last, kBlue);
    if (self && picked)
        expiryDateController->field()->setText(formatDdMmYyyy(*picked));
}

QCoro::Task<void> _AddProductDialogState::_promptAddAlternativeBarcode()
{
    QPointer<_AddProductDialogState> self(this);
    const std::optional<QString> choice = co_await _AlternativeBarcodesSection::promptChoice(this);
    // Each dialog in this chain is a separate wait, so self is tested again after every one of
    // them before the next uses the form.
    if (!self || !choice)
        co_return;
    std::optional<QString> code;
    // "scan" opens the camera; any other choice leads to typing the code.
    if (*choice == QLatin1String("scan")) {
        const std::optional<QVariantMap> result = co_await scannerOpener()(this);
        if (!self || !result)
            co_return;
        const QVariant value = result->value(QStringLiteral("value"));
        // A scan result without a value leaves code unset, so nothing is added.
        if (value.isValid() && !value.isNull())
            code = value.toString().trimmed();
    } else {
        code = co_await _AlternativeBarcodesSection::promptType(this);
    }
    // The task is not awaited. The ownership check goes on by itself and reports its outcome
    // through the list or the error line.
    if (self && code && !code->isEmpty())
        _appendAlternativeBarcode(*code);
}

QCoro::Task<void> _AddProductDialogState::_appendAlternativeBarcode(QString code)
{
    // Adds a code only after it has passed the checks inside the form and then a database lookup
    // for another owner. The cheap checks come first, so obvious duplicates cause no query.
    QPointer<_AddProductDialogState> self(this);
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // A code equal to the product's own barcode or QR code is dropped without a message. Case is
    // ignored, so "ab12" matches "AB12".
    for (LabeledTextField *own : {barcodeController, qrCodeController}) {
        const QString text = own->field()->text().trimmed();
        if (!text.isEmpty() && text.compare(trimmed, Qt::CaseInsensitive) == 0)
            co_return;
    }
    // Reads the dialog's list through this, so after the wait it may be called only once self has
    // been tested.
    const auto listed = [this, &trimmed] {
        for (const QString &known : alternativeBarcodes)
            if (known.compare(trimmed, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // checkingAlternatives_ holds the codes whose lookup is still running. Without it, entering
    // the same code twice in quick succession would start two lookups, as the first has not
    // reached the list yet.
    if (listed() || checkingAlternatives_.contains(trimmed, Qt::CaseInsensitive))
        co_return;
    checkingAlternatives_.append(trimmed);
    std::optional<CodeOwner> owner;
    try {
        owner = co_await ProductCodeOwnership::anyOwnerOf(CodeReadContext(PowerSyncManager::db()), trimmed, params_.productId);
    } catch (const std::exception &e) {
        // A failed lookup does not add the code. Its pending mark is removed, so the user can
        // enter it again, and the error text is shown in the form.
        if (self) {
            checkingAlternatives_.removeOne(trimmed);
            _setError(QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    // Has to happen before any of the outcomes below; a code left in the pending list would be
    // ignored on every later attempt.
    checkingAlternatives_.removeOne(trimmed);
    // The list may have changed while the lookup was running, so the duplicate check from before
    // the wait is repeated.
    if (listed())
        co_return;
    // No owner found means the code is free, and the section is redrawn from the whole updated
    // list.
    if (!owner) {
        alternativeBarcodes.append(trimmed);
        alternativeSection_->setCodes(alternativeBarcodes);
        co_return;
    }
    // The code belongs to a product already, so it is left out. The message goes both to the
    // form's error line and to a snack bar.
    const QString message = alreadyRegisteredText(ownerDisplayName(owner->name));
    _setError(message);
    AppSnackBar::warning(message, std::nullopt, this);
}

void _AddProductDialogState::_removeAlternativeBarcode(const QString &code)
{
    // The match is exact, including case, unlike the duplicate checks when adding. A code that is
    // not in the list is ignored.
    const int at = alternativeBarcodes.indexOf(code);
    if (at < 0)
        return;
    alternativeBarcodes.removeAt(at);
    alternativeSection_->setCodes(alternativeBarcodes);
}

/*
 * Turns the form's fields into a CreatePendingProductInput, passes it to the caller's onSubmit_
 * and reacts to the outcome. Control runs from _submit through _buildInput, which validates, to
 * _save, which closes the dialog, empties it for another entry, or shows an error. A duplicate
 * code leads to _offerExistingProduct, which can call _save again with the existing product's id.
 * _saving and _error carry the state between these steps. The widget may be destroyed during a
 * co_await, so a QPointer is checked before members are used again.
 */
#include "views/products/widgets/add_product_dialog.h"
#include "views/products/widgets/add_product_dialog_texts.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/date_input_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/labeled_text_field.h"
#include "services/products/product_code_ownership.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/products/widgets/alternative_barcodes_section.h"
#include "views/products/widgets/product_dialog_parts.h"

#include <QLabel>

#include <cmath>

using namespace add_product_dialog_texts;

// ---------------------------------------------------------------------------------------------
// Saving

void _AddProductDialogState::_setError(std::optional<QString> error)
{
    // Keeps the stored error and the label in step: none empties the label and hides it.
    _error = std::move(error);
    errorLine_->setText(_error.value_or(QString()));
    errorLine_->setVisible(_error.has_value());
}

void _AddProductDialogState::_fail(const QString &message)
{
    _setError(message);
}

void _AddProductDialogState::_setSaving(bool saving)
{
    _saving = saving;
    actions_->setBusy(saving);
}

// Text of nothing but spaces comes back as none, so optional fields never carry an empty string
// into the input.
std::optional<QString> _AddProductDialogState::_cleanText(MyTextField *field) const
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Returns none after putting a message on the form; the first failed check wins. Success leaves an
// older message in place, and _submit clears it later.
std::optional<CreatePendingProductInput> _AddProductDialogState::_buildInput()
{
    const QString sellText = sellPriceController->field()->text().trimmed();
    const QString sellMessage = arOnly(QStringLiteral("سعر البيع صفر — سيُباع مجانًا"), u"Sell price is zero — this would sell for free");
    // A sell text that is no finite number counts as 0, and so as free.
    const std::optional<double> sell = sellText.isEmpty() ? std::nullopt : _readNumber(sellText);
    // An empty price passes and stays none. "0", "-5" and "abc" are refused, the last because an
    // unreadable number counts as 0; "0.5" passes.
    auto sellRefused = [&] { return !sellText.isEmpty() && !(sell.value_or(0) > 0); };
    // Text that is no integer gives none here and raises no error, unlike the sell price.
    const std::optional<int> reorder = _readInteger(reorderLimitController->field()->text());
    const std::optional<QString> expiry = toIsoDateOrNull(expiryDateController->field()->text());

    if (_isEditing()) {
        if (sellRefused()) {
            _fail(sellMessage);
            return std::nullopt;
        }
        // Editing starts from the caller's input and replaces only the sell price, reorder limit
        // and expiry date, and clears existingProductId. The name, codes, packaging and
        // ingredients are not read from the form, so the checks further down do not apply.
        CreatePendingProductInput input = *params_.initialInput;
        input.sellPrice = sell;
        input.reorderLimit = reorder;
        input.expiryDate = expiry.value_or(QString());
        input.existingProductId = std::nullopt;
        return input;
    }

    const QString name = nameController->field()->text().trimmed();
    const QString stripsText = stripCountController->field()->text().trimmed();
    const QString pillsText = pillCountController->field()->text().trimmed();
    const int strips = productDialogCount(stripsText);
    const int pills = productDialogCount(pillsText);
    if (name.isEmpty()) {
        _fail(itemNameText() + QLatin1Char(' ') + isRequiredText());
        return std::nullopt;
    }
    if (stripsText.isEmpty() != pillsText.isEmpty()) {
        _fail(arOnly(QStringLiteral("املأ عدد الشرائط والحبوب معًا أو اتركهما فارغين"), u"Fill both strips and pills, or leave both empty"));
        return std::nullopt;
    }
    // With 10 strips, 5 pills are refused and 10 pass, so pills is the count for the whole box,
    // not for one strip. The comparison is skipped unless both counts are at least 1.
    if (strips >= 1 && pills >= 1 && pills < strips) {
        _fail(arOnly(QStringLiteral("لا يمكن أن تحتوي العلبة على حبوب أقل من عدد الشرائط"), u"A box cannot hold fewer pills than it has strips"));
        return std::nullopt;
    }
    if (sellRefused()) {
        _fail(sellMessage);
        return std::nullopt;
    }
    // A row counts only once it has an ingredient id, whatever its text fields hold. This lets the
    // blank row left by _resetForm pass both checks and stay out of the input.
    auto hasIngredient = [](const _IngredientRow &row) { return row.ingredientId && !row.ingredientId->isEmpty(); };
    for (const _IngredientRow &row : _ingredientRows) {
        const QString strength = row.strengthController->text().trimmed();
        if (hasIngredient(row) && !strength.isEmpty() && !_readNumber(strength)) {
            _fail(strengthText() + QStringLiteral(": ") + tx(u"يرجى إدخال قيمة صحيحة", u"Please enter a valid amount", u"Lütfen geçerli bir miktar girin"));
            return std::nullopt;
        }
    }
    // A second loop, so strength errors in any row come before unit errors: if row 1 lacks a unit
    // and row 2 has strength "abc", the strength message is shown.
    for (const _IngredientRow &row : _ingredientRows) {
        if (hasIngredient(row) && (!row.unitId || row.unitId->trimmed().isEmpty())) {
            _fail(arOnly(QStringLiteral("كل مادة فعالة تحتاج إلى وحدة"), u"Every active ingredient needs a unit"));
            return std::nullopt;
        }
    }

    CreatePendingProductInput input;
    input.name = name;
    input.categoryId = _selectedCategoryId;
    input.dosageFormId = _selectedDosageFormId;
    input.stripsCount = strips;
    input.pillsCount = pills;
    // An empty or unreadable cost becomes 0, while an empty sell price stays none.
    input.costPrice = _readNumber(costPriceController->field()->text()).value_or(0);
    input.expiryDate = expiry.value_or(QString());
    input.barcode = _cleanText(barcodeController->field());
    input.qrCode = _cleanText(qrCodeController->field());
    input.description = _cleanText(descriptionController->field());
    input.alternativeBarcodes = alternativeBarcodes;
    // Both lists grow together, so the same index means the same ingredient in each. The strength
    // stays as typed text, and activeIngredientId below repeats the first id.
    for (const _IngredientRow &row : _ingredientRows) {
        if (!hasIngredient(row))
            continue;
        const QString strength = row.strengthController->text().trimmed();
        input.activeIngredients.append(ActiveIngredientEntry{*row.ingredientId,
                                                             strength.isEmpty() ? std::nullopt : std::optional<QString>(strength),
                                                             row.unitId});
        input.activeIngredientIds.append(*row.ingredientId);
    }
    input.activeIngredientId = input.activeIngredientIds.isEmpty() ? std::nullopt : std::optional<QString>(input.activeIngredientIds.first());
    input.sellPrice = sell;
    input.reorderLimit = reorder;
    return input;
}

QCoro::Task<void> _AddProductDialogState::_submit()
{
    if (_saving)
        co_return;
    QPointer<_AddProductDialogState> self(this);
    std::optional<CreatePendingProductInput> input = _buildInput();
    if (!input)
        co_return;
    if (_isEditing()) {
        const std::optional<double> before = params_.initialInput->sellPrice;
        const std::optional<double> after = input->sellPrice;
        // Going from none to 5 or from 5 to none counts as a change; none to none and 5 to 5 do
        // not. The values are dereferenced only when both exist.
        const bool changed = before.has_value() != after.has_value() || (before && after && *before != *after);
        if (changed) {
            auto show = [](const std::optional<double> &v) { return v ? _formatNumber(*v) : QStringLiteral("—"); };
            ConfirmDialogArgs args;
            args.details = {{tx(u"قبل", u"Before", u"Önce"), show(before)}, {tx(u"بعد", u"After", u"Sonra"), show(after)}};
            const QString title = tx(u"تأكيد تغيير سعر البيع", u"Confirm sell-price change", u"Satış fiyatı değişikliğini onaylayın");
            const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, args);
            if (!self || !confirmed)
                co_return;
        }
    }
    // Set only after the confirmation, so declining it leaves no busy state to undo.
    _setSaving(true);
    _setError(std::nullopt);
    co_await _save(std::move(*input), false);
}

// Expects _saving to be on already. Each path that leaves the form open switches it off again.
// isBind marks a save that attaches to an existing product.
QCoro::Task<void> _AddProductDialogState::_save(CreatePendingProductInput input, bool isBind)
{
    QPointer<_AddProductDialogState> self(this);
    // A local copy keeps the callable alive in the coroutine even if the widget, and onSubmit_
    // with it, is destroyed during the await.
    Submit submit = onSubmit_;
    std::any result;
    // The outcome is stored and handled after the try block because C++ forbids co_await inside a
    // catch handler.
    std::optional<CodeOwner> duplicate;
    std::optional<QString> failure;
    try {
        result = co_await submit(input);
    } catch (const DuplicateProductCodeException &e) {
        duplicate = e.owner;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (duplicate) {
        _setSaving(false);
        co_await _offerExistingProduct(*duplicate, std::move(input));
        co_return;
    }
    if (failure) {
        _setSaving(false);
        _setError(*failure);
        co_return;
    }
    // Binding to an existing product closes the dialog even when keepOpenAfterSave is set.
    if (!params_.keepOpenAfterSave || isBind) {
        _close(std::move(result));
        co_return;
    }
    _resetForm();
    _setSaving(false);
    AppSnackBar::success(addNewItemLabel() + QStringLiteral(" - ") + saveText(), std::nullopt, this);
    // Focus moves on a later pass of the event loop. With this as context, the call is dropped if
    // the widget is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (nameFocusNode)
            nameFocusNode->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<void> _AddProductDialogState::_offerExistingProduct(CodeOwner owner, CreatePendingProductInput input)
{
    QPointer<_AddProductDialogState> self(this);
    const QString name = ownerDisplayName(owner.name);
    // Set before the dialog opens, so the message stays on the form if the user declines.
    _setError(alreadyRegisteredText(name));
    const QString title = tx(u"المنتج موجود مسبقًا", u"Product already exists", u"Ürün zaten mevcut");
    ConfirmDialogArgs args;
    // No binding is offered here: the dialog's answer is ignored and the form keeps its values, so
    // the barcode can be changed.
    if (owner.notBindableHere) {
        args.message = tx(u"الباركود {code} مسجل باسم “{name}” في صيدلية أخرى وما زال قيد المراجعة، لذلك لم يصل إلى هذا الجهاز. غيّر الباركود أو تواصل مع الدعم.",
                          u"Barcode {code} is registered to “{name}” at another pharmacy and is still under review, so it has not reached this device. Change the barcode or contact support.",
                          u"{code} barkodu başka bir eczanede “{name}” ürününe kayıtlı ve hâlâ incelemede olduğu için bu cihaza ulaşmadı. Barkodu değiştirin veya destekle iletişime geçin.")
                           .replace(QStringLiteral("{code}"), owner.code)
                           .replace(QStringLiteral("{name}"), name);
        args.details = {{productWord(), name}, {barcodeText(), owner.code}};
        args.confirmText = tx(u"حسنًا", u"OK", u"Tamam");
        co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, args);
        co_return;
    }
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    args.message = tx(u"الباركود ", u"Barcode ", u"Barkod ") + owner.code
                   + tx(u" مسجل باسم ", u" is registered to ", u" şu ürüne kayıtlı: ") + quoted
                   + tx(u". لا يمكن إنشاء منتج جديد بنفس الباركود.", u". A new product cannot be created with the same barcode.",
                        u". Aynı barkodla yeni ürün oluşturulamaz.");
    args.details = {{productWord(), name}, {barcodeText(), owner.code}};
    args.confirmText = tx(u"استخدام المنتج الموجود", u"Use the existing product", u"Mevcut ürünü kullan");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, args);
    if (!self || !confirmed)
        co_return;
    _setSaving(true);
    _setError(std::nullopt);
    // The input already built is sent again with only this id added, so the form is not validated
    // a second time.
    input.existingProductId = owner.id;
    co_await _save(std::move(input), true);
}

void _AddProductDialogState::_resetForm()
{
    for (LabeledTextField *f : {nameController, categoryController, dosageFormController, barcodeController, qrCodeController,
                                descriptionController, reorderLimitController, stripCountController, pillCountController,
                                costPriceController, sellPriceController, expiryDateController})
        f->field()->clear();
    // The row widgets must go before the list is replaced, since the rows hold the pointers used
    // to delete them. A widget already gone reads as null, which delete accepts.
    for (_IngredientRow &row : _ingredientRows)
        delete row.widget.data();
    _ingredientRows = {_IngredientRow{}};
    _rebuildIngredientLines();
    // The selected ids are stored apart from the field texts; left set, they would pass into the
    // next product although its fields look empty.
    _selectedCategoryId.reset();
    _selectedDosageFormId.reset();
    alternativeBarcodes.clear();
    alternativeSection_->setCodes(alternativeBarcodes);
    _setError(std::nullopt);
}

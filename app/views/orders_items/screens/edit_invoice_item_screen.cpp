/*
 * Edits one existing invoice line in a dialog. The constructor copies the line's values into text
 * fields, and _onSave reads them back from there, except for the expiry date, which is held in
 * chosen_ while its field just displays it. Saving checks the values in a fixed order, then awaits
 * the controller's update. On success the form does not close itself: it calls onSaved and leaves
 * the rest to whoever opened it.
 */
#include "views/orders_items/screens/edit_invoice_item_screen.h"

#include "controllers/order_requests/invoice_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/form_small_actions_btns.h"
#include "views/orders_items/screens/order_line_fields.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using namespace OrderLineForm;

EditInvoiceItemScreen::EditInvoiceItemScreen(InvoiceItemViewModel line, InvoiceController *controller, QWidget *parent)
    : QWidget(parent), line_(std::move(line)), controller_(controller)
{
    setObjectName(QStringLiteral("EditInvoiceItemScreen"));
    // Starts as the stored expiry, so a save without opening the picker sends the same date back.
    chosen_ = line_.item.expireDate;
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(new AlertDialogHeader(
        tx(u"تعديل صنف في الفاتورة", u"Modify an item in the invoice", u"Faturadaki bir öğeyi değiştirme")));
    // A missing and an empty product name both show as "--".
    auto *name = new QLabel(line_.productName && !line_.productName->isEmpty() ? *line_.productName : QStringLiteral("--"), this);
    name->setObjectName(QStringLiteral("edit_line_product"));
    QFont f = name->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    column->addWidget(name);
    auto *caption = new QLabel(tx(u"الصنف", u"Item", u"Ürün"), this);
    QFont cf = caption->font();
    cf.setPixelSize(12);
    caption->setFont(cf);
    caption->setStyleSheet(QStringLiteral("color: #8A8F99;"));
    column->addWidget(caption);

    quantity_ = field(this, column, tx(u"الكمية", u"Quantity", u"Miktar"), QStringLiteral("1"), TextKeyboard::number,
                      QStringLiteral("edit_line_quantity"));
    quantity_->setText(formatQty(line_.item.quantity));
    unitPrice_ = field(this, column, tx(u"سعر الوحدة", u"Unit Price", u"Birim Fiyatı"), QStringLiteral("0.00"),
                       TextKeyboard::decimal, QStringLiteral("edit_line_unit_price"),
                       CurrencyHelper::suffixText().value_or(QString()));
    // Two decimals are always shown: 12.5 appears as "12.50". The discount below follows the same
    // format.
    unitPrice_->setText(QString::number(line_.item.unitPrice, 'f', 2));
    expireDate_ = expiryField(this, column, QStringLiteral("edit_line_expiry"), [this] { startDetached(_openDatePicker(), this); });
    if (chosen_ && chosen_->isValid())
        expireDate_->setText(ymd(chosen_->date()));
    bonus_ = field(this, column, tx(u"البونص", u"Bonus", u"Bonus"), QStringLiteral("0"), TextKeyboard::decimal,
                   QStringLiteral("edit_line_bonus"));
    // Shown without decimals, because _onSave reads the bonus as a whole number.
    bonus_->setText(QString::number(line_.item.bonus, 'f', 0));
    discount_ = field(this, column, tx(u"الخصم على قيمة الفاتورة", u"Discount on invoice", u"Fatura indirimi"), discountHint(),
                      TextKeyboard::decimal, QStringLiteral("edit_line_discount"));
    discount_->setText(QString::number(line_.item.discount, 'f', 2));

    FormSmallActionsBtns::Args buttons;
    buttons.onSaveTask = [this] { return _onSave(); };
    auto *actions = new FormSmallActionsBtns(buttons, this);
    actions->setObjectName(QStringLiteral("edit_line_buttons"));
    column->addWidget(actions);
}

// Lets the user pick an expiry date, starting from the current choice. Cancelling changes nothing;
// a picked day is stored as midnight local time, and field and chosen_ are updated together.
QCoro::Task<void> EditInvoiceItemScreen::_openDatePicker()
{
    QPointer<EditInvoiceItemScreen> self(this);
    const std::optional<QDate> picked = co_await pickExpiry(this, chosen_);
    if (!self || !picked)
        co_return;
    chosen_ = QDateTime(*picked, QTime(0, 0));
    expireDate_->setText(ymd(*picked));
}

QCoro::Task<void> EditInvoiceItemScreen::_onSave()
{
    // A save already running is tested first, so InputRule is not asked again during one. Either
    // condition ends the call before anything is read or sent.
    if (saving_ || InputRule::refuseSave(this))
        co_return;
    // The lambda uses this, so after an await it may be called only once self has been found
    // alive.
    const auto danger = [this](const QString &message) { startDetached(AppSnackBar::danger(message, std::nullopt, this)); };
    // The update addresses the line by its id. A line without one cannot be saved, whatever the
    // fields hold.
    const QString lineId = line_.item.id.value_or(QString());
    if (lineId.isEmpty()) {
        danger(tx(u"الصنف", u"Item", u"Ürün") + QLatin1Char(' ') + tx(u"مطلوب", u"is required", u"gerekli"));
        co_return;
    }
    // Unreadable or empty text becomes 0, which the check below refuses, so "abc" and "0" end in
    // the same message. For unit price and discount the fallback 0 is an accepted value.
    const int quantity = wholeNumber(quantity_->text()).value_or(0);
    const double unitPrice = decimal(unitPrice_->text()).value_or(0);
    // An empty bonus stays nullopt instead of becoming 0: it skips the negative check and reaches
    // the controller as no value.
    const std::optional<int> bonus = bonus_->text().trimmed().isEmpty() ? std::nullopt : wholeNumber(bonus_->text());
    const double discount = decimal(discount_->text()).value_or(0);
    // From here each check reports its own problem and stops, so the user sees one message per
    // attempt. Nothing is locked yet, and the form can be corrected and saved again.
    if (quantity <= 0) {
        danger(tx(u"الكمية", u"Quantity", u"Miktar") + QLatin1Char(' ') +
               tx(u"يجب أن تكون عدداً صحيحاً أكبر من صفر", u"Must be an integer greater than zero",
                  u"Sıfırdan büyük bir tam sayı olmalıdır"));
        co_return;
    }
    if (unitPrice < 0) {
        danger(tx(u"سعر الوحدة لا يمكن أن يكون سالباً", u"The unit price cannot be negative", u"Birim fiyatı negatif olamaz"));
        co_return;
    }
    if (bonus && *bonus < 0) {
        danger(tx(u"البونص يجب أن يكون رقماً موجباً", u"The bonus must be a positive number", u"Bonus pozitif bir sayı olmalıdır"));
        co_return;
    }
    if (discount < 0) {
        danger(tx(u"الخصم يجب أن يكون رقماً صالحاً (نسبة مئوية)", u"The discount must be a valid number (percentage).",
                  u"İndirim geçerli bir sayı (yüzde) olmalıdır."));
        co_return;
    }
    if (!controller_)
        co_return;
    QPointer<EditInvoiceItemScreen> self(this);
    // A local weak pointer, independent of the form's own member, which would go away with the
    // form during the await.
    QPointer<InvoiceController> controller = controller_;
    saving_ = true;
    // The unit price is written as the cost price too.
    const bool saved = co_await controller->updateInvoiceItem(lineId, quantity, unitPrice, unitPrice, discount, bonus, chosen_);
    // The dialog may have been closed while the update ran. The result is then dropped without a
    // message.
    if (!self)
        co_return;
    saving_ = false;
    if (saved) {
        // Keep this the last step on success: the callback may close the dialog this form sits in.
        // On failure the form stays open with its input.
        if (onSaved)
            onSaved();
    } else {
        danger(tx(u"حدث خطأ أثناء التحديث", u"An error occurred while updating", u"Güncelleme sırasında bir hata oluştu"));
    }
}

/*
 * Lays out the bank transfer section of a payment form and offers the Visa toggle only while the
 * chosen bank accepts Visa. A pick in the bank field updates acceptsVisa_, and showVisa() then
 * rebuilds the content of a fixed slot to match. Toggle clicks go out through args_.onVisaChanged,
 * and a new value is displayed once setVisa() is called with it.
 */
#include "views/payment/widgets/payment_types_widgets/custom_payment_bank.h"

#include "bindings/registry.h"
#include "controllers/money/banks_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/responsive.h"
#include "core/widgets/labeled_text_field.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/payment/widgets/payment_form_controls.h"

#include <QLineEdit>
#include <QVBoxLayout>

CustomPaymentBank::CustomPaymentBank(Args args, QWidget *parent)
    : PaymentSectionBase(args.amount, args.discount, args.currentBalance, args.remaining, parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("bankSection"));
    // May yield no controller, in which case _acceptsVisa() answers false and the toggle stays
    // away.
    banks_ = BanksController::started();
    acceptsVisa_ = _acceptsVisa(args_.transferBank ? args_.transferBank->text() : QString());

    QWidget *balance = balanceField(args_.currentBalance);
    QWidget *number = textField(args_.walletOrNumber, tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası"),
                                tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası"), true,
                                "walletNumberField");
    const QString sectionLabel = tx(u"البنك المحول منه", u"Bank of Transfer", u"Transfer Bankası");
    // The caller's label applies just outside desktop layouts, and only if one was given.
    const QString pickerLabel = !Responsive::isDesktop(parent) && args_.pickerLabel ? *args_.pickerLabel : sectionLabel;
    picker_ = new BankDropdownField(args_.transferBank, pickerLabel, pickerLabel,
                                    [this](const BankPick &pick) { _onBankPicked(pick); }, this);
    // The slot stays in the rows for good while the toggle inside it is replaced, so the rows
    // never refer to a deleted toggle.
    visaSlot_ = new QWidget(this);
    visaLayout_ = new QVBoxLayout(visaSlot_);
    visaLayout_->setContentsMargins(0, 0, 0, 0);
    QWidget *pay = moneyField(args_.amount, tx(u"الدفعة", u"Payment", u"Ödeme"), QStringLiteral("0.00"), "amountField");
    QWidget *off = moneyField(args_.discount, tx(u"الخصم", u"Discount", u"İndirim"), QStringLiteral("0.00"), "discountField");
    QWidget *rest = remainingField(args_.remaining);
    QWidget *note = notesField(args_.notes);
    Rows rows;
    // Both arrangements hold the same widgets, so a field added to one belongs in the other too.
    rows.narrow = {{balance, number}, {picker_, pay}, {visaSlot_}, {off, rest}, {note}};
    rows.wide = {{balance, number, picker_}, {visaSlot_}, {pay}, {off}, {rest}, {note}};
    rows.fullWidth = {visaSlot_, note};
    setRows(rows);
    showVisa();
}

bool CustomPaymentBank::_acceptsVisa(const QString &title) const
{
    return banks_ && banks_->bankTitleAcceptsVisa(title);
}

void CustomPaymentBank::_onBankPicked(const BankPick &pick)
{
    // Without this the payment would stay marked as Visa with no toggle left to clear it.
    // args_.isVisa itself changes in setVisa().
    if (!pick.acceptsVisa && args_.isVisa && args_.onVisaChanged)
        args_.onVisaChanged(false);
    // Moving between two banks that both accept Visa keeps the existing toggle.
    if (pick.acceptsVisa != acceptsVisa_) {
        acceptsVisa_ = pick.acceptsVisa;
        showVisa();
    }
    // Runs on every pick, even of the same bank; a pick without an organization bank id is
    // reported as an empty string.
    if (args_.onBankPicked)
        args_.onBankPicked(pick.organizationBankId.value_or(QString()));
}

void CustomPaymentBank::setVisa(bool value)
{
    // Skips the rebuild when the owner repeats the current value.
    if (args_.isVisa == value)
        return;
    args_.isVisa = value;
    showVisa();
}

void CustomPaymentBank::showVisa()
{
    // This can run inside the old toggle's own click handler, so deletion waits for the event
    // loop. Hiding it keeps it from showing beside its replacement until then.
    if (visa_) {
        visa_->hide();
        visa_->deleteLater();
        visa_ = nullptr;
    }
    visaSlot_->setVisible(acceptsVisa_);
    if (!acceptsVisa_)
        return;
    visa_ = new VisaPaymentToggle(args_.isVisa, [this](bool value) {
        if (args_.onVisaChanged)
            args_.onVisaChanged(value);
    }, visaSlot_);
    visa_->setObjectName(QStringLiteral("visaToggle"));
    visaLayout_->addWidget(visa_);
}

/*
 * Builds the cash variant of a payment section by wrapping the form's line edits in bound fields
 * and handing the base class two arrangements of them.
 */
#include "views/payment/widgets/payment_types_widgets/custom_payment_cash.h"

#include "core/localization/app_language.h"
#include "core/widgets/labeled_text_field.h"

CustomPaymentCash::CustomPaymentCash(QLineEdit *amount, QLineEdit *discount, QLineEdit *notes,
                                     QLineEdit *currentBalance, QLineEdit *remaining, QWidget *parent)
    : PaymentSectionBase(amount, discount, currentBalance, remaining, parent)
{
    setObjectName(QStringLiteral("cashSection"));
    QWidget *balance = balanceField(currentBalance);
    QWidget *pay = moneyField(amount, tx(u"الدفعة", u"Payment", u"Ödeme"), QStringLiteral("0.00"), "amountField");
    QWidget *off = moneyField(discount, tx(u"الخصم", u"Discount", u"İndirim"), QStringLiteral("0.00"), "discountField");
    QWidget *rest = remainingField(remaining);
    QWidget *note = notesField(notes);
    Rows rows;
    rows.narrow = {{balance, pay}, {off, rest}, {note}};
    rows.wide = {{balance, pay, off}, {rest}, {note}};
    // Matters in the wide layout: the notes span three columns, while the lone remaining field
    // keeps one. A lone narrow widget spans its row anyway.
    rows.fullWidth = {note};
    setRows(rows);
}

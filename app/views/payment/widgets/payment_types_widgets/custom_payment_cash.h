#pragma once

#include "views/payment/widgets/payment_types_widgets/payment_section_base.h"

// The cash section of the payment forms: balance, amount, discount, remaining and notes.
class CustomPaymentCash : public PaymentSectionBase {
    Q_OBJECT
public:
    CustomPaymentCash(QLineEdit *amount, QLineEdit *discount, QLineEdit *notes, QLineEdit *currentBalance,
                      QLineEdit *remaining, QWidget *parent = nullptr);
};

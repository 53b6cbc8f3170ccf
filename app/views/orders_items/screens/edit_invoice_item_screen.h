#pragma once

#include "models/order_request/order_request_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class InvoiceController;
class MyTextField;

// The form, in a dialog over the lines screen, that changes one line's quantity, unit price,
// expiry date, bonus and discount. Every problem shows as a danger snack bar; the first one stops.
class EditInvoiceItemScreen : public QWidget {
    Q_OBJECT
public:
    EditInvoiceItemScreen(InvoiceItemViewModel line, InvoiceController *controller, QWidget *parent = nullptr);

    std::function<void()> onSaved;

    QCoro::Task<void> _openDatePicker();
    QCoro::Task<void> _onSave();

    MyTextField *quantityField() const { return quantity_; }
    MyTextField *unitPriceField() const { return unitPrice_; }
    MyTextField *bonusField() const { return bonus_; }
    MyTextField *discountField() const { return discount_; }
    MyTextField *expireDateField() const { return expireDate_; }
    std::optional<QDateTime> chosenExpireDate() const { return chosen_; }

private:
    InvoiceItemViewModel line_;
    QPointer<InvoiceController> controller_;
    std::optional<QDateTime> chosen_;
    bool saving_ = false;
    MyTextField *quantity_ = nullptr;
    MyTextField *unitPrice_ = nullptr;
    MyTextField *bonus_ = nullptr;
    MyTextField *discount_ = nullptr;
    MyTextField *expireDate_ = nullptr;
};

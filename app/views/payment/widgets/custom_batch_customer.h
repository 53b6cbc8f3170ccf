/*
 * Declares the customer form as a set of overrides that the base form calls for data, wording and
 * the bank payment, plus the button and dialog for adding a customer.
 */
#pragma once

#include "models/customers/customer_model.h"
#include "views/payment/widgets/payment_batch_form.h"

class QToolButton;

// The customer payment form: a customer's cash, cheque or bank payment outside a sale.
class CustomBatchCustomer : public PaymentBatchForm {
    Q_OBJECT
public:
    explicit CustomBatchCustomer(QWidget *parent = nullptr);

    // A reload under this form's own name; the work and the guard against a closed form are in the
    // base.
    QCoro::Task<void> _loadCustomers() { return reloadOptions(); }
    QCoro::Task<void> _onCustomerSelected(QString label) { return _onPartySelected(std::move(label)); }
    QCoro::Task<void> _openAddCustomerDialog();
    QToolButton *addCustomerButton() const { return addButton_; }

    // The add-customer dialog: AddCustomerScreen::open unless a test replaces it.
    static std::function<QCoro::Task<std::optional<NewCustomerResult>>(QWidget *)> &addCustomerDialog();

protected:
    QCoro::Task<QList<PartyOption>> loadOptions() override;
    QCoro::Task<double> balanceOf(QString id) override;
    QObject *watchCount(std::function<void()> onValue) override;
    QString pickerTitle() const override;
    QString searchHint() const override;
    QString noPartyMessage() const override;
    std::optional<QString> bankPickerLabel() const override;
    bool bankFieldsComplete() const override;
    QCoro::Task<std::optional<Payment>> createBank(PaymentController &controller, double amount, double discount,
                                                   std::optional<QDateTime> date) override;

private:
    // Null until the constructor creates it, after start() has built the row it sits in.
    QToolButton *addButton_ = nullptr;
};

/*
 * Declares the supplier form: overrides through which the base form gets suppliers, balances,
 * wording and the bank payment, and a public line edit that carries the chosen name.
 */
#pragma once

#include "views/payment/widgets/payment_batch_form.h"

// The supplier payment form: a payment to a supplier outside a purchase document.
class CustomBatchSupplier : public PaymentBatchForm {
    Q_OBJECT
public:
    explicit CustomBatchSupplier(QWidget *parent = nullptr);

    // The picked supplier's name.
    QLineEdit *supplierController = nullptr;

    QCoro::Task<void> _loadSuppliers() { return reloadOptions(); }
    QCoro::Task<void> _onSupplierSelected(QString label) { return _onPartySelected(std::move(label)); }

protected:
    QCoro::Task<QList<PartyOption>> loadOptions() override;
    QCoro::Task<double> balanceOf(QString id) override;
    QObject *watchCount(std::function<void()> onValue) override;
    QString pickerTitle() const override;
    QString searchHint() const override;
    QString noPartyMessage() const override;
    // No label here, unlike the customer form; the base form hands the empty value on to the bank
    // section.
    std::optional<QString> bankPickerLabel() const override { return std::nullopt; }
    bool bankFieldsComplete() const override;
    QCoro::Task<std::optional<Payment>> createBank(PaymentController &controller, double amount, double discount,
                                                   std::optional<QDateTime> date) override;
    // Runs on each selection, and also with an empty label when the form is cleared.
    void partyLabelChanged(const QString &label) override;
};

#pragma once

#include "models/payment/payment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

// The working state of the refund screen: the payment to refund with its party's name, loading
// and processing, and the refund itself in a write transaction of its own.
class RefundScreenState : public QObject {
    Q_OBJECT
public:
    explicit RefundScreenState(std::optional<QString> paymentId, QObject *parent = nullptr);

    std::optional<QString> paymentId;
    std::optional<Payment> payment;
    bool loading = true;
    bool isProcessing = false;
    std::optional<QString> errorText;
    std::optional<QString> customerName;
    std::optional<QString> supplierName;

    // Starts loading; without a payment id nothing is read.
    void start();
    QCoro::Task<void> _loadPayment();
    QCoro::Task<void> _loadPartyName(Payment payment);
    // Confirms and writes the refund; context is the screen (dialogs, snack bars, navigation).
    QCoro::Task<void> _processRefund(QWidget *context, QString amountText, QString notesText);

    // The net amount of the loaded payment (amount minus discount), 0 without one.
    double netAmount() const;
    // The amount field's check: none when the text passes.
    std::optional<QString> validateAmount(const QString &text) const;
    // The amount the field starts with.
    QString proposedAmount() const;

    // Where a successful refund leads (the payment history unless a test replaces it).
    static std::function<void()> &openPaymentHistory();

signals:
    void changed();      // any field of the state
    void amountProposed(const QString &text);
};

#pragma once

#include "models/payment/payment.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppTextFormField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// Records a refund against one customer or supplier payment: what the payment was, the amount and
// notes of the refund, and the button that records it.
class RefundScreen : public QWidget {
    Q_OBJECT
public:
    explicit RefundScreen(std::optional<QString> paymentId, QWidget *parent = nullptr);
    ~RefundScreen() override;

    bool loading() const { return loading_; }
    bool processing() const { return processing_; }
    const std::optional<Payment> &payment() const { return payment_; }

    // The amount field's check against the payment's net amount, compared in whole cents.
    static std::optional<QString> validateAmount(const QString &text, double netAmount);
    static QString _formatDate(const QDateTime &date);
    static QString _getDirectionArabic(const QString &direction);
    static QString _getPaymentTypeArabic(const QString &type);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _loadPayment();
    QCoro::Task<void> _loadPartyName();
    QCoro::Task<void> _processRefund();
    void build();
    QWidget *_buildBody();
    QWidget *_buildPaymentDetails();
    void _buildDetailRow(QVBoxLayout *column, const QString &label, const QString &value, const QString &name);
    double netAmount() const;

    std::optional<QString> paymentId_;
    std::optional<Payment> payment_;
    bool loading_ = true;
    bool processing_ = false;
    std::optional<QString> error_;
    std::optional<QString> customerName_;
    std::optional<QString> supplierName_;
    QString amountText_;
    QString notesText_;
    AppTextFormField *amount_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    QLabel *amountError_ = nullptr;
    QVBoxLayout *outer_ = nullptr;
};

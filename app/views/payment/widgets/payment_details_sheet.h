#pragma once

#include "models/payment/payment.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;

// The shared vocabulary of the payment views: what a payment is and how it is labelled.
bool paymentIsRefund(const Payment &payment);
bool paymentHasSaleInvoice(const Payment &payment);
// The method label of a payment type in the active language; an unknown type comes back as given.
QString paymentTypeArabic(const QString &type);
// "incoming", "outgoing" or "unknown", from the cheque data.
QString paymentCheckDirection(const Payment &payment);
QString paymentCheckDirectionArabic(const QString &direction);
QColor paymentAccentColor(const QWidget *context, const Payment &payment);
QColor paymentBackgroundColor(const QWidget *context, const Payment &payment);
QWidget *paymentSourceBadge(const Payment &payment, QWidget *parent = nullptr);
QString paymentSourceLabel(const Payment &payment);
// yyyy-MM-dd HH:mm of local time.
QString formatPaymentDate(const QDateTime &dateTime);

// Loads the payment (nothing for an unknown, deleted or unreadable one) with its party names and shows
// its details; completes when they are closed.
QCoro::Task<void> showPaymentDetailsForPaymentId(QWidget *context, QString paymentId);

// (customer name, supplier name) of a payment; a name that cannot be read is none.
QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> _paymentPartyNames(Payment payment);

// One payment read-only, with the refund and invoice actions its opener hands in.
class _PaymentDetailsSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Payment payment;
        bool isRefund = false;
        QColor accent;
        QString typeLabel;
        QString checkDirection;
        QString checkDirectionLabel;
        std::optional<QString> customerName;
        std::optional<QString> supplierName;
        std::function<QString(const QDateTime &)> formatDate;
        std::function<void()> onCreateRefund;  // always given
        std::function<void()> onOpenInvoice;   // only with a sale invoice
        QString invoiceNumber;                  // the sale's running number; read when the sheet opens
    };
    _PaymentDetailsSheet(Inputs inputs, bool inSheet, QWidget *parent = nullptr);

    // The bank data as an object: decoded up to three times while it is still a text; an empty
    // map for anything else.
    static QMap<QString, QString> _decodeBankTransferData(const std::optional<QString> &text);

private:
    void _content(QVBoxLayout *column);
    void _row(QVBoxLayout *column, const QString &label, const QString &value, const QString &icon,
              const QString &name = {});
    void _bankSection(QVBoxLayout *column, const QColor &color, const QString &title,
                      const QList<std::pair<QString, QString>> &rows, const QString &name);
    void _buildCashRows(QVBoxLayout *column);
    void _buildCheckRows(QVBoxLayout *column);
    void _buildBankRows(QVBoxLayout *column);

    Inputs in_;
};

// The sheet's inputs for a payment already at hand, with its party names.
_PaymentDetailsSheet::Inputs paymentDetailsInputs(QWidget *context, const Payment &payment,
                                                  std::optional<QString> customerName, std::optional<QString> supplierName);

// Shows a built sheet as a dialog on desktop windows, as a draggable bottom sheet otherwise; completes
// when it is closed.
QCoro::Task<void> _presentPaymentDetailsSheet(QWidget *context, _PaymentDetailsSheet::Inputs inputs);

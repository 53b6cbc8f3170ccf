/*
 * Declares a dialog whose public fields hold the loaded state: _load fills them after its reads
 * and redraw turns them into cards.
 */
#pragma once

#include "models/payment/payment.h"

#include <QColor>
#include <QVariantMap>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

// One customer's newest standalone payment and newest sale, read once when the dialog opens.
class CustomerLastTransactionsDialog : public QWidget {
    Q_OBJECT
public:
    CustomerLastTransactionsDialog(QString customerId, QColor accent, QWidget *parent = nullptr);
    static QCoro::Task<void> show(QWidget *context, QString customerId, QColor accent);

    // Stays true until _load finishes, with or without success. While it is true redraw shows the
    // spinner and ignores both results.
    bool loading = true;
    std::optional<Payment> lastPayment;
    std::optional<QVariantMap> lastInvoice;

    QCoro::Task<void> _load();
    static QString _shortId(const QString &id);
    static QString _formatIso(const QString &text);
    static QString _paymentTypeLabel(const QString &type);
    static QVariantMap _decodeBlob(const std::optional<QString> &text);

private:
    void redraw();
    QString customerId_;
    QColor accent_;
    QVBoxLayout *body_ = nullptr;
};

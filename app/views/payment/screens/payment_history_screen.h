#pragma once

#include <QWidget>

class QListWidget;

// The payments of the pharmacy, newest first, with their parties; a payment opens its refund.
class PaymentHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentHistoryScreen(QWidget *parent = nullptr);
    QListWidget *list() const { return list_; }
    // Opens the refund of the payment with this id.
    void openRefund(const QString &paymentId);

private:
    void render();
    QListWidget *list_ = nullptr;
};

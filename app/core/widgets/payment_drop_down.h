/*
 * Declares the payment button and the plain record it lists. The widget keeps the full list and
 * the filtered one side by side, and builds its panel on opening rather than holding it ready.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DropdownOverlay;
class QVBoxLayout;

// All three are ready-made texts, shown and searched as they stand, with no parsing or formatting.
struct PaymentItem {
    QString amount;
    QString number;
    QString date;
};

// The payment history button: a clock trigger that toggles a searchable list of payments.
class PaymentDropDown : public QWidget {
    Q_OBJECT
public:
    PaymentDropDown(QList<PaymentItem> items, QString searchHint, QString title, QWidget *parent = nullptr);
    ~PaymentDropDown() override;
    void toggle();
    bool isOpen() const { return overlay_ != nullptr; }
    QList<PaymentItem> shown() const { return shown_; }
    void search(const QString &text);
    // The open panel's card; null while closed.
    QWidget *panel() const;
    static int panelWidth(int screenWidth, bool desktop);

private:
    void removePanel();
    void fillRows();

    QList<PaymentItem> items_;
    QString searchHint_;
    QString title_;
    // Declared after items_, since the constructor copies it from that member and members are
    // initialised in order of declaration.
    QList<PaymentItem> shown_;
    QWidget *trigger_ = nullptr;
    // Turns null by itself if the overlay is destroyed elsewhere, so isOpen does not report a
    // panel that is gone.
    QPointer<DropdownOverlay> overlay_;
    QVBoxLayout *rows_ = nullptr;
};

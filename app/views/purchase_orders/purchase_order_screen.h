#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class MyTextField;
class POSInvoiceSection;
class QVBoxLayout;

// The head row of the purchase order page: title (on desktop), export, the sample order list, the
// button that opens the purchase workspace, and notifications.
class TitlesBtnsActions : public QWidget {
    Q_OBJECT
public:
    explicit TitlesBtnsActions(bool desktop, QWidget *parent = nullptr);
    // Opens the purchase workspace in its purchase variant.
    static void openPurchaseWorkspace();
    static inline const QString kWorkspaceRoute = QStringLiteral("/purchasing_items_payment");
};

// A demonstration page of a purchase order form: fixed sample suppliers, orders and one table row.
// It reads and writes no data; only its send button leads anywhere (the purchase workspace).
class PurchaseOrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrderScreen(QWidget *parent = nullptr);

    QString selectedSupplier() const { return selected_; }
    const QList<QString> &chosenColumns() const { return chosen_; }
    MyTextField *amountController() const { return amount_; }
    POSInvoiceSection *invoiceSection() const { return invoice_; }
    // The five column names in the active language.
    static QList<QString> options();

private:
    void _renderTable();

    QString selected_;
    QList<QString> chosen_;
    // The column heads the table was last drawn with, in the language of that time.
    QList<QString> drawnColumns_;
    MyTextField *amount_ = nullptr;
    POSInvoiceSection *invoice_ = nullptr;
};

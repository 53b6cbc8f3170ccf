#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class InvoiceHistoryController;
class QLabel;
class QLineEdit;
class QTableWidget;

// The pharmacy's sales and returns, live, with the search box; a row opens its details. Starts
// filtered on the payment methods it is given ("cash", "bank", "debt"; others dropped).
class InvoiceHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceHistoryScreen(QStringList initialMethods = {}, QWidget *parent = nullptr);
    ~InvoiceHistoryScreen() override;
    const QStringList &selectedMethods() const { return selected_; }

private:
    void redraw();

    QStringList selected_;
    QPointer<InvoiceHistoryController> controller_;
    QLineEdit *search_ = nullptr;
    QTableWidget *table_ = nullptr;
    QLabel *status_ = nullptr;
};

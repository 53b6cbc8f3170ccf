#pragma once

#include <QStringList>
#include <QWidget>

// The pharmacy's sales and returns. Kept to its opening contract here: the payment methods it starts
// filtered on ("cash", "bank", "debt"; others dropped); the list itself is not shown yet.
class InvoiceHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceHistoryScreen(QStringList initialMethods = {}, QWidget *parent = nullptr);
    const QStringList &selectedMethods() const { return selected_; }

private:
    QStringList selected_;
};

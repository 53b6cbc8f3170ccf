#pragma once

#include "models/pos/pos_invoice_math.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class LabeledTextField;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One figure of a totals list: its label at the start, its amount at the end.
class BuildRow : public QWidget {
    Q_OBJECT
public:
    explicit BuildRow(Quantities figure, QString currencySuffix = {}, QWidget *parent = nullptr);
    void setFigure(const Quantities &figure, const QString &currencySuffix);
    // Two decimals with a point, no grouping; a space and the trimmed suffix when it is not blank.
    static QString _formatAmount(double value, const QString &currencySuffix);
    QString labelText() const;
    QString amountText() const;

private:
    QLabel *label_;
    QLabel *amount_;
};

// Every figure of a totals list but the last, one line each.
class CustomQuantitiesList : public QWidget {
    Q_OBJECT
public:
    explicit CustomQuantitiesList(QWidget *parent = nullptr);
    void setFigures(const QList<Quantities> &figures, const QString &currencySuffix);
    QList<BuildRow *> rows() const { return rows_; }

private:
    QVBoxLayout *column_;
    QList<BuildRow *> rows_;
};

// The invoice's discount (amount and percent) and tax fields over its figures, the grand total alone
// under a divider. It only shows and edits texts: the owner listens to the fields and computes.
class InvoiceStatusSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        bool showDiscountPercent = true;
        QString currencySuffix;
        // Focus order of Enter; by default discount → percent (when shown) → tax → done.
        QPointer<QWidget> discountNext;
        QPointer<QWidget> discountPercentNext;
    };
    explicit InvoiceStatusSection(Args args, QWidget *parent = nullptr);

    QLineEdit *discountField() const;
    QLineEdit *discountPercentField() const;
    QLineEdit *taxField() const;
    // Writes a text into a field unless the cashier is typing in it or it already holds it.
    static void putText(QLineEdit *field, const QString &text);
    void setTotals(const QList<Quantities> &totals, const QString &currencySuffix);
    CustomQuantitiesList *list() const { return list_; }
    BuildRow *grandTotal() const { return grand_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    Args args_;
    LabeledTextField *discount_;
    LabeledTextField *percent_;
    LabeledTextField *tax_;
    CustomQuantitiesList *list_;
    BuildRow *grand_;
};

#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class CategoryDropdownManual;
class QLabel;
class QLineEdit;
class QPushButton;

// The labelled read-only field of the cost row: a bold label over a box that never takes typing.
class CustomLabeledTextField : public QWidget {
    Q_OBJECT
public:
    CustomLabeledTextField(const QString &objectName, QWidget *parent = nullptr);
    void set(const QString &label, const QString &text, const QString &hint, const QString &suffix);
    QLineEdit *box() const { return box_; }

private:
    QLabel *label_;
    QLineEdit *box_;
    QLabel *suffix_;
};

// The cost row: last purchase price and the cost under the active basis, its swap and provenance
// buttons and the "No cost recorded" note. Shown only to users who may see cost prices.
class PriceAndQuantityRow : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString lastPurchasePriceField;
        QString costField;
        QString currencySuffix;
        std::function<void()> onShowCostProvenance; // only while a product is selected
        QString costBasis;
        std::function<void()> onToggleCostBasis;
        bool noCostRecorded = false;
    };
    explicit PriceAndQuantityRow(QWidget *parent = nullptr);
    void setArgs(Args args);

private:
    Args args_;
    CustomLabeledTextField *lastPurchase_;
    CustomLabeledTextField *cost_;
    QPushButton *info_;
    QPushButton *swap_;
    QLabel *note_;
};

// Stock on hand and expiry of the selected product, with their warnings and the product's tools.
class PosItemInfoSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString currentQuantityField;
        QString expiryField;
        QColor accentColor;
        bool isNearExpiry = false;
        bool isExpired = false;
        bool isOutOfStock = false;
        QString productId;
        QString organizationProductId;
        QString productName;
        bool multiStorage = false;
    };
    explicit PosItemInfoSection(QWidget *parent = nullptr);
    void setArgs(Args args);

private:
    Args args_;
    QWidget *tools_;
    QPushButton *storage_;
    QPushButton *movement_;
    class ChainStockBtn *chainStock_ = nullptr;
    QLabel *qtyLabel_;
    QLineEdit *qty_;
    QLabel *outOfStock_;
    QLabel *expiryLabel_;
    QLineEdit *expiry_;
    QLabel *expiryWarning_;
};

#pragma once

#include "models/purchasing_items/purchase_draft.h"

#include <QColor>
#include <QFrame>
#include <QHash>

#include <functional>

// One line of the active purchase tab: its number, product name, edit and remove controls, and its
// received quantity, cost of one box and line total.
class PurchaseDraftItemCard : public QFrame {
    Q_OBJECT
public:
    struct Labels {
        QString quantity;
        QString total;
        QString cost;
    };
    PurchaseDraftItemCard(PurchaseDraftItem line, int serialNumber, QColor accent, Labels labels,
                          QString currencySymbol, std::function<void()> onEdit, std::function<void()> onRemove,
                          QWidget *parent = nullptr);

    const PurchaseDraftItem &line() const { return line_; }
    // The amount with two decimals, then a space and the symbol when it is not blank.
    static QString _price(double amount, const QString &currencySymbol);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_statColumn(const QString &caption, const QString &value, const QString &name,
                         std::optional<QColor> valueColor = std::nullopt);
    QWidget *_actionButton(const QColor &color, const QString &icon, const QString &name,
                           const std::function<void()> &action);

    PurchaseDraftItem line_;
    QWidget *body_ = nullptr;
    mutable QHash<int, int> heights_;
};

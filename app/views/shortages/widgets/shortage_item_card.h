#pragma once

#include "models/shortages/shortage_item_model.h"
#include "views/pos/widgets/chain_stock_btn.h"

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QCheckBox;
class QBoxLayout;
class QTimer;

// The marker "Reached order limit": bold dark orange text on a light orange rounded background.
class ReorderLimitBadge : public QLabel {
    Q_OBJECT
public:
    explicit ReorderLimitBadge(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

// One row of the shortage list: the product, the requested quantity, the stock with its colour,
// the reorder-limit badge, the purchase-order count, the note, the creator and the row's actions.
// Holds no state of its own; setData redraws it for another row or selection.
class ShortageItemCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggle, edit, remove;
    };
    ShortageItemCard(ShortageItemModel row, bool selected, bool selectionMode, Actions actions, bool chainStockAvailable,
                     QWidget *parent = nullptr);

    void setData(ShortageItemModel row, bool selected, bool selectionMode, Actions actions, bool chainStockAvailable);
    const ShortageItemModel &row() const { return row_; }

    // Whole numbers without decimals, others with two: 3, 2.50.
    static QString numberText(double value);
    static bool limitReached(const ShortageItemModel &row);
    // Red at 0 or below, the secondary text colour above.
    static QColor stockColour(double currentQuantity);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    ShortageItemModel row_;
    bool selected_ = false;
    bool selectionMode_ = false;
    Actions actions_;
    bool chainStock_ = false;
    bool desktop_ = true;
    bool longPressFired_ = false;
    QTimer *longPress_ = nullptr;
    QWidget *content_ = nullptr;
};

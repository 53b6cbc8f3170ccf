#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

class OrganizationProductsController;
class QFrame;
class QToolButton;
class QVBoxLayout;

// Where a floating panel of the catalogue's title row opens: below its button when there is room
// (170), else above it, else on the side with more room; shifted before the button's start and kept
// 8 from the window's edges.
struct CatalogPanelPlacement {
    QRectF button;      // in window coordinates
    QSizeF screen;      // the window's size
    bool rightToLeft = false;
    double topInset = 0, bottomInset = 0;
    double width = 200;  // W
    double heightCap = 300; // H

    QPointF topLeft() const;
};

// A floating panel over the whole window: a transparent layer that closes it on a tap outside its
// options, and the raised card at the computed place. Created hidden; the screen shows it.
class CatalogPanelLayer : public QWidget {
    Q_OBJECT
public:
    CatalogPanelLayer(QWidget *window, QPointF topLeft, double width, double heightCap, std::function<void()> onClose);
    QFrame *card() const { return card_; }
    QVBoxLayout *body() const { return body_; }
    // A header line with an optional widget at its far end, then a divider.
    void setHeader(const QString &text, QWidget *trailing = nullptr);
    // A full-width option row (padding 16 × 12); the row is returned for its contents.
    QWidget *addOption(const QString &objectName, const QString &lead, const QString &text, const QString &trail,
                       QColor textColor, bool bold, std::function<void()> onTap);
    void clearOptions();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *card_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QVBoxLayout *options_ = nullptr;
    std::function<void()> onClose_;
};

class FilterOverlayWidget {
public:
    static constexpr double kWidth = 220, kHeightCap = 300;
    static QToolButton *buildButton(QWidget *context, OrganizationProductsController *controller, std::function<void()> onTap);
    // Repaints the button's highlight after a filter change.
    static void paintButton(QToolButton *button, OrganizationProductsController *controller);
    static CatalogPanelLayer *show(QWidget *button, QWidget *context, OrganizationProductsController *controller,
                                   std::function<void()> onClose);
};

class SortOverlayWidget {
public:
    static constexpr double kWidth = 200, kHeightCap = 300;
    static QToolButton *buildButton(QWidget *context, std::function<void()> onTap);
    static CatalogPanelLayer *show(QWidget *button, QWidget *context, OrganizationProductsController *controller,
                                   std::function<void()> onClose);
};

class PrintOverlayWidget {
public:
    static constexpr double kWidth = 200, kHeightCap = 250;
    static QToolButton *buildButton(QWidget *context, std::function<void()> onTap);
    static CatalogPanelLayer *show(QWidget *button, QWidget *context, std::function<void()> onClose,
                                   std::function<void(const QString &value)> onChoice);
};

// The active stock filters as removable chips, with "Clear All" from two chips on; no space at all
// while no filter is on.
class _ActiveFilterChips : public QWidget {
    Q_OBJECT
public:
    _ActiveFilterChips(OrganizationProductsController *controller, int sidePadding, QWidget *parent = nullptr);
};

// The placement of a panel for a button of a shown window.
CatalogPanelPlacement catalogPanelPlacementFor(QWidget *button, double width, double heightCap);

#pragma once

#include "models/organization_products/organization_product_model.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QString>

#include <functional>

class QBoxLayout;
class QToolButton;

// The word of a stockStatus value in the interface language, as the card's pill and the export show it.
QString catalogStatusText(const QString &stockStatus);

// One row of the catalogue list and of the scan results: picture, name, stock status, quantity,
// cost and expiry, and the row's tiles (edit under review, stock by storage, edit).
class ProductCard : public QFrame {
    Q_OBJECT
public:
    struct Args {
        OrganizationProductModel product;
        std::function<void()> onTap;
        std::function<void()> onEdit; // none: no edit tile
        bool stockBreakdownAllowed = false;
        bool awaitingReview = false;
        std::function<void()> onPendingReview;
    };
    explicit ProductCard(Args args, QWidget *parent = nullptr);

    const OrganizationProductModel &product() const { return args_.product; }

    // The look of the cards, set once on the widget that holds a list of them (one style sheet for
    // the list rather than one per card).
    static QString styleSheet();

    // A date up to 90 days ahead, or already past.
    static bool _isNearExpiry(const QDateTime &date);
    static QString _fmtDate(const QDateTime &date);
    // The cost chip's amount: the cost price, else the average cost, else the last purchase cost.
    static std::optional<double> chipCost(const OrganizationProduct &product);
    // Text colour and background of the status pill.
    static std::pair<QColor, QColor> _statusColors(const QString &stockStatus);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QToolButton *tile(const QString &objectName, const QString &glyph, QColor color, std::function<void()> action);

    Args args_;
};

// The "Inventory Overview" panel: total products and value, the low-stock and expiring counts that
// switch their filters, and the out-of-stock banner.
class ProductStatsWidget : public QFrame {
    Q_OBJECT
public:
    struct Args {
        qint64 totalCount = 0, lowStockCount = 0, expiringCount = 0, outOfStockCount = 0;
        double totalValue = 0;
        std::function<void()> onLowStock, onExpiringSoon, onOutOfStock;
        bool lowStockActive = false, expiringActive = false, outOfStockActive = false;
        // Off while the list is still coming: the counts and the value read "…" and switch nothing.
        bool countsKnown = true;
    };
    explicit ProductStatsWidget(Args args, QWidget *parent = nullptr);

private:
    QWidget *_buildStatCard(const QString &objectName, QColor color, const QString &glyph, const QString &label,
                            const QString &value, std::function<void()> onTap, bool active = false);
};

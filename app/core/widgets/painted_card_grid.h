#pragma once

#include "core/widgets/card_grid_geometry.h"

#include <QWidget>

class QPainter;

// A grid of cards painted by one widget (no widget per card): perRow cards of one height to a row,
// gap apart, the first of a row at its start (the right in right-to-left). The grid is as high as its
// rows; only the cards an exposed area crosses are painted. The pointing hand shows over a card, and
// a press and release on the same card is a tap on it.
class PaintedCardGrid : public QWidget {
    Q_OBJECT
public:
    explicit PaintedCardGrid(int gap, QWidget *parent = nullptr);

    // The cards shown.
    virtual int count() const = 0;
    virtual int cardHeight() const = 0;
    int perRow() const { return perRow_; }
    int gap() const { return gap_; }
    // Where the card of this index stands, in the grid's coordinates.
    QRect cardRect(int index) const { return geometry().cardRect(index); }
    // The card under the point; -1 for none.
    int indexAt(const QPoint &point) const { return geometry().indexAt(point, count()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    // Takes the height of the rows after the cards, their height or perRow changed, and repaints.
    void relayout(int perRow);
    void relayout() { relayout(perRow_); }
    virtual void paintCard(QPainter &p, const QRect &r, int index) const = 0;
    virtual void tapCard(int index) = 0;

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CardGridGeometry geometry() const;

    int gap_;
    int perRow_ = 1;
    int pressed_ = -1;
};

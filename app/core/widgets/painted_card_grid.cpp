/*
 * Lays out, paints and takes taps for a grid of cards whose count, height, look and tap action
 * come from a subclass. relayout stores the cards per row and fixes the widget's height. Painting
 * and hit testing then both go through a CardGridGeometry built afresh from the current width and
 * direction, so what is drawn and what is tapped agree. A press records a card's index, and the
 * release compares against it.
 */
#include "core/widgets/painted_card_grid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

PaintedCardGrid::PaintedCardGrid(int gap, QWidget *parent) : QWidget(parent), gap_(gap)
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PaintedCardGrid::heightForWidth(int) const
{
    // Rounds up, so a part-filled last row counts: 7 cards at 3 to a row give (7 + 2) / 3 = 3
    // rows. Cards 100 high with a gap of 10 then take 3 * 100 + 2 * 10 = 320.
    const int rows = (count() + perRow_ - 1) / perRow_;
    return rows == 0 ? 0 : rows * cardHeight() + (rows - 1) * gap_;
}

QSize PaintedCardGrid::sizeHint() const { return {400, heightForWidth(400)}; }

void PaintedCardGrid::relayout(int perRow)
{
    // At least 1, because heightForWidth divides by it.
    perRow_ = std::max(1, perRow);
    setFixedHeight(heightForWidth(width()));
    update();
}

CardGridGeometry PaintedCardGrid::geometry() const
{
    return {width(), perRow_, cardHeight(), gap_, layoutDirection() == Qt::RightToLeft};
}

void PaintedCardGrid::paintEvent(QPaintEvent *event)
{
    if (count() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the rows the exposed area crosses.
    const CardGridGeometry grid = geometry();
    const auto [first, last] = grid.crossedBy(event->rect(), count());
    for (int i = first; i <= last; ++i) {
        // Each card gets its own saved state, so a pen, font or clip set in paintCard does not
        // carry over to the next card.
        p.save();
        paintCard(p, grid.cardRect(i), i);
        p.restore();
    }
}

void PaintedCardGrid::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(indexAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void PaintedCardGrid::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    if (pressed_ < 0)
        return QWidget::mousePressEvent(event);
    event->accept();
}

void PaintedCardGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before any return, so a press counts for one release at most, even when that release
    // is off the card.
    const int pressed = std::exchange(pressed_, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || indexAt(event->position().toPoint()) != pressed)
        return QWidget::mouseReleaseEvent(event);
    tapCard(pressed);
}

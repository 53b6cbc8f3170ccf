#pragma once

#include "core/widgets/item_list_layout.h"

#include <QRect>
#include <QSize>

class QWidget;

// Stacks its widgets top to bottom, each at its own height and the whole width. A list that only
// grows keeps the rows it has in place: while the space around it has not grown yet, a new row
// overflows instead of squeezing every row above it (which would lay each of them out twice).
class GrowingColumnLayout : public ItemListLayout {
public:
    GrowingColumnLayout(QWidget *parent, int spacing);
    QSize sizeHint() const override { return total(width()); }
    // As wide as its widest row can be made, as a box column is: a row that would like more width
    // does not widen the column (and every row beside it) past the room it is given.
    QSize minimumSize() const override { return total(width(), true); }
    // As high as its rows: spare height around the list stays below it, as with a column of cards.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return false; }
    void setGeometry(const QRect &rect) override;

    // Where a widget about to join the end of the column will be placed: showing it before the
    // next layout pass would draw it over the rows at the top for one frame, and then uncover them.
    QRect placeAtEnd(QWidget *widget) const;

private:
    // The width the rows stand at. An invalidation clears the geometry, and a row's height depends on
    // its width (a name that wraps): measured at no width, a tall row would overflow what follows.
    int width() const { return geometry().width() > 0 ? geometry().width() : placedWidth_; }
    int placedWidth_ = 0;
    static int heightOf(QLayoutItem *item, int width);
    QSize total(int width, bool minimumWidth = false) const;
};

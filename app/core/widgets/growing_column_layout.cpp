/*
 * Measures and places the rows of a column. setGeometry() and total() both take heights from
 * heightOf(), so the size asked for matches the space used, and both skip items that report
 * themselves empty.
 */
#include "core/widgets/growing_column_layout.h"

#include <QWidget>

#include <algorithm>

GrowingColumnLayout::GrowingColumnLayout(QWidget *parent, int spacing) : ItemListLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

void GrowingColumnLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    placedWidth_ = std::max(0, rect.width());
    int y = rect.top();
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const int h = heightOf(item, rect.width());
        item->setGeometry(QRect(rect.left(), y, rect.width(), h));
        y += h + spacing();
    }
}

QRect GrowingColumnLayout::placeAtEnd(QWidget *widget) const
{
    const QRect area = geometry();
    int y = area.top();
    // The widget may already be in the list, so its own old place is left out. QRect::bottom() is
    // top + height - 1, hence the + 1: a row at 0, 20 high, with spacing 8 puts the next at 28.
    for (QLayoutItem *item : items_)
        if (!item->isEmpty() && item->widget() != widget)
            y = std::max(y, item->geometry().bottom() + 1 + spacing());
    const int w = area.width();
    const int h = widget->hasHeightForWidth() && w > 0 ? widget->heightForWidth(w) : widget->sizeHint().height();
    return {area.left(), y, w, h};
}

int GrowingColumnLayout::heightOf(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() && width > 0 ? item->heightForWidth(width) : item->sizeHint().height();
}

QSize GrowingColumnLayout::total(int width, bool minimumWidth) const
{
    int h = 0, w = 0, shown = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        h += heightOf(item, width);
        w = std::max(w, minimumWidth ? item->minimumSize().width() : item->sizeHint().width());
        ++shown;
    }
    // Gaps stand only between shown rows: three of 20 with spacing 8 give 60 + 16 = 76.
    return {w, h + std::max(0, shown - 1) * spacing()};
}

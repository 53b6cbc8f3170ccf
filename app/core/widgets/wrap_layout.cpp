/*
 * Flows items into lines through one routine, arrange(), which serves both measuring and placing.
 * heightForWidth() runs it without moving anything and setGeometry() runs it to place the items,
 * so both break lines by the same rule.
 */
#include "core/widgets/wrap_layout.h"

#include <QStyle>
#include <QWidget>

WrapLayout::WrapLayout(QWidget *parent, int spacingAcross, int spacingDown)
    : ItemListLayout(parent), across_(spacingAcross), down_(spacingDown)
{
    setContentsMargins(0, 0, 0, 0);
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize WrapLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : items_) {
        const QSize s = item->sizeHint();
        // The gap is added only once some width has accumulated: widths 40 and 30 with a gap of 6
        // give 76.
        width += (width ? across_ : 0) + s.width();
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

// Wrapping can give an item a line to itself, so the largest single minimum is enough.
QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    // Lines of items, each placed once its line is complete so that it can be aligned.
    struct Line {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    // Starting with one empty line keeps lines.last() valid; if no item fills it, the placing loop
    // skips it.
    QList<Line> lines(1);
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to its width; the placing loop must apply the same
        // bound.
        const QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        Line &line = lines.last();
        const int needed = line.items.isEmpty() ? s.width() : line.width + across_ + s.width();
        // In a width of 100 with gaps of 6, items of 40 and 50 need 96 and share a line; a further
        // 20 would need 122 and starts the next one.
        if (!line.items.isEmpty() && needed > area.width()) {
            lines.append(Line{{item}, s.width(), s.height()});
            continue;
        }
        line.items << item;
        line.width = needed;
        line.height = std::max(line.height, s.height());
    }
    int y = area.y();
    for (const Line &line : lines) {
        if (line.items.isEmpty())
            continue;
        int x = 0;
        if (lineAlignment_ & Qt::AlignHCenter)
            x = (area.width() - line.width) / 2;
        for (QLayoutItem *item : line.items) {
            const QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
            if (apply) {
                // x counts from the leading edge. QRect::right() is one less than the true edge,
                // hence the + 1.
                const int left = rtl ? area.right() + 1 - x - s.width() : area.x() + x;
                item->setGeometry(QRect(left, y + (line.height - s.height()) / 2, s.width(), s.height()));
            }
            x += s.width() + across_;
        }
        y += line.height + down_;
    }
    // Each line added a gap below itself, so the last one is taken off: two lines of 20 with a gap
    // of 6 give 46, plus margins.
    return y - area.y() - (y > area.y() ? down_ : 0) + m.top() + m.bottom();
}

#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <utility>

// Where the cards of a grid painted by one widget stand: perRow cards of one height to a row, gap
// apart on both axes, the first of a row at its start (the right in right-to-left).
struct CardGridGeometry {
    int width = 0;
    int perRow = 1;
    int cardHeight = 0;
    int gap = 0;
    bool rightToLeft = false;

    QRect cardRect(int index) const
    {
        const int cardWidth = (width - (perRow - 1) * gap) / perRow;
        const int row = index / perRow;
        const int column = rightToLeft ? perRow - 1 - index % perRow : index % perRow;
        return {column * (cardWidth + gap), row * (cardHeight + gap), cardWidth, cardHeight};
    }
    // The card of count under the point; -1 for none (a gap or past the last).
    int indexAt(const QPoint &point, int count) const
    {
        const int row = point.y() / (cardHeight + gap);
        for (int column = 0; column < perRow; ++column) {
            const int index = row * perRow + column;
            if (index >= 0 && index < count && cardRect(index).contains(point))
                return index;
        }
        return -1;
    }
    // The first and last card of count in the rows a band crosses (first > last for none).
    std::pair<int, int> crossedBy(const QRect &band, int count) const
    {
        const int step = cardHeight + gap;
        const int first = std::max(0, band.top() / step) * perRow;
        const int last = std::min(count - 1, (band.bottom() / step + 1) * perRow + perRow - 1);
        return {first, last};
    }
};

#pragma once

// Where a widget's picture holds dark ink (letters, glyphs, icons), column by column: a text drawn far
// from its icon, or two texts drawn over one another in a box sized for both, leave a wide gap.

#include <QImage>

#include <algorithm>
#include <vector>

// The columns with a pixel darker than `lightest` (grey level) between rows top and bottom.
inline std::vector<int> inkedColumns(const QImage &image, int top, int bottom, int lightest = 200)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
            if (qGray(image.pixel(x, y)) < lightest) {
                columns.push_back(x);
                break;
            }
    return columns;
}

// The widest run of columns without ink between the first and the last inked one.
inline int widestInkGap(const std::vector<int> &columns)
{
    int widest = 0;
    for (size_t i = 1; i < columns.size(); ++i)
        widest = std::max(widest, columns[i] - columns[i - 1] - 1);
    return widest;
}

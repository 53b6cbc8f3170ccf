/*
 * Measures how much height the wrapped axis labels of a chart need. Each label is laid out at the
 * width chartLabelWidth gives for the screen, and the tallest one plus the padding is the result;
 * without labels it is the padding alone.
 */
#include "core/utils/charts_calculate_bottom.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

double chartLabelWidth(double screenWidth)
{
    if (screenWidth > 1000)
        return 150;
    // A width of 1000 gives 120, cut to 100; 300 gives 36, raised to 40.
    return std::clamp(screenWidth * 0.12, 40.0, 100.0);
}

double calculateResponsiveBottomSize(double screenWidth, const QFont &labelFont, const QStringList &labels,
                                     double padding)
{
    const double width = chartLabelWidth(screenWidth);
    double tallest = 0;
    for (const QString &label : labels) {
        QTextLayout layout(label, labelFont);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double height = 0;
        // Text beyond the third line adds no height.
        for (int lines = 0; lines < 3; ++lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        tallest = std::max(tallest, height);
    }
    return tallest + padding;
}

/*
 * Paints a chart's grid, border, axis texts and frame on a transparent layer above the plot. Marks
 * are stored in chart values and turned into pixels by the toWidget callback during each paint, so
 * they follow the plot's current geometry. Painting goes from grid to border to texts, with the
 * dashed frame last and on top.
 */
#include "views/reports/widgets/charts/chart_marks_overlay.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

QList<double> ChartMarks::positionBoundaries(int count)
{
    // Gives one edge more than there are positions: a count of 3 yields −0.5, 0.5, 1.5 and 2.5,
    // and a count of 0 only −0.5.
    QList<double> out;
    for (int k = 0; k <= count; ++k)
        out << k - 0.5;
    return out;
}

// The callback must not be empty, since painting calls it to place lines and texts.
ChartMarksOverlay::ChartMarksOverlay(std::function<QPointF(QPointF)> toWidget, QWidget *parent)
    : QWidget(parent), toWidget_(std::move(toWidget))
{
    setObjectName(QStringLiteral("chartMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChartMarksOverlay::setMarks(ChartMarks marks)
{
    marks_ = std::move(marks);
    update();
}

void ChartMarksOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double plotRight = width();
    if (!marks_.dashedGrid.isEmpty()) {
        QPen dashed(marks_.gridColor, 1);
        // Dash lengths are counted in pen widths, so they equal pixels only while the pen is 1
        // wide.
        dashed.setDashPattern({5, 5});
        p.setPen(dashed);
        for (const double value : std::as_const(marks_.dashedGrid)) {
            const double y = toWidget_(QPointF(0, value)).y();
            p.drawLine(QPointF(marks_.leftReserve, y), QPointF(plotRight, y));
        }
    }
    // Solid grid lines are 1 px rectangles on whole pixels: filled at once, where a stroked line of
    // a translucent colour goes through the slow path.
    const int left = int(std::lround(marks_.leftReserve));
    for (const double value : std::as_const(marks_.solidGrid))
        p.fillRect(QRect(left, int(std::lround(toWidget_(QPointF(0, value)).y())), int(plotRight) - left, 1), marks_.gridColor);
    if (!marks_.verticalGrid.isEmpty()) {
        const int top = int(std::lround(toWidget_(QPointF(0, marks_.gridTop)).y()));
        const int bottom = int(std::lround(toWidget_(QPointF(0, 0)).y()));
        for (const double position : std::as_const(marks_.verticalGrid))
            p.fillRect(QRect(int(std::lround(toWidget_(QPointF(position, 0)).x())), top, 1, std::max(0, bottom - top)), marks_.gridColor);
    }
    if (marks_.bottomBorder) {
        const double y = toWidget_(QPointF(0, 0)).y();
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(marks_.leftReserve, y), QPointF(plotRight, y));
    }
    p.setFont(marks_.font);
    p.setPen(marks_.textColor);
    const QFontMetricsF metrics(marks_.font);
    const double lineHeight = metrics.height();
    for (const auto &[value, text] : std::as_const(marks_.left)) {
        const double y = std::clamp(toWidget_(QPointF(0, value)).y() - lineHeight / 2, 0.0, std::max(0.0, height() - lineHeight));
        p.drawText(QRectF(0, y, std::max(0.0, marks_.leftReserve - 6), lineHeight), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    for (const auto &[position, text] : std::as_const(marks_.bottom)) {
        const QPointF at = toWidget_(QPointF(position, 0));
        // The extra 4 px leave slack around the text, and short texts still get a box 20 wide,
        // centred on the position.
        const double w = std::max(metrics.horizontalAdvance(text) + 4, 20.0);
        p.drawText(QRectF(at.x() - w / 2, at.y() + 4, w, lineHeight), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    DashedBorderPainter(marks_.leftReserve, marks_.frameBottomInset).paint(p, size());
}

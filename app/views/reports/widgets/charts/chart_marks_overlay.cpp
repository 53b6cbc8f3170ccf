#include "views/reports/widgets/charts/chart_marks_overlay.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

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
        dashed.setDashPattern({5, 5});
        p.setPen(dashed);
        for (const double value : std::as_const(marks_.dashedGrid)) {
            const double y = toWidget_(QPointF(0, value)).y();
            p.drawLine(QPointF(marks_.leftReserve, y), QPointF(plotRight, y));
        }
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
        const double w = std::max(metrics.horizontalAdvance(text) + 4, 20.0);
        p.drawText(QRectF(at.x() - w / 2, at.y() + 4, w, lineHeight), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    DashedBorderPainter(marks_.leftReserve, marks_.frameBottomInset).paint(p, size());
}

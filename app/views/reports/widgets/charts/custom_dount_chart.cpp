/*
 * Puts a pie canvas in an aspect-ratio box and sizes both by the window's width, not the widget's
 * own. The box asks for its ratio through a callback, while the hole radius is pushed into the
 * canvas at construction and again on every resize.
 */
#include "views/reports/widgets/charts/custom_dount_chart.h"

#include "views/reports/widgets/charts/pie_chart_canvas.h"

#include "core/utils/responsive.h"

CustomDonutChart::CustomDonutChart(QList<PieChartSectionData> sections, QWidget *parent)
    : AspectRatioBox(new PieChartCanvas(std::move(sections), 0), [](const QWidget *w) { return aspectRatioFor(Responsive::windowWidth(w)); },
                     parent)
{
    setObjectName(QStringLiteral("CustomDonutChart"));
    // The child is the canvas handed to the base constructor, so the cast holds.
    canvas_ = static_cast<PieChartCanvas *>(child());
    canvas_->setHoleRadius(holeRadiusFor(Responsive::windowWidth(this)));
}

double CustomDonutChart::holeRadiusFor(double windowWidth)
{
    return Responsive::isLargeScreen(windowWidth) ? 40 : 20;
}

double CustomDonutChart::aspectRatioFor(double windowWidth)
{
    return Responsive::isLargeScreen(windowWidth) ? 1.5 : 1.9;
}

void CustomDonutChart::resizeEvent(QResizeEvent *event)
{
    canvas_->setHoleRadius(holeRadiusFor(Responsive::windowWidth(this)));
    AspectRatioBox::resizeEvent(event);
}

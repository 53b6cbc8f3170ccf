/*
 * Wraps one PieChartCanvas in a layout without margins, so the chart fills the widget;
 * setSections() passes new sections to that same canvas instead of building another.
 */
#include "views/reports/widgets/charts/basic_pie_chart.h"

#include "views/reports/widgets/charts/pie_chart_canvas.h"

#include <QVBoxLayout>

BasicPieChart::BasicPieChart(QList<PieChartSectionData> sections, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BasicPieChart"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    canvas_ = new PieChartCanvas(std::move(sections), 0, this);
    box->addWidget(canvas_);
}

void BasicPieChart::setSections(QList<PieChartSectionData> sections)
{
    canvas_->setSections(std::move(sections));
}

/*
 * Draws pie and donut sections through Qt Charts. The values are first turned into angles, then
 * each drawn section becomes its own pie series limited to its angles, and last the pixel radii
 * are converted into the relative sizes that Qt Charts expects. New sections go through all these
 * steps, while a new hole radius or widget size repeats only the last.
 */
#include "views/reports/widgets/charts/pie_chart_canvas.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>

PieChartCanvas::PieChartCanvas(QList<PieChartSectionData> sections, double holeRadius, QWidget *parent)
    : QWidget(parent), sections_(std::move(sections)), holeRadius_(std::max(0.0, holeRadius))
{
    setObjectName(QStringLiteral("pieChartCanvas"));
    chart_ = newReportChart(animationMs(), QEasingCurve::Linear);
    view_ = newReportChartView(chart_, QStringLiteral("pieChartView"), this);
    rebuild();
}

// Returned by reference so that it can be changed, but the constructor reads it once: a new value
// reaches only canvases created afterwards.
int &PieChartCanvas::animationMs()
{
    static int ms = 150;
    return ms;
}

double PieChartCanvas::sectionRadius(const PieChartSectionData &section)
{
    return section.radius > 0 ? section.radius : 40;
}

// Values 1, 0, 3 sum to 4 and give {0, 0, 90} and {2, 90, 360}: the skipped section leaves no gap,
// and index still points into the given list.
QList<PieChartCanvas::Segment> PieChartCanvas::segments(const QList<PieChartSectionData> &sections)
{
    double sum = 0;
    for (const PieChartSectionData &s : sections)
        if (s.value > 0)
            sum += s.value;
    QList<Segment> out;
    if (sum <= 0)
        return out;
    double at = 0;
    for (int i = 0; i < sections.size(); ++i) {
        const double value = sections.at(i).value;
        // Written as a negation so that NaN is skipped too, as it is in the sum above.
        if (!(value > 0))
            continue;
        const double span = 360.0 * value / sum;
        out << Segment{i, at, at + span};
        at += span;
    }
    if (!out.isEmpty())
        out.last().endAngle = 360; // the last segment closes the circle whatever the rounding
    return out;
}

void PieChartCanvas::setSections(QList<PieChartSectionData> sections)
{
    sections_ = std::move(sections);
    rebuild();
}

void PieChartCanvas::setHoleRadius(double radius)
{
    holeRadius_ = std::max(0.0, radius);
    fitRadii();
}

void PieChartCanvas::rebuild()
{
    chart_->removeAllSeries();
    for (const Segment &seg : segments(sections_)) {
        const PieChartSectionData &s = sections_.at(seg.index);
        auto *series = new QPieSeries;
        // The name carries the section index to fitRadii, because skipped sections make a series'
        // position in the chart differ from its index.
        series->setObjectName(QStringLiteral("pieSection_%1").arg(seg.index));
        series->setPieStartAngle(seg.startAngle);
        series->setPieEndAngle(seg.endAngle);
        // The only slice of its series, so any positive value fills the whole span between the two
        // angles.
        QPieSlice *slice = series->append(s.title, 1);
        slice->setColor(s.color);
        slice->setBorderColor(s.color);
        slice->setBorderWidth(0);
        slice->setLabelVisible(!s.title.isEmpty());
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        chart_->addSeries(series);
    }
    fitRadii();
}

void PieChartCanvas::fitRadii()
{
    // 1 px kept free on each side so that the edge's antialiasing is not cut off.
    const double diameter = std::min(width(), height()) - 2;
    if (diameter <= 0)
        return;
    for (QAbstractSeries *abstract : chart_->series()) {
        auto *series = static_cast<QPieSeries *>(abstract);
        const int index = series->objectName().section(QLatin1Char('_'), 1).toInt();
        const double outer = holeRadius_ + sectionRadius(sections_.value(index));
        // Sizes are fractions of the available diameter. In a 202 px square the diameter is 200; a
        // hole radius of 30 and a ring of 40 give 140 / 200 = 0.7 for the pie and 60 / 200 = 0.3
        // for the hole. A ring too large for the widget is held at 1.0, and the hole never exceeds
        // the pie.
        const double pie = std::min(1.0, 2 * outer / diameter);
        series->setPieSize(pie);
        series->setHoleSize(std::min(pie, 2 * holeRadius_ / diameter));
    }
}

void PieChartCanvas::resizeEvent(QResizeEvent *event)
{
    view_->setGeometry(rect());
    fitRadii();
    QWidget::resizeEvent(event);
}

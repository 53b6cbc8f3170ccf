/*
 * Draws a smoothed line with its shade, shadow and dots through Qt Charts, and lays an overlay on
 * top for the axis texts, the grid and the frame. The constructor builds series, axes and marks
 * once from the arguments. resizeEvent then fixes the plot rectangle that the chart and toWidget
 * share, which keeps the overlay's marks on the chart's values at any size.
 */
#include "views/reports/widgets/charts/custom_flipped_line_chart.h"

#include "views/reports/widgets/charts/chart_marks_overlay.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

namespace {

constexpr double kBottomReserve = 22;
constexpr double kFrameBottom = 30;
constexpr double kTopGap = 8;

} // namespace

ReversedYAxisChart::ReversedYAxisChart(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("ReversedYAxisChart"));
    // A top of zero or less becomes 1, so the axis range is never empty; toWidget repeats this
    // fallback and has to stay in step with it.
    const double top = args_.maxY > 0 ? args_.maxY : 1;
    const QColor colour = seriesColor();
    chart_ = newReportChart(animationMs(), QEasingCurve::InOutBounce);

    // The dots stand on the points themselves, the lines and the shade follow the curve; the curve
    // passes through every point, so the dots lie on it.
    const QList<QPointF> points = plottedPoints(args_);
    const QList<QPointF> curve = smoothCurve(points, 0.5);

    // The shade below the main line, cut off at 0, fading downwards.
    auto *upper = new QLineSeries;
    for (const QPointF &p : curve)
        upper->append(p.x(), std::max(0.0, p.y()));
    auto *shade = new QAreaSeries(upper);
    upper->setParent(shade);  // an area series does not own its bounds
    shade->setObjectName(QStringLiteral("lineShade"));
    QLinearGradient fade(0, 0, 0, 1);
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, withOpacity(colour, 0.4));
    fade.setColorAt(1, withOpacity(colour, 0));
    shade->setBrush(fade);
    shade->setPen(Qt::NoPen);

    // The faint shadow line: 40 % opacity, widened and softened as its drop shadow.
    auto *shadow = new QLineSeries;
    shadow->setObjectName(QStringLiteral("lineShadow"));
    shadow->append(curve);
    shadow->setPen(QPen(withOpacity(colour, 0.4), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    auto *line = new QLineSeries;
    line->setObjectName(QStringLiteral("lineMain"));
    line->append(curve);
    line->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    auto *dots = new QScatterSeries;
    dots->setObjectName(QStringLiteral("lineDots"));
    dots->append(points);
    dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    dots->setMarkerSize(8);
    dots->setColor(Qt::white);
    dots->setBorderColor(colour);
    dots->setPen(QPen(colour, 2));

    auto *x = new QValueAxis;
    const int count = std::max(1, int(args_.bottomLabels.size()));
    // Each label owns a slot one unit wide centred on its index: four labels give -0.5 to 3.5.
    x->setRange(-0.5, count - 0.5);
    x->setLabelsVisible(false);
    x->setLineVisible(false); // the marks draw the border and the grid along the fixed plot
    x->setGridLineVisible(false);
    auto *y = new QValueAxis;
    y->setRange(0, top);
    y->setLabelsVisible(false);
    y->setLineVisible(false);
    y->setGridLineVisible(false);
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    // A series can only be attached to axes once it and they are in the chart. The list order is
    // also the painting order, from the shade at the back to the dots in front.
    for (QAbstractSeries *s : std::initializer_list<QAbstractSeries *>{shade, shadow, line, dots}) {
        chart_->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }

    auto *view = newReportChartView(chart_, QStringLiteral("lineChartView"), this);
    view_ = view;

    // The marks are given in axis values and turned into pixels through this callback, so a resize
    // needs no new marks.
    marks_ = new ChartMarksOverlay([this](QPointF v) { return toWidget(v); }, this);
    ChartMarks marks;
    marks.left = leftLabels(args_.maxY);
    for (int i = 0; i < args_.bottomLabels.size(); ++i)
        marks.bottom << qMakePair(double(i), bottomLabelAt(i, args_.bottomLabels));
    for (const auto &[value, text] : std::as_const(marks.left))
        marks.solidGrid << value;
    marks.verticalGrid = ChartMarks::positionBoundaries(count);
    marks.gridTop = top;
    marks.gridColor = CustomBarChart::gridColor();
    marks.leftReserve = args_.leftLabelReserve;
    marks.frameBottomInset = kFrameBottom;
    marks.font = appFont(12, 400);
    marks.textColor = withOpacity(ColorsManager::blackText(), 0.7);
    marks_->setMarks(marks);
}

QColor ReversedYAxisChart::seriesColor()
{
    return argb(0xFF8979FF);
}

// Returned by reference so that it can be changed; the constructor reads it once, so a change
// reaches only charts built afterwards.
int &ReversedYAxisChart::animationMs()
{
    static int ms = 300;
    return ms;
}

QList<QPointF> ReversedYAxisChart::plottedPoints(const Args &args)
{
    if (args.keepOrientation.value_or(true))
        return args.points;
    // Mirrors the values within the axis: with maxY 10, a y of 3 becomes 7.
    QList<QPointF> out;
    out.reserve(args.points.size());
    for (const QPointF &p : args.points)
        out << QPointF(p.x(), args.maxY - p.y());
    return out;
}

QList<QPair<double, QString>> ReversedYAxisChart::leftLabels(double top)
{
    // Written as a negation so that NaN also ends here, with a single "0".
    if (!(top > 0))
        return {qMakePair(0.0, QStringLiteral("0"))};
    QList<QPair<double, QString>> out;
    const double step = top / 5;
    // Six evenly spaced values whose texts drop the fraction while the positions keep it: a top of
    // 12 gives steps of 2.4 and the texts 0, 2, 4, 7, 9, 12.
    for (int i = 0; i <= 5; ++i)
        out << qMakePair(i * step, QString::number(qint64(std::trunc(i * step))));
    return out;
}

QString ReversedYAxisChart::bottomLabelAt(double value, const QStringList &labels)
{
    if (!std::isfinite(value))
        return {};
    // Only values at or barely above a whole number get a text: 2.005 gives label 2, while 2.5 and
    // 1.99 give none.
    if (value - std::floor(value) > 0.01)
        return {};
    const qint64 index = std::llround(value);
    return index >= 0 && index < labels.size() ? labels.at(int(index)) : QString();
}

// Joins the points with cubic Bézier stretches, each sampled at equal steps of t; n points give 1
// + (n - 1) * samplesPerStretch results.
QList<QPointF> ReversedYAxisChart::smoothCurve(const QList<QPointF> &points, double smoothness, int samplesPerStretch)
{
    if (points.size() < 2)
        return points;
    QList<QPointF> out{points.first()};
    QPointF carry(0, 0);
    for (int i = 1; i < points.size(); ++i) {
        const QPointF previous = points.at(i - 1);
        const QPointF current = points.at(i);
        const QPointF next = points.at(std::min<int>(i + 1, int(points.size()) - 1));
        const QPointF c1 = previous + carry;
        // The handle at a point runs parallel to the line between its neighbours and serves both
        // stretches meeting there, so the curve has no kink. For (0,0), (1,10), (2,0) and
        // smoothness 0.5 it is (0.5, 0): c2 is (0.5, 10), and the next c1 is (1.5, 10).
        carry = (next - previous) / 2 * smoothness;
        const QPointF c2 = current - carry;
        for (int k = 1; k <= samplesPerStretch; ++k) {
            const double t = double(k) / samplesPerStretch, u = 1 - t;
            out << u * u * u * previous + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * current;
        }
    }
    return out;
}

// Must map as the axes do: with four labels, x 0 falls at 0.5 / 4 of the plot's width, and y grows
// upwards from the bottom.
QPointF ReversedYAxisChart::toWidget(QPointF value) const
{
    // The plot as fixed on the chart (asking the chart for it costs a layout pass per call).
    const QRectF &plot = plot_;
    const double top = args_.maxY > 0 ? args_.maxY : 1;
    const int count = std::max(1, int(args_.bottomLabels.size()));
    const double x = plot.left() + plot.width() * (value.x() + 0.5) / count;
    const double y = plot.bottom() - plot.height() * value.y() / top;
    return QPointF(x, y);
}

void ReversedYAxisChart::resizeEvent(QResizeEvent *event)
{
    view_->setGeometry(rect());
    // At least 1 px each way, so a tiny widget still has a plot; a height of 300 leaves 300 - 8 -
    // 22 = 270.
    plot_ = QRectF(args_.leftLabelReserve, kTopGap, std::max(1.0, width() - args_.leftLabelReserve),
                   std::max(1.0, height() - kTopGap - kBottomReserve));
    chart_->setPlotArea(plot_);
    marks_->setGeometry(rect());
    marks_->raise();
    QWidget::resizeEvent(event);
}

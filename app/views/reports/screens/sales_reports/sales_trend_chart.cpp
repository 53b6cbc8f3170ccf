/*
 * Draws one or two lists of daily values as lines in a Qt chart and names the hovered day in a
 * tooltip. The constructor does all the drawing, once: it measures both lists with axesFor, turns
 * the result into two category axes, then adds the series and hooks up their hover signals. The
 * static helpers hold the arithmetic and the texts and touch no widget. A point's x is its
 * position in its list, so the two lines share slots by index and not by date.
 */
#include "views/reports/screens/sales_reports/sales_trend_chart.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QLineSeries>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGreen = QColor::fromRgba(0xFF22C55E);
const QColor kBlue = QColor::fromRgba(0xFF2563EB);
const QColor kLightBlue = QColor::fromRgba(0xFF60A5FA);

// The caller owns the returned line until it is added to a chart, which then takes it over. Dots
// are decided per line: 31 points show them, 32 do not.
QLineSeries *lineOf(const QList<SalesChartPointModel> &points, const QColor &color)
{
    auto *line = new QLineSeries;
    for (int i = 0; i < points.size(); ++i)
        line->append(i, points.at(i).value);
    QPen pen(color);
    pen.setWidth(2);
    line->setPen(pen);
    line->setPointsVisible(SalesTrendChart::showsDots(int(points.size())));
    return line;
}

} // namespace

double SalesTrendChart::niceMaxY(double v)
{
    // Written as a negated test so that NaN, which compares false with everything, also ends here
    // along with zero and negatives.
    if (!(v > 0))
        return 10;
    const qint64 n = qint64(v);
    // d is the number of digits less one, so the step has the size of v itself: 1234 gives d = 3,
    // a step of 500 and a top of 1500; 42 gives a step of 5 and 45. Below 10 the step is 0.5, so
    // 0.3 gives 0.5.
    const int d = n < 10 ? 0 : int(QString::number(n).size()) - 1;
    const double step = std::pow(10.0, d) / 2;
    return std::ceil(v / step) * step;
}

QString SalesTrendChart::dayMonth(const QString &label)
{
    const QStringList parts = label.split(QLatin1Char('-'));
    if (parts.size() < 3)
        return label;
    // Going through int drops leading zeros, "03" to "3"; a part that is no number is kept as
    // written.
    auto read = [](const QString &part) {
        bool ok = false;
        const int value = part.toInt(&ok);
        return ok ? QString::number(value) : part;
    };
    return read(parts.at(2)) + QLatin1Char('/') + read(parts.at(1));
}

QString SalesTrendChart::compact(double x)
{
    return compactAxisNumber(x);
}

QColor SalesTrendChart::colorA(bool compare)
{
    return compare ? kGreen : kBlue;
}

QColor SalesTrendChart::colorB()
{
    return kLightBlue;
}

SalesTrendChart::Axes SalesTrendChart::axesFor(const QList<SalesChartPointModel> &a, const QList<SalesChartPointModel> &b)
{
    Axes axes;
    // The last index of the longer list. Two empty lists would give -1, which is held at 0.
    axes.maxX = std::max<double>(0, double(std::max(a.size(), b.size())) - 1);
    // Both extremes start at 0, so zero is on the axis whatever the data. With nothing above zero
    // the top is 10.
    double most = 0;
    double least = 0;
    for (const QList<SalesChartPointModel> *series : {&a, &b})
        for (const SalesChartPointModel &p : *series) {
            most = std::max(most, p.value);
            least = std::min(least, p.value);
        }
    axes.top = niceMaxY(most);
    // niceMaxY works on positive sizes, so the lowest value is rounded as its opposite and negated
    // again: -42 gives a bottom of -45.
    axes.bottom = least < 0 ? -niceMaxY(-least) : 0;
    const int len = int(a.size());
    // Aims at about six labels over A's days: 30 days give a step of 5, 31 give 6. The empty case
    // comes first because clamp needs its upper bound to be no lower than 1.
    axes.labelStep = len == 0 ? 1 : std::clamp(int(std::ceil(len / 6.0)), 1, len);
    return axes;
}

std::pair<double, double> SalesTrendChart::xRange(const Axes &axes)
{
    // One day alone stands in the middle of a slot of its own: a range of no width draws nothing.
    if (axes.maxX <= axes.minX)
        return {axes.minX - 0.5, axes.minX + 0.5};
    return {axes.minX, axes.maxX};
}

QString SalesTrendChart::bottomLabel(const QList<SalesChartPointModel> &a, int x, int step)
{
    if (x < 0 || x >= a.size())
        return {};
    // With 31 days and a step of 6 this labels 0, 6, 12, 18, 24 and 30; with 30 days and a step of
    // 5 it labels 0 to 25 and then 29. The max keeps a step of 0 out of the modulo.
    if (x % std::max(1, step) == 0 || x == a.size() - 1)
        return dayMonth(a.at(x).label);
    return {};
}

QString SalesTrendChart::tooltipText(const QList<SalesChartPointModel> &series, int x, double value,
                                     const std::function<QString(double)> &money)
{
    const QString day = x >= 0 && x < series.size() ? dayMonth(series.at(x).label) : QString();
    return day + QLatin1Char('\n') + (money ? money(value) : QString::number(value));
}

QStringList SalesTrendChart::bottomLabels() const
{
    // One entry per slot of the drawn axis. Where B is longer than A, the slots past A's end get
    // empty entries.
    QStringList labels;
    for (int x = 0; x <= int(axes_.maxX); ++x)
        labels.append(bottomLabel(args_.a, x, axes_.labelStep));
    return labels;
}

SalesTrendChart::SalesTrendChart(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("salesTrendChart"));
    // Has to come before bottomLabels and xRange below, which work from axes_.
    axes_ = axesFor(args_.a, args_.b);
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    // Room for the halves of the top value and of the last day that reach past the plot.
    chart->setMargins(QMargins(0, kAxisLabelPixels, 2 * kAxisLabelPixels, 0));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);

    // The axes' texts in a size that leaves the chart's layout room for all of them: at the card's
    // height the application's font would have Qt Charts cut every value down to "…".
    QFont labelFont = font();
    labelFont.setPixelSize(kAxisLabelPixels);
    auto *x = new QCategoryAxis;
    x->setLabelsFont(labelFont);
    const auto [left, right] = xRange(axes_);
    x->setRange(left, right);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setGridLineVisible(false);
    const QStringList labels = bottomLabels();
    // QCategoryAxis takes a label only once and needs rising values, so empty slots are left out
    // and the rest go in from left to right.
    for (int i = 0; i < labels.size(); ++i)
        if (!labels.at(i).isEmpty())
            x->append(labels.at(i), i);
    auto *y = new QCategoryAxis;
    y->setLabelsFont(labelFont);
    y->setRange(axes_.bottom, axes_.top);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Four equal intervals give five labels: 0 to 1500 is marked at 0, 375, 750, 1125 and 1500.
    const double interval = (axes_.top - axes_.bottom) / 4;
    for (int i = 0; i <= 4; ++i) {
        const double v = axes_.bottom + i * interval;
        y->append(compact(v), v);
    }
    QPen grid(QColor::fromRgba(0xFFE5E7EB));
    grid.setStyle(Qt::CustomDashLine);
    grid.setDashPattern({5, 5});
    grid.setWidth(1);
    y->setGridLinePen(grid);
    // The axes join the chart before any series, since attachAxis works only when the chart holds
    // both.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    const QColor a = colorA(args_.compare);
    QLineSeries *lineA = lineOf(args_.a, a);
    if (!args_.compare) {
        auto *base = new QLineSeries;
        // axes_.bottom is never above 0, so the base runs along zero and values below it are
        // filled upwards to that line.
        for (int i = 0; i < args_.a.size(); ++i)
            base->append(i, std::max(0.0, axes_.bottom));
        auto *area = new QAreaSeries(lineA, base);
        base->setParent(area);  // an area series does not own its bounds; the chart owns lineA
        QColor fill = kBlue;
        fill.setAlphaF(0.1);
        area->setBrush(fill);
        area->setPen(Qt::NoPen);
        // Added ahead of lineA so that the line is painted over its fill.
        chart->addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
    }
    chart->addSeries(lineA);
    lineA->attachAxis(x);
    lineA->attachAxis(y);
    const std::function<QString(double)> money = args_.money;
    const QList<SalesChartPointModel> seriesA = args_.a;
    // Hover points come in axis values, so rounding x gives the nearest slot: 3.6 names the day at
    // index 4. The lambda keeps its own copies of the list and the formatter.
    connect(lineA, &QLineSeries::hovered, this, [this, seriesA, money](const QPointF &p, bool on) {
        if (on)
            QToolTip::showText(QCursor::pos(), tooltipText(seriesA, int(std::lround(p.x())), p.y(), money), this);
    });
    if (args_.compare) {
        QLineSeries *lineB = lineOf(args_.b, colorB());
        chart->addSeries(lineB);
        lineB->attachAxis(x);
        lineB->attachAxis(y);
        const QList<SalesChartPointModel> seriesB = args_.b;
        connect(lineB, &QLineSeries::hovered, this, [this, seriesB, money](const QPointF &p, bool on) {
            if (on)
                QToolTip::showText(QCursor::pos(), tooltipText(seriesB, int(std::lround(p.x())), p.y(), money), this);
        });
    }
    // The view takes ownership of the chart, and with it of the axes and series added above.
    view_ = new QChartView(chart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    // Days and amounts read from left to right in every language, as on the other report charts.
    view_->setLayoutDirection(Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

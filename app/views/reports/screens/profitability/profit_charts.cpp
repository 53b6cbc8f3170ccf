/*
 * Draws the two charts of the profitability page and the legend under the second one. Each chart's
 * constructor turns its figures into lists of numbers, gets a value scale from its own static
 * scaleOf, and hands lines, scale and text callbacks to a shared plot widget, which paints them
 * and answers the tooltips. The index of a value in its list is its x position, so lines, labels
 * and tooltips have to keep the same order. The charts have no setters: new figures need a new
 * chart. The static helpers hold the arithmetic and the texts and touch no widget.
 */
#include "views/reports/screens/profitability/profit_charts.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/profit_texts.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTrendA = QColor::fromRgba(0xFF6FD195);
const QColor kTrendB = QColor::fromRgba(0xFF0277BF);
const QColor kPeriod1 = QColor::fromRgba(0xFF12B76A);
const QColor kPeriod2 = QColor::fromRgba(0xFF2E90FA);

QString period1() { return tx(u"الفترة الأولى", u"Period 1", u"1. Dönem"); }
QString period2() { return tx(u"الفترة الثانية", u"Period 2", u"2. Dönem"); }

// One line of a plot.
struct PlotLine {
    // The value at index i is drawn at x position i, whatever xMin is.
    QList<double> values;
    QColor color;
    bool curved = false;
    bool dots = false;
    bool area = false;
    double width = 2;
    // Counts only when dots is set: white dots ringed in the line's colour instead of smaller
    // filled ones.
    bool whiteDots = false;
};

// A line plot over whole x positions with a left axis, dashed grid lines, labels under chosen
// positions and a tooltip for the position under the pointer.
class LinePlot : public QWidget {
public:
    QList<PlotLine> lines;
    // bottom must not be above top: paintEvent clamps 0 between them, and std::clamp has no
    // defined result for reversed limits.
    double bottom = 0, top = 10;
    double xMin = 0, xMax = 1;
    // A step of 0 or less draws no grid lines and no left-axis labels, which also keeps the loop
    // in paintEvent from running without end.
    double yInterval = 2.5;
    // These callbacks run during painting and tooltips, after the owner's constructor has
    // returned, so they must hold their own copies of what they use.
    std::function<QString(double)> yLabel;
    std::function<QString(int)> xLabel; // empty: no label at that position
    std::function<QString(int)> tooltip;
    int leftReserve = 46, bottomReserve = 22;
    int axisFontPx = 9;
    bool verticalGrid = false;
    bool border = false;
    double gridOpacity = 0.4;

    explicit LinePlot(QWidget *parent) : QWidget(parent)
    {
        setMouseTracking(true);
        // The lines grow from the zero line into place, linearly over 150 ms.
        auto *grow = new QVariantAnimation(this);
        grow->setDuration(150);
        grow->setStartValue(0.0);
        grow->setEndValue(1.0);
        grow->setEasingCurve(QEasingCurve::Linear);
        connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            reveal_ = v.toDouble();
            update();
        });
        // The animation deletes itself when done; if the plot goes first, it goes along as the
        // plot's child.
        grow->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // The space left for the lines after both axis reserves and a margin of 8. The value axis
    // stays on the left in right-to-left layouts too; only the x direction turns round, in at().
    QRectF plotRect() const { return QRectF(leftReserve, 8, width() - leftReserve - 8, height() - bottomReserve - 8); }
    // Maps a position and a value to pixels. With xMin 0 and xMax 4, x = 1 lies a quarter of the
    // width from the left edge, or from the right edge in a right-to-left layout. Equal limits
    // give the middle or the bottom instead of a division by zero.
    QPointF at(double x, double y) const
    {
        const QRectF r = plotRect();
        const double fx = xMax > xMin ? (x - xMin) / (xMax - xMin) : 0.5;
        const double fy = top > bottom ? (y - bottom) / (top - bottom) : 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double px = rtl ? r.right() - fx * r.width() : r.left() + fx * r.width();
        return {px, r.bottom() - fy * r.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = plotRect();
        QFont f = font();
        f.setPixelSize(axisFontPx);
        p.setFont(f);
        QColor grid = ColorsManager::grayLight500();
        grid.setAlphaF(gridOpacity);
        QPen dashed(grid, 1, Qt::CustomDashLine);
        dashed.setDashPattern({5, 5});
        if (yInterval > 0) {
            // Adding the step again and again gathers rounding error, so the loop may pass top by
            // 1% of a step; otherwise the topmost line could go missing. A range of 0 to 2000 with
            // a step of 500 gives five lines.
            for (double y = bottom; y <= top + yInterval * 0.01; y += yInterval) {
                const QPointF a = at(xMin, y);
                p.setPen(dashed);
                p.drawLine(QPointF(r.left(), a.y()), QPointF(r.right(), a.y()));
                p.setPen(profitMutedText());
                // AlignAbsolute keeps the figures against the axis: without it Qt swaps left and
                // right in a right-to-left layout.
                p.drawText(QRectF(0, a.y() - 8, leftReserve - 4, 16), Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute,
                           yLabel ? yLabel(y) : QString::number(y, 'f', 0));
            }
        }
        // Only whole positions inside the limits are labelled: limits of -0.25 and 8.25 give 0 to
        // 8, and the quarter on either side stays empty.
        for (int i = int(std::ceil(xMin)); i <= int(std::floor(xMax)); ++i) {
            const QPointF a = at(i, bottom);
            if (verticalGrid) {
                QColor vg = ColorsManager::grayLight500();
                vg.setAlphaF(0.35);
                QPen v(vg, 1, Qt::CustomDashLine);
                v.setDashPattern({5, 5});
                p.setPen(v);
                p.drawLine(QPointF(a.x(), r.top()), QPointF(a.x(), r.bottom()));
            }
            const QString label = xLabel ? xLabel(i) : QString();
            if (!label.isEmpty()) {
                p.setPen(profitMutedText());
                p.drawText(QRectF(a.x() - 46, r.bottom() + 4, 92, bottomReserve - 4),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
            }
        }
        if (border) {
            QColor b = ColorsManager::grayLight500();
            b.setAlphaF(0.6);
            p.setPen(QPen(b, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        for (const PlotLine &line : lines) {
            if (line.values.isEmpty())
                continue;
            QPainterPath path;
            QList<QPointF> points;
            // Values are scaled from the zero line by reveal_. Halfway through the animation 400
            // is drawn at 200 and -100 at -50.
            const double zero = std::clamp(0.0, bottom, top);
            for (int i = 0; i < line.values.size(); ++i)
                points << at(i, zero + (line.values[i] - zero) * reveal_);
            path.moveTo(points.first());
            for (int i = 1; i < points.size(); ++i) {
                if (line.curved) {
                    // Both control points sit halfway between the neighbours, each at the height
                    // of its own end. The curve is therefore level at every point and does not
                    // rise above or fall below the two values it joins.
                    const QPointF a = points[i - 1], b = points[i];
                    const double dx = (b.x() - a.x()) / 2;
                    path.cubicTo(QPointF(a.x() + dx, a.y()), QPointF(b.x() - dx, b.y()), b);
                } else {
                    path.lineTo(points[i]);
                }
            }
            if (line.area) {
                // The fill closes along the zero line rather than the bottom edge, so losses are
                // shaded upwards to zero. It is painted before the line, which stays on top.
                QPainterPath fill = path;
                const double base = at(0, std::clamp(0.0, bottom, top)).y();
                fill.lineTo(points.last().x(), base);
                fill.lineTo(points.first().x(), base);
                fill.closeSubpath();
                QColor c = line.color;
                c.setAlphaF(0.08);
                p.fillPath(fill, c);
            }
            p.setPen(QPen(line.color, line.width));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            // Dots come after the path so that the white ones cover the line running through them.
            if (line.dots) {
                for (const QPointF &pt : points) {
                    if (line.whiteDots) {
                        p.setPen(QPen(line.color, 2));
                        p.setBrush(Qt::white);
                        p.drawEllipse(pt, 4, 4);
                    } else {
                        p.setPen(Qt::NoPen);
                        p.setBrush(line.color);
                        p.drawEllipse(pt, 3, 3);
                    }
                }
            }
        }
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip && tooltip) {
            auto *help = static_cast<QHelpEvent *>(e);
            const QRectF r = plotRect();
            // The reverse of at(): the pointer's share of the width, mirrored for right-to-left,
            // gives the nearest whole position. Over the margins the share can fall below 0 or
            // above 1, so the tooltip callback has to accept an index outside its lists.
            double fx = (help->pos().x() - r.left()) / std::max(1.0, r.width());
            if (layoutDirection() == Qt::RightToLeft)
                fx = 1 - fx;
            const int i = int(std::lround(xMin + fx * (xMax - xMin)));
            const QString text = tooltip(i);
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    double reveal_ = 0;
};

// The rounded card of a chart with its bold title.
QVBoxLayout *chartCard(QWidget *self, const QString &title, bool desktop)
{
    // The column returned at the end belongs to the rounded frame, so the chart constructors find
    // the frame through column->parentWidget() and create their children in it.
    auto *outer = new QVBoxLayout(self);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ProfitCardFrame(self, desktop ? 16 : 18);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *t = profitLabel(title, desktop ? 18 : 16, QFont::Bold, frame, profitAccent());
    t->setObjectName(QStringLiteral("chartTitle"));
    column->addWidget(t);
    return column;
}

QList<double> valuesOf(const QList<ProfitBucketPoint> &series)
{
    QList<double> out;
    for (const auto &p : series)
        out << p.profit;
    return out;
}

double total(const QList<ProfitBucketPoint> &series)
{
    double sum = 0;
    for (const auto &p : series)
        sum += p.profit;
    return sum;
}

// Drops leading zeros, "05" to "5", and leaves text that is not a whole number as it is.
QString wholeOrKey(const QString &part)
{
    bool ok = false;
    const int n = part.toInt(&ok);
    return ok ? QString::number(n) : part;
}

} // namespace

// Rounds up to one leading digit: for 1234 the power p ends at 1000 and the result is 2000; for
// 950 it ends at 100 and the result is 1000. Values between 0 and 1 give 1. The negated test also
// turns NaN into 0.
double _ProfitTrendChart::_roundUp(double x)
{
    if (!(x > 0))
        return 0;
    double p = 1;
    while (p * 10 <= x)
        p *= 10;
    return std::ceil(x / p) * p;
}

// One scale for both periods, so their lines can be compared. Starting from 0 keeps the zero line
// in range: profits of 1234 and -250 give 2000 and -300. When nothing differs from 0 both limits
// would be 0, so the range becomes 0 to 10.
_ProfitTrendChart::Scale _ProfitTrendChart::scaleOf(const QList<ProfitBucketPoint> &a, const QList<ProfitBucketPoint> &b)
{
    double max = 0, min = 0;
    for (const auto *s : {&a, &b})
        for (const auto &p : *s) {
            max = std::max(max, p.profit);
            min = std::min(min, p.profit);
        }
    Scale s;
    s.top = max > 0 ? _roundUp(max) : 0;
    s.bottom = min < 0 ? -_roundUp(-min) : 0;
    if (!(s.top > s.bottom))
        s.top = s.bottom + 10;
    return s;
}

// Shortens axis figures, with one decimal only below ten units: 950 stays "950", 1234 gives
// "1.2k", 25000 gives "25k" and -1500 gives "-1.5k".
QString _ProfitTrendChart::_compact(double x)
{
    const double a = std::fabs(x);
    const QString sign = x < 0 ? QStringLiteral("-") : QString();
    if (a >= 1'000'000)
        return sign + QString::number(a / 1'000'000, 'f', a < 10'000'000 ? 1 : 0) + QLatin1Char('M');
    if (a >= 1'000)
        return sign + QString::number(a / 1'000, 'f', a < 10'000 ? 1 : 0) + QLatin1Char('k');
    return QString::number(x, 'f', 0);
}

// For the yearly grain the second part of the key is the month, so "03" gives "3", and anything
// outside 1 to 12 shows the whole key. For the other grains the third and second parts give
// day/month: "03" followed by "05" gives "5/3". A key with fewer parts is shown unchanged.
QString _ProfitTrendChart::_bucketLabel(const QString &key, ProfitGrain grain)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (grain == ProfitGrain::yearly) {
        bool ok = false;
        const int month = parts.size() >= 2 ? parts[1].toInt(&ok) : 0;
        return ok && month >= 1 && month <= 12 ? QString::number(month) : key;
    }
    if (parts.size() >= 3)
        return wholeOrKey(parts[2]) + QLatin1Char('/') + wholeOrKey(parts[1]);
    return key;
}

// Thirty buckets give ceil(30 / 7) = 5, so showsLabel picks 0, 5, 10, 15, 20, 25 and the last one,
// 29. The result is at least 1, which showsLabel relies on for its remainder. The early return
// matters because clamping between 1 and a smaller n is undefined.
int _ProfitTrendChart::labelStep(int lengthA, int n)
{
    if (n <= 0)
        return 1;
    return std::clamp(int(std::ceil(lengthA / 7.0)), 1, n);
}

// The last bucket is labelled even off the step. The range test also protects the caller, which
// indexes period 1 with i although the axis may run on for a longer period 2.
bool _ProfitTrendChart::showsLabel(int i, int lengthA, int step)
{
    return i >= 0 && i < lengthA && (i % step == 0 || i == lengthA - 1);
}

int _ProfitTrendChart::peakIndex(const QList<ProfitBucketPoint> &series)
{
    if (series.isEmpty())
        return -1;
    int best = 0;
    // The strict comparison keeps the first of equal peaks: 5, 9, 9 gives index 1.
    for (int i = 1; i < series.size(); ++i)
        if (series[i].profit > series[best].profit)
            best = i;
    return best;
}

// Two empty series count as all zero as well. Single values are tested, not the sum, so a profit
// and an equal loss still get a plot.
bool _ProfitTrendChart::allZero(const QList<ProfitBucketPoint> &a, const QList<ProfitBucketPoint> &b)
{
    for (const auto *s : {&a, &b})
        for (const auto &p : *s)
            if (p.profit != 0)
                return false;
    return true;
}

QString _ProfitTrendChart::peakFooterText(const QList<ProfitBucketPoint> &series, ProfitGrain grain,
                                          const std::function<QString(double)> &formatMoney)
{
    const int peak = peakIndex(series);
    if (peak < 0)
        return QString();
    return tx(u"أعلى يوم", u"Peak Day", u"En Yüksek Gün") + QStringLiteral(": ") + _bucketLabel(series[peak].bucket, grain) +
           QStringLiteral(" (") + (formatMoney ? formatMoney(series[peak].profit) : QString::number(series[peak].profit)) +
           QLatin1Char(')');
}

// An empty second series is treated as no comparison. Without any profit or loss the card ends
// after its notice, with neither plot nor footer.
_ProfitTrendChart::_ProfitTrendChart(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("profitTrendChart"));
    const bool desktop = profitDesktop(parent ? parent : this);
    QVBoxLayout *column = chartCard(this, tx(u"منحنى الربحية", u"Profit Trend", u"Kârlılık Eğrisi"), desktop);
    QWidget *frame = column->parentWidget();
    const bool hasB = args_.seriesB && !args_.seriesB->isEmpty();
    const QList<ProfitBucketPoint> b = hasB ? *args_.seriesB : QList<ProfitBucketPoint>();
    if (allZero(args_.seriesA, b)) {
        auto *empty = profitLabel(tx(u"لا بيانات ربحية في هذه الفترة", u"No profitability data in this range",
                                     u"Bu aralıkta kârlılık verisi yok"),
                                  13, QFont::Normal, frame, profitMutedText());
        empty->setObjectName(QStringLiteral("trendEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(140);
        column->addWidget(empty);
        return;
    }
    auto *plot = new LinePlot(frame);
    plot->setObjectName(QStringLiteral("trendPlot"));
    plot->setFixedHeight(240);
    const Scale scale = scaleOf(args_.seriesA, b);
    plot->bottom = scale.bottom;
    plot->top = scale.top;
    plot->yInterval = (scale.top - scale.bottom) / 4;
    plot->yLabel = [](double y) { return _compact(y); };
    // The axis covers the longer of the two series. xMax stays at least 1, so a single bucket sits
    // at the starting edge.
    const int n = std::clamp(int(std::max(args_.seriesA.size(), b.size())), 0, 100'000);
    plot->xMin = 0;
    plot->xMax = std::max(1, n - 1);
    const int lengthA = int(args_.seriesA.size());
    const int step = labelStep(lengthA, n);
    const QList<ProfitBucketPoint> seriesA = args_.seriesA;
    const ProfitGrain grain = args_.grain;
    plot->xLabel = [seriesA, lengthA, step, grain](int i) {
        return showsLabel(i, lengthA, step) ? _bucketLabel(seriesA[i].bucket, grain) : QString();
    };
    // A lone period is shaded down to zero; with two, both stay plain lines. Dots are drawn for up
    // to 31 buckets and left out from 32 on.
    plot->lines << PlotLine{valuesOf(args_.seriesA), kTrendA, true, args_.seriesA.size() < 32, !hasB, 2, false};
    if (hasB)
        plot->lines << PlotLine{valuesOf(b), kTrendB, true, b.size() < 32, false, 2, false};
    const auto format = args_.formatMoney;
    plot->tooltip = [seriesA, b, grain, format](int i) {
        QStringList entries;
        for (const auto *s : {&seriesA, &b}) {
            if (s == &b && b.isEmpty())
                continue;
            // Each series is checked on its own: past the end of the shorter one the tooltip shows
            // only the longer one, and outside both the text is empty, which hides the tooltip.
            const bool inside = i >= 0 && i < s->size();
            if (!inside)
                continue;
            entries << _bucketLabel((*s)[i].bucket, grain) + QLatin1Char('\n') +
                           (format ? format((*s)[i].profit) : QString::number((*s)[i].profit));
        }
        return entries.join(QStringLiteral("\n\n"));
    };
    column->addWidget(plot);
    column->addSpacing(2);
    if (hasB) {
        // The totals run over every bucket of each period, also where the two differ in length.
        column->addWidget(new PeriodCompareFooter(total(args_.seriesA), total(b), args_.labelA, args_.labelB, args_.formatMoney,
                                                  kTrendA, kTrendB, frame));
    } else {
        auto *footer = new QWidget(frame);
        auto *row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("arrow-up"), kTrendA, 16, footer));
        auto *text = profitLabel(peakFooterText(args_.seriesA, args_.grain, args_.formatMoney), 12, QFont::Medium, footer,
                                 profitMainText());
        text->setObjectName(QStringLiteral("peakFooter"));
        row->addWidget(text, 1);
        column->addWidget(footer);
    }
}

// Must keep the order and number of values(), since the plot pairs a name with a figure by index
// alone.
QStringList _ProfitabilityChartSection::categories()
{
    return {ProfitTexts::totalProfitFromInvoices(), ProfitTexts::totalExpenses(),           ProfitTexts::invoiceSupplierDiscount(),
            ProfitTexts::paymentSupplierDiscount(), ProfitTexts::paymentCustomerDiscount(), ProfitTexts::salesDiscount(),
            ProfitTexts::inventoryAdjustment(),     ProfitTexts::cashOverShort(),           ProfitTexts::finalNetProfit()};
}

// Inventory is a sum, with the decrease added as it stands, while cash is over minus short. The
// screen's derivation steps and cards combine these fields in the same way and have to stay in
// step.
QList<double> _ProfitabilityChartSection::values(const ProfitabilityReportSummaryModel &s)
{
    return {s.profitFromInvoices,      s.expenses,      s.invoiceSupplierDiscount,
            s.paymentSupplierDiscount, s.paymentCustomerDiscount, s.salesDiscount,
            s.inventoryIncrease + s.inventoryDecrease, s.cashOver - s.cashShort, s.finalNetProfit};
}

// A largest magnitude of 100 gives a top of 120, and one negative value in either period makes the
// bottom -120, which puts zero in the middle.
_ProfitTrendChart::Scale _ProfitabilityChartSection::scaleOf(const QList<double> &a, const std::optional<QList<double>> &b)
{
    double largest = 0;
    bool negative = false;
    QList<double> all = a;
    if (b)
        all += *b;
    for (double v : all) {
        largest = std::max(largest, std::fabs(v));
        negative = negative || v < 0;
    }
    _ProfitTrendChart::Scale s;
    s.top = largest > 0 ? 1.2 * largest : 10;
    s.bottom = negative ? -s.top : 0;
    return s;
}

_ProfitabilityChartSection::_ProfitabilityChartSection(QString title, ProfitabilityReportSummaryModel summary,
                                                       std::optional<ProfitabilityReportSummaryModel> compareSummary,
                                                       QString labelA, QString labelB, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profitabilityChartSection"));
    const bool desktop = profitDesktop(parent ? parent : this);
    QVBoxLayout *column = chartCard(this, title, desktop);
    QWidget *frame = column->parentWidget();
    const QList<double> a = values(summary);
    std::optional<QList<double>> b;
    if (compareSummary)
        b = values(*compareSummary);
    const _ProfitTrendChart::Scale scale = scaleOf(a, b);
    auto *plot = new LinePlot(frame);
    plot->setObjectName(QStringLiteral("profitabilityPlot"));
    plot->setMinimumWidth(desktop ? 0 : 760);
    plot->setFixedHeight(desktop ? 320 : 300);
    plot->bottom = scale.bottom;
    plot->top = scale.top;
    // The step comes from top alone: a top of 120 gives steps of 24, so six lines from 0, or
    // eleven when bottom is -120.
    plot->yInterval = scale.top / 5;
    plot->xMin = -0.25;
    // Index 8 is the last of the nine categories, plus a quarter position of room. Adding a
    // category means raising this limit too, or its point falls outside the plot.
    plot->xMax = 8.25;
    plot->leftReserve = 52;
    plot->bottomReserve = 64;
    plot->axisFontPx = desktop ? 11 : 10;
    plot->verticalGrid = true;
    plot->border = true;
    plot->gridOpacity = 0.55;
    const QStringList names = categories();
    plot->xLabel = [names](int i) { return i >= 0 && i < names.size() ? names[i] : QString(); };
    plot->lines << PlotLine{a, kPeriod1, false, true, true, 3, true};
    if (b)
        plot->lines << PlotLine{*b, kPeriod2, false, true, true, 3, true};
    const bool compared = b.has_value();
    plot->tooltip = [a, b, compared](int i) {
        if (i < 0 || i >= a.size())
            return QString();
        if (!compared)
            return QString::number(a[i], 'f', 2);
        // values() returns the same number of figures for both periods, so the bound checked
        // against a also holds for b.
        return period1() + QStringLiteral(": ") + QString::number(a[i], 'f', 2) + QLatin1Char('\n') + period2() +
               QStringLiteral(": ") + QString::number((*b)[i], 'f', 2);
    };
    column->addWidget(plot);
    column->addSpacing(4);
    // Without a comparison the legend shows only the date range, with no period name.
    column->addWidget(new _ChartLegendDot(kPeriod1, compared ? period1() : QString(), labelA, frame));
    if (compared)
        column->addWidget(new _ChartLegendDot(kPeriod2, period2(), labelB, frame));
}

QString _ChartLegendDot::text(const QString &label, const QString &caption)
{
    QStringList parts;
    if (!label.isEmpty())
        parts << label;
    if (!caption.isEmpty())
        parts << caption;
    return parts.join(QStringLiteral(u"  ·  "));
}

_ChartLegendDot::_ChartLegendDot(QColor color, QString label, QString caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chartLegendDot"));
    const QString shown = text(label, caption);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // With nothing to say the widget hides itself, so the surrounding layout gives it no room.
    if (shown.isEmpty()) {
        hide();
        return;
    }
    auto *dot = new QLabel(this);
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name()));
    row->addWidget(dot);
    auto *l = elidedLabel(shown, 13, QFont::Medium, this, profitMutedText());
    l->setObjectName(QStringLiteral("legendText"));
    row->addWidget(l, 1);
}

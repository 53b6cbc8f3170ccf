#include "views/reports/widgets/charts/custom_bar_chart.h"

#include "views/reports/widgets/report_layout.h"

#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

QString compactAxisNumber(double x)
{
    const double a = std::abs(x);
    if (a >= 1'000'000)
        return QString::number(x / 1'000'000, 'f', a < 10'000'000 ? 1 : 0) + QLatin1Char('M');
    if (a >= 1'000)
        return QString::number(x / 1'000, 'f', a < 10'000 ? 1 : 0) + QLatin1Char('k');
    return QString::number(x, 'f', 0);
}

// --- Chart surfaces ---

QChart *newReportChart(int animationMs, const QEasingCurve &curve)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(animationMs);
    chart->setAnimationEasingCurve(curve);
    return chart;
}

QChartView *newReportChartView(QChart *chart, const QString &objectName, QWidget *parent)
{
    auto *view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background:transparent"));
    // Axes read the same in every language: in a right-to-left layout Qt Charts elides the value texts.
    view->setLayoutDirection(Qt::LeftToRight);
    return view;
}

QAbstractAxis *newPositionAxis(int positions, bool gridLines)
{
    QAbstractAxis *axis = nullptr;
    if (gridLines || positions < 1) {
        // Grid lines at the edges between positions come from a category axis.
        auto *categories = new QBarCategoryAxis;
        QStringList names;
        for (int i = 0; i < positions; ++i)
            names << QString::number(i);
        categories->append(names);
        axis = categories;
    } else {
        // The same positions, −0.5 … count − 0.5, on a value axis of two ticks: a category axis lays
        // out a text item for every position even with its labels hidden.
        auto *values = new QValueAxis;
        values->setRange(-0.5, positions - 0.5);
        values->setTickCount(2);
        values->setGridLineVisible(false);
        axis = values;
    }
    axis->setLabelsVisible(false);
    axis->setLinePen(QPen(Qt::black, 1));
    return axis;
}

QList<QLineF> positionTicks(const QRectF &plot, int positions)
{
    QList<QLineF> out;
    if (positions < 1 || plot.width() <= 0)
        return out;
    const double step = plot.width() / positions;
    for (int i = 1; i < positions; ++i) {
        const double x = plot.left() + i * step;
        out << QLineF(x, plot.bottom(), x, plot.bottom() + kPositionTickLength);
    }
    return out;
}

// --- Painters ---

QList<QLineF> DashedBorderPainter::dashes(QSizeF size) const
{
    QList<QLineF> out;
    constexpr double dash = 5, step = 10;
    for (double x = leftOffset_; x < size.width(); x += step)
        out << QLineF(x, 0, x + dash, 0);
    const double bottom = size.height() - bottomInset_;
    for (const double x : {leftOffset_, size.width()})
        for (double y = 0; y < bottom; y += step)
            out << QLineF(x, y, x, y + dash);
    return out;
}

void DashedBorderPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CustomBarChart::gridColor(), 1));
    painter.drawLines(dashes(size));
    painter.restore();
}

QLineF ArrowPainter::line(QSizeF size) const
{
    const double y = size.height() / 2;
    return QLineF(size.width() + length_, y, -length_, y);
}

void ArrowPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, 1.2));
    painter.drawLine(line(size));
    painter.restore();
}

// --- Title tooltips ---

namespace {

QPointer<_TitleTooltip> g_owner;
const void *g_ownerAddress = nullptr;

const void *ownerAddress()
{
    return g_ownerAddress;
}

QTimer &sharedTimer()
{
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, t, [] {
            g_owner = nullptr;
            g_ownerAddress = nullptr;
            QToolTip::hideText();
        });
        return t;
    }();
    return *timer;
}

// The dashed frame over a chart page and the ticks under its axis line; lets the pointer through to
// the titles when they have tips.
class ChartFrameOverlay : public QWidget {
public:
    ChartFrameOverlay(bool passThrough, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chartFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents, passThrough);
    }
    void setTicks(QList<QLineF> ticks)
    {
        if (ticks == ticks_)
            return;
        ticks_ = std::move(ticks);
        update();
    }
    // The value axis' texts, each right-aligned in its box.
    void setValueLabels(QList<CustomBarChart::ValueLabel> labels, const QFont &font)
    {
        if (labels == labels_ && font == labelFont_)
            return;
        labels_ = std::move(labels);
        labelFont_ = font;
        update();
    }
    const QList<CustomBarChart::ValueLabel> &valueLabels() const { return labels_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        DashedBorderPainter(40, 20).paint(p, size());
        if (!ticks_.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1));
            p.drawLines(ticks_);
        }
        p.setFont(labelFont_);
        p.setPen(palette().color(QPalette::WindowText));
        for (const CustomBarChart::ValueLabel &label : std::as_const(labels_))
            p.drawText(label.box, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, label.text);
    }

private:
    QList<QLineF> ticks_;
    QList<CustomBarChart::ValueLabel> labels_;
    QFont labelFont_;
};

// One page: the chart view, the titles placed under their bars, the frame and the arrow button.
class ChartPageView : public QWidget {
public:
    ChartPageView(const CustomBarChart::Args &args, const QList<BarChartGroupData> &groups, QWidget *parent)
        : QWidget(parent), args_(args), groups_(groups)
    {
        setObjectName(QStringLiteral("chartPage"));
        const bool large = Responsive::isLargeScreen(parent ? parent : this);
        chart_ = newReportChart(150, QEasingCurve::Linear);

        int bars = 0;
        int positions = 0;
        for (const BarChartGroupData &g : groups) {
            bars = std::max<int>(bars, int(g.bars.size()));
            positions = std::max(positions, g.x + 1);
        }
        // Bars at their own widths with a space between them: one series per bar index, each on a
        // hidden position axis of its own shifted so that its bars stand where their group puts them
        // (Qt Charts puts the bars of one series side by side without a space). A single bar needs
        // no shift and stays on the shown axis.
        const bool ownWidths = args.barsSpace.has_value();
        const int seriesCount = ownWidths ? std::max(bars, 1) : 1;
        for (int k = 0; k < seriesCount; ++k)
            series_ << new QBarSeries;
        for (int k = 0; k < bars; ++k) {
            QBarSeries *series = series_.at(ownWidths ? k : 0);
            if (ownWidths) {
                double width = 0;
                for (const BarChartGroupData &g : groups)
                    if (k < g.bars.size()) {
                        width = g.bars.at(k).width;
                        break;
                    }
                rodWidths_ << std::max(0.0, width);
            }
            auto *set = new QBarSet(QString::number(k));
            QList<qreal> values(positions, 0);
            QColor first;
            for (const BarChartGroupData &g : groups)
                if (k < g.bars.size() && g.x >= 0) {
                    values[g.x] = g.bars.at(k).value;
                    if (!first.isValid())
                        first = g.bars.at(k).color;
                }
            set->append(values);
            set->setColor(first);
            set->setBorderColor(Qt::transparent);
            // A bar coloured apart from its series is shown through the set's selected colour.
            for (const BarChartGroupData &g : groups)
                if (k < g.bars.size() && g.x >= 0 && g.bars.at(k).color != first) {
                    set->setSelectedColor(g.bars.at(k).color);
                    set->selectBar(g.x);
                }
            series->append(set);
        }
        positions_ = std::max<int>(positions, int(args.titles.size()));
        for (QBarSeries *series : std::as_const(series_))
            chart_->addSeries(series);

        auto *x = newPositionAxis(positions_, args.drawVerticalLines);
        ownTicks_ = !args.drawVerticalLines && positions_ > 0;
        x->setGridLineVisible(args.drawVerticalLines);
        x->setGridLinePen(QPen(args.verticalLineColor.value_or(CustomBarChart::gridColor()), 1));
        chart_->addAxis(x, Qt::AlignBottom);
        if (series_.size() == 1) {
            series_.first()->attachAxis(x);
        } else {
            for (QBarSeries *series : std::as_const(series_)) {
                auto *shifted = new QValueAxis;
                shifted->setRange(-0.5, positions_ - 0.5);
                chart_->addAxis(shifted, Qt::AlignBottom);
                shifted->setVisible(false);
                series->attachAxis(shifted);
                shiftedAxes_ << shifted;
            }
        }

        auto *y = new QCategoryAxis;
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        y->setRange(0, args.maxY > 0 ? args.maxY : 1);
        // The grid comes from the axis; its texts are written beside the plot by the page itself, in
        // the band the plot leaves them: Qt Charts cuts the top one in half and leaves out the 0
        // once the font's lines are as tall as the application's.
        y->setLabelsVisible(false);
        valueFont_ = font();
        valueFont_.setPixelSize(10);
        const double step = CustomBarChart::interval(args);
        valueTexts_ = CustomBarChart::shownLeftLabels(args, valueFont_);
        for (int i = 0; i < valueTexts_.size(); ++i) {
            y->append(valueTexts_.at(i), i * step);
            valueAt_ << i * step;
        }
        const int halfLine = (QFontMetrics(valueFont_).height() + 1) / 2;
        int top = halfLine + 2;
        if (args.valueTitle && !args.valueTitle->isEmpty()) {
            // Above the axis' texts, from the chart's left edge, as far as it needs.
            valueTitle_ = new QLabel(*args.valueTitle, this);
            valueTitle_->setObjectName(QStringLiteral("chartValueTitle"));
            valueTitle_->setFont(valueFont_);
            valueTitle_->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
            valueTitle_->adjustSize();
            top += valueTitle_->height() + 2;
        }
        chart_->setMargins(QMargins(CustomBarChart::kValueBand, top, 0, CustomBarChart::titleBand(args.titles)));
        y->setLineVisible(false);
        QColor grid = CustomBarChart::gridColor();
        grid.setAlphaF(0.5);
        QPen dashed(grid, 1);
        dashed.setDashPattern({5, 5});
        y->setGridLinePen(dashed);
        chart_->addAxis(y, Qt::AlignLeft);
        for (QBarSeries *series : std::as_const(series_))
            series->attachAxis(y);

        view_ = newReportChartView(chart_, QStringLiteral("chartView"), this);
        view_->setInteractive(!args.titleTooltips);

        const bool breaks = CustomBarChart::titleBand(args.titles) == 52;
        for (int i = 0; i < args.titles.size(); ++i) {
            auto *label = new QLabel;
            label->setObjectName(QStringLiteral("chartTitle_%1").arg(i));
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setProperty("maxLines", breaks ? 4 : 2);
            const QString tip = args.titleTooltips ? args.titleTooltips->value(i) : QString();
            QWidget *placed = label;
            if (!tip.isEmpty())
                placed = new _TitleTooltip(tip, label, this);
            else
                label->setParent(this);
            titles_ << placed;
        }
        fitTitles(large, 0);
        frame_ = new ChartFrameOverlay(args.titleTooltips.has_value(), this);
        frame_->raise();
        for (QWidget *t : std::as_const(titles_))
            t->raise();
        if (args.showArrow && args.onArrowTap) {
            arrow_ = new AppTappable(new CustomArrowContainer(QStringLiteral("arrow-left"), std::nullopt, ColorsManager::brandBlue()),
                                     args.onArrowTap, {}, this);
            arrow_->setObjectName(QStringLiteral("chartArrow"));
            arrow_->setFixedSize(40, 40);
            arrow_->raise();
        }
        connect(chart_, &QChart::plotAreaChanged, this, [this] { placeTitles(); });
    }

    QChart *chart() const { return chart_; }
    QList<QLabel *> labels() const
    {
        QList<QLabel *> out;
        for (QWidget *t : titles_)
            out << labelOf(t);
        return out;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        view_->setGeometry(0, 8, width(), std::max(0, height() - 8));
        frame_->setGeometry(rect());
        if (arrow_) {
            const bool large = Responsive::isLargeScreen(this);
            const int top = large ? (height() - 40) / 2 : int(args_.arrowTop.value_or(70));
            arrow_->move(width() - 40 + (large ? 10 : 15), top);
        }
        placeTitles();
        QWidget::resizeEvent(event);
    }

private:
    // The titles in the font of the window's width class, each in the width of its slot (never
    // narrower than the fixed box of 88 on a scrolled chart and 56 otherwise), wrapped and cut with
    // "…" only where its lines run out; a cut title shows its whole text when hovered. Gives the
    // height of the tallest.
    int fitTitles(bool large, double slot)
    {
        QFont f = font();
        f.setPixelSize(large ? 16 : 10);
        const int width = std::max(args_.scrollable ? 88 : 56, int(slot) - 8);
        int tallest = 0;
        for (int i = 0; i < titles_.size(); ++i) {
            QLabel *label = labelOf(titles_.at(i));
            const int lines = label->property("maxLines").toInt();
            bool cut = false;
            const QString shown = CustomBarChart::fittedTitle(args_.titles.at(i), f, width, lines, &cut);
            label->setFont(f);
            label->setText(shown);
            label->setToolTip(cut && titles_.at(i) == label ? args_.titles.at(i) : QString());
            const QSize size(width, QFontMetrics(f).lineSpacing() * int(shown.count(QLatin1Char('\n')) + 1));
            label->setFixedSize(size);
            titles_.at(i)->setFixedSize(size);
            tallest = std::max(tallest, size.height());
        }
        return tallest;
    }

    // Each value's text in the band left of the plot, 8 from the axis, centred on its grid line.
    void placeValueLabels(const QRectF &plot)
    {
        const double top = args_.maxY > 0 ? args_.maxY : 1;
        const int line = QFontMetrics(valueFont_).height();
        QList<CustomBarChart::ValueLabel> labels;
        for (int i = 0; i < valueTexts_.size(); ++i) {
            const double y = plot.bottom() - valueAt_.at(i) / top * plot.height();
            const QRect box(int(plot.left()) - CustomBarChart::kValueBand, int(std::lround(y)) - line / 2,
                            CustomBarChart::kValueBand - 8, line);
            labels << CustomBarChart::ValueLabel{valueTexts_.at(i), box};
        }
        frame_->setValueLabels(std::move(labels), valueFont_);
        if (valueTitle_) {
            // Just above the box of the top value's text.
            const int firstTop = int(std::lround(plot.top())) - line / 2;
            valueTitle_->move(int(plot.left()) - CustomBarChart::kValueBand + 4, firstTop - 2 - valueTitle_->height());
            valueTitle_->raise();
        }
    }

public:
    const QList<CustomBarChart::ValueLabel> &valueLabels() const { return frame_->valueLabels(); }

private:
    static QLabel *labelOf(QWidget *placed)
    {
        auto *label = qobject_cast<QLabel *>(placed);
        return label ? label : placed->findChild<QLabel *>();
    }

    void placeTitles()
    {
        const QRectF plot = chart_->plotArea();
        if (positions_ < 1 || plot.width() <= 0)
            return;
        const double slot = plot.width() / positions_;
        // The band under the axis holds the tallest title: the chart gives up the height it needs.
        const int band = std::max(CustomBarChart::titleBand(args_.titles), kTitleGap + fitTitles(Responsive::isLargeScreen(this), slot) + 2);
        if (chart_->margins().bottom() != band) {
            QMargins margins = chart_->margins();
            margins.setBottom(band);
            chart_->setMargins(margins); // the plot area changes: placed again from there
            return;
        }
        // The bars fill what a slot leaves beside them, or take their own widths.
        const double room = std::max(slot - args_.groupSpacing.value_or(20), slot * 0.1);
        if (!args_.barsSpace)
            series_.first()->setBarWidth(std::clamp(room / slot, 0.1, 1.0));
        else
            placeRods(slot, room);
        if (ownTicks_)
            frame_->setTicks(positionTicks(plot.translated(view_->pos()), positions_));
        placeValueLabels(plot.translated(view_->pos()));
        for (int i = 0; i < titles_.size(); ++i) {
            // The chart fills its view from the origin: chart positions are view positions. (The view's
            // own scene mapping is not used: before its first resize it is scrolled to the centre.)
            const double at = plot.left() + (i + 0.5) * slot;
            QWidget *t = titles_.at(i);
            t->move(view_->x() + int(std::lround(at)) - t->width() / 2, view_->y() + int(plot.bottom()) + kTitleGap);
        }
    }

    // Qt Charts gives each of n bar series a width of 1/n of the slot and centres series k at
    // (k + 0.5)/n − 0.5 of a slot from the position; the bar width and the axis shift undo both.
    void placeRods(double slot, double room)
    {
        const QList<CustomBarChart::RodSpan> spans = CustomBarChart::rodSpans(rodWidths_, *args_.barsSpace, room);
        const int n = int(series_.size());
        for (int k = 0; k < n && k < spans.size(); ++k) {
            series_.at(k)->setBarWidth(spans.at(k).width * n / slot);
            if (shiftedAxes_.isEmpty())
                continue;
            const double centre = spans.at(k).left + spans.at(k).width / 2;
            const double shift = centre / slot - ((k + 0.5) / n - 0.5);
            shiftedAxes_.at(k)->setRange(-0.5 - shift, positions_ - 0.5 - shift);
        }
    }

    // Room between the axis and the titles.
    static constexpr int kTitleGap = 6;

    CustomBarChart::Args args_;
    QList<BarChartGroupData> groups_;
    QChart *chart_ = nullptr;
    QList<QBarSeries *> series_;
    QList<QValueAxis *> shiftedAxes_;
    QList<double> rodWidths_;
    QFont valueFont_;
    QStringList valueTexts_;
    QList<double> valueAt_;
    int positions_ = 0;
    QChartView *view_ = nullptr;
    QList<QWidget *> titles_;
    QLabel *valueTitle_ = nullptr;
    ChartFrameOverlay *frame_ = nullptr;
    QWidget *arrow_ = nullptr;
    bool ownTicks_ = false;
};

} // namespace

_TitleTooltip::_TitleTooltip(QString message, QWidget *child, QWidget *parent) : QWidget(parent), message_(std::move(message))
{
    setObjectName(QStringLiteral("titleTooltip"));
    setToolTip(message_);
    if (child) {
        child->setParent(this);
        child->move(0, 0);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

_TitleTooltip::~_TitleTooltip()
{
    // QPointer already reads null inside the destructor, so the owner is compared by address.
    if (ownerAddress() == this) {
        sharedTimer().stop();
        g_owner = nullptr;
        g_ownerAddress = nullptr;
    }
}

int &_TitleTooltip::durationMs()
{
    static int ms = 1500;
    return ms;
}

_TitleTooltip *_TitleTooltip::timerOwner()
{
    return g_owner;
}

bool _TitleTooltip::timerActive()
{
    return sharedTimer().isActive();
}

void _TitleTooltip::_showForMouse()
{
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, 0)), message_, this);
    QTimer &timer = sharedTimer();
    timer.stop();
    g_owner = this;
    g_ownerAddress = this;
    timer.start(durationMs());
}

bool _TitleTooltip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), message_, this);
        return true;
    }
    return QWidget::event(event);
}

void _TitleTooltip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->pointingDevice() &&
        event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse)
        _showForMouse();
    QWidget::mousePressEvent(event);
}

// --- The chart ---

double CustomBarChart::interval(double maxY, qint64 leftLabelCount)
{
    const double step = leftLabelCount >= 2 ? maxY / double(leftLabelCount - 1) : maxY;
    // Under one the whole-number texts would repeat (0, 0, 0, 1, 1, 2 for a top of 2): one apart.
    return maxY >= 1 ? std::max(1.0, step) : step;
}

double CustomBarChart::interval(double maxY, qint64 leftLabelCount, bool whole)
{
    const double step = interval(maxY, leftLabelCount);
    return whole && step > 0 ? std::max(1.0, std::ceil(step - 1e-9)) : step;
}

QStringList CustomBarChart::leftLabels(const Args &args)
{
    QStringList out;
    const double step = interval(args);
    if (step <= 0)
        return {args.leftLabelFormatter ? args.leftLabelFormatter(0).value_or(QStringLiteral("0")) : QStringLiteral("0")};
    for (int i = 0; i * step <= args.maxY * (1 + 1e-12) && i < 10000; ++i) {
        const double value = i * step;
        const std::optional<QString> text = args.leftLabelFormatter ? args.leftLabelFormatter(value) : std::nullopt;
        out << text.value_or(QString::number(qint64(std::trunc(value))));
    }
    return out;
}

QStringList CustomBarChart::shownLeftLabels(const Args &args, const QFont &font)
{
    const QStringList texts = leftLabels(args);
    const QFontMetrics metrics(font);
    const bool fit = std::all_of(texts.cbegin(), texts.cend(),
                                 [&metrics](const QString &t) { return metrics.horizontalAdvance(t) <= kValueBand - 8; });
    if (fit)
        return texts;
    QStringList compact;
    const double step = interval(args);
    for (int i = 0; i < texts.size(); ++i)
        compact << compactAxisNumber(i * step);
    return compact;
}

QString CustomBarChart::fittedTitle(const QString &title, const QFont &font, int width, int maxLines, bool *cut)
{
    QStringList lines;
    for (const QString &paragraph : title.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const qsizetype before = lines.size();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() == before)
            lines << QString(); // an empty paragraph is a line too
    }
    const int kept = std::max(1, maxLines);
    if (cut)
        *cut = lines.size() > kept;
    if (lines.size() <= kept)
        return lines.join(QLatin1Char('\n'));
    // The last line takes what is left, cut with "…" where it runs out.
    const QString rest = lines.mid(kept - 1).join(QLatin1Char(' '));
    QStringList shown = lines.mid(0, kept - 1);
    shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return shown.join(QLatin1Char('\n'));
}

int CustomBarChart::titleBand(const QStringList &titles)
{
    for (const QString &t : titles)
        if (t.contains(QLatin1Char('\n')))
            return 52;
    return 24;
}

std::optional<double> CustomBarChart::pageWidth(const Args &args, double windowWidth)
{
    if (!args.scrollable)
        return std::nullopt;
    const double smallest = args.minWidth.value_or(50.0 * double(args.titles.size())) + 96;
    return std::max(smallest, args.chartWidth.value_or(windowWidth));
}

QList<CustomBarChart::RodSpan> CustomBarChart::rodSpans(const QList<double> &widths, double barsSpace, double room)
{
    QList<RodSpan> out;
    if (widths.isEmpty())
        return out;
    const double space = std::max(0.0, barsSpace);
    double whole = space * double(widths.size() - 1);
    for (const double w : widths)
        whole += std::max(0.0, w);
    const double scale = whole > room && whole > 0 ? std::max(0.0, room) / whole : 1.0;
    double left = -whole * scale / 2;
    for (const double w : widths) {
        out << RodSpan{left, std::max(0.0, w) * scale};
        left += (std::max(0.0, w) + space) * scale;
    }
    return out;
}

QColor CustomBarChart::gridColor()
{
    return themed(0xFF39414C, 0xFFE0E0E0);
}

CustomBarChart::CustomBarChart(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CustomBarChart"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    pages_ = new QStackedWidget(this);
    for (int i = 0; i < args_.pages.size(); ++i)
        pages_->addWidget(_buildChartPage(i));
    pages_->setCurrentIndex(0);
}

QWidget *CustomBarChart::_buildChartPage(int index)
{
    auto *page = new ChartPageView(args_, args_.pages.value(index), nullptr);
    if (!args_.scrollable)
        return page;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("chartScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    // The chart reads from left to right in every language (see newReportChartView): so does its
    // scroll area, which starts at the value axis instead of a few pixels past it.
    scroll->setLayoutDirection(Qt::LeftToRight);
    page->setFixedWidth(int(std::lround(pageWidth(args_, Responsive::windowWidth(this)).value_or(0))));
    scroll->setWidget(page);
    return scroll;
}

QWidget *CustomBarChart::currentPage() const
{
    QWidget *w = pages_->currentWidget();
    if (auto *scroll = qobject_cast<QScrollArea *>(w))
        return scroll->widget();
    return w;
}

QChart *CustomBarChart::chart() const
{
    auto *page = static_cast<ChartPageView *>(currentPage());
    return page ? page->chart() : nullptr;
}

QList<CustomBarChart::ValueLabel> CustomBarChart::valueLabels() const
{
    auto *page = static_cast<ChartPageView *>(currentPage());
    return page ? page->valueLabels() : QList<ValueLabel>();
}

QList<QLabel *> CustomBarChart::titleLabels() const
{
    auto *page = static_cast<ChartPageView *>(currentPage());
    return page ? page->labels() : QList<QLabel *>();
}

int CustomBarChart::heightForWidth(int width) const
{
    const double ratio = args_.aspectRatio.value_or(Responsive::isLargeScreen(this) ? 3.2 : 1.5);
    return int(std::lround(width / ratio));
}

void CustomBarChart::resizeEvent(QResizeEvent *event)
{
    pages_->setGeometry(rect());
    for (int i = 0; i < pages_->count(); ++i)
        if (auto *scroll = qobject_cast<QScrollArea *>(pages_->widget(i)))
            scroll->widget()->setFixedSize(int(std::lround(pageWidth(args_, Responsive::windowWidth(this)).value_or(0))),
                                           std::max(0, height() - scroll->horizontalScrollBar()->sizeHint().height()));
    QWidget::resizeEvent(event);
}

QSize CustomBarChart::sizeHint() const
{
    return {600, heightForWidth(600)};
}

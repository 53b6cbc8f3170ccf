/*
 * Lays pages of stacked bars side by side on a strip and slides that strip behind a viewport to
 * show one page at a time. rebuild() turns args_ into one scroll area per page, each holding a
 * StackedChartPage, and layoutPages() then sizes and places them. A press on the badge changes
 * state_, copies the new index to shown_ and animates the strip; layoutPages() reads shown_ to put
 * the strip back in place after a resize. The static rules supply the numbers for bars, texts and
 * widths without needing a widget. Fonts and label heights are fixed when a page is built, so
 * another window width calls for a rebuild.
 */
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"

#include "views/reports/widgets/charts/chart_marks_overlay.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/widgets/report_layout.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/charts_calculate_bottom.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/bottom_title_widget.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kTopGap = 8;

// The size is read from the context's window once, while a page is built; a page does not change
// its font later.
QFont labelFont(const QWidget *context)
{
    return appFont(Responsive::isLargeScreen(context) ? 12 : 10, 400);
}

// Flutter-like ease-in-out: cubic (0.42, 0) (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The arrow badge: a CustomArrowContainer painted at its turn, so that a new icon can turn in.
class TurningArrowBadge : public QWidget {
public:
    explicit TurningArrowBadge(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("stackedChartArrowBadge"));
        setFixedSize(40, 40);
        turn_ = new QVariantAnimation(this);
        // Each animation step stores the turn and asks for a repaint; paintEvent reads turns_ and
        // never the animation itself.
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            turns_ = v.toDouble();
            update();
        });
    }
    void setIcon(const QString &name, bool animate)
    {
        // An unchanged name returns early, so repeated updates neither restart a running turn nor
        // repaint.
        if (name == icon_)
            return;
        icon_ = name;
        setProperty("iconName", name);
        // Stopped before turns_ is set by hand, otherwise a running turn would overwrite the
        // resting value of 1.
        turn_->stop();
        if (animate && CustomStackedBarChart::badgeTurnMs() > 0) {
            // The new icon starts a quarter turn short, at 270 degrees, and turns on to 360, which
            // is upright. Setting turns_ here makes the first repaint match the start of the
            // animation.
            turns_ = 0.75;
            turn_->setStartValue(0.75);
            turn_->setEndValue(1.0);
            turn_->setDuration(CustomStackedBarChart::badgeTurnMs());
            turn_->start();
        } else {
            turns_ = 1;
        }
        update();
    }
    QString icon() const { return icon_; }
    double turns() const { return turns_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The face is drawn once per icon and theme, then only turned.
        const QString key = icon_ + (isDarkMode() ? QStringLiteral(":dark") : QStringLiteral(":light"));
        // The theme is part of the key, so the first paint after a theme change grabs a new face
        // even though the icon is the same.
        if (key != faceKey_) {
            CustomArrowContainer face(icon_, std::nullopt, ColorsManager::brandBlue());
            face_ = face.grab();
            faceKey_ = key;
        }
        const QPixmap &pixmap = face_;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin moves to the middle before rotating, so the badge turns about its centre and
        // not about its corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(turns_ * 360.0);
        // A pixmap's width is in device pixels while the painter works in logical ones: a 40 wide
        // face grabbed at ratio 2 is 80 pixels wide, and 80 / 2 / 2 gives the offset of 20.
        p.drawPixmap(QPointF(-pixmap.width() / 2.0 / pixmap.devicePixelRatio(), -pixmap.height() / 2.0 / pixmap.devicePixelRatio()),
                     pixmap);
    }

private:
    QString icon_;
    QString faceKey_;
    QPixmap face_;
    double turns_ = 1;
    QVariantAnimation *turn_ = nullptr;
};

// One page of the stacked chart: the Qt Charts plot over a fixed plot area, the marks over it and
// the bottom labels under the bars.
class StackedChartPage : public QWidget {
public:
    // The page has no parent yet when it is built, so the window width and the font size come from
    // context, the chart that will hold it. There is a position for each bar or label, whichever
    // are more.
    StackedChartPage(const CustomStackedBarChart::Args &args, const CustomStackedBarChart::Page &bars, QWidget *context)
        : args_(args), positions_(std::max<int>(int(bars.size()), int(args.bottomLabels.size())))
    {
        setObjectName(QStringLiteral("stackedChartPage"));
        const double top = CustomStackedBarChart::top(args.maxY);
        font_ = labelFont(context);
        bottomReserve_ = calculateResponsiveBottomSize(Responsive::windowWidth(context), font_, args.bottomLabels, 14);

        chart_ = newReportChart(CustomStackedBarChart::barAnimationMs(), QEasingCurve::Linear);

        series_ = new QStackedBarSeries;
        auto *lower = new QBarSet(QStringLiteral("lower"));
        auto *upper = new QBarSet(QStringLiteral("upper"));
        auto *track = new QBarSet(QStringLiteral("track"));
        // Every set gets one value per position, 0 included, so that the three sets stay aligned
        // by index. A position that has a label but no bar reads as an empty bar: it shows
        // nothing, or only the track.
        for (int i = 0; i < positions_; ++i) {
            double a = 0, b = 0, t = 0;
            for (const CustomStackedBarChart::Segment &s :
                 CustomStackedBarChart::segments(bars.value(i), top, args.showTrack)) {
                // The stacked series piles the values up itself, so it needs lengths and not
                // positions: segments 0 to 30, 30 to 50 and 50 to 100 become 30, 20 and 50.
                const double length = s.to - s.from;
                (s.kind == CustomStackedBarChart::SegmentKind::Lower ? a : s.kind == CustomStackedBarChart::SegmentKind::Upper ? b : t) = length;
            }
            lower->append(a);
            upper->append(b);
            track->append(t);
        }
        // The order here is the stacking order, from the bottom up.
        const std::pair<QBarSet *, QColor> colours[] = {
            {lower, args.lowerColor}, {upper, args.upperColor}, {track, CustomStackedBarChart::trackColor()}};
        for (const auto &[set, colour] : colours) {
            set->setColor(colour);
            set->setBorderColor(Qt::transparent);
            series_->append(set);
        }
        // The series and each axis must belong to the chart before attachAxis can join them, hence
        // the order of these calls.
        chart_->addSeries(series_);

        auto *x = newPositionAxis(positions_);
        x->setLineVisible(false); // the marks draw the border and the grid along the fixed plot
        x->setGridLineVisible(false);
        chart_->addAxis(x, Qt::AlignBottom);
        series_->attachAxis(x);
        auto *y = new QValueAxis;
        y->setRange(0, top);
        y->setLabelsVisible(false);
        y->setLineVisible(false);
        y->setGridLineVisible(false);
        chart_->addAxis(y, Qt::AlignLeft);
        series_->attachAxis(y);

        view_ = newReportChartView(chart_, QStringLiteral("stackedChartView"), this);
        view_->setRenderHint(QPainter::Antialiasing, false); // square bars: crisp and cheaper without it

        // The overlay gets the mapping as a function because the plot area is not known until the
        // first resizeEvent.
        marks_ = new ChartMarksOverlay([this](QPointF v) { return toPage(v); }, this);
        ChartMarks marks;
        const double step = CustomStackedBarChart::labelInterval(args);
        const QStringList texts = CustomStackedBarChart::leftLabels(args);
        for (int i = 0; i < texts.size(); ++i)
            marks.left << qMakePair(i * step, texts.at(i));
        // Six lines divide the height into fifths whatever the number of value texts: 0, 20, 40,
        // 60, 80 and 100 for a top of 100.
        for (int i = 0; i <= 5; ++i)
            marks.dashedGrid << top * i / 5;
        marks.verticalGrid = ChartMarks::positionBoundaries(positions_);
        marks.gridTop = top;
        marks.leftReserve = args.leftLabelReserve;
        marks.frameBottomInset = bottomReserve_;
        marks.font = font_;
        marks.textColor = withOpacity(ColorsManager::blackText(), 0.7);
        marks.gridColor = withOpacity(CustomBarChart::gridColor(), 0.5);
        marks_->setMarks(marks);

        for (int i = 0; i < positions_; ++i) {
            auto *title = new BottomTitleWidget(i, args.bottomLabels, this);
            title->setObjectName(QStringLiteral("stackedChartLabel_%1").arg(i));
            titles_ << title;
        }
    }

    QChart *chart() const { return chart_; }
    double bottomReserve() const { return bottomReserve_; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        view_->setGeometry(rect());
        // Set before anything is placed, since toPage and the label positions depend on it. The
        // lower bound of 1 keeps the area from collapsing or turning negative when the page is
        // smaller than its margins.
        plot_ = QRectF(args_.leftLabelReserve, kTopGap, std::max(1.0, width() - args_.leftLabelReserve),
                       std::max(1.0, height() - kTopGap - bottomReserve_));
        const QRectF plot = plot_;
        chart_->setPlotArea(plot);
        // Qt Charts takes the bar width as a share of its category: 12 pixels in a plot 500 wide
        // with 10 positions is 12 / 50 = 0.24. The clamp keeps very narrow and very wide bars
        // within one category.
        if (positions_ > 0)
            series_->setBarWidth(std::clamp(args_.barWidth / (plot.width() / positions_), 0.01, 1.0));
        marks_->setGeometry(rect());
        marks_->raise();
        const int labelWidth = 60;
        for (int i = 0; i < titles_.size(); ++i) {
            QWidget *t = titles_.at(i);
            // The middle of the position's slot: the first of 10 positions in a plot 500 wide lies
            // 25 from its left edge. The loop runs once per position, so the divisor is not 0
            // here.
            const double x = plot.left() + plot.width() * (i + 0.5) / positions_;
            t->setGeometry(int(x - labelWidth / 2.0), int(plot.bottom()), labelWidth, int(bottomReserve_));
            t->raise();
        }
        QWidget::resizeEvent(event);
    }

private:
    // Maps a position index and a value to page coordinates. The half added to x hits the middle
    // of the bar's slot, and y is measured up from the plot's bottom because widget coordinates
    // grow downwards. top() is above 0 for every maxY, so the division holds for an empty chart
    // too.
    QPointF toPage(QPointF value) const
    {
        // The plot as fixed on the chart (asking the chart for it costs a layout pass per call).
        const QRectF &plot = plot_;
        const double top = CustomStackedBarChart::top(args_.maxY);
        const double y = plot.bottom() - plot.height() * value.y() / top;
        const double x = positions_ > 0 ? plot.left() + plot.width() * (value.x() + 0.5) / positions_ : plot.left();
        return QPointF(x, y);
    }

    CustomStackedBarChart::Args args_;
    int positions_;
    QFont font_;
    double bottomReserve_ = 0;
    QRectF plot_;
    QChart *chart_ = nullptr;
    QStackedBarSeries *series_ = nullptr;
    QChartView *view_ = nullptr;
    ChartMarksOverlay *marks_ = nullptr;
    QList<QWidget *> titles_;
};

// Both casts rely on rebuild(), which puts nothing but a StackedChartPage in each scroll area. The
// class has no Q_OBJECT, so qobject_cast cannot check it.
StackedChartPage *pageChart(QWidget *page)
{
    if (auto *scroll = qobject_cast<QScrollArea *>(page))
        return static_cast<StackedChartPage *>(scroll->widget());
    return static_cast<StackedChartPage *>(page);
}

} // namespace

// --- Pure rules ---

double CustomStackedBarChart::top(double maxY)
{
    return maxY > 0 ? maxY : 10;
}

double CustomStackedBarChart::labelInterval(const Args &args)
{
    // The lower bound of 2 keeps the divisor at 1 or more. A top of 100 with 5 texts gives a step
    // of 25; a top of 3 would give 0.75 and is raised to 1, which leaves the four texts 0, 1, 2
    // and 3.
    const double count = std::max(2.0, args.valueLabelCount.value_or(5));
    return std::max(1.0, top(args.maxY) / (count - 1));
}

QStringList CustomStackedBarChart::leftLabels(const Args &args)
{
    const double t = top(args.maxY);
    const double step = labelInterval(args);
    QStringList out;
    // The small tolerance keeps the topmost text when rounding lifts i * step just above the top,
    // and the cap bounds the list for a huge label count. Texts are cut and not rounded: a top of
    // 10 with step 2.5 reads 0, 2, 5, 7, 10.
    for (int i = 0; i * step <= t * (1 + 1e-12) && i < 10000; ++i)
        out << QString::number(qint64(std::trunc(i * step)));
    return out;
}

// Bar [30, 20] with top 100 and a track gives Lower 0 to 30, Upper 30 to 50 and Track 50 to 100. A
// bar that reaches or passes the top gets no track.
QList<CustomStackedBarChart::Segment> CustomStackedBarChart::segments(const Bar &bar, double top, bool showTrack)
{
    const double a = bar.value(0, 0);
    const double b = bar.value(1, 0);
    QList<Segment> out;
    if (a != 0)
        out << Segment{0, a, SegmentKind::Lower};
    if (b != 0)
        out << Segment{a, a + b, SegmentKind::Upper};
    if (showTrack && a + b < top)
        out << Segment{a + b, top, SegmentKind::Track};
    return out;
}

QString CustomStackedBarChart::arrowIconName(qsizetype pageCount, bool movingForward)
{
    return pageCount == 1 || movingForward ? QStringLiteral("arrow-left") : QStringLiteral("arrow-right");
}

QColor CustomStackedBarChart::trackColor()
{
    return ColorsManager::grayChart();
}

double CustomStackedBarChart::chartWidth(const Args &args, double windowWidth)
{
    // With a window width of 600, 4 labels give 600 and 20 labels give 1000.
    return std::max(windowWidth, 50.0 * double(args.bottomLabels.size()));
}

bool CustomStackedBarChart::scrolls(const Args &args, double windowWidth, double availableWidth)
{
    // A page is never narrower than the window, so below desktop width a chart that is narrower
    // than its window scrolls even with few labels.
    return !Responsive::isDesktop(windowWidth) && chartWidth(args, windowWidth) > availableWidth;
}

int &CustomStackedBarChart::pageMoveMs()
{
    // Read at each press, so a new value counts from the next move; 0 or less moves the strip at
    // once.
    static int ms = 400;
    return ms;
}

int &CustomStackedBarChart::badgeTurnMs()
{
    static int ms = 300;
    return ms;
}

int &CustomStackedBarChart::barAnimationMs()
{
    // Read while a page is built, so a new value reaches only the pages built after it.
    static int ms = 150;
    return ms;
}

// --- The chart ---

CustomStackedBarChart::CustomStackedBarChart(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CustomStackedBarChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("stackedChartViewport"));
    strip_ = new QWidget(viewport_);
    move_ = new QVariantAnimation(this);
    // The animated value is the scroll offset, so the strip moves the other way: offset 600 puts
    // it at x = -600.
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { strip_->move(int(std::lround(-v.toDouble())), 0); });
    badge_ = new AppTappable(new TurningArrowBadge(nullptr), [this] { _onArrowPressed(); }, {}, this);
    badge_->setObjectName(QStringLiteral("stackedChartArrow"));
    badge_->setFixedSize(40, 40);
    // Comes last because it uses the strip and the badge created above.
    rebuild();
}

void CustomStackedBarChart::setArgs(Args args)
{
    args_ = std::move(args);
    rebuild();
}

QWidget *CustomStackedBarChart::_buildChart(const Page &bars)
{
    return new StackedChartPage(args_, bars, this);
}

// Deletes all pages and builds them again from args_. Deleting a scroll area also deletes the
// chart page it owns.
void CustomStackedBarChart::rebuild()
{
    qDeleteAll(pages_);
    pages_.clear();
    builtWindowWidth_ = Responsive::windowWidth(this);
    // Keeps the index within the new pages: 4 becomes 2 when only three pages are left, and no
    // pages at all give 0.
    state_.currentPageIndex = std::clamp(state_.currentPageIndex, 0, std::max(0, int(args_.pages.size()) - 1));
    shown_ = state_.currentPageIndex;
    for (const Page &page : std::as_const(args_.pages)) {
        QWidget *chart = _buildChart(page);
        auto *scroll = new QScrollArea(strip_);
        scroll->setObjectName(QStringLiteral("stackedChartScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(false);
        scroll->setWidget(chart);
        // The card shows through (setWidget turns the page's own fill on).
        scroll->viewport()->setAutoFillBackground(false);
        chart->setAutoFillBackground(false);
        scroll->show();
        pages_ << scroll;
    }
    badge_->setVisible(args_.showArrows);
    // The icon may change with the page count, but a rebuild is no press, so it appears without a
    // turn.
    updateBadge(false);
    layoutPages();
}

void CustomStackedBarChart::layoutPages()
{
    const int w = width(), h = height();
    viewport_->setGeometry(rect());
    const double window = Responsive::windowWidth(this);
    const bool scrolling = scrolls(args_, window, w);
    const int pageWidth = scrolling ? int(std::lround(chartWidth(args_, window))) : w;
    // Places the strip directly at the shown page, without a move. With a width of 600 and page 2
    // shown, its x is -1200.
    strip_->setGeometry(-shown_ * w, 0, std::max(1, w * int(pages_.size())), h);
    for (int i = 0; i < pages_.size(); ++i) {
        auto *scroll = static_cast<QScrollArea *>(pages_.at(i));
        scroll->setHorizontalScrollBarPolicy(scrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        scroll->setGeometry(i * w, 0, w, h);
        // Room for the horizontal scroll bar is taken from the page's height, so that the bar does
        // not cover the bottom labels. The width is compared again because rounding can bring a
        // page that scrolls by a fraction down to the viewport's width.
        const int bar = scrolling && pageWidth > w ? scroll->horizontalScrollBar()->sizeHint().height() : 0;
        scroll->widget()->setFixedSize(std::max(1, pageWidth), std::max(1, h - bar));
    }
    placeBadge();
}

void CustomStackedBarChart::placeBadge()
{
    const bool large = Responsive::isLargeScreen(this);
    // Centred on large screens, where a height of 240 puts the 40 high badge at 100; on others it
    // stays 50 below the top edge.
    const int topEdge = large ? (height() - badge_->height()) / 2 : 50;
    badge_->move(width() - badge_->width() + 20, topEdge);
    badge_->raise();
}

void CustomStackedBarChart::updateBadge(bool animate)
{
    // The cast relies on the constructor, which wraps a TurningArrowBadge in the tappable.
    auto *face = static_cast<TurningArrowBadge *>(badge_->child());
    face->setIcon(arrowIconName(args_.pages.size(), state_.movingForward), animate && Responsive::isLargeScreen(this));
}

// Turns round at either end and steps in the same press, so no press is lost: three pages run 0,
// 1, 2, 1, 0, 1. The check for fewer than two pages makes both steps at the ends valid.
void CustomStackedBarChart::_onArrowPressed()
{
    const int count = int(args_.pages.size());
    if (count < 2)
        return;
    _CustomStackedBarChartState &s = state_;
    if (s.movingForward) {
        if (s.currentPageIndex >= count - 1) {
            s.movingForward = false;
            --s.currentPageIndex;
        } else {
            ++s.currentPageIndex;
        }
    } else if (s.currentPageIndex > 0) {
        --s.currentPageIndex;
    } else {
        s.movingForward = true;
        ++s.currentPageIndex;
    }
    // Runs after the state change, since the icon follows movingForward. It turns only when the
    // direction flipped, as setIcon ignores the same name.
    updateBadge(true);
    // Starts from where the strip is now and not from the last page's place, so a press during a
    // move carries on without a jump.
    const double from = -strip_->x();
    shown_ = s.currentPageIndex;
    const double to = double(shown_) * width();
    move_->stop();
    if (pageMoveMs() <= 0) {
        strip_->move(int(std::lround(-to)), 0);
        return;
    }
    move_->setStartValue(from);
    move_->setEndValue(to);
    move_->setDuration(pageMoveMs());
    move_->setEasingCurve(easeInOut());
    move_->start();
}

int CustomStackedBarChart::shownPage() const
{
    return shown_;
}

int CustomStackedBarChart::pageCount() const
{
    return int(pages_.size());
}

QChart *CustomStackedBarChart::chart(int page) const
{
    // Null for an index outside the pages, -1 included.
    return page >= 0 && page < pages_.size() ? pageChart(pages_.at(page))->chart() : nullptr;
}

QString CustomStackedBarChart::arrowIcon() const
{
    return static_cast<TurningArrowBadge *>(badge_->child())->icon();
}

double CustomStackedBarChart::badgeTurns() const
{
    return static_cast<TurningArrowBadge *>(badge_->child())->turns();
}

QSize CustomStackedBarChart::sizeHint() const
{
    return {600, 240};
}

void CustomStackedBarChart::resizeEvent(QResizeEvent *event)
{
    // A running move aims at an offset computed from the old width, so it is stopped and
    // layoutPages() puts the strip at its target page.
    move_->stop();
    layoutPages();
    QWidget::resizeEvent(event);
}

void CustomStackedBarChart::showEvent(QShowEvent *event)
{
    // Placed in a window of another width than it was built for: the label sizes follow the window.
    if (Responsive::windowWidth(this) != builtWindowWidth_)
        rebuild();
    // Needed without a rebuild too, because scrolling and the badge's height depend on the window
    // the chart is now in.
    layoutPages();
    QWidget::showEvent(event);
}

/*
 * Checks two report charts, the paged stacked bar chart and the line chart with a mirrored value
 * axis. The rule tests call the static functions that work out labels, segments, mirrored points
 * and curves. The widget tests then show the charts in the fixture's window and compare the Qt
 * Charts series, the overlay marks and the badge with those rules. Page moves and badge turns are
 * animated, so tests that tap the badge tell the state, which changes at once, from the positions,
 * which they wait for.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/charts/chart_marks_overlay.h"
#include "views/reports/widgets/charts/custom_flipped_line_chart.h"
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"

#include "core/widgets/app_tappable.h"
#include "core/widgets/bottom_title_widget.h"

#include <QBarSet>
#include <QChart>
#include <QScatterSeries>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QTest>

namespace {

using Kind = CustomStackedBarChart::SegmentKind;
using Segment = CustomStackedBarChart::Segment;

// Builds pages of three bars: two values, one value and none. The first value is the page number
// counted from 1, so the pages differ. There are fewer labels than bars, and the track and the
// arrows are on.
CustomStackedBarChart::Args stackedArgs(int pages, double maxY = 10)
{
    CustomStackedBarChart::Args a;
    for (int p = 0; p < pages; ++p)
        a.pages << CustomStackedBarChart::Page{{double(p + 1), 2}, {3}, {}};
    a.bottomLabels = {"Sat", "Sun"};
    a.maxY = maxY;
    a.lowerColor = QColor(0xFF8979FF);
    a.upperColor = QColor(Qt::gray);
    a.showTrack = true;
    a.showArrows = true;
    return a;
}

TEST(StackedChartRules, ValueAxisFallsBackToTenAndCutsFractions)
{
    CustomStackedBarChart::Args a;
    // A top of zero or below is replaced by 10. Split into four steps that is 2.5, so the
    // positions 2.5 and 7.5 read "2" and "7" once their fractions are cut.
    for (const double top : {0.0, -4.0}) {
        a.maxY = top;
        EXPECT_EQ(CustomStackedBarChart::top(top), 10);
        EXPECT_EQ(CustomStackedBarChart::labelInterval(a), 2.5);
        EXPECT_EQ(CustomStackedBarChart::leftLabels(a), (QStringList{"0", "2", "5", "7", "10"}));
    }
    a.maxY = 2; // 2 ÷ 4 is raised to an interval of 1
    EXPECT_EQ(CustomStackedBarChart::leftLabels(a), (QStringList{"0", "1", "2"}));
    a.maxY = 600;
    // Six labels mean five steps between them, so the interval is 600 ÷ 5 = 120.
    a.valueLabelCount = 6;
    EXPECT_EQ(CustomStackedBarChart::leftLabels(a), (QStringList{"0", "120", "240", "360", "480", "600"}));
    a.valueLabelCount = 1; // fewer than two labels count as two
    EXPECT_EQ(CustomStackedBarChart::leftLabels(a), (QStringList{"0", "600"}));
}

TEST(StackedChartRules, SegmentsOfABar)
{
    // A segment runs from one value to another, not from a start by a length. For {3, 4} the upper
    // part covers 3 to 7 and the track fills what is left up to 10. An empty bar is all track, or
    // has no segment when the track is off.
    const struct {
        CustomStackedBarChart::Bar bar;
        bool track;
        QList<Segment> expected;
    } cases[] = {
        {{4}, false, {{0, 4, Kind::Lower}}},
        {{4}, true, {{0, 4, Kind::Lower}, {4, 10, Kind::Track}}},
        {{}, false, {}},
        {{}, true, {{0, 10, Kind::Track}}},
        {{3, 4}, true, {{0, 3, Kind::Lower}, {3, 7, Kind::Upper}, {7, 10, Kind::Track}}},
        {{6, 4}, true, {{0, 6, Kind::Lower}, {6, 10, Kind::Upper}}},   // a + b at the top: no track
        {{8, 5}, true, {{0, 8, Kind::Lower}, {8, 13, Kind::Upper}}},   // above it: none either
        {{1, 2, 99}, false, {{0, 1, Kind::Lower}, {1, 3, Kind::Upper}}}, // a third value is ignored
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomStackedBarChart::segments(c.bar, 10, c.track), c.expected) << c.bar.size() << " values, track " << c.track;
}

// Shortens both animations so that the waits below end soon.
class StackedChartTest : public ReportKitTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run as well, since place() adds widgets to the column it creates.
        ReportKitTest::SetUp();
        CustomStackedBarChart::pageMoveMs() = 30;
        CustomStackedBarChart::badgeTurnMs() = 30;
    }
    void TearDown() override
    {
        // The durations are static, so they outlive the test and would stay at 30 for later charts
        // in the same process if they were not set here.
        CustomStackedBarChart::pageMoveMs() = 400;
        CustomStackedBarChart::badgeTurnMs() = 300;
    }
    static void tap(CustomStackedBarChart *chart)
    {
        QTest::mouseClick(chart->arrowBadge(), Qt::LeftButton, {}, QPoint(20, 20));
    }
    // The left edge of a page within the chart: 0 for the page in view.
    static int pageLeft(CustomStackedBarChart *chart, int page)
    {
        // Scroll areas are picked by their object name, in page order. While a page slides its
        // left edge is away from 0, which is what the tests wait on.
        return chart->findChildren<QScrollArea *>("stackedChartScroll").at(page)->mapTo(chart, QPoint(0, 0)).x();
    }
};

TEST_F(StackedChartTest, TheBadgeSweepsBackAndForthThroughThePages)
{
    auto *one = place(new CustomStackedBarChart(stackedArgs(1)));
    one->setFixedHeight(240);
    turns();
    EXPECT_EQ(one->arrowIcon(), "arrow-left");
    // With a single page there is nowhere to go: the tap leaves both the index and the forward
    // direction as they were.
    tap(one);
    EXPECT_EQ(one->state(), (_CustomStackedBarChartState{0, true}));

    auto *chart = place(new CustomStackedBarChart(stackedArgs(3)));
    chart->setFixedHeight(240);
    turns();
    ASSERT_TRUE(chart->arrowBadge()->isVisible());
    // The badge is 40 wide and half of it hangs over the chart's right edge, so its left side is
    // 20 short of that edge.
    EXPECT_EQ(chart->arrowBadge()->x(), chart->width() - 40 + 20);
    EXPECT_EQ(chart->arrowBadge()->y(), (240 - 40) / 2); // centred on a large screen
    const struct {
        int page;
        const char *icon;
    } steps[] = {{1, "arrow-left"}, {2, "arrow-left"}, {1, "arrow-right"}, {0, "arrow-right"}, {1, "arrow-left"}, {2, "arrow-left"}};
    // The direction turns on the tap that leaves an end page, not on arrival. Page 2 is reached
    // with the left arrow still shown, and the next tap goes to 1 and swaps the icon. The same
    // happens after page 0.
    for (const auto &step : steps) {
        const QString before = chart->arrowIcon();
        tap(chart);
        EXPECT_EQ(chart->state().currentPageIndex, step.page);
        EXPECT_EQ(chart->arrowIcon(), step.icon) << step.page;
        if (before != chart->arrowIcon()) {
            EXPECT_LT(chart->badgeTurns(), 1.0); // the new icon turns in from three quarters of a turn
        }
        // The index has already changed, but the page is still sliding. Both this move and the
        // badge's turn are waited out before the next tap, or a turn left over from this step
        // could satisfy the check of the next one.
        ASSERT_EVENTUALLY(pageLeft(chart, step.page) == 0);
        EXPECT_EQ(chart->shownPage(), step.page);
        ASSERT_EVENTUALLY(chart->badgeTurns() == 1.0);
    }

    // New pages keep the position and the direction.
    tap(chart); // 2 → 1, moving backward
    chart->setArgs(stackedArgs(4));
    EXPECT_EQ(chart->state(), (_CustomStackedBarChartState{1, false}));
    EXPECT_EQ(chart->pageCount(), 4);
    // The slide is not waited for here: after a few event turns the rebuilt pages must already
    // stand at page 1.
    turns();
    EXPECT_EQ(pageLeft(chart, 1), 0);
}

TEST_F(StackedChartTest, ASmallScreenPlacesTheBadgeWithoutTurningIt)
{
    // The size is set before the chart is built. At this width the badge sits at a fixed 50 from
    // the top, where centring in 240 would give 100.
    showAt(500, 700);
    auto *chart = place(new CustomStackedBarChart(stackedArgs(2)));
    chart->setFixedHeight(240);
    turns();
    EXPECT_EQ(chart->arrowBadge()->y(), 50);
    tap(chart);
    tap(chart); // leaves the last page: the icon changes at once
    EXPECT_EQ(chart->arrowIcon(), "arrow-right");
    EXPECT_EQ(chart->badgeTurns(), 1.0);

    CustomStackedBarChart::Args hidden = stackedArgs(2);
    hidden.showArrows = false;
    auto *still = place(new CustomStackedBarChart(hidden));
    turns();
    EXPECT_FALSE(still->arrowBadge()->isVisible());
}

TEST_F(StackedChartTest, BarsStackTheirSegmentsUnderTheTrack)
{
    CustomStackedBarChart::Args a = stackedArgs(1);
    a.pages = {{{3, 4}, {4}, {}, {6, 4}}}; // four bars, two labels
    auto *chart = place(new CustomStackedBarChart(a));
    chart->setFixedHeight(260);
    turns();
    auto *series = qobject_cast<QStackedBarSeries *>(chart->chart(0)->series().value(0));
    ASSERT_TRUE(series);
    const QList<QBarSet *> sets = series->barSets();
    ASSERT_EQ(sets.size(), 3);
    // The rows are the lower, upper and track sets, and a missing value is stored as 0. Each bar
    // adds up to the top of 10, for example 3 + 4 + 3 for the first and 0 + 0 + 10 for the empty
    // one.
    const QList<QList<double>> expected = {{3, 4, 0, 6}, {4, 0, 0, 4}, {3, 6, 10, 0}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sets[s]->at(i), expected[s][i]) << "set " << s << " bar " << i;
    EXPECT_EQ(sets[0]->color(), QColor(0xFF8979FF));
    EXPECT_EQ(sets[2]->color(), QColor(0xFFD6DBED));

    const auto labels = chart->findChildren<BottomTitleWidget *>();
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels[1]->text(), "Sun");
    EXPECT_EQ(labels[3]->text(), ""); // beyond the labels
    EXPECT_LT(labels[0]->x(), labels[1]->x());

    const ChartMarks marks = chart->findChild<ChartMarksOverlay *>()->marks();
    EXPECT_EQ(marks.leftReserve, 40);
    // The grid lines have their own step of 2, while the value labels stand 2.5 apart, so the
    // third label is at 5.
    EXPECT_EQ(marks.dashedGrid, (QList<double>{0, 2, 4, 6, 8, 10}));
    ASSERT_EQ(marks.left.size(), 5);
    EXPECT_EQ(marks.left[2], qMakePair(5.0, QString("5")));
}

TEST_F(StackedChartTest, ANarrowWindowScrollsAWideChart)
{
    showAt(500, 700);
    CustomStackedBarChart::Args a = stackedArgs(1);
    a.bottomLabels = QStringList(14, "d"); // 14 × 50 = 700 > 500
    EXPECT_TRUE(CustomStackedBarChart::scrolls(a, 500, 500));
    EXPECT_FALSE(CustomStackedBarChart::scrolls(a, 1280, 500)); // desktop: the page view's width wins
    auto *chart = place(new CustomStackedBarChart(a));
    chart->setFixedHeight(240);
    turns();
    EXPECT_EQ(chart->findChild<QScrollArea *>("stackedChartScroll")->widget()->width(), 700);
}

// --- The reversed-axis line chart ---

TEST(ReversedLineRules, MirroringAndTexts)
{
    ReversedYAxisChart::Args a;
    a.points = {{0, 2}, {1, 7}};
    a.maxY = 10;
    // An unset choice counts as keeping the orientation. Only an explicit false mirrors the
    // points, each y becoming the top less y: 10 - 2 = 8 and 10 - 7 = 3.
    for (const std::optional<bool> keep : {std::optional<bool>(), std::optional<bool>(true)})
        EXPECT_EQ(ReversedYAxisChart::plottedPoints({a.points, {}, 10, keep, 40}), a.points);
    a.keepOrientation = false;
    EXPECT_EQ(ReversedYAxisChart::plottedPoints(a), (QList<QPointF>{{0, 8}, {1, 3}}));
    // The value texts still read 0 at the bottom and the top at the top.
    const auto left = ReversedYAxisChart::leftLabels(10);
    EXPECT_EQ(left.first(), qMakePair(0.0, QString("0")));
    EXPECT_EQ(left.last(), qMakePair(10.0, QString("10")));
    EXPECT_EQ(ReversedYAxisChart::leftLabels(12).at(1).second, "2"); // 2.4 cut to its integer part

    const QStringList labels = {"Sat", "Sun", "Mon"};
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "Sat"}, {1.005, "Sun"}, {2.01, "Mon"}, {1.5, ""}, {1.02, ""}, {-0.5, ""}, {3, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ReversedYAxisChart::bottomLabelAt(c.value, labels), c.text) << c.value;

    const QList<QPointF> points = {{0, 1}, {1, 5}, {2, 2}};
    const QList<QPointF> curve = ReversedYAxisChart::smoothCurve(points, 0.5, 8);
    // Two spans of 8 steps plus the starting point make 17, so every eighth point must fall on an
    // input point.
    ASSERT_EQ(curve.size(), 17);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(curve[i * 8].x(), points[i].x(), 1e-9);
        EXPECT_NEAR(curve[i * 8].y(), points[i].y(), 1e-9);
    }
    EXPECT_GT(curve[4].y(), 1.0);
}

TEST_F(StackedChartTest, TheLineChartPlotsMirroredDots)
{
    ReversedYAxisChart::Args a{{{0, 2}, {1, 9}, {2, 4}}, {"Sat", "Sun", "Mon"}, 10, false, 40};
    auto *chart = place(new ReversedYAxisChart(a));
    chart->setFixedHeight(220);
    turns();
    QScatterSeries *dots = nullptr;
    // The chart holds four series, so the dots are looked up by object name rather than by
    // position.
    for (QAbstractSeries *s : chart->chart()->series())
        if (s->objectName() == "lineDots")
            dots = qobject_cast<QScatterSeries *>(s);
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->points(), (QList<QPointF>{{0, 8}, {1, 1}, {2, 6}}));
    EXPECT_EQ(dots->color(), QColor(Qt::white));
    EXPECT_EQ(chart->chart()->series().size(), 4);
    const ChartMarks &marks = chart->marks()->marks();
    EXPECT_EQ(marks.frameBottomInset, 30);
    EXPECT_EQ(marks.bottom.at(2), qMakePair(2.0, QString("Mon")));
}

} // namespace

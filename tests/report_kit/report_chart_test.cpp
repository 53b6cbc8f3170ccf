/*
 * Checks the bar chart of the reports from its arithmetic up to its pixels. The plain functions
 * come first: axis steps and labels, shortened numbers, fitted titles, page width and the lines of
 * the painters. The widget tests then place a chart in the window, wait until it has a plot area,
 * and compare what is on screen with those same functions. Language, layout direction, application
 * font and the tooltip time are shared by whatever runs later, so a test that changes one puts it
 * back.
 */
#include "report_kit_fixture.h"

#include "support/chart_texts.h"

#include "core/styles/theme_manager.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"
#include "views/reports/widgets/party_report_parts.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

namespace {

// One page with one blue bar a group, its value ten times its index, and titles "T0", "T1" and so
// on. The axis top is given separately and does not follow the bars, so axis tests can vary it
// alone.
CustomBarChart::Args chartArgs(int groups, double maxY = 1000)
{
    CustomBarChart::Args a;
    QList<BarChartGroupData> page;
    for (int i = 0; i < groups; ++i) {
        a.titles << QStringLiteral("T%1").arg(i);
        page << BarChartGroupData{i, {BarChartRodData{double(i * 10), QColor(Qt::blue), 12, 4}}};
    }
    a.pages = {page};
    a.maxY = maxY;
    return a;
}

TEST(ReportChartTest, ValueAxisLabels)
{
    CustomBarChart::Args a = chartArgs(3);
    // Six labels leave five steps between them, so a top of 1000 gives steps of 200.
    a.leftLabelCount = 6;
    EXPECT_EQ(CustomBarChart::leftLabels(a), (QStringList{"0", "200", "400", "600", "800", "1000"}));
    // With one label or none there is no step to divide by, and the interval falls back to the
    // whole top.
    for (const qint64 count : {0, 1})
        EXPECT_EQ(CustomBarChart::interval(1000, count), 1000) << count;
    a.leftLabelCount = 5;
    // Five labels over 10 give steps of 2.5. The formatter is asked for each of them, and only the
    // one at 5 is left to the plain number.
    a.maxY = 10;
    a.leftLabelFormatter = [](double v) -> std::optional<QString> {
        if (v == 5)
            return std::nullopt; // the formatter may decline: the integer part stands
        return QString::number(v, 'f', 1) + "k";
    };
    EXPECT_EQ(CustomBarChart::leftLabels(a), (QStringList{"0.0k", "2.5k", "5", "7.5k", "10.0k"}));
}

// A small top (two returns) gives ticks one apart, each whole number once: never 0, 0, 0, 1, 1, 2.
TEST(ReportChartTest, ASmallTopGivesWholeNumberTicksOneApart)
{
    CustomBarChart::Args a = chartArgs(3);
    a.leftLabelCount = 6;
    // Six labels over a top of 2 would stand 0.4 apart and repeat their whole numbers, so the step
    // is raised to 1 and fewer labels are shown. A top of 5 gives a step of exactly 1 and keeps
    // all six.
    for (const auto &[top, labels] : {std::pair{2.0, QStringList{"0", "1", "2"}}, std::pair{4.0, QStringList{"0", "1", "2", "3", "4"}},
                                      std::pair{5.0, QStringList{"0", "1", "2", "3", "4", "5"}}}) {
        a.maxY = top;
        EXPECT_EQ(CustomBarChart::leftLabels(a), labels) << top;
    }
}

// An axis of counts (days, packs) ticks at whole numbers only: a whole-number text never stands at
// a fraction of a count (a "1" at 1.44, a "4" at 4.32).
TEST(ReportChartTest, ACountAxisTicksAtWholeNumbersOnly)
{
    CustomBarChart::Args a = chartArgs(3);
    a.leftLabelCount = 6;
    // The even step is raised to a rounder whole one and ticks stop at or below the top. For 7.2
    // the step 1.44 becomes 2 and 6 is the last tick; for 48 the step 9.6 becomes 10 and ends at
    // 40. A top of 0.5 lies below the first step, so only the 0 is left.
    a.wholeValues = true;
    for (const auto &[top, labels] : {std::pair{7.2, QStringList{"0", "2", "4", "6"}}, std::pair{2.4, QStringList{"0", "1", "2"}},
                                      std::pair{48.0, QStringList{"0", "10", "20", "30", "40"}},
                                      std::pair{1000.0, QStringList{"0", "200", "400", "600", "800", "1000"}},
                                      std::pair{0.5, QStringList{"0"}}}) {
        a.maxY = top;
        EXPECT_EQ(CustomBarChart::leftLabels(a), labels) << top;
        // Texts alone could hide a fraction, since they drop it. The step itself has to be a whole
        // number.
        EXPECT_DOUBLE_EQ(CustomBarChart::interval(a), std::round(CustomBarChart::interval(a))) << top;
    }
}

TEST(ReportChartTest, ValueLabelsTooWideForTheirBandTakeTheShortForm)
{
    QFont font;
    // The choice between long and short form depends on measured text width, so the size is fixed
    // here.
    font.setPixelSize(10);
    struct Case {
        double maxY;
        QStringList shown;
    };
    // The middle case steps by 3984.2 and each text drops the fraction, so three steps, 11952.6,
    // read "11952". In the last case the numbers no longer fit, and the whole axis goes over to
    // the short form.
    const QList<Case> cases{
        {1000, {"0", "200", "400", "600", "800", "1000"}},
        {19921, {"0", "3984", "7968", "11952", "15936", "19921"}},
        {165000000, {"0", "33M", "66M", "99M", "132M", "165M"}},
    };
    for (const Case &c : cases) {
        CustomBarChart::Args a = chartArgs(3, c.maxY);
        a.leftLabelCount = 6;
        EXPECT_EQ(CustomBarChart::shownLeftLabels(a, font), c.shown) << c.maxY;
    }
    // One decimal is kept below ten units and none from ten on, decided before rounding: 9.999
    // thousand still gets its decimal and reads "10.0k", while 16.601 thousand reads "17k". The
    // sign takes no part in choosing the unit.
    const QList<std::pair<double, QString>> compact{{999, "999"}, {1500, "1.5k"}, {16601, "17k"}, {9999, "10.0k"}, {-2500000, "-2.5M"}};
    for (const auto &[v, text] : compact)
        EXPECT_EQ(compactAxisNumber(v), text) << v;
}

TEST(ReportChartTest, TitlesWrapAtWordsAndAreCutOnlyWhereTheirLinesRunOut)
{
    QFont font;
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    // The widths are measured and not written down, so the cases hold with whatever font the
    // machine has. One box fits the full name, the other just its first word; the 4 is a little
    // slack.
    const int wide = metrics.horizontalAdvance("Customer 10") + 4;
    const int word = metrics.horizontalAdvance("Customer") + 4;
    struct Case {
        const char *title;
        int width;
        int lines;
        QString shown;
        bool cut;
    };
    // With a single line there is nowhere to wrap, so the text is elided. A line break already in
    // the title is kept as given, and an empty title stays empty without counting as cut.
    const QList<Case> cases{
        {"Customer 10", wide, 2, "Customer 10", false},
        {"Customer 10", word, 2, "Customer\n10", false},
        {"Demo Terminal Operator", word, 1, metrics.elidedText("Demo Terminal Operator", Qt::ElideRight, word), true},
        {"Feb\n2024", word, 4, "Feb\n2024", false},
        {"", word, 2, "", false},
    };
    for (const Case &c : cases) {
        bool cut = false;
        EXPECT_EQ(CustomBarChart::fittedTitle(QString::fromUtf8(c.title), font, c.width, c.lines, &cut), c.shown) << c.title;
        EXPECT_EQ(cut, c.cut) << c.title;
    }
    // A word wider than its box breaks inside itself, and what runs past the last line is cut.
    const QString longWord = CustomBarChart::fittedTitle("Abdulrahmanalhashimi", font, word, 2);
    // Two lines are allowed, hence a single break; the ellipsis marks that letters were left out
    // after it.
    EXPECT_EQ(longWord.count('\n'), 1);
    EXPECT_TRUE(longWord.endsWith(QStringLiteral("…")));
}

TEST(ReportChartTest, TitleBandAndScrollableWidth)
{
    // The band under the axis grows with the number of lines in the titles: 24 for one line and 52
    // once any title has two.
    EXPECT_EQ(CustomBarChart::titleBand({"Jan", "Feb"}), 24);
    EXPECT_EQ(CustomBarChart::titleBand({"Jan", "Feb\n2024"}), 52);
    CustomBarChart::Args a = chartArgs(10);
    // Without scrolling the page has no width of its own and no value is returned.
    EXPECT_EQ(CustomBarChart::pageWidth(a, 500), std::nullopt);
    a.scrollable = true;
    // The page is never narrower than the room it is given: 596 is kept in a room of 500, but 1300
    // wins over it. A minimum of 800 gets 96 added and makes 896, while an explicit chart width of
    // 2000 is taken as it stands.
    EXPECT_EQ(CustomBarChart::pageWidth(a, 500), 596.0);
    EXPECT_EQ(CustomBarChart::pageWidth(a, 1300), 1300.0);
    a.minWidth = 800;
    EXPECT_EQ(CustomBarChart::pageWidth(a, 500), 896.0);
    a.chartWidth = 2000;
    EXPECT_EQ(CustomBarChart::pageWidth(a, 500), 2000.0);
}

TEST(ReportChartTest, DashedFrameOnANarrowCanvasHasNoTopEdge)
{
    // Dashes of the top edge start at the left offset; on a canvas narrower than it none is left.
    const DashedBorderPainter frame(40, 20);
    for (const QLineF &l : frame.dashes(QSizeF(30, 100)))
        EXPECT_NE(l.y1(), l.y2()) << "a horizontal dash at " << l.x1();
    QImage image(30, 100, QImage::Format_ARGB32);
    // A transparent ground lets the alpha value alone tell whether something was painted at a
    // pixel.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&image);
        frame.paint(p, image.size());
    }
    // The last two columns are left out, because the stroke of the right edge may reach into them.
    for (int x = 0; x < 28; ++x)
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), 0) << x;
    EXPECT_GT(qAlpha(image.pixel(29, 2)), 0); // the right edge reaches into the last column
    EXPECT_EQ(qAlpha(image.pixel(29, 7)), 0); // the gap between two dashes
    EXPECT_EQ(qAlpha(image.pixel(29, 85)), 0); // the side edges stop 20 above the bottom

    const auto wide = DashedBorderPainter(40, 20).dashes(QSizeF(100, 40));
    // Counts only the dashes lying on the top edge; the side edges are upright and never have both
    // ends at 0.
    const qsizetype top = std::count_if(wide.begin(), wide.end(), [](const QLineF &l) { return l.y1() == 0 && l.y2() == 0; });
    EXPECT_EQ(top, 6); // 40, 50, … 90

    // The line runs at half the height, 8 / 2 = 4, and goes 24 beyond the canvas on both sides:
    // from 10 + 24 = 34 down to -24.
    const QLineF leader = ArrowPainter(Qt::black, 24).line(QSizeF(10, 8));
    EXPECT_EQ(leader, QLineF(34, 4, -24, 4));
}

// Adds nothing to the fixture. It gives the widget tests a suite name of their own, since
// GoogleTest does not let TEST and TEST_F share one.
class ReportChartWidgetTest : public ReportKitTest {};

TEST_F(ReportChartWidgetTest, TitlesSitUnderTheirBarsAndScrollSideways)
{
    showAt(500, 700);
    CustomBarChart::Args a = chartArgs(10);
    a.scrollable = true;
    a.titles[3] = "Long\ntitle";
    // A bar set has one colour for all its bars. A single bar of another colour is therefore drawn
    // as a selected one, with the selected colour set to red, and the checks below look for
    // exactly that.
    a.pages.first()[4].bars[0].color = Qt::red;
    a.showArrow = true;
    auto *chart = place(new CustomBarChart(a));
    chart->resize(500, 333);
    turns();
    EXPECT_EQ(chart->currentPage()->width(), 596);
    EXPECT_TRUE(chart->findChild<QScrollArea *>("chartScroll"));
    // Asking for the arrow is not enough: it is made only when there is also something for it to
    // do.
    EXPECT_FALSE(chart->findChild<QWidget *>("chartArrow")); // no arrow without its action
    const QList<QLabel *> titles = chart->titleLabels();
    ASSERT_EQ(titles.size(), 10);
    EXPECT_EQ(titles[0]->width(), 88);
    EXPECT_EQ(titles[0]->property("maxLines").toInt(), 4);
    EXPECT_LT(titles[1]->x(), titles[2]->x());
    auto *series = qobject_cast<QBarSeries *>(chart->chart()->series().first());
    ASSERT_TRUE(series);
    QBarSet *set = series->barSets().first();
    EXPECT_EQ(set->color(), QColor(Qt::blue));
    EXPECT_EQ(set->selectedColor(), QColor(Qt::red));
    EXPECT_TRUE(set->isBarSelected(4));
    EXPECT_FALSE(set->isBarSelected(3));

    // With its action the arrow sits 15 px beyond the right edge, 70 from the top on a small window.
    int taps = 0;
    a.onArrowTap = [&taps] { ++taps; };
    // A second chart is built because the first was made from arguments that had no action yet.
    auto *withArrow = place(new CustomBarChart(a));
    withArrow->resize(500, 333);
    turns();
    QWidget *arrow = withArrow->findChild<QWidget *>("chartArrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->y(), 70);
    // Measured from the right edge of the whole page, which is wider than the 500 on screen, and
    // not from the visible part.
    EXPECT_EQ(arrow->x(), withArrow->currentPage()->width() - 40 + 15);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
}

TEST_F(ReportChartWidgetTest, TheAxisLineHasATickAtEveryEdgeBetweenPositions)
{
    showAt(800, 700);
    auto *chart = place(new CustomBarChart(chartArgs(4)));
    chart->resize(600, 300);
    turns();
    QWidget *page = chart->currentPage();
    auto *view = page->findChild<QWidget *>("chartView");
    ASSERT_TRUE(view);
    // The plot area is given in the chart's own coordinates; adding the view's position brings it
    // into those of the page image.
    const QRectF plot = chart->chart()->plotArea().translated(view->pos());
    const QImage image = page->grab().toImage();
    // The ticks reach 5 below the axis line, so a row 3 below it crosses them without touching the
    // line itself.
    const int below = int(plot.bottom()) + 3;
    // Looks one pixel to either side as well, since an edge such as a quarter of the plot's width
    // rarely falls on a whole pixel.
    const auto dark = [&image](double x, int y) {
        const int px = int(std::lround(x));
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(px + dx, y)) < 128)
                return true;
        return false;
    };
    // Four positions have five edges, the two outer ones included.
    for (int i = 0; i <= 4; ++i)
        EXPECT_TRUE(dark(plot.left() + i * plot.width() / 4, below)) << "edge " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(dark(plot.left() + (i + 0.5) * plot.width() / 4, below)) << "slot " << i;
    // This function gives only the inner edges: with 100 split in four they stand at 10 + 25, 10 +
    // 50 and 10 + 75. A single position has no inner edge and so no line.
    EXPECT_EQ(positionTicks(QRectF(10, 0, 100, 50), 4),
              (QList<QLineF>{QLineF(35, 50, 35, 55), QLineF(60, 50, 60, 55), QLineF(85, 50, 85, 55)}));
    EXPECT_TRUE(positionTicks(QRectF(0, 0, 100, 50), 1).isEmpty());
}

TEST_F(ReportChartWidgetTest, BarsTakeTheirOwnWidthsAndTheSpaceOfTheirGroup)
{
    struct Case {
        const char *name;
        QList<double> widths;
        std::optional<double> space;
        int groups;
        int width;
        Qt::LayoutDirection direction;
    };
    // A case without a space lets the bars share the slot; one with a space keeps their own
    // widths. Ten groups in 500 leave each a slot below 50, less than the 62 its four bars want,
    // so that case forces the narrowing.
    const QList<Case> cases{
        {"four bars of one group", {14, 14, 14, 14}, 2, 1, 900, Qt::LeftToRight},
        {"four bars, seven groups", {10, 10, 10, 10}, 2, 7, 900, Qt::LeftToRight},
        {"the same right to left", {10, 10, 10, 10}, 2, 7, 900, Qt::RightToLeft},
        {"two bars", {9, 9}, 2, 5, 700, Qt::LeftToRight},
        {"bars of two widths", {8, 12}, 4, 3, 700, Qt::LeftToRight},
        {"one bar", {14}, 2, 3, 700, Qt::LeftToRight},
        {"groups narrowed to their slots", {14, 14, 14, 14}, 2, 10, 500, Qt::LeftToRight},
        {"no space: the bars fill the slot", {14, 14}, std::nullopt, 3, 700, Qt::LeftToRight},
        {"no space, right to left", {14, 14}, std::nullopt, 3, 700, Qt::RightToLeft},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The window is shared by the rounds, so the direction is set before the chart is built
        // and set back when the round ends.
        window.setLayoutDirection(c.direction);
        CustomBarChart::Args a;
        QList<BarChartGroupData> page;
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::magenta};
        for (int i = 0; i < c.groups; ++i) {
            BarChartGroupData g{i, {}};
            // Every bar stands at 500 of 1000, so a finished bar is exactly half as high as the
            // plot. The wait below relies on this.
            for (int k = 0; k < c.widths.size(); ++k)
                g.bars << BarChartRodData{500, colors.at(k), c.widths.at(k), 0};
            page << g;
            a.titles << QStringLiteral("T%1").arg(i);
        }
        a.pages = {page};
        a.maxY = 1000;
        a.barsSpace = c.space;
        auto *chart = place(new CustomBarChart(a));
        chart->resize(c.width, 300);
        turns();
        QChart *qchart = chart->chart();
        // The bars may not have their final place at once. They count as settled when all of them
        // are there and each is within half a pixel of half the plot's height.
        const auto settled = [&] {
            const QList<QRectF> rects = shownBarRects(qchart);
            return rects.size() == c.groups * c.widths.size() &&
                   std::all_of(rects.begin(), rects.end(), [&](const QRectF &r) {
                       return std::abs(r.height() - qchart->plotArea().height() / 2) < 0.5;
                   });
        };
        ASSERT_EVENTUALLY(settled());
        const QRectF plot = qchart->plotArea();
        const double slot = plot.width() / c.groups;
        // Of each slot 20 stay free, so neighbouring groups do not touch.
        const double room = slot - 20;
        const int n = int(c.widths.size());
        QList<CustomBarChart::RodSpan> spans;
        if (c.space) {
            spans = CustomBarChart::rodSpans(c.widths, *c.space, room);
        } else {
            // The whole room is split evenly and starts half of it left of the centre. Two bars in
            // a room of 200 would start at -100 and 0, each 100 wide.
            for (int k = 0; k < n; ++k)
                spans << CustomBarChart::RodSpan{-room / 2 + k * room / n, room / n};
        }
        const QList<QRectF> rects = shownBarRects(qchart);
        for (int i = 0; i < c.groups; ++i)
            for (int k = 0; k < n; ++k) {
                // The rectangles come group by group and, inside a group, bar by bar from the
                // left. The same places are expected in both layout directions, so a chart
                // mirrored by the window would fail here.
                const QRectF r = rects.at(i * n + k);
                const double centre = plot.left() + (i + 0.5) * slot;
                EXPECT_NEAR(r.width(), spans.at(k).width, 0.01) << "group " << i << " bar " << k;
                EXPECT_NEAR(r.left() - centre, spans.at(k).left, 0.01) << "group " << i << " bar " << k;
            }
        window.setLayoutDirection(Qt::LeftToRight);
        delete chart;
    }
    // What the table checks against: bars at their widths, the space between, centred; narrowed as
    // a whole to the room they have.
    const auto spans = CustomBarChart::rodSpans({14, 14, 14, 14}, 2, 100);
    ASSERT_EQ(spans.size(), 4);
    EXPECT_DOUBLE_EQ(spans.first().left, -31);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(spans.at(k).width, 14);
    EXPECT_DOUBLE_EQ(spans.at(1).left - (spans.at(0).left + spans.at(0).width), 2);
    // A room of 31 is half of the 62 wanted, so bars and spaces are halved alike: width 7, space
    // 1, and the second bar starts at -15.5 + 7 + 1 = -7.5.
    const auto narrowed = CustomBarChart::rodSpans({14, 14, 14, 14}, 2, 31);
    EXPECT_DOUBLE_EQ(narrowed.first().left, -15.5);
    EXPECT_DOUBLE_EQ(narrowed.first().width, 7);
    EXPECT_DOUBLE_EQ(narrowed.at(1).left, -7.5);
}

// The demo pharmacy's charts as a new user meets them: the customers' bars (ten names that share
// their first eight letters, the largest 16,601), the employees' (compact axis texts) and Arabic
// names, in the three languages at the two window sizes the desktop is used at. Every axis text is
// read whole on the screen (the top one and the 0 too), and every bar keeps its whole name.
TEST_F(ReportChartWidgetTest, AxisTextsAndTitlesReadWholeInEveryLanguageAndWindowSize)
{
    // Loading the application's fonts can change the font of the whole process, so the old one is
    // kept and set again at the end.
    const QFont before = QApplication::font();
    ThemeManager::loadFonts(); // the application's Cairo
    QList<std::pair<QString, double>> customers;
    for (int i = 1; i <= 10; ++i)
        customers.append({QStringLiteral("Customer %1").arg(i), 16601.0 - i * 900});
    const QList<std::pair<QString, double>> arabic{{QStringLiteral("محمد عبد الرحمن"), 16601}, {QStringLiteral("سارة خليل"), 9000}, {QStringLiteral("أحمد"), 120}};
    QList<BarChartGroupData> staff;
    const QStringList staffNames{"Demo Terminal", "Demo Manager", "Demo Cashier"};
    for (int i = 0; i < 3; ++i)
        staff << BarChartGroupData{i, {BarChartRodData{112463.0 / (i + 1), Qt::blue, 14, 0}}};
    // The employees' axis is set by hand to a top well above the largest bar, 112463, and its
    // formatter never declines, so each of its texts is in the short form.
    CustomBarChart::Args employees = partyBarChartArgs(staff, staffNames);
    employees.maxY = 150000;
    employees.leftLabelCount = 5;
    employees.leftLabelFormatter = [](double v) -> std::optional<QString> { return compactAxisNumber(v); };
    CustomBarChart::Args named = partyBarChartArgs(arabic);
    named.leftLabelCount = 6;
    // Draws the full names from the same pairs the chart is built from, so the expected titles
    // cannot drift from the data.
    const auto names = [](const QList<std::pair<QString, double>> &bars) {
        QStringList out;
        for (const auto &bar : bars)
            out << bar.first;
        return out;
    };
    const struct {
        const char *name;
        CustomBarChart::Args args;
        QStringList names;
    } charts[] = {{"customers", partyBarChartArgs(customers), names(customers)},
                  {"employees", employees, staffNames},
                  {"arabic names", named, names(arabic)}};
    for (const AppLanguage language : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish})
        for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
            for (const auto &[name, args, fullNames] : charts) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(int(language)) + " " + std::to_string(size.width()));
                // Language, direction and window size are all in place before the chart is made,
                // as its fonts and title boxes depend on them.
                LanguageScope scope{language};
                window.setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
                showAt(size.width(), size.height());
                auto *chart = place(new CustomBarChart(args));
                // The plot area stays empty until the chart has been laid out, and boxes read
                // before that would mean nothing.
                ASSERT_EVENTUALLY(chart->chart() && !chart->chart()->plotArea().isEmpty() && chart->isVisible());
                turns();
                const auto *view = chart->currentPage()->findChild<QChartView *>("chartView");
                ASSERT_TRUE(view);
                for (const ChartText &t : chartTexts(view)) // whatever Qt Charts writes itself
                    EXPECT_TRUE(t.whole) << t.text.toStdString() << " stands at " << t.onView.x() << "," << t.onView.y();
                // The value texts, 0 and the top among them, each whole in its box and the box on screen.
                QWidget *page = chart->currentPage();
                // The same font and size the value texts are measured with; another one would give
                // widths that do not belong to the labels.
                QFont valueFont = page->font();
                valueFont.setPixelSize(10);
                const QFontMetrics metrics(valueFont);
                QStringList shown;
                for (const CustomBarChart::ValueLabel &label : chart->valueLabels()) {
                    shown << label.text;
                    EXPECT_LE(metrics.horizontalAdvance(label.text), label.box.width()) << label.text.toStdString();
                    EXPECT_GE(label.box.height(), metrics.height()) << label.text.toStdString();
                    // The box cut down to the visible part must still be the whole box. Any bit
                    // scrolled away, clipped or covered by another widget makes the two regions
                    // differ.
                    EXPECT_EQ(page->visibleRegion().intersected(label.box), QRegion(label.box))
                        << label.text.toStdString() << " stands at " << label.box.x() << "," << label.box.y();
                }
                EXPECT_EQ(shown, CustomBarChart::shownLeftLabels(args, valueFont));
                EXPECT_EQ(shown.first(), "0");
                const QList<QLabel *> titles = chart->titleLabels();
                ASSERT_EQ(titles.size(), fullNames.size());
                for (int i = 0; i < titles.size(); ++i) {
                    // A wrapped title has line breaks where its blanks were, so putting the blanks
                    // back gives the full name. A shortened one would end in an ellipsis and not
                    // match.
                    EXPECT_EQ(titles.at(i)->text().replace('\n', ' '), fullNames.at(i));
                    EXPECT_EQ(titles.at(i)->font().pixelSize(), 16); // a large window
                    // Inside the page, below the axis.
                    const QRect at(titles.at(i)->mapTo(chart->currentPage(), QPoint(0, 0)), titles.at(i)->size());
                    EXPECT_TRUE(chart->currentPage()->rect().contains(at)) << fullNames.at(i).toStdString();
                }
                // Each round starts from a window without the former chart; otherwise old and new
                // would share the room.
                delete chart;
            }
    window.setLayoutDirection(Qt::LeftToRight);
    QApplication::setFont(before);
}

// The value axis' title (its unit) stands whole above the axis' top text, inside the chart, in every
// language and at both desktop sizes.
TEST_F(ReportChartWidgetTest, TheValueTitleStandsWholeAboveTheAxisTexts)
{
    const QFont before = QApplication::font();
    ThemeManager::loadFonts();
    const QList<std::pair<AppLanguage, QString>> titles{{AppLanguage::English, "Days Since Last Sale"},
                                                       {AppLanguage::Turkish, QString::fromUtf8("Son Satıştan Gün Sayısı")},
                                                       {AppLanguage::Arabic, QString::fromUtf8("عدد الأيام منذ أخر بيع")}};
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const auto &[language, text] : titles) {
            LanguageScope scope{language};
            window.setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
            showAt(size.width(), size.height());
            CustomBarChart::Args args = chartArgs(5, 438);
            args.valueTitle = text;
            // With whole values the top label may stand below 438, so the topmost text is looked
            // up further down and not assumed to be at the axis top.
            args.wholeValues = true;
            auto *chart = place(new CustomBarChart(args));
            // The value labels are waited for too, since without any of them the check against the
            // topmost text would pass on the page height alone.
            ASSERT_EVENTUALLY(chart->chart() && !chart->chart()->plotArea().isEmpty() && !chart->valueLabels().isEmpty());
            turns();
            QWidget *page = chart->currentPage();
            auto *title = page->findChild<QLabel *>("chartValueTitle");
            ASSERT_TRUE(title);
            EXPECT_TRUE(title->isVisible());
            EXPECT_EQ(title->text(), text);
            const QRect at(title->mapTo(page, QPoint(0, 0)), title->size());
            // A label at least as wide as its measured text has room for all of it on one line.
            EXPECT_GE(at.width(), QFontMetrics(title->font()).horizontalAdvance(text)) << size.width();
            EXPECT_TRUE(page->rect().contains(at)) << size.width() << " " << at.x() << "," << at.y();
            // Starts at the page's bottom, so that any label lies above it and the smallest top
            // wins.
            int topText = page->height();
            for (const CustomBarChart::ValueLabel &l : chart->valueLabels())
                topText = std::min(topText, l.box.top());
            EXPECT_LE(at.bottom(), topText) << size.width();
            delete chart;
        }
    window.setLayoutDirection(Qt::LeftToRight);
    QApplication::setFont(before);
}

TEST_F(ReportChartWidgetTest, TwoClicksOnTwoTitlesShareOneTimer)
{
    // This gives access to the one duration shared by all tooltips. It is shortened to keep the
    // wait brief and set to 1500 again at the end.
    _TitleTooltip::durationMs() = 60;
    CustomBarChart::Args a = chartArgs(3);
    a.titleTooltips = QStringList{"First in full", "", "Third in full"};
    auto *chart = place(new CustomBarChart(a));
    chart->resize(900, 300);
    turns();
    const auto tips = chart->findChildren<_TitleTooltip *>();
    ASSERT_EQ(tips.size(), 2); // the empty text gives no tooltip
    tips[0]->_showForMouse();
    EXPECT_EQ(_TitleTooltip::timerOwner(), tips[0]);
    // Showing the second takes the timer over from the first, so one timer at most runs however
    // many titles are clicked.
    tips[1]->_showForMouse();
    EXPECT_EQ(_TitleTooltip::timerOwner(), tips[1]);
    EXPECT_TRUE(_TitleTooltip::timerActive());
    ASSERT_EVENTUALLY(!_TitleTooltip::timerActive());
    // When the time runs out the owner is cleared as well, so no tooltip is pointed to after it
    // could have been deleted.
    EXPECT_EQ(_TitleTooltip::timerOwner(), nullptr);

    // A tooltip that goes while it owns the timer stops it; another one leaves it alone.
    tips[1]->_showForMouse();
    // The first tooltip does not own the timer at this point, so its end must not stop the
    // other's. Deleting the owner right after does stop it.
    delete tips[0];
    EXPECT_TRUE(_TitleTooltip::timerActive());
    delete tips[1];
    EXPECT_FALSE(_TitleTooltip::timerActive());
    _TitleTooltip::durationMs() = 1500;
}

} // namespace

/*
 * Checks the pie arithmetic as plain functions first, then the widgets that draw it. Section
 * values become angle segments, each drawn segment becomes one QPieSeries on the canvas, and the
 * tests read angles, colours and sizes back from those series. Widgets are placed in the fixture's
 * window and turns() runs before their geometry is read, because hole and height follow the
 * window. The last tests cover callouts, legend entries and the sample card made of them, with its
 * tables of factors by width.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/charts/basic_pie_chart.h"
#include "views/reports/widgets/charts/budge_multi_pie_chart.h"
#include "views/reports/widgets/charts/build_label.h"
#include "views/reports/widgets/charts/custom_dount_chart.h"
#include "views/reports/widgets/charts/legend_item.h"
#include "views/reports/widgets/charts/pie_chart_canvas.h"

#include <QChart>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>

namespace {

using Segment = PieChartCanvas::Segment;

PieChartSectionData section(double value, QColor colour = Qt::red, double radius = 30)
{
    return PieChartSectionData{value, QString(), radius, colour};
}

TEST(PieRules, SectionsTurnClockwiseFromTwelveAndSkipZeros)
{
    // Each value takes its share of the sum: 10 of 40 is 90 degrees, 30 of 40 the remaining 270.
    // The first number is the index in the given list, so a skipped zero leaves a gap and the
    // third section keeps index 2.
    EXPECT_EQ(PieChartCanvas::segments({section(10), section(0), section(30)}), (QList<Segment>{{0, 0, 90}, {2, 90, 360}}));
    EXPECT_EQ(PieChartCanvas::segments({section(1), section(1), section(2)}),
              (QList<Segment>{{0, 0, 90}, {1, 90, 180}, {2, 180, 360}}));
    EXPECT_TRUE(PieChartCanvas::segments({section(0), section(0)}).isEmpty());
    EXPECT_TRUE(PieChartCanvas::segments({}).isEmpty());
    // A negative value is left out of the sum as well as the drawing: 5 is measured against 5, not
    // against 0, and fills the circle.
    EXPECT_EQ(PieChartCanvas::segments({section(-5), section(5)}), (QList<Segment>{{1, 0, 360}}));
    // A radius of 0 does not give an invisible ring; 40 stands in for it.
    EXPECT_EQ(PieChartCanvas::sectionRadius(section(1, Qt::red, 0)), 40);
}

class PieChartTest : public ReportKitTest {
protected:
    // The cast would yield null for a series of another kind, so this counts on the canvas holding
    // pie series only.
    static QList<QPieSeries *> pies(PieChartCanvas *canvas)
    {
        QList<QPieSeries *> out;
        for (QAbstractSeries *s : canvas->chart()->series())
            out << qobject_cast<QPieSeries *>(s);
        return out;
    }
};

TEST_F(PieChartTest, TheDonutLeavesOutZeroSectionsAndFollowsTheWindow)
{
    // The zero stands in the middle to show that the angles run on over it: red, 2 of 4, ends at
    // 180 and blue goes on from there.
    auto *donut = place(new CustomDonutChart({section(2, Qt::red), section(0, Qt::green), section(2, Qt::blue)}));
    donut->setFixedWidth(600);
    turns();
    EXPECT_EQ(donut->canvas()->holeRadius(), 40);
    EXPECT_EQ(donut->heightForWidth(600), 400); // 1.5 on a large screen
    const QList<QPieSeries *> drawn = pies(donut->canvas());
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0]->slices().first()->color(), QColor(Qt::red));
    EXPECT_EQ(drawn[1]->slices().first()->color(), QColor(Qt::blue));
    EXPECT_EQ(drawn[1]->pieStartAngle(), 180);
    EXPECT_EQ(drawn[1]->pieEndAngle(), 360);
    EXPECT_EQ(donut->height(), 400);
    // A ring of 30 around a hole of 40 in a canvas whose smaller side is 400, less 1 px each side.
    EXPECT_NEAR(drawn[0]->pieSize(), 140.0 / 398, 1e-9);
    // Both sizes are diameters as a share of 398: 2 × (40 + 30) = 140 for the outer edge and 2 ×
    // 40 = 80 for the hole.
    EXPECT_NEAR(drawn[0]->holeSize(), 80.0 / 398, 1e-9);

    auto *empty = place(new CustomDonutChart({section(0), section(0)}));
    turns();
    EXPECT_TRUE(empty->canvas()->chart()->series().isEmpty());

    showAt(500, 700);
    auto *narrow = place(new CustomDonutChart({section(1)}));
    turns();
    EXPECT_EQ(narrow->canvas()->holeRadius(), 20);
    EXPECT_EQ(narrow->heightForWidth(190), 100); // 1.9
}

TEST_F(PieChartTest, TheBasicPieHasNoHoleAndTakesNewSections)
{
    auto *pie = place(new BasicPieChart({section(1), section(3)}));
    pie->setFixedSize(200, 200);
    turns();
    QList<QPieSeries *> drawn = pies(pie->canvas());
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0]->holeSize(), 0);
    EXPECT_EQ(drawn[0]->pieStartAngle(), 0);
    EXPECT_EQ(drawn[0]->pieEndAngle(), 90);
    // New sections replace the series on the same canvas, so the list taken above is out of date
    // from here on and is fetched again.
    pie->setSections({section(1), section(1), section(1), section(1)});
    EXPECT_EQ(pies(pie->canvas()).size(), 4);
}

TEST_F(PieChartTest, CalloutsAndLegendEntriesKeepTheirOrder)
{
    // The callout's row follows its flag, not the language.
    for (const bool rtl : {false, true}) {
        auto *label = place(new BuildLabel(rtl, "May 4", "8000", "32.00%", Qt::red));
        turns();
        EXPECT_EQ(label->valueLabel()->text(), "8000 32.00%");
        EXPECT_EQ(label->leader()->size(), QSize(30, 20));
        EXPECT_EQ(label->leader()->x() > label->titleLabel()->x(), rtl) << rtl;
    }
    auto *dot = place(new LegendItem(Qt::red, "Sales", true, {}, &window));
    auto *icon = place(new LegendItem(Qt::red, "Invoices", false, "LegendNodePurple"));
    turns();
    ASSERT_TRUE(dot->findChild<QWidget *>("legendDot"));
    EXPECT_EQ(dot->marker()->size(), QSize(5, 5));
    EXPECT_TRUE(dot->marker()->property("circle").toBool());
    EXPECT_GT(dot->marker()->x(), dot->label()->x()); // label first in reading order
    EXPECT_EQ(dot->label()->font().pixelSize(), 16);  // desktop window
    EXPECT_FALSE(icon->findChild<QWidget *>("legendDot"));
    ASSERT_TRUE(icon->findChild<QLabel *>("legendIcon"));
    EXPECT_FALSE(icon->findChild<QLabel *>("legendIcon")->pixmap().isNull());
}

TEST_F(PieChartTest, TheSamplePieShowsTheSameFiguresWhateverTheLabels)
{
    const QStringList labels = {"May 1", "May 2", "May 3", "May 4", "May 5"};
    auto *card = place(new BudgeMultiPieChart("Number of daily work hours", labels, &window));
    turns();
    const QList<PieChartSectionData> &sections = card->pie()->canvas()->sections();
    ASSERT_EQ(sections.size(), 5);
    const QList<QColor> colours = BudgeMultiPieChart::sectionColors();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sections[i].value, 5000);
        // The radius follows the window: a width of 1280 times the factor 0.1 gives 128.
        EXPECT_EQ(sections[i].radius, 1280 * 0.1);
        EXPECT_EQ(sections[i].color, colours[i]);
    }
    // These texts go by position and are not worked out from the sections, which all hold 5000.
    const QStringList values = {"0", "0", "8000 32.00%", "8000 32.00%", "0 8.2%"};
    const QList<bool> mirrored = {false, false, true, true, true};
    ASSERT_EQ(card->callouts().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(card->callouts()[i]->titleLabel()->text(), labels[i]);
        EXPECT_EQ(card->callouts()[i]->valueLabel()->text(), values[i]);
        EXPECT_EQ(card->callouts()[i]->isRightToLeft(), mirrored[i]);
    }
    const auto legend = card->findChildren<LegendItem *>();
    ASSERT_EQ(legend.size(), 5);
    EXPECT_EQ(legend[4]->label()->text(), "May 5");
    EXPECT_TRUE(legend[4]->isCircle());
    EXPECT_EQ(legend[4]->color(), colours[4]);

    // One width from inside each class. The spacing does not grow steadily with the width: 12
    // across at 800, but 8 again at 1100.
    const struct {
        double width, radius, ratio;
        int across, down;
    } classes[] = {{360, 0.22, 1.4, 8, 4}, {500, 0.2, 1.7, 8, 8}, {800, 0.14, 1.9, 12, 8}, {1100, 0.12, 2.2, 8, 8}, {1300, 0.1, 2.6, 16, 8}};
    for (const auto &c : classes) {
        // Compared exactly, so the functions have to return these very constants and not values
        // computed close to them.
        EXPECT_EQ(BudgeMultiPieChart::radiusFactor(c.width), c.radius) << c.width;
        EXPECT_EQ(BudgeMultiPieChart::areaAspectRatio(c.width), c.ratio) << c.width;
        EXPECT_EQ(BudgeMultiPieChart::legendSpacing(c.width), c.across) << c.width;
        EXPECT_EQ(BudgeMultiPieChart::legendRunSpacing(c.width), c.down) << c.width;
    }
}

} // namespace

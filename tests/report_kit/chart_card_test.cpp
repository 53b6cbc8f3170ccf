/*
 * Builds the bar and line chart cards of the reports and checks what each hands to the chart
 * inside it and what it draws around that chart: selector, title, legend and markers. The tests
 * start from a filled Args value, change a few fields and build another card from it, so one Args
 * value often serves several cards in a row. The mapping to chart arguments is read from static
 * functions where no widget is needed. Checks on geometry or on an opened drop-down come after
 * place() and turns().
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/charts/custom_flipped_line_chart.h"
#include "views/reports/widgets/charts/custom_labeled_bar_chart.h"
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"
#include "views/reports/widgets/charts/legend_item.h"
#include "views/reports/widgets/daily_invoices_customers_widget.h"
#include "views/reports/widgets/distribution_expenses_widget.h"

#include "core/widgets/custom_one_select_dropdown.h"

#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QStackedBarSeries>
#include <QTest>

namespace {

// Group i holds one rod of value 100 * i, so groups(3) gives 0, 100 and 200 and the first bar has
// no height. The x value equals the index, which lets titles be matched by position.
QList<BarChartGroupData> groups(int n)
{
    QList<BarChartGroupData> out;
    for (int i = 0; i < n; ++i)
        out << BarChartGroupData{i, {BarChartRodData{double(100 * i), QColor(Qt::blue), 12, 4}}};
    return out;
}

// Leaves the selector and arrow fields at their defaults, so a test that needs them sets them
// itself. The legend has two entries because circular() needs at least one to read.
FinancialBarChartScreen::Args financialArgs()
{
    FinancialBarChartScreen::Args a;
    a.title = "Average sales";
    a.pages = {groups(3)};
    a.titles = {"Jan", "Feb", "Mar"};
    a.maxY = 500;
    a.legend = {{QColor(Qt::blue), "Sales"}, {QColor(Qt::red), "Returns"}};
    return a;
}

// An empty legend also returns false, which a caller's EXPECT_FALSE would accept, so the
// expectation inside is what fails the test in that case. It doesn't stop the function, hence the
// second emptiness check before first().
bool circular(QWidget *card)
{
    const auto items = card->findChildren<LegendItem *>();
    EXPECT_FALSE(items.isEmpty());
    return !items.isEmpty() && items.first()->isCircle();
}

class ChartCardTest : public ReportKitTest {};

TEST_F(ChartCardTest, TheSelectorStandsOnlyWithItsChoicesAndItsChoice)
{
    FinancialBarChartScreen::Args a = financialArgs();
    a.showDropdown = true;
    a.dropdownItems = QStringList{"Cash", "Bank"};
    // The switch and the choices are set but dropdownValue isn't, and that alone keeps the
    // selector away.
    EXPECT_FALSE(FinancialBarChartScreen::showsDropdown(a));
    auto *without = place(new FinancialBarChartScreen(a));
    EXPECT_FALSE(without->findChild<CustomOneSelectDropdown *>());

    // Without a callback the drop-down still opens but a choice changes nothing.
    a.dropdownValue = "Cash";
    auto *silent = place(new FinancialBarChartScreen(a));
    turns();
    ASSERT_TRUE(silent->dropdown());
    silent->dropdown()->_showDropdown();
    ASSERT_TRUE(silent->dropdown()->body());
    QWidget *bank = silent->dropdown()->body()->row(1);
    QTest::mouseClick(bank, Qt::LeftButton, {}, bank->rect().center());
    EXPECT_EQ(silent->dropdown()->value(), QString("Cash"));

    QStringList chosen;
    // The callback writes to a local by reference, so it must not run after the test body has
    // ended.
    a.onDropdownChanged = [&chosen](const QString &t) { chosen << t; };
    auto *told = place(new FinancialBarChartScreen(a));
    turns();
    told->dropdown()->_showDropdown();
    // Each card has its own drop-down with its own rows, so the row has to be looked up again
    // here. Rows count from zero, which makes row 1 "Bank".
    bank = told->dropdown()->body()->row(1);
    QTest::mouseClick(bank, Qt::LeftButton, {}, bank->rect().center());
    // Comparing the whole list also proves that one click reports once; a second call would leave
    // two entries.
    EXPECT_EQ(chosen, QStringList{"Bank"});
    EXPECT_LE(told->dropdown()->maximumWidth(), 200);
}

TEST_F(ChartCardTest, CardsHandTheirInputsToTheBarChart)
{
    FinancialBarChartScreen::Args f = financialArgs();
    f.scrollable = true;
    f.groupSpacing = 12;
    f.showArrow = true;
    f.arrowTop = 40;
    const CustomBarChart::Args fc = FinancialBarChartScreen::chartArgs(f);
    EXPECT_EQ(fc.leftLabelCount, 6);
    // Six labels include both ends, so a maximum of 500 is split into five steps of 100.
    EXPECT_EQ(CustomBarChart::leftLabels(fc), (QStringList{"0", "100", "200", "300", "400", "500"}));
    EXPECT_TRUE(fc.scrollable);
    EXPECT_EQ(fc.groupSpacing, 12);
    EXPECT_EQ(fc.arrowTop, 40);
    EXPECT_TRUE(fc.showArrow);

    CustomLabeledBarChart::Args l;
    l.title = "Purchases";
    l.groups = groups(2);
    l.titles = {"A", "B"};
    l.maxY = 100;
    l.availableWidth = 500;
    l.legend = {{QColor(Qt::blue), "Purchases"}};
    const CustomBarChart::Args lc = CustomLabeledBarChart::chartArgs(l);
    EXPECT_EQ(lc.pages, (QList<QList<BarChartGroupData>>{groups(2)}));
    // The chart gets the available width less 32: 500 - 32 = 468.
    EXPECT_EQ(lc.chartWidth, 468);
    EXPECT_EQ(lc.leftLabelCount, 6);
    EXPECT_FALSE(lc.showArrow);
    EXPECT_FALSE(lc.drawVerticalLines);
    // Without an available width the chart width stays unset instead of becoming a number such as
    // -32. The labelled cards placed further down use these same arguments, so they are built
    // without a width too.
    l.availableWidth.reset();
    EXPECT_FALSE(CustomLabeledBarChart::chartArgs(l).chartWidth);

    // Markers: circular by default on the financial card, square on the labelled one unless asked.
    EXPECT_TRUE(circular(place(new FinancialBarChartScreen(financialArgs()))));
    // Starts again from the plain arguments, so scrolling, spacing and the arrow set above don't
    // reach this card.
    f = financialArgs();
    f.circleMarkers = false;
    EXPECT_FALSE(circular(place(new FinancialBarChartScreen(f))));
    auto *labelled = place(new CustomLabeledBarChart(l));
    turns();
    // The chart's titles stand centred under their groups.
    const QRectF plot = labelled->chart()->chart()->plotArea();
    const QList<QLabel *> titles = labelled->chart()->titleLabels();
    // Stops the test here on a wrong count, since the loop indexes both labels.
    ASSERT_EQ(titles.size(), 2);
    // With two groups the centres lie at (0 + 0.5) / 2 and (1 + 0.5) / 2, a quarter and three
    // quarters of the plot width. The middle of each label is mapped to the current page before
    // comparing, and 3 pixels of rounding are allowed.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(titles[i]->mapTo(labelled->chart()->currentPage(), QPoint(titles[i]->width() / 2, 0)).x(),
                    plot.left() + plot.width() * (i + 0.5) / 2, 3) << i;
    EXPECT_FALSE(circular(labelled));
    EXPECT_EQ(labelled->findChild<QLabel *>("chartCardTitle")->text(), "Purchases");
    l.circleMarkers = true;
    EXPECT_TRUE(circular(place(new CustomLabeledBarChart(l))));
}

TEST_F(ChartCardTest, TheDistributionCardDefaultsItsColourAndLegend)
{
    DistributionExpensesWidget::Args a;
    a.title = "Discounts and expenses";
    // The second bar gives one value where the first gives two, so the card is also built from a
    // bar without its second part.
    a.bars = {{30, 10}, {50}};
    a.bottomLabels = {"1-7", "8-14"};
    a.maxY = 100;
    a.showLegend = true;
    auto *card = place(new DistributionExpensesWidget(a));
    turns();
    const CustomStackedBarChart::Args &chart = card->chart()->args();
    // The flat list of bars becomes a single page.
    EXPECT_EQ(chart.pages.size(), 1);
    // No colour was given, so both colours here are the card's own defaults.
    EXPECT_EQ(chart.lowerColor, QColor(0xFF8979FF));
    EXPECT_EQ(chart.upperColor, QColor(0xFFD6DBED));
    EXPECT_TRUE(chart.showTrack);
    EXPECT_TRUE(chart.showArrows);
    EXPECT_EQ(chart.valueLabelCount, 5);
    ASSERT_TRUE(card->legend());
    EXPECT_EQ(card->legend()->label()->text(), "Daily Amount");
    EXPECT_FALSE(card->legend()->isCircle());
    // value(0) gives null for a chart without series and the cast gives null for another series
    // type, so the assertion below covers both.
    auto *series = qobject_cast<QStackedBarSeries *>(card->chart()->chart(0)->series().value(0));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->barSets().first()->color(), QColor(0xFF8979FF));

    {
        // The block ends the Turkish scope before the next card is built.
        LanguageScope turkish{AppLanguage::Turkish};
        EXPECT_EQ(DistributionExpensesWidget::defaultLegendLabel(), "Günlük Tutar");
    }
    a.showLegend = false;
    // A given colour replaces the default of the lower part.
    a.color = QColor(Qt::darkGreen);
    auto *bare = place(new DistributionExpensesWidget(a));
    EXPECT_FALSE(bare->legend());
    EXPECT_FALSE(bare->findChild<LegendItem *>());
    EXPECT_EQ(bare->chart()->args().lowerColor, QColor(Qt::darkGreen));
}

TEST_F(ChartCardTest, TheDailyCardDrawsTheLineWithItsNodeLegend)
{
    CustomDailyInvoicesChart::Args a;
    a.title = "Daily invoices";
    a.points = {{0, 20}, {1, 35}};
    a.bottomLabels = {"Sat", "Sun"};
    a.maxY = 50;
    a.legendLabel = "Invoices";
    a.keepOrientation = false;
    auto *card = place(new CustomDailyInvoicesChart(a));
    turns();
    // The points are mirrored against maxY while x is kept: 50 - 20 = 30 and 50 - 35 = 15. A
    // larger amount therefore gets a smaller plotted y.
    EXPECT_EQ(ReversedYAxisChart::plottedPoints(card->chart()->args()), (QList<QPointF>{{0, 30}, {1, 15}}));
    EXPECT_EQ(card->legend()->iconName(), "LegendNodePurple");
    EXPECT_FALSE(card->legend()->drawsDot());
    EXPECT_EQ(card->legend()->label()->text(), "Invoices");
}

} // namespace

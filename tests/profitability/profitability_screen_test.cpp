// The profitability report screen: its period rules, its derivation, its loads and its states.
#include "profit_fixture.h"

#include "bindings/registry.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/helper/currency_helper.h"
#include "core/utils/clock.h"
#include "support/held_answers.h"
#include "views/reports/screens/profitability/profit_charts.h"
#include "views/reports/screens/profitability/profitability_reports_screen.h"
#include "views/reports/widgets/cost_banners.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/profit_breakdown_sections.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_sheets.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

using Steps = std::vector<std::string>;
using Dates = ProfitabilityReportsScreen::Dates;
// The minus sign U+2212, not the ASCII hyphen: a step text that starts with "-" would not equal
// the expectations built from this.
const std::string kMinus = "\u2212";

// Sets one non-zero figure for each link, so that no adjustment row can drop out and the order of
// the whole chain is fixed. The figures agree by hand: 1000 - 100 = 900, 900 - 600 = 300, then 300
// - 20 + 10 - 5 - 10 + 15 - 100 = 190.
TEST(ProfitabilityRules, SummaryStepsOfTheWholeChain)
{
    LanguageScope english{AppLanguage::English};
    ProfitabilityReportSummaryModel s;
    s.salesValue = 1000;
    s.salesExcludedForMissingCost = 100;
    s.costOfGoods = 600;
    s.profitFromInvoices = 300;
    s.salesDiscount = 20;
    s.paymentSupplierDiscount = 10;
    s.paymentCustomerDiscount = 5;
    s.inventoryIncrease = 30;
    // A decrease is held as a negative number, so the two inventory figures are added: 30 + (-40)
    // = -10. The row shows that as a minus sign with 10.00, the sign being in the operator and not
    // in the amount.
    s.inventoryDecrease = -40;
    s.cashOver = 15;
    s.expenses = 100;
    s.finalNetProfit = 190;
    int taps = 0;
    const QList<ProfitStep> steps = ProfitabilityReportsScreen::_summarySteps(s, [&taps] { ++taps; });
    // Each text reads operator, label, amount. The first row has an empty operator because nothing
    // comes before it.
    EXPECT_EQ(stepTexts(steps),
              (Steps{"|Sales Value|1000.00", kMinus + "|Sales with no cost counted (excluded)|100.00",
                     "=|Sales with a known cost|900.00", kMinus + "|Cost of Goods Sold|600.00",
                     "=|Total profit from invoices|300.00", kMinus + "|Sales Discount|20.00", "+|Payment Supplier Discount|10.00",
                     kMinus + "|Payment Customer Discount|5.00", kMinus + "|Net Adjustment from Inventory|10.00",
                     "+|Cash Over / Short|15.00", kMinus + "|Total Expenses|100.00", "=|Final Net Profit|190.00"}));
    EXPECT_EQ(steps.last().kind, ProfitStepKind::total);
    // Only the row of excluded sales, at index 1, may carry the callback; the others must hold an
    // empty function, which a caller has to test before calling.
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ(bool(steps[i].onTap), i == 1) << i;
    steps[1].onTap();
    EXPECT_EQ(taps, 1);
    // The two margins have different bases: 300 / 900 gives 33.3%, over sales with a known cost,
    // while 190 / 1000 gives 19.0%, over all sales. Gross margin over all sales would read 30.0%.
    EXPECT_EQ(formatMarginPercent(s.grossMarginPercent()), QStringLiteral("33.3%"));
    EXPECT_EQ(formatMarginPercent(s.netMarginPercent()), QStringLiteral("19.0%"));

    // An excluded amount of up to half a cent counts as none, and then both its row and the
    // subtotal under it go: 12 rows become 10. The size decides and not the sign, so -0.0051 keeps
    // the rows.
    for (const auto &[excluded, lines] : {std::pair{0.005, 10}, std::pair{0.0051, 12}, std::pair{-0.0051, 12}}) {
        s.salesExcludedForMissingCost = excluded;
        EXPECT_EQ(ProfitabilityReportsScreen::_summarySteps(s).size(), lines) << excluded;
    }
}

TEST(ProfitabilityRules, WeeksPresetsAndGrains)
{
    // Weeks run from Saturday to Friday, and both end days must map to the same week. 1 January
    // 2025 is a Wednesday, so its week starts in the previous year.
    const QDate saturday(2024, 7, 6), friday(2024, 7, 12);
    EXPECT_EQ(profitabilityWeekOf(saturday), std::make_pair(saturday, friday));
    EXPECT_EQ(profitabilityWeekOf(friday), std::make_pair(saturday, friday));
    EXPECT_EQ(profitabilityWeekOf(QDate(2025, 1, 1)), std::make_pair(QDate(2024, 12, 28), QDate(2025, 1, 3)));
    using P = ProfitabilityReportsScreen;
    // 2024 is a leap year, so the month has to end on the 29th; a fixed month length would fail
    // here.
    EXPECT_EQ(P::presetRange(_PeriodPreset::monthly, QDate(2024, 2, 10)), std::make_pair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    EXPECT_EQ(P::presetRange(_PeriodPreset::yearly, saturday), std::make_pair(QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // A custom period has no range that follows from today, so the answer is an empty optional;
    // its dates come from the filter result instead.
    EXPECT_FALSE(P::presetRange(_PeriodPreset::custom, saturday));

    struct Case {
        // No preset at all is a state of its own, the one a reset leaves behind.
        std::optional<_PeriodPreset> preset;
        Dates from, to;
        std::optional<ProfitGrain> grain;
    };
    const QDate jan1(2024, 1, 1);
    // For custom periods the length picks the grain. 1 January to 2 April 2024 is 31 + 29 + 31 + 2
    // = 93 days counting both ends, still monthly; one day more makes it yearly. A single day or a
    // missing end gives no series.
    const Case cases[] = {
        {_PeriodPreset::daily, saturday, saturday, std::nullopt},
        {_PeriodPreset::weekly, saturday, friday, ProfitGrain::weekly},
        {_PeriodPreset::monthly, jan1, QDate(2024, 1, 31), ProfitGrain::monthly},
        {_PeriodPreset::yearly, jan1, QDate(2024, 12, 31), ProfitGrain::yearly},
        {_PeriodPreset::custom, jan1, QDate(2024, 4, 2), ProfitGrain::monthly},
        {_PeriodPreset::custom, jan1, QDate(2024, 4, 3), ProfitGrain::yearly},
        {_PeriodPreset::custom, jan1, jan1, std::nullopt},
        {_PeriodPreset::custom, jan1, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::_seriesGrain(c.preset, c.from, c.to), c.grain) << (c.to ? c.to->toString().toStdString() : "none");
}

TEST(ProfitChartRules, ScalesLabelsAndCompactNumbers)
{
    using C = _ProfitTrendChart;
    // Rounds up to the next step of the leading digit: 3450 goes to 4000 and 95 to 100. An exact
    // value such as 10 stays put, and anything below 1, such as 0.4, ends at 1.
    EXPECT_EQ(C::_roundUp(3450), 4000);
    EXPECT_EQ(C::_roundUp(95), 100);
    EXPECT_EQ(C::_roundUp(10), 10);
    EXPECT_EQ(C::_roundUp(0.4), 1);
    // All points share one date, since the scale checks below turn on the values alone.
    const auto series = [](std::initializer_list<double> values) {
        QList<ProfitBucketPoint> out;
        for (double v : values)
            out << ProfitBucketPoint{QStringLiteral("2024-03-05"), v};
        return out;
    };
    // Each side is rounded away from zero on its own: -120 gives -200 and 3450 gives 4000.
    const C::Scale wide = C::scaleOf(series({-120, 3450}), {});
    EXPECT_EQ(std::make_pair(wide.bottom, wide.top), std::make_pair(-200.0, 4000.0));
    // Zero stays on the scale even when all values are negative, so the top is 0 and not -5.
    const C::Scale negative = C::scaleOf(series({-75, -5}), {});
    EXPECT_EQ(std::make_pair(negative.bottom, negative.top), std::make_pair(-80.0, 0.0));
    // All-zero values would leave a scale of no height, so the top falls back to 10.
    const C::Scale flat = C::scaleOf(series({0, 0}), {});
    EXPECT_EQ(std::make_pair(flat.bottom, flat.top), std::make_pair(0.0, 10.0));
    EXPECT_EQ(C::scaleOf(series({10}), {}).top, 10);

    // Below ten units one decimal is kept, from ten on none. The choice is made before rounding:
    // 9999 is 9.999 thousand, still under ten, and so reads "10.0k", while 10000 reads "10k".
    const std::pair<double, const char *> compact[] = {{999, "999"},   {1000, "1.0k"}, {9999, "10.0k"},
                                                       {10000, "10k"}, {-2500000, "-2.5M"}, {12000000, "12M"}};
    for (const auto &[v, text] : compact)
        EXPECT_EQ(C::_compact(v), QString::fromLatin1(text)) << v;

    // A day key becomes day/month without leading zeros, and a month key under the yearly grain
    // becomes the month's number. A key that does not parse, or has a month such as 13, comes back
    // unchanged rather than as a blank label.
    EXPECT_EQ(C::_bucketLabel(QStringLiteral("2024-03-05"), ProfitGrain::monthly), QStringLiteral("5/3"));
    EXPECT_EQ(C::_bucketLabel(QStringLiteral("2024-03"), ProfitGrain::yearly), QStringLiteral("3"));
    EXPECT_EQ(C::_bucketLabel(QStringLiteral("odd"), ProfitGrain::weekly), QStringLiteral("odd"));
    EXPECT_EQ(C::_bucketLabel(QStringLiteral("2024-13"), ProfitGrain::yearly), QStringLiteral("2024-13"));

    // With 31 days the step is 5, so the labels fall on 0, 5 and so on up to 30, which is also the
    // last day.
    const int step = C::labelStep(31, 31);
    EXPECT_EQ(step, 5);
    QList<int> labelled;
    for (int i = 0; i < 31; ++i)
        if (C::showsLabel(i, 31, step))
            labelled << i;
    EXPECT_EQ(labelled, (QList<int>{0, 5, 10, 15, 20, 25, 30}));
    // Index 12 lies past the 10 points of period 1, so it gets no label however far the axis runs.
    EXPECT_FALSE(C::showsLabel(12, 10, C::labelStep(10, 40))) << "labels stop after period 1";

    EXPECT_EQ(C::peakIndex(series({5, 9, 9, 1})), 1) << "the earlier of equal peaks";
    // An empty series has no peak, and -1 says so; a caller must check for it before using the
    // index.
    EXPECT_EQ(C::peakIndex({}), -1);

    ProfitabilityReportSummaryModel a, b;
    a.profitFromInvoices = 100;
    b.cashShort = 20;
    // Here the two bounds come out at the same distance from zero, unlike the trend chart's, whose
    // sides are rounded separately.
    const C::Scale chart = _ProfitabilityChartSection::scaleOf(_ProfitabilityChartSection::values(a), _ProfitabilityChartSection::values(b));
    EXPECT_EQ(std::make_pair(chart.bottom, chart.top), std::make_pair(-120.0, 120.0));
    const C::Scale empty = _ProfitabilityChartSection::scaleOf(_ProfitabilityChartSection::values({}), std::nullopt);
    EXPECT_EQ(std::make_pair(empty.bottom, empty.top), std::make_pair(0.0, 10.0));
    // With neither a name nor a range the text is empty, without a stray separator; the dot stands
    // between the two when both are given.
    EXPECT_EQ(_ChartLegendDot::text(QString(), QString()), QString());
    EXPECT_EQ(_ChartLegendDot::text(QStringLiteral("Period 1"), QStringLiteral("r")), QStringLiteral(u"Period 1  ·  r"));
}

// Adds nothing to ProfitViewTest. The type of its own groups the chart tests in a separate suite,
// without the scripted loader, clock and registry of the screen tests.
class ProfitChartViewTest : public ProfitViewTest {};

TEST_F(ProfitChartViewTest, TrendEmptyStatePeakFooterAndNarrowSummaryChart)
{
    // Points that are all zero count as no data, even with two periods given: the message replaces
    // the plot instead of a flat line.
    const QList<ProfitBucketPoint> zeros{{QStringLiteral("2024-07-01"), 0}, {QStringLiteral("2024-07-02"), 0}};
    auto *empty = place(new _ProfitTrendChart({zeros, zeros, ProfitGrain::monthly, QString(), QString(), formatReportMoney}));
    EXPECT_EQ(labelText(empty, QStringLiteral("trendEmpty")), QStringLiteral("No profitability data in this range"));
    EXPECT_EQ(empty->findChild<QWidget *>(QStringLiteral("trendPlot")), nullptr);

    // 90 occurs on 2 and 3 July, so the footer must name the earlier day, written day/month as
    // 2/7.
    const QList<ProfitBucketPoint> a{{QStringLiteral("2024-07-01"), 40}, {QStringLiteral("2024-07-02"), 90}, {QStringLiteral("2024-07-03"), 90}};
    auto *single = place(new _ProfitTrendChart({a, std::nullopt, ProfitGrain::monthly, QString(), QString(), formatReportMoney}));
    EXPECT_EQ(labelText(single, QStringLiteral("peakFooter")), QStringLiteral("Peak Day: 2/7 (90.00)"));
    // With a second period the comparison footer takes the place of the single peak line; the two
    // never stand together here.
    auto *compared = place(new _ProfitTrendChart({a, a, ProfitGrain::monthly, QStringLiteral("A"), QStringLiteral("B"), formatReportMoney}));
    EXPECT_NE(compared->findChild<PeriodCompareFooter *>(), nullptr);
    EXPECT_EQ(compared->findChild<QLabel *>(QStringLiteral("peakFooter")), nullptr);

    auto *wide = place(new _ProfitabilityChartSection(QStringLiteral("Profitability Chart"), {}, std::nullopt, QString(), QString(), &window));
    EXPECT_EQ(wide->findChild<QWidget *>(QStringLiteral("profitabilityPlotScroll")), nullptr);
    EXPECT_TRUE(wide->findChild<_ChartLegendDot *>()->isHidden()) << "one period with empty dates shows no legend";
    // The casts give the braced list one element type, without which it could not be deduced. The
    // earlier charts are gone before the window is resized.
    for (QWidget *w : {static_cast<QWidget *>(empty), static_cast<QWidget *>(single), static_cast<QWidget *>(compared),
                       static_cast<QWidget *>(wide)})
        delete w;
    showAt(1199, 800);
    // Stops the test if the window did not take the asked width, since the checks after it would
    // then say nothing about the narrow layout.
    ASSERT_EQ(window.width(), 1199);
    auto *narrow = place(new _ProfitabilityChartSection(QStringLiteral("Profitability Chart"), {}, ProfitabilityReportSummaryModel{},
                                                        QStringLiteral("A"), QStringLiteral("B"), &window));
    EXPECT_NE(narrow->findChild<QWidget *>(QStringLiteral("profitabilityPlotScroll")), nullptr);
    // On a narrow window the plot is not squeezed: it keeps at least 760 pixels and scrolls inside
    // its own area.
    EXPECT_GE(narrow->findChild<QWidget *>(QStringLiteral("profitabilityPlot"))->minimumWidth(), 760);
    EXPECT_EQ(narrow->findChildren<_ChartLegendDot *>().size(), 2);
}

// The screen over scripted bundles on Saturday 6 July 2024.
class ProfitabilityScreenTest : public ProfitViewTest {
protected:
    // The arguments of one loader call, so a test can check which periods were asked, in what
    // order, and how much of each.
    struct Call {
        Dates from, to;
        std::optional<ProfitGrain> grain;
        ProfitBundleParts parts = ProfitBundleParts::whole;
    };
    QList<Call> calls;
    // Read at each call, so a test can flip it between two loads of the same screen.
    bool failing = false;
    bool allowed = true;
    // What the scripted loader answers. Each call takes its own copy, so a change made here
    // reaches later loads only.
    ProfitBreakdownData bundle;
    ProfitabilityReportsScreen::BundleLoader savedLoader;
    std::function<bool()> savedCheck;
    Registry registry;

    void SetUp() override
    {
        ProfitViewTest::SetUp();
        Registry::install(&registry);
        // Pins today to a Saturday, the first day of a week: the daily preset is then 6 July alone
        // and the weekly one 6 to 12 July.
        Clock::setNowForTesting([] { return QDateTime(QDate(2024, 7, 6), QTime(10, 0)); });
        // The accessors give references to shared settings, so the present values are kept here
        // for TearDown to put back.
        savedLoader = ProfitabilityReportsScreen::bundleLoader();
        savedCheck = ProfitabilityReportsScreen::accessCheck();
        ProfitabilityReportsScreen::accessCheck() = [this] { return allowed; };
        ProfitabilityReportsScreen::bundleLoader() = [this](Dates from, Dates to, std::optional<ProfitGrain> grain,
                                                            ProfitBundleParts parts) -> QCoro::Task<ProfitBreakdownData> {
            // Recorded before the failure check, so a load that fails is counted as well.
            calls << Call{from, to, grain, parts};
            // Thrown inside a coroutine, the exception is kept in the task and surfaces where the
            // task is awaited, not at the call.
            if (failing)
                throw std::runtime_error("no such table: sales_orders");
            ProfitBreakdownData out = bundle;
            // A series is added only when a grain was asked, which lets the tests tell the two
            // cases apart by the trend chart. Its two dates are fixed whatever the period.
            if (grain)
                out.series = QList<ProfitBucketPoint>{{QStringLiteral("2024-07-06"), 5}, {QStringLiteral("2024-07-07"), 8}};
            co_return out;
        };
        bundle.summary.salesValue = 250;
        bundle.summary.profitFromInvoices = 80;
        bundle.summary.finalNetProfit = 80;
    }
    // The loader and the access check hold lambdas that captured this fixture, and the registry is
    // a member of it. They are shared beyond one test, so they must be put back before the fixture
    // is destroyed.
    void TearDown() override
    {
        ProfitabilityReportsScreen::bundleLoader() = savedLoader;
        ProfitabilityReportsScreen::accessCheck() = savedCheck;
        Clock::setNowForTesting(nullptr);
        Registry::install(nullptr);
    }
    // Waits for the end of the first load, whether it succeeded or failed, so a test can also open
    // a screen on an error. The view right must be granted first if a load is expected.
    ProfitabilityReportsScreen *open()
    {
        auto *screen = place(new ProfitabilityReportsScreen);
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and this
        // function has to return the screen.
        EXPECT_TRUE(eventually([screen] { return !screen->isLoading(); }));
        return screen;
    }
    // Returns void so that an ASSERT can be used. A timeout ends this helper only; the calling
    // test goes on with its next line.
    static void waitLoaded(ProfitabilityReportsScreen *screen)
    {
        ASSERT_EVENTUALLY(!screen->isLoading());
    }
};

TEST_F(ProfitabilityScreenTest, OpensOnTodayThenLoadsThePresetsWithTheirGrain)
{
    auto *screen = open();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].from, QDate(2024, 7, 6));
    EXPECT_EQ(calls[0].to, QDate(2024, 7, 6));
    EXPECT_FALSE(calls[0].grain) << "the daily preset asks no series";
    ASSERT_NE(screen->findChild<PeriodComparisonGrid *>(), nullptr);
    // Looked up afresh after each load, since the content may have been rebuilt.
    EXPECT_EQ(screen->findChild<PeriodComparisonGrid *>()->findChildren<PeriodComparisonCard *>().size(), 13);
    EXPECT_NE(screen->findChild<DailyProfitSection *>(), nullptr);
    EXPECT_EQ(screen->findChild<_ProfitTrendChart *>(), nullptr);

    screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_weekly"))->click();
    waitLoaded(screen);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].from, QDate(2024, 7, 6));
    EXPECT_EQ(calls[1].to, QDate(2024, 7, 12));
    EXPECT_EQ(calls[1].grain, ProfitGrain::weekly);
    EXPECT_NE(screen->findChild<_ProfitTrendChart *>(), nullptr);
    EXPECT_TRUE(screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_weekly"))->isChecked());

    screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_weekly"))->click();
    waitLoaded(screen);
    EXPECT_EQ(calls.size(), 3) << "tapping the selected chip reloads";
}

TEST_F(ProfitabilityScreenTest, CustomPeriodsAndReset)
{
    auto *screen = open();
    // Drops the opening load, so that index 0 is period 1 of the comparison.
    calls.clear();
    PeriodFilterResult custom;
    custom.from = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    custom.to = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    // No secondTo is set: period 2 is open at its end, which must still be loaded but leaves it
    // without a grain.
    custom.secondFrom = QDateTime(QDate(2023, 12, 1), QTime(0, 0));
    screen->applyFilterResult(custom);
    waitLoaded(screen);
    ASSERT_EQ(calls.size(), 2) << "both periods asked, period 1 first";
    EXPECT_EQ(calls[0].grain, ProfitGrain::monthly);
    // Period 1 whole; of period 2 only the figures it shows.
    EXPECT_EQ(calls[0].parts, ProfitBundleParts::whole);
    EXPECT_EQ(calls[1].parts, ProfitBundleParts::figures);
    EXPECT_EQ(calls[1].from, QDate(2023, 12, 1));
    EXPECT_FALSE(calls[1].to);
    EXPECT_FALSE(calls[1].grain) << "a period 2 with only a start has no series";
    ASSERT_TRUE(screen->viewData() && screen->viewData()->compareSummary);
    const auto cards = screen->findChild<PeriodComparisonGrid *>()->findChildren<PeriodComparisonCard *>();
    EXPECT_TRUE(cards.first()->item().secondaryValue.has_value()) << "the second column is filled";

    // An empty optional stands for a dialog closed without a choice, unlike a result with reset
    // set, which clears the period.
    screen->applyFilterResult(std::nullopt);
    EXPECT_EQ(calls.size(), 2) << "a dismissed dialog changes nothing";

    PeriodFilterResult reset;
    reset.reset = true;
    // A reset starts no load, so the state is checked at once without waiting. The grid stays
    // while the section of days goes, and no chip remains selected.
    screen->applyFilterResult(reset);
    EXPECT_FALSE(screen->preset());
    EXPECT_FALSE(screen->from());
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->findChild<DailyProfitSection *>(), nullptr);
    EXPECT_NE(screen->findChild<PeriodComparisonGrid *>(), nullptr);
    for (const char *chip : {"daily", "weekly", "monthly", "yearly", "custom"})
        EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_") + QLatin1String(chip))->isChecked());
}

TEST_F(ProfitabilityScreenTest, AFailedLoadShowsTheErrorStateAndRetryRecovers)
{
    // Set before the screen is opened, so that its very first load fails and there are no earlier
    // figures to fall back on.
    failing = true;
    auto *screen = open();
    ASSERT_TRUE(screen->errorText().has_value());
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("profitabilityError")), nullptr);
    EXPECT_EQ(screen->findChild<PeriodComparisonGrid *>(), nullptr) << "no zero figures";
    // The chips stay usable in the error state, so another period can be picked without a retry.
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_monthly")), nullptr);
    failing = false;
    screen->findChild<QPushButton *>(QStringLiteral("profitabilityRetry"))->click();
    waitLoaded(screen);
    EXPECT_FALSE(screen->errorText());
    ASSERT_NE(screen->findChild<PeriodComparisonGrid *>(), nullptr);
    EXPECT_EQ(screen->findChild<PeriodComparisonGrid *>()->findChildren<PeriodComparisonCard *>().first()->item().value,
              QStringLiteral("250.00"));
}

// Both periods of a comparison are read at once; a failure of period 1 still waits for period 2 and
// shows the error, and the screen takes period 2's figures once both are in.
TEST_F(ProfitabilityScreenTest, AComparisonReadsBothPeriodsAtOnceAndShowsThemOnceBothAreIn)
{
    auto *screen = open();
    Held<ProfitBreakdownData> held;
    // Replaced only after open(), whose load still needs the scripted answers. From here each
    // request waits until the test releases or fails it by its index, in the order asked.
    ProfitabilityReportsScreen::bundleLoader() = [&held](Dates, Dates, std::optional<ProfitGrain>, ProfitBundleParts) { return held.next(); };
    PeriodFilterResult compared;
    compared.from = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    compared.to = QDateTime(QDate(2024, 6, 30), QTime(0, 0));
    compared.secondFrom = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
    compared.secondTo = QDateTime(QDate(2023, 6, 30), QTime(0, 0));
    screen->applyFilterResult(compared);
    ASSERT_EQ(held.answers.size(), 2) << "period 2 asked before period 1 is in";
    ProfitBreakdownData first = bundle, second = bundle;
    second.summary.salesValue = 90;
    // Period 2 is answered first on purpose. The figures must follow the request and not the
    // arrival: 90 belongs to the comparison although it came in before 250.
    held.release(1, second);
    turns();
    EXPECT_TRUE(screen->isLoading());
    held.release(0, first);
    waitLoaded(screen);
    ASSERT_TRUE(screen->viewData() && screen->viewData()->compareSummary);
    EXPECT_EQ(screen->viewData()->summary.salesValue, 250);
    EXPECT_EQ(screen->viewData()->compareSummary->salesValue, 90);

    screen->applyFilterResult(compared);
    // The held answers keep counting across loads: the first comparison used 0 and 1, so this one
    // has 2 for period 1 and 3 for period 2.
    ASSERT_EQ(held.answers.size(), 4);
    held.fail(2, std::make_exception_ptr(std::runtime_error("database closed")));
    turns();
    EXPECT_TRUE(screen->isLoading()) << "period 2 still read";
    held.release(3, second);
    waitLoaded(screen);
    // The error shown is the exception's own text, unchanged.
    EXPECT_EQ(screen->errorText(), std::optional<QString>(QStringLiteral("database closed")));
}

TEST_F(ProfitabilityScreenTest, WithoutTheRightNothingIsReadAndALostRightClearsTheReport)
{
    allowed = false;
    // Placed directly and not through open(), as no load is expected here; the turns give one the
    // chance to start before the calls are checked.
    auto *denied = place(new ProfitabilityReportsScreen);
    turns();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(denied->canView());
    EXPECT_EQ(denied->findChild<PeriodComparisonGrid *>(), nullptr);
    delete denied;

    allowed = true;
    auto *screen = open();
    ASSERT_NE(screen->findChild<PeriodComparisonGrid *>(), nullptr);
    allowed = false;
    // Changing the flag alone tells the screen nothing; it has to ask the access check again.
    // Losing the right drops the loaded data too, not just the widgets that show it.
    screen->readRoleGates();
    EXPECT_EQ(screen->findChild<PeriodComparisonGrid *>(), nullptr);
    EXPECT_FALSE(screen->viewData());
    allowed = true;
    // Getting the right back starts a load by itself, with no chip pressed.
    screen->readRoleGates();
    waitLoaded(screen);
    EXPECT_NE(screen->findChild<PeriodComparisonGrid *>(), nullptr);
}

TEST_F(ProfitabilityScreenTest, OnlyTheLatestLoadPaints)
{
    auto *screen = open();
    // The sales value marks which load an answer belongs to: 999 for the monthly one and 111 for
    // the yearly one, which is asked without waiting for the first.
    bundle.summary.salesValue = 999;
    screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_monthly"))->click();
    bundle.summary.salesValue = 111;
    screen->findChild<QPushButton *>(QStringLiteral("profitabilityChip_yearly"))->click();
    waitLoaded(screen);
    // Extra turns after the load has ended, so that a late monthly answer would have time to
    // overwrite the yearly one and be caught.
    turns(5);
    ASSERT_TRUE(screen->viewData());
    EXPECT_EQ(screen->viewData()->summary.salesValue, 111);
    EXPECT_EQ(screen->preset(), _PeriodPreset::yearly);
}

TEST_F(ProfitabilityScreenTest, MissingCostBannerShowsWithUncostedSales)
{
    // Set before open(), because the loader copies the bundle when it is called. The second line
    // takes the amount 40 and the 3 lines; the 2 products do not appear in it.
    bundle.summary.productsWithoutCost = 2;
    bundle.summary.linesWithoutCost = 3;
    bundle.summary.salesExcludedForMissingCost = 40;
    auto *screen = open();
    auto *banner = screen->findChild<_MissingCostBanner *>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(labelText(banner, QStringLiteral("missingCostSecondLine")),
              QStringLiteral(u"40.00 of their sales sits outside net profit.  ·  3 sold lines"));
}

TEST_F(ProfitabilityScreenTest, TheFirstSyncBannerAndTheReloadWhenItEnds)
{
    DbInitializationController::firstSyncCompleted = true;
    // Registered and set up before the screen opens, so that the screen finds the banner already
    // visible when it is built.
    registry.lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
    DbInitializationController &db = registry.get<DbInitializationController>();
    db.bannerDismissed = false;
    db.bannerVisible = true;
    auto *screen = open();
    EXPECT_TRUE(screen->syncing());
    auto *banner = screen->findChild<ProvisionalCostBanner *>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isHidden());
    const int loads = int(calls.size());
    // The signal carries no detail, so the screen must compare the flag with what it last saw;
    // only the change from visible to hidden may cause a reload, and just one.
    emit db.changed();
    EXPECT_EQ(calls.size(), loads) << "no change of the flag, no reload";
    db.bannerVisible = false;
    emit db.changed();
    waitLoaded(screen);
    EXPECT_EQ(calls.size(), loads + 1);
    EXPECT_FALSE(screen->syncing());
    EXPECT_TRUE(screen->findChild<ProvisionalCostBanner *>()->isHidden());
    DbInitializationController::firstSyncCompleted = false;
}

// Every amount the screen shows (its cards, its derivation, its day and employee rows) and the day,
// employee and invoice sheets those rows open, reads with two decimals and the currency as on every
// other screen: a whole amount and zero too. The counts of invoices stay whole.
TEST_F(ProfitabilityScreenTest, EveryAmountShownHasTwoDecimalsAndTheCurrency)
{
    CurrencyHelper::setCountryResolver(
        [] { return std::optional<CurrencySource>(CurrencySource{QStringLiteral("ILS"), QString::fromUtf8("₪")}); });
    // Clears the resolver when the test function is left, also when an ASSERT returns early, so
    // the currency does not carry over into other tests.
    const struct NoCurrencyAfter {
        ~NoCurrencyAfter() { CurrencyHelper::setCountryResolver(nullptr); }
    } noCurrencyAfter;
    // A thousand without a group separator, a fraction, zero and a negative amount, all through
    // the same places.
    const struct {
        double amount;
        const char *shown;
    } cases[] = {{1250, "1250.00 ₪"}, {24.63, "24.63 ₪"}, {0, "0.00 ₪"}, {-40, "-40.00 ₪"}};
    // Gives a marker text when the widget or its first step is missing, so the comparison fails
    // with a message instead of following a null pointer.
    const auto firstValue = [](QWidget *w) {
        auto *step = w ? w->findChild<QWidget *>(QStringLiteral("profitStep_0")) : nullptr;
        return step ? labelText(step, QStringLiteral("value")) : QStringLiteral("<none>");
    };
    const auto rowTexts = [](QWidget *row) {
        QStringList out;
        for (const QLabel *l : row->findChildren<QLabel *>())
            out << l->text();
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const QString shown = QString::fromUtf8(c.shown);
        InvoiceProfitRow invoice;
        invoice.id = QStringLiteral("inv-1");
        invoice.at = QDateTime(QDate(2024, 7, 6), QTime(9, 0));
        // Sales and sales with a known cost are equal, so nothing is excluded and the first value
        // shown is the plain amount.
        invoice.salePrice = invoice.knownCostSales = c.amount;
        invoice.lines = {InvoiceProfitLine{QStringLiteral("Panadol"), 1, c.amount, 0, 1}};
        DailyProfitRow day;
        day.key = QStringLiteral("2024-07-06");
        day.invoiceCount = 1;
        day.salesValue = day.knownCostSales = c.amount;
        EmployeeProfitRow employee;
        employee.employeeName = QStringLiteral("Lina");
        employee.invoiceCount = 1;
        employee.sales = employee.knownCostSales = c.amount;
        // Clears the figures of SetUp and the rows of the previous case, so each pass shows one
        // day, one invoice and one employee.
        bundle = {};
        bundle.summary.salesValue = c.amount;
        bundle.days = {day};
        bundle.invoices = {invoice};
        bundle.employees = {employee};

        auto *screen = open();
        ASSERT_NE(screen->findChild<PeriodComparisonGrid *>(), nullptr);
        auto *salesCard = screen->findChild<PeriodComparisonGrid *>()->findChildren<PeriodComparisonCard *>().first();
        EXPECT_EQ(labelText(salesCard, QStringLiteral("periodCardValue")), shown) << "the sales value's card";
        EXPECT_EQ(firstValue(screen->findChild<ProfitDerivationCard *>()), shown) << "the derivation";
        for (const char *name : {"dayRow", "employeeRow"}) {
            auto *row = screen->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(row, nullptr) << name;
            EXPECT_EQ(labelText(row, QStringLiteral("metricValue")), shown) << name;
            EXPECT_TRUE(rowTexts(row).contains(QStringLiteral("Total Invoices: 1"))) << name << ": " << rowTexts(row).join(" | ").toStdString();
        }
        // Removed so that the next case opens its screen without this one still in the window.
        delete screen;

        QWidget *daySheet = place(DayProfitSheet::build(day, {invoice}, true));
        EXPECT_EQ(firstValue(daySheet), shown) << "the day's sheet";
        // The invoice tiles may appear after the sheet itself, so they are waited for before being
        // read.
        ASSERT_EVENTUALLY(daySheet->findChild<InvoiceProfitTile *>() != nullptr);
        EXPECT_EQ(daySheet->findChild<InvoiceProfitTile *>()->findChild<ProfitFigurePairs *>()->values().first(), shown)
            << "the invoice tile of the day's sheet";
        QWidget *employeeSheet = place(EmployeeProfitSheet::build(employee, {invoice}, std::nullopt, true));
        EXPECT_EQ(firstValue(employeeSheet), shown) << "the employee's sheet";
        QWidget *invoiceSheet = place(InvoiceProfitSheet::build(invoice, true));
        EXPECT_EQ(firstValue(invoiceSheet), shown) << "the invoice's sheet";
        auto *line = invoiceSheet->findChild<_InvoiceLineTile *>();
        ASSERT_NE(line, nullptr);
        // The line's amount is its second figure. On a Qt list, value(1) gives an empty text if
        // there is none, which fails the comparison without reading past the end.
        EXPECT_EQ(line->findChild<ProfitFigurePairs *>()->values().value(1), shown) << "the invoice's line";
        for (QWidget *w : {daySheet, employeeSheet, invoiceSheet})
            delete w;
    }
}

} // namespace

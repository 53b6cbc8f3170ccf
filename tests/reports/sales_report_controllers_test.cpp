// The sales movement, return and discount report controllers.

#include "reports_fixture.h"

#include "controllers/reports/sales_discount_report_controller.h"
#include "controllers/reports/sales_movement_report_controller.h"
#include "controllers/reports/sales_return_report_controller.h"
#include "core/localization/access_texts.h"

#include <QCoroTimer>
#include <QTest>

#include <stdexcept>

namespace {
// Labels count up from p0 in the order given, so `points({4, 10})` gives p0 = 4 and p1 = 10.
QList<SalesChartPointModel> points(std::initializer_list<double> values)
{
    QList<SalesChartPointModel> out;
    int i = 0;
    for (double v : values)
        out.append({QStringLiteral("p%1").arg(i++), v});
    return out;
}
} // namespace

class SalesControllersTest : public ReportsTest {
protected:
    // The right is a callable on each controller instance, so every new controller needs its own
    // call before its first load; without it `loadAll` ends with the access denial text and no
    // rows.
    template <typename C>
    static void allow(C &controller)
    {
        controller.canViewSalesReports = [] { return true; };
    }
};

// A week starts on Sunday: on Saturday 16 March 2024 `thisWeek` reaches back six days to the 10th,
// while on Sunday the 10th it starts that same day and covers one day.
TEST_F(SalesControllersTest, PresetsCoverWholeDaysFromTheLastSunday)
{
    struct Case {
        const char *key;
        QDate today;
        // Empty means the preset sets no range at all; the expected end date is derived from this
        // as well.
        std::optional<QDate> from;
    };
    const QList<Case> cases{
        {"thisWeek", QDate(2024, 3, 10), QDate(2024, 3, 10)}, // a Sunday
        {"thisWeek", QDate(2024, 3, 16), QDate(2024, 3, 10)}, // a Saturday
        {"thisMonth", QDate(2024, 3, 1), QDate(2024, 3, 1)},
        {"today", QDate(2024, 3, 5), QDate(2024, 3, 5)},
        {"allTime", QDate(2024, 3, 5), std::nullopt},
    };
    SalesMovementReportController controller;
    allow(controller);
    for (const Case &c : cases) {
        // The clock must be set before the preset is applied, since the range is worked out from
        // it. A mid-afternoon time shows that the hour does not shift either date.
        setNow(QDateTime(c.today, QTime(15, 30)));
        // One controller runs through all the cases, so `allTime`, coming last, must also clear
        // the dates that `today` left behind.
        awaitTask(controller.applyPreset(c.key));
        EXPECT_EQ(controller.fromDate.get(), c.from) << c.key;
        // A bounded preset ends today, not at the end of its week or month: `thisWeek` asked on
        // Sunday the 10th ends on the 10th.
        EXPECT_EQ(controller.toDate.get(), c.from ? std::optional<QDate>(c.today) : std::nullopt) << c.key;
        EXPECT_EQ(controller.presetKey.get(), c.key);
    }
}

TEST(SalesMovementFill, EveryDayOfShortRangesOnly)
{
    const QList<SalesChartPointModel> may{{"2024-05-03", 5}, {"2024-05-20", 7}};
    const QList<SalesChartPointModel> filled = SalesMovementReportController::_fill(may, QDate(2024, 5, 1), QDate(2024, 5, 31));
    // Both ends of the range count, so 1 to 31 May gives 31 points, with zeros on the days that
    // have no sale.
    ASSERT_EQ(filled.size(), 31);
    EXPECT_EQ(filled.at(0), (SalesChartPointModel{"2024-05-01", 0}));
    // Index 0 is 1 May, so the sale of 3 May sits at index 2.
    EXPECT_EQ(filled.at(2).value, 5);
    // Too long a range comes back untouched, with its two points and no zeros added.
    EXPECT_EQ(SalesMovementReportController::_fill(may, QDate(2024, 1, 1), QDate(2024, 7, 18)), may); // 200 days
    const QList<SalesChartPointModel> march{{"2024-03-03", 1}, {"2024-03-09", 2}};
    // With no dates given, the first and last points set the range: 3 to 9 March is seven days.
    const QList<SalesChartPointModel> week = SalesMovementReportController::_fill(march, std::nullopt, std::nullopt);
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.last(), (SalesChartPointModel{"2024-03-09", 2}));
    // An empty series stays empty even over a short range, rather than turning into 31 zeros.
    EXPECT_TRUE(SalesMovementReportController::_fill({}, QDate(2024, 5, 1), QDate(2024, 5, 31)).isEmpty());
}

TEST_F(SalesControllersTest, MovementFiguresPeakAndCompareMode)
{
    // March holds 40 + 40 + 10 = 90 and April 99, so all time gives 189. The 3rd and the 5th tie
    // at 40 to test which one is the peak.
    order("a", "purchase", 40, "2024-03-03T09:00:00.000");
    order("b", "purchase", 40, "2024-03-05T09:00:00.000");
    order("c", "purchase", 10, "2024-03-09T09:00:00.000");
    order("d", "purchase", 99, "2024-04-09T09:00:00.000");
    SalesMovementReportController controller;
    allow(controller);
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.presetKey.get(), "allTime");
    EXPECT_EQ(controller.rows.get().size(), 4);
    EXPECT_EQ(controller.journalEntries.get().size(), 4); // one summary entry per invoice without lines
    EXPECT_MONEY(controller.totalA(), 189);

    // Period B has a start and no end, which is still enough to turn comparing on.
    awaitTask(controller.applyPeriods(QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 1), std::nullopt));
    EXPECT_TRUE(controller.compareMode());
    EXPECT_TRUE(controller.hasPeriodB());
    EXPECT_EQ(controller.presetKey.get(), "custom");
    EXPECT_EQ(controller.peakDayA()->label, "2024-03-03"); // the earlier of two equal days
    // Only three days of March have sales, but the series for the chart covers the whole month.
    EXPECT_EQ(controller.filledSeriesA().size(), 31);
    EXPECT_MONEY(controller.totalB(), 99);
    EXPECT_EQ(controller.summaryB.get()->invoicesCount, 1);

    // A preset describes a single period, so applying one drops period B together with its loaded
    // summary.
    awaitTask(controller.applyPreset("allTime"));
    EXPECT_FALSE(controller.compareMode());
    EXPECT_FALSE(controller.summaryB.get().has_value());
}

TEST_F(SalesControllersTest, AFailedRangeKeepsTheFiguresWhileTheFirstLoadClearsThem)
{
    order("a", "purchase", 40, "2024-03-03T09:00:00.000");
    SalesMovementReportController controller;
    allow(controller);
    awaitTask(controller.loadAll());
    ASSERT_EQ(controller.rows.get().size(), 1);
    // Resetting the manager after a good load makes the next reads fail while the controller still
    // holds a row.
    awaitTask(PowerSyncManager::resetForTests());
    awaitTask(controller.applyDateFilter(QDate(2024, 3, 1), QDate(2024, 3, 2)));
    EXPECT_EQ(controller.errorMessage.get(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    // The range asked for, 1 to 2 March, leaves out the order of the 3rd, so this row can only be
    // the one kept from the load before.
    EXPECT_EQ(controller.rows.get().size(), 1);
    EXPECT_FALSE(controller.isLoading.get());
    // Unlike a failed filter, a failed `loadAll` empties the rows, even when an earlier load had
    // filled them.
    awaitTask(controller.loadAll());
    EXPECT_TRUE(controller.rows.get().isEmpty());
    EXPECT_FALSE(controller.errorMessage.get().isEmpty());
}

TEST_F(SalesControllersTest, AnOlderSlowLoadNeverOverwritesANewerOne)
{
    SalesMovementReportController controller;
    allow(controller);
    // The whole report in one read.
    controller.fetchFirstRows = nullptr;
    int calls = 0;
    controller.fetchReport = [&calls](std::optional<QDate>, std::optional<QDate>, std::optional<QStringList>,
                                      bool) -> QCoro::Task<SalesMovementReportDataModel> {
        // The number is taken before the wait, so the older load is 1 and the newer 2, and
        // `invoicesCount` tells whose report landed.
        const int call = ++calls;
        SalesMovementReportDataModel report;
        report.summary.invoicesCount = call;
        if (call == 1)
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return report;
    };
    // QCoro tasks start running when called, not when awaited, so both loads are under way before
    // the first `awaitTask`.
    auto older = controller.applyDateFilter(QDate(2024, 1, 1), QDate(2024, 1, 31));
    auto newer = controller.applyDateFilter(QDate(2024, 2, 1), QDate(2024, 2, 29));
    awaitTask(std::move(newer));
    EXPECT_EQ(controller.summary.get().invoicesCount, 2);
    // The older load is still asleep here, yet the flag is down: it follows the newest load, not
    // the number still running.
    EXPECT_FALSE(controller.isLoading.get());
    // Waiting for the older load lets its late report, with a count of 1, arrive; the checks after
    // it show that the report is dropped and the loading flag stays down.
    awaitTask(std::move(older));
    EXPECT_EQ(controller.summary.get().invoicesCount, 2);
    EXPECT_FALSE(controller.isLoading.get());
}

namespace {
// The summary count is set apart from the number of rows, so a test can tell which read the shown
// summary came from.
SalesMovementReportDataModel invoicesReport(QStringList ids, int invoicesCount = 0)
{
    SalesMovementReportDataModel report;
    for (const QString &id : ids)
        report.rows.append(SalesMovementRowModel{.invoiceNumber = id, .totalInvoice = 1});
    report.summary.invoicesCount = invoicesCount;
    return report;
}

// Ids keep the order of the rows, so comparing them checks the order too.
QStringList invoiceIds(const SalesMovementReportController &c)
{
    QStringList ids;
    for (const SalesMovementRowModel &row : c.rows.get())
        ids << row.invoiceNumber;
    return ids;
}

// A read that answers once `release` is set (or at once when it is already), or fails with `failure`.
QCoro::Task<SalesMovementReportDataModel> heldRead(SalesMovementReportDataModel report, const bool &release, QString failure = {})
{
    // `release` is a reference that is read again on every turn, so the flag must outlive the
    // task. The report and the failure text are held by value, because the coroutine goes on after
    // its caller's temporaries are gone.
    while (!release)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    // The failure is checked after the wait, so it too arrives at the moment the test chooses.
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    co_return report;
}
} // namespace

// The three reads of the movement report: its newest invoices show first with the filling flag on and
// the figures pending; the figures come next, then every invoice fills the journal (each told by
// `filled`); a failure of any read shows its text, and a load asked meanwhile wins over the one still
// filling.
TEST_F(SalesControllersTest, FirstRowsShowWhileEveryInvoiceIsReadAndTheNewestLoadWins)
{
    // An empty text means that read succeeds. Each case sets at most one failure.
    struct Case {
        const char *name;
        QString firstFailure, figuresFailure, restFailure;
    };
    const QList<Case> cases{{"all three read", {}, {}, {}},
                            {"the first read fails", "offline", {}, {}},
                            {"the figures fail", {}, "no such table: payments", {}},
                            {"the rest fails", {}, {}, "disk I/O error"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesMovementReportController controller;
        allow(controller);
        // A trap: this load must go through the three separate reads. `ADD_FAILURE` is used
        // because the `ASSERT_` macros contain a plain `return`, which a coroutine does not allow.
        controller.fetchReport = [](auto, auto, auto, bool) -> QCoro::Task<SalesMovementReportDataModel> {
            ADD_FAILURE() << "period A read whole at once";
            co_return SalesMovementReportDataModel{};
        };
        bool firstIn = false, figuresIn = false, restIn = false;
        // The count of 99 here and in the last read is a decoy: the summary must go from 0 to the
        // 3 of the figures read and never show 99.
        controller.fetchFirstRows = [&](auto, auto, auto, bool withLines) {
            EXPECT_TRUE(withLines);
            return heldRead(invoicesReport({"9", "8"}, 99), firstIn, c.firstFailure);
        };
        controller.fetchFigures = [&](auto, auto, auto) { return heldRead(invoicesReport({}, 3), figuresIn, c.figuresFailure); };
        controller.fetchInvoices = [&](auto, auto, auto, bool) { return heldRead(invoicesReport({"9", "8", "7"}, 99), restIn, c.restFailure); };
        int filled = 0;
        QObject::connect(&controller, &ReportDataController::filled, &controller, [&] { ++filled; });
        auto load = controller.loadAll();
        // Runs the event loop with every flag still down, to show that nothing lands before the
        // first read answers.
        QTest::qWait(20);
        EXPECT_TRUE(controller.isLoading.get());
        EXPECT_TRUE(controller.rows.get().isEmpty());
        firstIn = true;
        // When the first read fails the load never gets to filling, so waiting for that state
        // would time out.
        if (c.firstFailure.isEmpty()) {
            ASSERT_EVENTUALLY(controller.isFilling.get());
            EXPECT_FALSE(controller.isLoading.get());
            EXPECT_EQ(invoiceIds(controller), (QStringList{"9", "8"}));
            EXPECT_TRUE(controller.figuresPending.get());
            EXPECT_EQ(controller.summary.get().invoicesCount, 0);
            // The journal is already built from the first two invoices, before the figures or the
            // rest are in.
            EXPECT_FALSE(controller.journalEntries.get().isEmpty());
        }
        figuresIn = true;
        if (c.firstFailure.isEmpty() && c.figuresFailure.isEmpty()) {
            ASSERT_EVENTUALLY(filled == 1);
            EXPECT_FALSE(controller.figuresPending.get());
            EXPECT_EQ(controller.summary.get().invoicesCount, 3);
            // The figures report carries no rows, and it must not wipe the ones on show.
            EXPECT_EQ(invoiceIds(controller), (QStringList{"9", "8"}));
            EXPECT_TRUE(controller.isFilling.get());
        }
        // Released in the failing cases too, so that no read already started can keep the load
        // waiting.
        restIn = true;
        awaitTask(std::move(load));
        EXPECT_FALSE(controller.isFilling.get());
        EXPECT_FALSE(controller.isLoading.get());
        EXPECT_FALSE(controller.figuresPending.get());
        if (!c.firstFailure.isEmpty()) {
            EXPECT_EQ(controller.errorMessage.get(), c.firstFailure);
            EXPECT_TRUE(controller.rows.get().isEmpty());
            EXPECT_EQ(filled, 0);
        } else if (!c.figuresFailure.isEmpty() || !c.restFailure.isEmpty()) {
            // At most one of the two texts is set, so joining them gives the one expected.
            EXPECT_EQ(controller.errorMessage.get(), c.figuresFailure + c.restFailure);
            // If the rest fails, the figures had already landed and signalled once; if the figures
            // fail, no signal comes, although the rest could be read.
            EXPECT_EQ(filled, c.figuresFailure.isEmpty() ? 1 : 0);
        } else {
            EXPECT_TRUE(controller.errorMessage.get().isNull());
            EXPECT_EQ(invoiceIds(controller), (QStringList{"9", "8", "7"}));
            EXPECT_EQ(controller.summary.get().invoicesCount, 3);
            // One signal for the figures and one for the full list of invoices.
            EXPECT_EQ(filled, 2);
        }
    }

    // A load asked while the last one fills: the older invoices never land.
    SalesMovementReportController controller;
    allow(controller);
    bool olderRest = false;
    // A named flag, since `heldRead` takes it by reference; being true from the start, it makes
    // the read answer without waiting.
    const bool now = true;
    int loads = 0;
    // The first read raises `loads`, and the other two look at it to know which load they serve,
    // so the first load alone gets the held invoices.
    controller.fetchFirstRows = [&](auto, auto, auto, bool) { return heldRead(invoicesReport({QString::number(++loads)}), now); };
    controller.fetchFigures = [&](auto, auto, auto) { return heldRead(invoicesReport({}, loads), now); };
    controller.fetchInvoices = [&](auto, auto, auto, bool) {
        return loads == 1 ? heldRead(invoicesReport({"old", "older"}), olderRest) : heldRead(invoicesReport({"2", "new"}), now);
    };
    auto older = controller.loadAll();
    // Waiting for the filling state makes sure that the second load truly overlaps the first.
    ASSERT_EVENTUALLY(controller.isFilling.get());
    awaitTask(controller.applyDateFilter(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Released after the newer load is done, so "old" and "older" come in last and would replace
    // the newer rows if they were let through.
    olderRest = true;
    awaitTask(std::move(older));
    EXPECT_EQ(invoiceIds(controller), (QStringList{"2", "new"}));
    EXPECT_EQ(controller.summary.get().invoicesCount, 2);
    EXPECT_FALSE(controller.isFilling.get());
}

TEST(SalesReportCharts, AxisTopsBarsAndTitles)
{
    struct Case {
        QList<SalesChartPointModel> points;
        double top;
    };
    // The axis top is the highest value plus a fifth, so 10 gives 12 and 50 gives 60; with no
    // value above zero it falls back to 10.
    const QList<Case> cases{{{}, 10}, {points({4, 10}), 12}, {points({50}), 60}, {points({0, 0}), 10}, {points({-5}), 10}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SalesReportControllerBase::_resolveMaxY(c.points), c.top);
    const QColor color = QColor::fromRgba(0xFFF4A261);
    // An empty series still draws one bar of height zero at position 0.
    EXPECT_EQ(SalesReportControllerBase::_barGroups({}, color),
              (QList<BarChartGroupData>{{0, {BarChartRodData{0, color, 18, 4}}}}));
    const QList<BarChartGroupData> bars = SalesReportControllerBase::_barGroups(points({4, 10}), color);
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars.at(1), (BarChartGroupData{1, {BarChartRodData{10, color, 18, 4}}}));
    EXPECT_EQ(SalesReportControllerBase::_bottomTitles({}), QStringList{"-"});
    // The label is trimmed first, then cut to eight characters plus an ellipsis.
    EXPECT_EQ(SalesReportControllerBase::_bottomTitles({{"  Paracetamol 500 ", 1}}), QStringList{"Paraceta…"});
}

TEST_F(SalesControllersTest, ReturnAndDiscountControllersLoadClampAndLabel)
{
    LanguageScope english{AppLanguage::English};
    employee("e1", "Salma");
    order("r1", "return", 30, "2024-03-02T09:00:00.000", {{"employee_id", "e1"}});
    // A discount of 10 on a total of 80 is 12.5 percent, checked further down.
    order("s1", "purchase", 80, "2024-03-02T09:00:00.000", {{"employee_id", "e1"}, {"discount", 10}});
    SalesReturnReportController returns;
    allow(returns);
    awaitTask(returns.loadAll());
    EXPECT_EQ(returns.rows.get().size(), 1);
    // The index points far past the single row; `currentRow` clamps it and gives that row.
    returns.selectedIndex.set(5);
    EXPECT_EQ(returns.currentRow()->invoiceNumber, "r1");
    // The employee's returns come to 30, and a fifth more is 36.
    EXPECT_DOUBLE_EQ(returns.employeeReturnsMaxY(), 36);
    EXPECT_EQ(returns.employeeReturnsLegend(), (LegendItemData{QColor::fromRgba(0xFFEF4444), "Return Value"}));
    EXPECT_EQ(returns.mostReturnedLegend().label, "Returned Quantity");
    // The return is from March, so the April range empties the report. With no rows there is
    // nothing to clamp to, and `currentRow` is empty despite the index of 5.
    awaitTask(returns.applyDateFilter(QDate(2024, 4, 1), QDate(2024, 4, 30), {"cash"}));
    EXPECT_FALSE(returns.currentRow().has_value());
    EXPECT_EQ(returns.mostReturnedBottomTitles(), QStringList{"-"});
    EXPECT_EQ(returns.selectedPaymentMethods.get(), QStringList{"cash"});

    SalesDiscountReportController discounts;
    allow(discounts);
    awaitTask(discounts.loadAll());
    // The return has no discount and is not listed here.
    ASSERT_EQ(discounts.rows.get().size(), 1);
    EXPECT_NEAR(discounts.rows.get().first().discountPercentage, 12.5, 1e-9);
    EXPECT_EQ(discounts.discountBottomTitles(), QStringList{"Salma"});
    EXPECT_DOUBLE_EQ(discounts.discountMaxY(), 12);
    EXPECT_EQ(discounts.discountLegend().label, "Discount Value");
}

TEST_F(SalesControllersTest, WithoutTheSalesReportRightNoQueryRunsAndTheTextIsTheAccessDenial)
{
    // Both orders would show up in a permitted report, so empty rows below come from the denial
    // and not from a lack of data.
    order("s1", "purchase", 80, "2024-03-02T09:00:00.000", {{"discount", 10}});
    order("r1", "return", 30, "2024-03-02T09:00:00.000");
    const QString denied = AccessTexts::accessDeniedMessage();
    SalesMovementReportController movement;
    // `allow` is left out on purpose: a controller that was granted nothing must refuse.
    awaitTask(movement.loadAll());
    EXPECT_EQ(movement.errorMessage.get(), denied);
    EXPECT_TRUE(movement.rows.get().isEmpty());
    SalesReturnReportController returns;
    allow(returns);
    awaitTask(returns.loadAll());
    ASSERT_EQ(returns.rows.get().size(), 1);
    returns.canViewSalesReports = [] { return false; }; // the operator changed on the shared terminal
    // The right is asked again on each load, not remembered from the first. A denial also clears
    // the rows, whereas a filter that fails on a read error keeps them.
    awaitTask(returns.resetFilters());
    EXPECT_EQ(returns.errorMessage.get(), denied);
    EXPECT_TRUE(returns.rows.get().isEmpty());
    EXPECT_FALSE(returns.isLoading.get());
    SalesDiscountReportController discounts;
    discounts.canViewSalesReports = [] { return false; };
    awaitTask(discounts.loadAll());
    EXPECT_EQ(discounts.errorMessage.get(), denied);
    EXPECT_TRUE(discounts.rows.get().isEmpty());
}

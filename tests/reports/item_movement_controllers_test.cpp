// The items movement report controllers: totals, chart buckets and labels, pie sections and the
// movement lookup cards.

#include "clock_change_times.h"
#include "stock_reports_fixture.h"

#include "controllers/reports/item_movement_report_controller.h"
#include "core/localization/access_texts.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports_service.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <algorithm>
#include <ostream>

// A chart day as a failure shows it.
void PrintTo(const ItemMovementDayQuantity &d, std::ostream *os)
{
    *os << QDate::fromJulianDay(d.day).toString(Qt::ISODate).toStdString() << " out " << d.outgoing << " in " << d.incoming << " ("
        << d.movements << ")";
}

namespace {
// Only the time and the two quantities are set, which is what the bucket checks below depend on;
// name and balance keep their defaults.
ItemMovementReportModel at(const QDateTime &when, double in, double out)
{
    ItemMovementReportModel m;
    m.createdAt = when;
    m.incomingQuantity = in;
    m.outgoingQuantity = out;
    return m;
}
} // namespace

// A week runs from Saturday to Friday, and a day's bucket is its distance from that Saturday.
// Friday the 22nd therefore goes back six days, and a Saturday is its own start.
TEST(ItemMovementChart, TheWeekStartsOnSaturday)
{
    struct Case {
        QDate today;
        QDate start;
    };
    const QList<Case> cases{{QDate(2024, 3, 16), QDate(2024, 3, 16)}, // a Saturday
                            {QDate(2024, 3, 22), QDate(2024, 3, 16)}, // a Friday
                            {QDate(2024, 3, 17), QDate(2024, 3, 16)}};
    for (const Case &c : cases)
        EXPECT_EQ(ItemMovementReportController::_weekStart(c.today), c.start) << c.today.toString().toStdString();

    const QDate today(2024, 3, 19); // a Tuesday
    // Three hours before the week begins, this row must be dropped rather than land in the first
    // or last bucket. The incoming sum of 3 below, not 8, proves that it is.
    const QList<ItemMovementReportModel> rows{at(QDateTime(QDate(2024, 3, 15), QTime(21, 0)), 5, 0), // last Friday evening
                                              at(QDateTime(today, QTime(9, 0)), 2, 1),
                                              at(QDateTime(today, QTime(18, 0)), 1, 0),
                                              at(QDateTime(QDate(2024, 3, 16), QTime(0, 0)), 0, 4)};
    const auto week = ItemMovementReportController::_weekBuckets(rows, today);
    ASSERT_EQ(week.size(), 7);
    // A bucket holds outgoing first and incoming second. The 4 going out at exactly midnight on
    // Saturday belongs to the new week, and Tuesday, three days on, gathers 2 + 1 in and 1 out
    // from two rows.
    EXPECT_EQ(week.at(0), (ItemMovementReportController::Bucket{4, 0}));
    EXPECT_EQ(week.at(3), (ItemMovementReportController::Bucket{1, 3}));
    double in = 0;
    for (const auto &b : week)
        in += b.second;
    EXPECT_EQ(in, 3);
}

TEST(ItemMovementChart, MonthAndYearBucketsAndEnglishLabels)
{
    struct Case {
        QDate today;
        int days;
        QString firstLabel;
    };
    const QList<Case> cases{{QDate(2024, 2, 10), 29, "1,Feb\n2024"}, {QDate(2023, 2, 10), 28, "1,Feb\n2023"},
                            {QDate(2024, 4, 30), 30, "1,Apr\n2024"}};
    // The application language is switched to Arabic on purpose: the chart labels must stay
    // English whatever the language is.
    LanguageScope arabic(AppLanguage::Arabic);
    for (const Case &c : cases) {
        // No rows are passed, so the length comes from the calendar alone: 29 days in February
        // 2024, 28 in 2023. The titles must have the same length, or labels and bars would drift
        // apart.
        EXPECT_EQ(ItemMovementReportController::_monthBuckets({}, c.today).size(), c.days);
        const QStringList titles = ItemMovementReportController::_titles("monthly", c.today);
        ASSERT_EQ(titles.size(), c.days);
        EXPECT_EQ(titles.first(), c.firstLabel);
    }
    EXPECT_EQ(ItemMovementReportController::_titles("yearly", QDate(2024, 5, 1)).at(11), "Dec\n2024");
    EXPECT_EQ(ItemMovementReportController::_titles("weekly", QDate(2024, 5, 1)).first(), "Sat");
    const QList<ItemMovementReportModel> rows{at(QDateTime(QDate(2024, 12, 31), QTime(23, 0)), 2, 0),
                                              at(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 9, 0)};
    // The last hour of 31 December falls in bucket 11. The first moment of 2025 must be dropped,
    // for placing rows by month number without checking the year would put its 9 into January.
    const auto year = ItemMovementReportController::_yearBuckets(rows, QDate(2024, 6, 1));
    ASSERT_EQ(year.size(), 12);
    EXPECT_EQ(year.at(11).second, 2);
    EXPECT_EQ(year.at(0).second, 0);
}

class ItemMovementControllersTest : public StockReportsTest {
protected:
    // Two products with a receipt each, "Amoxil Forte" and "Brufen", and the lookup loaded over them.
    static void loadTwoCards(ItemReportMovementController &controller)
    {
        record("a", "Amoxil Forte");
        record("b", "Brufen");
        move("m1", "a", "in", 2, "2024-03-01T09:00:00.000");
        move("m2", "b", "in", 2, "2024-03-01T09:00:00.000");
        // The right is granted through the replaceable check, so the load runs without any stored
        // permissions. It has to be set before loadItems is called.
        controller.canViewReport = [] { return true; };
        awaitTask(controller.loadItems());
    }
};

TEST_F(ItemMovementControllersTest, LoadsTotalsAndAPieWithAZeroSection)
{
    record("a", "Amoxil");
    move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 6, "2024-03-02T09:00:00.000");
    // An order is a document, not a stock movement, so the transaction count below stays at two.
    order("s1", "purchase", 10, "2024-03-01T09:00:00.000");
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.transactionsCount.get(), 2);
    EXPECT_EQ(controller.totalIncoming.get(), 20);
    // Net movement is incoming less outgoing, 20 - 6 = 14.
    EXPECT_EQ(controller.netMovement.get(), 14);
    EXPECT_EQ(controller.summaries.get().size(), 1);
    // The totals are put in by hand with two kinds missing, so the pie is checked apart from the
    // database. It still has four sections, the missing kinds being drawn with the value zero.
    controller.transactionTypeTotals.set({{"sales", 3}, {"purchase", 2}});
    const QList<PieChartSectionData> pie = controller.getTransactionTypeSections(true, QColor(Qt::blue));
    ASSERT_EQ(pie.size(), 4);
    EXPECT_EQ(pie.at(0).value, 3);
    EXPECT_EQ(pie.at(2).color, QColor::fromRgba(0xFF9DD37A));
    EXPECT_EQ(pie.at(3).value, 0);
    // The last section takes the colour passed in, while the one before it keeps a colour of its
    // own.
    EXPECT_EQ(pie.at(3).color, QColor(Qt::blue));
    EXPECT_EQ(pie.at(3).radius, 40);

    controller.canViewReport = [] { return false; };
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_EQ(controller.transactionsCount.get(), 2); // the data of the last load stay
}

// Two loads overlap and the older one answers last. Its late answer must not replace the days,
// totals or loading state of the newer, filtered load.
TEST_F(ItemMovementControllersTest, AFilterAppliedWhileTheAllTimeLoadRunsShowsOnlyTheFilteredResult)
{
    record("a", "Amoxil");
    move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 6, "2024-03-20T09:00:00.000");
    const QDateTime from(QDate(2024, 3, 10), QTime(0, 0)), to(QDate(2024, 3, 31), QTime(0, 0));
    using Days = ItemMovementReportController::DayQuantities;
    // A QPromise can't be copied, so it is shared: the loader's closure may then be copied, and
    // the test can still answer through the same promise later.
    auto gate = std::make_shared<QPromise<Days>>();
    gate->start();
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    // A call without a start date is the all-time load and waits at the gate; a call with one goes
    // on to the real service. The captured gate lives in the closure and not in the coroutine's
    // frame, so this loader must not be replaced while a call is suspended.
    controller.chartDaysLoader = [gate](ItemMovementReportController::When start, ItemMovementReportController::When end) -> QCoro::Task<Days> {
        if (!start) {
            QFuture<Days> slow = gate->future();
            co_return co_await slow;
        }
        co_return co_await _ItemMovementReportService::getItemMovementDays(start, end);
    };
    QObject context;
    // The all-time load begins first and is left waiting at the gate. The filtered load is then
    // awaited to its end, which makes the order of the answers the reverse of the order of the
    // requests.
    startDetached(controller.loadAll(), &context);
    awaitTask(controller.loadAll(from, to));
    ASSERT_EQ(controller.chartDays.get().size(), 1);
    // The late answer is made easy to recognise: two days instead of one, with 99 going out on a
    // day outside the filter.
    gate->addResult(Days{{QDate(2024, 3, 1).toJulianDay(), 99, 0, 1}, {QDate(2024, 3, 2).toJulianDay(), 0, 1, 1}});
    gate->finish();
    // The waiting load resumes through the event loop, so the loop is turned several times before
    // checking. Without this the checks would pass simply because the late answer had not been
    // handled yet.
    for (int k = 0; k < 20; ++k)
        QCoreApplication::processEvents();
    ASSERT_EQ(controller.chartDays.get().size(), 1);
    // Of the two movements only the one of 20 March lies between the 10th and the 31st: 6 out,
    // none in, one movement.
    EXPECT_EQ(controller.chartDays.get().front(), (ItemMovementReportController::DayQuantity{QDate(2024, 3, 20).toJulianDay(), 6, 0, 1}));
    EXPECT_EQ(controller.transactionsCount.get(), 1);
    EXPECT_EQ(controller.totalIncoming.get(), 0);
    EXPECT_EQ(controller.totalOutgoing.get(), 6);
    EXPECT_FALSE(controller.isLoading.get());
}

namespace {
using Days = ItemMovementReportController::DayQuantities;
// The order of the days is no part of what is compared, so both sides are sorted by day first. The
// list is taken by value and the caller's own is left as it was.
Days byDay(Days days)
{
    std::sort(days.begin(), days.end(), [](const auto &x, const auto &y) { return x.day < y.day; });
    return days;
}

// The application's clock at a moment for as long as it lives.
class ClockAt {
public:
    // The closure keeps its own copy of the moment. The destructor puts back no replacement at all
    // rather than an earlier one, so these objects must not be nested.
    explicit ClockAt(const QDateTime &now) { Clock::setNowForTesting([now] { return now; }); }
    ~ClockAt() { Clock::setNowForTesting(nullptr); }
};
} // namespace

class ChartDaysTest : public ItemMovementControllersTest {
protected:
    // Movements whose times take every form a file may hold: the stored local form, with a zone or
    // in UTC, blank-separated, blank-led, unreadable, impossible, of year 0, none and a number.
    void SetUp() override
    {
        ItemMovementControllersTest::SetUp();
        record("a", "Amoxil");
        record("b", QVariant());
        move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
        move("m2", "a", "out", 6, "2024-03-01T23:59:59.999");
        // The type in capitals must be treated alike by both ways of reading, as must the transfer
        // in m7, which is neither "in" nor "out".
        move("m3", "a", "OUT", 1.25, "2024-03-02T00:00:00.000");
        // The local day of a time with a zone depends on where it is read: 22:30 UTC on 1 March is
        // still that day in Sao Paulo but 07:30 on 2 March in Tokyo. The next two, 22:30 UTC on
        // the 1st and 01:30 UTC on the 2nd, cross midnight in the same way.
        move("m4", "b", "in", 3, "2024-03-01T22:30:00Z");
        move("m5", "b", "out", 2, "2024-03-02T01:30:00+03:00");
        move("m6", "b", "in", 4, "2024-03-01T20:00:00-05:30");
        move("m7", "a", "transfer", 9, "2024-03-10T10:00:00.000");
        move("m8", "a", "in", 7, "garbage");
        move("m9", "a", "in", 8, "2024-03-05T10:00:00.000", {{"deleted_at", "2024-03-06T10:00:00.000"}});
        move("m10", "a", "in", 5, "2024-03-05T10:00:00.000", {}, QStringLiteral("org-other"));
        move("m11", "b", "out", 1, "2024-03-31 18:00:00");
        move("m12", "b", "out", 2, "2024-03-04T24:00:00.000");
        move("m13", "b", "out", 2, "2024-03-04T23:00:00.000");
        move("m14", "a", "in", 0.5, "2024-02-30T10:00:00.000");
        // These two lie around midnight UTC, at the edge of a read that begins on 4 March. In
        // Tokyo m15 is already on the 4th; in Sao Paulo m16 is still on the 3rd. Cutting by the
        // date written in the text would get one of them wrong.
        move("m15", "a", "in", 11, "2024-03-03T22:30:00.000Z");
        move("m16", "a", "out", 3, "2024-03-04T00:15:00.000Z");
        move("m17", "b", "in", 13, "2024-03-02T23:30:00.000");
        move("m18", "b", "in", 17, " 2024-03-05T10:00:00.000");
        move("m19", "a", "out", 19, "2024-03-04T10:00:00.000z");
        move("m20", "a", "in", 23, "0000-01-01T10:00:00.000");
        move("m21", "a", "in", 29, "2023-12-31T10:00:00.000");
        move("m22", "b", "in", 31, "2024-03-05");
        move("m23", "b", "in", 37, "2024-03-04T10:00:00.000");
        move("m24", "b", "out", 41, "2024-03-04T10:00:00.000");
        move("m25", "a", "in", 43, "2024-03-04T10:00:00.000");
        // Three times are overwritten as null, a number and a blob, so the two ways of reading are
        // also compared on values that aren't plain text.
        exec("UPDATE organization_product_transactions SET created_at = NULL WHERE id = 'm23'");
        exec("UPDATE organization_product_transactions SET created_at = 20240304 WHERE id = 'm24'");
        exec("UPDATE organization_product_transactions SET created_at = CAST('2024-03-04T10:00:00.000' AS BLOB) WHERE id = 'm25'");
    }
};

// The chart's days are read apart from the movements' records (no names, balances or order): for
// every range they must be the days the records of the same range are placed on, with the same
// quantities and as many movements, whatever form the times take; read from a day on, the same
// days from it, in every zone.
TEST_F(ChartDaysTest, TheChartDaysReadAreTheDaysOfTheSameRangesMovementRecords)
{
    using When = ItemMovementReportController::When;
    struct Case {
        const char *name;
        When from, to;
    };
    const QList<Case> cases{{"all time", std::nullopt, std::nullopt},
                            {"from the second", QDateTime(QDate(2024, 3, 2), QTime(0, 0)), std::nullopt},
                            {"up to the first", std::nullopt, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                            {"the month", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0))}};
    // The days are chosen around the movements of early March. Today's date is there for the rows
    // whose time can't be read: they are placed on the current moment and so must survive even
    // this late a cut.
    const QList<std::optional<QDate>> firstDays{std::nullopt,        QDate(2024, 3, 2), QDate(2024, 3, 4),
                                                QDate(2024, 3, 5), QDate(2024, 3, 6), Clock::now().toLocalTime().date()};
    for (const char *zone : {"UTC", "Asia/Tokyo", "America/Sao_Paulo"}) {
        const ZoneScope inZone(zone);
        for (const Case &c : cases) {
            // The records of a range are read once and placed on days. Each first day is then
            // tried against a copy of that result, since the cut below changes the list it works
            // on.
            const QList<ItemMovementReportModel> records = awaitTask(ReportsService::getItemMovements(c.from, c.to));
            const Days placed = ItemMovementReportController::_dayQuantities(records);
            qint64 counted = 0;
            for (const auto &day : placed)
                counted += day.movements;
            // Each record must be placed on exactly one day, so the movements of all days add up
            // to the number of records, with unreadable times included.
            EXPECT_EQ(counted, records.size());
            for (const std::optional<QDate> &first : firstDays) {
                SCOPED_TRACE(std::string(zone) + ", " + c.name + ", from " + (first ? first->toString(Qt::ISODate).toStdString() : "any day"));
                Days expected = placed;
                // Reading from a day on must equal reading everything and dropping the earlier
                // days: the first day itself is kept, and no quantity of a dropped day may move to
                // another.
                if (first)
                    std::erase_if(expected, [&first](const auto &d) { return d.day < first->toJulianDay(); });
                EXPECT_EQ(byDay(awaitTask(_ItemMovementReportService::getItemMovementDays(c.from, c.to, first))), byDay(std::move(expected)));
            }
        }
    }
}

// The report reads the chart's days from the first its periods draw: each period of the chart,
// on a day whose week began the year before, on one inside the year and on its last, is drawn as
// over every movement's record.
TEST_F(ChartDaysTest, EveryPeriodOfTheChartIsDrawnAsOverEveryMovement)
{
    // These two lie on either side of a week's start: 29 December 2023 is a Friday and the 30th a
    // Saturday. For 2 January 2024 the weekly chart must include the second and leave out the
    // first, so reading from 1 January on would be too late.
    move("n1", "a", "in", 47, "2023-12-29T10:00:00.000");
    move("n2", "a", "out", 53, "2023-12-30T10:00:00.000");
    move("n3", "b", "in", 59, "2024-01-01T10:00:00.000");
    move("n4", "b", "out", 61, "2024-02-10T10:00:00.000");
    move("n5", "a", "in", 67, "2024-12-31T10:00:00.000");
    for (const QDate today : {QDate(2024, 1, 2), QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 12, 31)}) {
        // The clock is set before the load because the report chooses its first day from today.
        // Movements with unreadable times also land on this day, in both the chart and the records
        // it is compared with.
        const ClockAt clock(QDateTime(today, QTime(12, 0)));
        ItemMovementReportController controller;
        controller.canViewReport = [] { return true; };
        // One load serves all three periods. Nothing is read again when the period changes below,
        // so the days loaded must cover the widest of them and the week that may begin before it.
        awaitTask(controller.loadAll());
        const QList<ItemMovementReportModel> records = awaitTask(ReportsService::getItemMovements(std::nullopt, std::nullopt));
        const QList<std::pair<QString, QList<ItemMovementReportController::Bucket>>> periods{
            {"weekly", ItemMovementReportController::_weekBuckets(records, today)},
            {"monthly", ItemMovementReportController::_monthBuckets(records, today)},
            {"yearly", ItemMovementReportController::_yearBuckets(records, today)}};
        for (const auto &[period, buckets] : periods) {
            SCOPED_TRACE(today.toString(Qt::ISODate).toStdString() + " " + period.toStdString());
            controller.setSelectedChartPeriod(period);
            // The chart data is a list of series, and here it holds a single one, the buckets of
            // the chosen period.
            EXPECT_EQ(controller.getChartData(), QList<QList<ItemMovementReportController::Bucket>>{buckets});
        }
    }
}

// The number of cards is the same before and after the reload, so the count can't be used to tell
// whether names prepared for searching are still current. The term "amox" also stays in force, and
// the reload must apply it to the new names, which leaves nothing.
TEST_F(ItemMovementControllersTest, AReloadOfAsManyCardsIsSearchedByItsNewNames)
{
    ItemReportMovementController controller;
    loadTwoCards(controller);
    controller.onSearchChanged("amox");
    ASSERT_EQ(controller.filteredCards.get().size(), 1);
    // The same two cards, one renamed: the search reads the names of this load.
    exec("UPDATE products SET name = 'Zinnat' WHERE id = 'p-a'");
    awaitTask(controller.loadItems());
    ASSERT_EQ(controller.allCards.get().size(), 2);
    EXPECT_TRUE(controller.filteredCards.get().isEmpty());
    controller.onSearchChanged("zinn");
    ASSERT_EQ(controller.filteredCards.get().size(), 1);
    EXPECT_EQ(controller.filteredCards.get().first().productName, "Zinnat");
}

// Narrowing the last result is right only when the new term contains the last one. From "f" to
// "fo" that holds, but going back to "f" must bring Brufen in again, and "p-" after "u" must start
// from all cards. The ids match as well, which is why "p-a" finds Amoxil Forte.
TEST_F(ItemMovementControllersTest, ASearchTypedOnAndBackFindsTheCardsOfEachTermAsIfTypedAlone)
{
    ItemReportMovementController controller;
    loadTwoCards(controller);
    // Each term after one it holds, one it is held by, or one typed before: the cards of the term.
    const QList<std::pair<QString, QStringList>> typed{
        {"f", {"Amoxil Forte", "Brufen"}}, {"fo", {"Amoxil Forte"}}, {"f", {"Amoxil Forte", "Brufen"}}, {"fe", {"Brufen"}},
        {"ufe", {"Brufen"}}, {"u", {"Brufen"}},     {"p-", {"Amoxil Forte", "Brufen"}}, {"p-a", {"Amoxil Forte"}},
        {"", {"Amoxil Forte", "Brufen"}}, {"fe", {"Brufen"}}, {"r", {"Amoxil Forte", "Brufen"}}};
    for (const auto &[term, names] : typed) {
        controller.onSearchChanged(term);
        QStringList found;
        for (const ItemMovementCardModel &card : controller.filteredCards.get())
            found << card.productName;
        // The order of the cards is not in question here, so the names are sorted before they are
        // compared.
        found.sort();
        EXPECT_EQ(found, names) << term.toStdString();
    }
}

TEST_F(ItemMovementControllersTest, CardsAreSearchedByNameOrIdAndAFailureEmptiesThem)
{
    ItemReportMovementController controller;
    // The controller counts as loading from the moment it is made, so a view can tell "not loaded
    // yet" from "no cards".
    EXPECT_TRUE(controller.isLoading.get());
    loadTwoCards(controller);
    EXPECT_FALSE(controller.isLoading.get());
    ASSERT_EQ(controller.filteredCards.get().size(), 2);
    // The term is trimmed and its case ignored, "p-b" is found in the product id, and an empty
    // term shows all the cards again.
    const QList<std::pair<QString, int>> searches{{"  FORTE ", 1}, {"p-b", 1}, {"zz", 0}, {"", 2}};
    for (const auto &[term, count] : searches) {
        controller.onSearchChanged(term);
        EXPECT_EQ(controller.filteredCards.get().size(), count) << term.toStdString();
    }
    controller.onSearchChanged("bru");
    // Resetting the manager takes the database away, which makes the next load fail. Both lists
    // must then be emptied and the loading flag cleared, while the term the user typed is kept.
    awaitTask(PowerSyncManager::resetForTests());
    awaitTask(controller.loadItems());
    EXPECT_TRUE(controller.allCards.get().isEmpty());
    EXPECT_TRUE(controller.filteredCards.get().isEmpty());
    EXPECT_FALSE(controller.errorMessage.get().isEmpty());
    EXPECT_FALSE(controller.isLoading.get());
    EXPECT_EQ(controller.searchText.get(), "bru");
}

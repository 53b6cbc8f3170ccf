// The items movement report controllers: totals, chart buckets and labels, pie sections and the
// movement lookup cards.

#include "stock_reports_fixture.h"

#include "controllers/reports/item_movement_report_controller.h"
#include "core/localization/access_texts.h"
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
ItemMovementReportModel at(const QDateTime &when, double in, double out)
{
    ItemMovementReportModel m;
    m.createdAt = when;
    m.incomingQuantity = in;
    m.outgoingQuantity = out;
    return m;
}
} // namespace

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
    const QList<ItemMovementReportModel> rows{at(QDateTime(QDate(2024, 3, 15), QTime(21, 0)), 5, 0), // last Friday evening
                                              at(QDateTime(today, QTime(9, 0)), 2, 1),
                                              at(QDateTime(today, QTime(18, 0)), 1, 0),
                                              at(QDateTime(QDate(2024, 3, 16), QTime(0, 0)), 0, 4)};
    const auto week = ItemMovementReportController::_weekBuckets(rows, today);
    ASSERT_EQ(week.size(), 7);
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
    LanguageScope arabic(AppLanguage::Arabic);
    for (const Case &c : cases) {
        EXPECT_EQ(ItemMovementReportController::_monthBuckets({}, c.today).size(), c.days);
        const QStringList titles = ItemMovementReportController::_titles("monthly", c.today);
        ASSERT_EQ(titles.size(), c.days);
        EXPECT_EQ(titles.first(), c.firstLabel);
    }
    EXPECT_EQ(ItemMovementReportController::_titles("yearly", QDate(2024, 5, 1)).at(11), "Dec\n2024");
    EXPECT_EQ(ItemMovementReportController::_titles("weekly", QDate(2024, 5, 1)).first(), "Sat");
    const QList<ItemMovementReportModel> rows{at(QDateTime(QDate(2024, 12, 31), QTime(23, 0)), 2, 0),
                                              at(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 9, 0)};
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
        controller.canViewReport = [] { return true; };
        awaitTask(controller.loadItems());
    }
};

TEST_F(ItemMovementControllersTest, LoadsTotalsAndAPieWithAZeroSection)
{
    record("a", "Amoxil");
    move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 6, "2024-03-02T09:00:00.000");
    order("s1", "purchase", 10, "2024-03-01T09:00:00.000");
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.transactionsCount.get(), 2);
    EXPECT_EQ(controller.totalIncoming.get(), 20);
    EXPECT_EQ(controller.netMovement.get(), 14);
    EXPECT_EQ(controller.summaries.get().size(), 1);
    controller.transactionTypeTotals.set({{"sales", 3}, {"purchase", 2}});
    const QList<PieChartSectionData> pie = controller.getTransactionTypeSections(true, QColor(Qt::blue));
    ASSERT_EQ(pie.size(), 4);
    EXPECT_EQ(pie.at(0).value, 3);
    EXPECT_EQ(pie.at(2).color, QColor::fromRgba(0xFF9DD37A));
    EXPECT_EQ(pie.at(3).value, 0);
    EXPECT_EQ(pie.at(3).color, QColor(Qt::blue));
    EXPECT_EQ(pie.at(3).radius, 40);

    controller.canViewReport = [] { return false; };
    awaitTask(controller.loadAll());
    EXPECT_EQ(controller.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_EQ(controller.transactionsCount.get(), 2); // the data of the last load stay
}

TEST_F(ItemMovementControllersTest, AFilterAppliedWhileTheAllTimeLoadRunsShowsOnlyTheFilteredResult)
{
    record("a", "Amoxil");
    move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 6, "2024-03-20T09:00:00.000");
    const QDateTime from(QDate(2024, 3, 10), QTime(0, 0)), to(QDate(2024, 3, 31), QTime(0, 0));
    using Days = ItemMovementReportController::DayQuantities;
    auto gate = std::make_shared<QPromise<Days>>();
    gate->start();
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    controller.chartDaysLoader = [gate](ItemMovementReportController::When start, ItemMovementReportController::When end) -> QCoro::Task<Days> {
        if (!start) {
            QFuture<Days> slow = gate->future();
            co_return co_await slow;
        }
        co_return co_await _ItemMovementReportService::getItemMovementDays(start, end);
    };
    QObject context;
    startDetached(controller.loadAll(), &context);
    awaitTask(controller.loadAll(from, to));
    ASSERT_EQ(controller.chartDays.get().size(), 1);
    gate->addResult(Days{{QDate(2024, 3, 1).toJulianDay(), 99, 0, 1}, {QDate(2024, 3, 2).toJulianDay(), 0, 1, 1}});
    gate->finish();
    for (int k = 0; k < 20; ++k)
        QCoreApplication::processEvents();
    ASSERT_EQ(controller.chartDays.get().size(), 1);
    EXPECT_EQ(controller.chartDays.get().front(), (ItemMovementReportController::DayQuantity{QDate(2024, 3, 20).toJulianDay(), 6, 0, 1}));
    EXPECT_EQ(controller.transactionsCount.get(), 1);
    EXPECT_EQ(controller.totalIncoming.get(), 0);
    EXPECT_EQ(controller.totalOutgoing.get(), 6);
    EXPECT_FALSE(controller.isLoading.get());
}

// The chart's days are read apart from the movements' records (no names, balances or order): for
// every range they must be the days the records of the same range are placed on, with the same
// quantities and as many movements, whatever form the times take.
TEST_F(ItemMovementControllersTest, TheChartDaysReadAreTheDaysOfTheSameRangesMovementRecords)
{
    record("a", "Amoxil");
    record("b", QVariant());
    move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 6, "2024-03-01T23:59:59.999");
    move("m3", "a", "OUT", 1.25, "2024-03-02T00:00:00.000");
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
    using When = ItemMovementReportController::When;
    using Days = ItemMovementReportController::DayQuantities;
    const auto byDay = [](Days days) {
        std::sort(days.begin(), days.end(), [](const auto &x, const auto &y) { return x.day < y.day; });
        return days;
    };
    struct Case {
        const char *name;
        When from, to;
    };
    const QList<Case> cases{{"all time", std::nullopt, std::nullopt},
                            {"from the second", QDateTime(QDate(2024, 3, 2), QTime(0, 0)), std::nullopt},
                            {"up to the first", std::nullopt, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                            {"the month", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ItemMovementReportModel> records = awaitTask(ReportsService::getItemMovements(c.from, c.to));
        Days placed = ItemMovementReportController::_dayQuantities(records);
        qint64 counted = 0;
        for (const auto &day : placed)
            counted += day.movements;
        EXPECT_EQ(counted, records.size());
        EXPECT_EQ(byDay(awaitTask(_ItemMovementReportService::getItemMovementDays(c.from, c.to))), byDay(std::move(placed)));
    }
}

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
        found.sort();
        EXPECT_EQ(found, names) << term.toStdString();
    }
}

TEST_F(ItemMovementControllersTest, CardsAreSearchedByNameOrIdAndAFailureEmptiesThem)
{
    ItemReportMovementController controller;
    EXPECT_TRUE(controller.isLoading.get());
    loadTwoCards(controller);
    EXPECT_FALSE(controller.isLoading.get());
    ASSERT_EQ(controller.filteredCards.get().size(), 2);
    const QList<std::pair<QString, int>> searches{{"  FORTE ", 1}, {"p-b", 1}, {"zz", 0}, {"", 2}};
    for (const auto &[term, count] : searches) {
        controller.onSearchChanged(term);
        EXPECT_EQ(controller.filteredCards.get().size(), count) << term.toStdString();
    }
    controller.onSearchChanged("bru");
    awaitTask(PowerSyncManager::resetForTests());
    awaitTask(controller.loadItems());
    EXPECT_TRUE(controller.allCards.get().isEmpty());
    EXPECT_TRUE(controller.filteredCards.get().isEmpty());
    EXPECT_FALSE(controller.errorMessage.get().isEmpty());
    EXPECT_FALSE(controller.isLoading.get());
    EXPECT_EQ(controller.searchText.get(), "bru");
}

// The zakat arithmetic: verdict, shares and the zakat year in both calendars.
#include "core/error/state_errors.h"
#include "core/utils/umm_al_qura.h"
#include "core/utils/zakat_calculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// Null when the verdict was judged after all. The pointer refers into v, so v must stay alive
// while it is used.
const ZakatCannotJudge *cannot(const ZakatVerdict &v)
{
    return std::get_if<ZakatCannotJudge>(&v);
}

TEST(ZakatCalculatorTest, VerdictCannotBeGivenWithoutAPriceOrEveryBranch)
{
    struct Case {
        const char *name;
        std::optional<double> gold;
        ZakatBranchAmounts branches;
        bool goldMissing;
        QStringList missing;
    };
    // A price of zero or below counts as missing. The first row reports both obstacles at once,
    // and an empty branch list prevents a verdict even though nothing is named as missing.
    const QList<Case> cases{
        {"one branch unsaved, no price", std::nullopt, {{"a", 100.0}, {"b", std::nullopt}}, true, {"b"}},
        {"no branch at all", 50.0, {}, false, {}},
        {"a price of 0", 0.0, {{"a", 100.0}}, true, {}},
        {"a negative price", -3.0, {{"a", 100.0}}, true, {}},
    };
    for (const Case &c : cases) {
        const ZakatVerdict v = ZakatCalculator::verdict(ZakatCalendar::hijri, c.gold, c.branches, std::nullopt);
        ASSERT_TRUE(cannot(v)) << c.name;
        EXPECT_EQ(cannot(v)->goldMissing, c.goldMissing) << c.name;
        EXPECT_EQ(cannot(v)->missingBranches, c.missing) << c.name;
    }
}

TEST(ZakatCalculatorTest, NisabIsReachedWithinTheMoneyToleranceAndTheRateFollowsTheCalendar)
{
    // 85 g × 100 = 8500
    struct Case {
        double branch;
        std::optional<double> outside;
        ZakatCalendar calendar;
        bool reached;
        double zakat;
    };
    // The tolerance is half a hundredth: 8499.996 is 0.004 short of 8500 and passes, 8499.994 is
    // 0.006 short and fails. Zakat is taken on the actual amount, not on the nisab, and is 0 below
    // it. On 10000 the two rates give 250 and 257.7.
    const QList<Case> cases{
        {8499.996, std::nullopt, ZakatCalendar::hijri, true, 8499.996 * 0.025},
        {8499.994, std::nullopt, ZakatCalendar::hijri, false, 0},
        {8000, 500, ZakatCalendar::hijri, true, 8500 * 0.025},
        {10000, std::nullopt, ZakatCalendar::hijri, true, 250},
        {10000, std::nullopt, ZakatCalendar::gregorian, true, 257.7},
    };
    for (const Case &c : cases) {
        // A missing outside amount adds nothing and does not block the verdict, unlike a branch
        // without a figure.
        const ZakatVerdict v = ZakatCalculator::verdict(c.calendar, 100.0, {{"a", c.branch}}, c.outside);
        const auto *judged = std::get_if<ZakatJudged>(&v);
        ASSERT_TRUE(judged) << c.branch;
        EXPECT_DOUBLE_EQ(judged->nisab, 8500);
        EXPECT_EQ(judged->reached, c.reached) << c.branch;
        EXPECT_NEAR(judged->zakatAmount, c.zakat, 1e-9) << c.branch;
        EXPECT_DOUBLE_EQ(judged->rate, c.calendar == ZakatCalendar::hijri ? 0.025 : 0.02577);
    }
}

TEST(ZakatCalculatorTest, BranchAmountAddsAndSubtractsEveryFigure)
{
    ZakatBranchInputs in;
    in.stockAtPublicPrice = 1000;
    in.expiredCounted = 50;
    in.stagnantStock = 200;
    in.cash = 300;
    // A negative balance lowers the sum as it stands. Stagnant stock and supplier dues are entered
    // as positive figures and subtracted, which makes the total 570.
    in.bank = -40;
    in.collectibleDebts = 120;
    in.uncollectibleReceived = 30;
    in.supplierDues = 700;
    in.supplierDebits = 10;
    EXPECT_DOUBLE_EQ(ZakatCalculator::branchAmount(in), 1000 + 50 - 200 + 300 - 40 + 120 + 30 - 700 + 10);
    EXPECT_DOUBLE_EQ(ZakatCalculator::branchAmount(ZakatBranchInputs{}), 0);
}

TEST(ZakatCalculatorTest, CollectibleDebtsCountPositiveTickedBalancesOnly)
{
    // A balance of -20 is ignored rather than set off against the others, which would give 115.5
    // instead of 135.5.
    const QList<ZakatCustomerDebt> debts{{"c1", "A", 100, {}}, {"c2", "B", 0, {}}, {"c3", "C", -20, {}}, {"c4", "D", 35.5, {}}};
    EXPECT_DOUBLE_EQ(ZakatCalculator::collectibleDebts(debts, {}), 135.5);
    // The second argument lists the customers to leave out, so an empty one counts each positive
    // balance.
    EXPECT_DOUBLE_EQ(ZakatCalculator::collectibleDebts(debts, {"c4"}), 100);
}

TEST(ZakatCalculatorTest, SharesBalanceWithinOneHundredthAndSplitInMapOrder)
{
    // A total off by a full hundredth is refused on either side, one off by half of that is
    // accepted. No shares at all add up to 0 and are not balanced.
    const QList<std::pair<QList<double>, bool>> cases{
        {{99.99}, false}, {{100.01}, false}, {{99.995}, true}, {{60, 40.005}, true}, {{33.3, 33.3, 33.3}, false}, {{}, false}};
    for (const auto &[shares, balanced] : cases)
        EXPECT_EQ(ZakatCalculator::sharesBalanced(shares), balanced) << shares.size();

    // Shares of 60 and 30 add up to 90, so there is no split at all rather than a partial one.
    EXPECT_FALSE(ZakatCalculator::partnerSplit(10.0, {{"p1", 60}, {"p2", 30}}, 400));
    // Both figures are split by the same share: 75 % of 400 is 300 and 75 % of 10 is 7.5. p2 stays
    // first because it was given first, not sorted by id.
    const auto split = ZakatCalculator::partnerSplit(10.0, {{"p2", 75}, {"p1", 25}}, 400);
    ASSERT_TRUE(split);
    ASSERT_EQ(split->size(), 2);
    EXPECT_EQ(split->at(0).partnerId, "p2");
    EXPECT_DOUBLE_EQ(split->at(0).amount, 300);
    EXPECT_DOUBLE_EQ(*split->at(0).zakat, 7.5);
    const auto noZakat = ZakatCalculator::partnerSplit(std::nullopt, {{"p1", 100}}, 400);
    EXPECT_FALSE(noZakat->first().zakat);
    // An unknown zakat is written as an explicit null, so the key is present either way.
    EXPECT_EQ(noZakat->first().toJson().dump(), R"({"partner_id":"p1","share_percent":100.0,"amount":400.0,"zakat":null})");
}

TEST(ZakatCalculatorTest, ProfitSharesBecomePercentagesWithTheRemainderOnTheLargest)
{
    struct Case {
        ZakatShareMap fractions;
        QList<double> percents;
    };
    // Rounding to two places leaves a difference that the largest share absorbs. Three thirds give
    // 99.99, so the first of the equals gets 33.34. Two sixths and two thirds give 100.01, so the
    // largest drops to 66.66. Fractions adding up to 0.8 stay at 80 and are not stretched to 100.
    const QList<Case> cases{
        {{{"a", 1.0 / 3}, {"b", 1.0 / 3}, {"c", 1.0 / 3}}, {33.34, 33.33, 33.33}},
        {{{"a", 1.0 / 6}, {"b", 1.0 / 6}, {"c", 2.0 / 3}}, {16.67, 16.67, 66.66}},
        {{{"a", 0.6}, {"b", 0.2}}, {60, 20}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        const ZakatShareMap result = ZakatCalculator::sharesFromProfitShares(c.fractions);
        ASSERT_EQ(result.size(), c.percents.size());
        for (qsizetype i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result.at(i).first, c.fractions.at(i).first);
            EXPECT_NEAR(result.at(i).second, c.percents.at(i), 1e-9) << i;
        }
    }
}

TEST(ZakatCalculatorTest, HawlDatesMoveByOneYearInEachCalendar)
{
    struct Case {
        QDateTime date;
        ZakatCalendar calendar;
        QDate next;
        QDate previous;
    };
    // The day is kept where the target month has it and otherwise falls back to that month's last
    // day, so 29 February becomes the 28th and 30 Ramadan the 29th.
    const QList<Case> cases{
        {utc(2024, 2, 29), ZakatCalendar::gregorian, QDate(2025, 2, 28), QDate(2023, 2, 28)},
        {utc(2025, 3, 9), ZakatCalendar::gregorian, QDate(2026, 3, 9), QDate(2024, 3, 9)},
        // 30 Ramadan 1445; Ramadan 1446 has 29 days, Ramadan 1444 has 29 too
        {utc(2024, 4, 9), ZakatCalendar::hijri, QDate(2025, 3, 29), QDate(2023, 4, 20)},
        // a local evening reads as its own calendar day
        {QDateTime(QDate(2024, 4, 9), QTime(23, 30)), ZakatCalendar::hijri, QDate(2025, 3, 29), QDate(2023, 4, 20)},
    };
    for (const Case &c : cases) {
        const QDateTime next = ZakatCalculator::nextHawlDate(c.date, c.calendar);
        EXPECT_EQ(next.date(), c.next) << c.date.toString(Qt::ISODate).toStdString();
        // The result is midnight UTC even when the input is a local time at 23:30.
        EXPECT_EQ(next.timeSpec(), Qt::UTC);
        EXPECT_EQ(next.time(), QTime(0, 0));
        EXPECT_EQ(ZakatCalculator::previousHawlDate(c.date, c.calendar).date(), c.previous);
    }
}

TEST(ZakatCalculatorTest, HijriDatesOutsideTheTableFailInsteadOfFallingBack)
{
    // Caught by hand, since EXPECT_THROW checks the type but not the name and message carried by
    // the error.
    try {
        ZakatCalculator::nextHawlDate(utc(1882, 11, 11), ZakatCalendar::hijri);
        FAIL() << "no error";
    } catch (const ArgumentError &e) {
        EXPECT_EQ(e.name, "hawl");
        EXPECT_EQ(e.message, "outside the Umm al-Qura table");
    }
    // 1600 AH: the following year is beyond the table
    EXPECT_THROW(ZakatCalculator::nextHawlDate(utc(2174, 6, 1), ZakatCalendar::hijri), std::out_of_range);
    // The same date still has a previous year inside the table, so the failure depends on the year
    // being computed, not just on the input.
    EXPECT_NO_THROW(ZakatCalculator::previousHawlDate(utc(2174, 6, 1), ZakatCalendar::hijri));
    // This date lies in 1300 AH, the first year of the table, so the year before it cannot be
    // looked up.
    EXPECT_THROW(ZakatCalculator::previousHawlDate(utc(1883, 1, 1), ZakatCalendar::hijri), std::out_of_range);
    // The reading answers with an empty value instead of throwing. These dates are one day before
    // the first and one day after the last covered day.
    EXPECT_FALSE(ZakatCalculator::hijriReading(utc(1882, 11, 11)));
    EXPECT_FALSE(ZakatCalculator::hijriReading(utc(2174, 11, 26)));
    // the Gregorian year has no table
    EXPECT_EQ(ZakatCalculator::nextHawlDate(utc(1882, 11, 11), ZakatCalendar::gregorian).date(), QDate(1883, 11, 11));
}

TEST(ZakatCalculatorTest, UmmAlQuraConversionsAtTheEdgesOfTheTable)
{
    using H = UmmAlQura::HijriDate;
    EXPECT_EQ(UmmAlQura::fromGregorian(QDate(1882, 11, 12)), (H{1300, 1, 1}));
    EXPECT_EQ(UmmAlQura::fromGregorian(QDate(2174, 11, 25)), (H{1600, 12, 30}));
    EXPECT_EQ(UmmAlQura::fromGregorian(QDate(2024, 4, 9)), (H{1445, 9, 30}));
    EXPECT_EQ(UmmAlQura::toGregorian(H{1446, 9, 29}), QDate(2025, 3, 29));
    // An impossible date converts to nothing: day 30 of a 29-day month, a year before the table or
    // a thirteenth month. Month lengths outside the table throw instead.
    EXPECT_FALSE(UmmAlQura::toGregorian(H{1446, 9, 30}));
    EXPECT_FALSE(UmmAlQura::toGregorian(H{1299, 12, 29}));
    EXPECT_FALSE(UmmAlQura::toGregorian(H{1445, 13, 1}));
    EXPECT_EQ(UmmAlQura::daysInMonth(1446, 9), 29);
    EXPECT_EQ(UmmAlQura::daysInMonth(1445, 9), 30);
    EXPECT_THROW(UmmAlQura::daysInMonth(1601, 1), std::out_of_range);
    EXPECT_THROW(UmmAlQura::daysInMonth(1299, 12), std::out_of_range);
    const auto reading = ZakatCalculator::hijriReading(utc(2024, 4, 9));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->day, 30);
    EXPECT_EQ(reading->month, 9);
    EXPECT_EQ(reading->year, 1445);
}

TEST(ZakatCalculatorTest, LateAfterMoreThanSevenWholeDays)
{
    const QDateTime today(QDate(2025, 5, 20), QTime(9, 0));
    // 13 May is seven days before 20 May and still in time, 12 May is eight and late. A date in
    // the future is not late.
    EXPECT_FALSE(ZakatCalculator::isLate(QDateTime(QDate(2025, 5, 13), QTime(23, 0)), today));
    EXPECT_TRUE(ZakatCalculator::isLate(QDateTime(QDate(2025, 5, 12), QTime(0, 0)), today));
    EXPECT_FALSE(ZakatCalculator::isLate(QDateTime(QDate(2025, 6, 1), QTime(0, 0)), today));
}

TEST(ZakatCalculatorTest, PaidYearWindowIsTheYearBeforeTheHawlClippedToTheCreation)
{
    const QDateTime hawl = utc(2025, 3, 9);
    struct Case {
        std::optional<QDateTime> created;
        QDate start;
        QDate end;
    };
    // The window runs from the previous hawl to the day before this one. A creation before that
    // start changes nothing, a later one moves the start to its own day. Created on the hawl
    // itself, the end moves up to the start, giving one day rather than an end before the start.
    const QList<Case> cases{
        {std::nullopt, QDate(2024, 3, 9), QDate(2025, 3, 8)},
        {QDateTime(QDate(2024, 1, 5), QTime(10, 0)), QDate(2024, 3, 9), QDate(2025, 3, 8)},
        {QDateTime(QDate(2024, 8, 1), QTime(10, 0)), QDate(2024, 8, 1), QDate(2025, 3, 8)},
        {QDateTime(QDate(2025, 3, 9), QTime(10, 0)), QDate(2025, 3, 9), QDate(2025, 3, 9)},
    };
    for (const Case &c : cases) {
        const ExpenseAccrualWindow w = ZakatCalculator::paidYearWindow(hawl, ZakatCalendar::gregorian, c.created);
        EXPECT_EQ(w.start.date(), c.start);
        EXPECT_EQ(w.end.date(), c.end);
    }
}

} // namespace

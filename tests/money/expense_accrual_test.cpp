/*
 * Checks how an expense's amount is spread over days: first the window each type covers, then the
 * daily amount, then the part that falls into a period, and finally the total over raw rows.
 * Windows include both their first and last day, and they are held as midnights in UTC although
 * the inputs are local times. The later cases build on the window rules of the first, so a change
 * there shifts their sums too.
 */
#include "core/expense_accrual/expense_accrual.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Inputs are local times on purpose: code that converted them to UTC, instead of taking their
// calendar day, would land on the wrong day in some time zones.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}
QDate endOf(const ExpenseAccrualWindow &w)
{
    return w.end.date();
}
} // namespace

// A month runs to the day before the same date of the next month: Jan 15 to Feb 14. When that date
// does not exist, the window ends on the month's last day with no step back, so Jan 29, 30 and 31
// of 2025 all end on Feb 28, with 31, 30 and 29 days. A year from Feb 29 likewise ends on Feb 28,
// after 366 days.
TEST(ExpenseAccrualTest, WindowsOfEveryType)
{
    const struct {
        QDate start;
        const char *type;
        // Used by the custom type alone: weekly ignores it, and an end before the start is pulled
        // up to the start, giving one day.
        std::optional<QDate> customEnd;
        QDate end;
        int days;
    } cases[] = {
        {{2025, 1, 15}, "monthly", {}, {2025, 2, 14}, 31},   {{2025, 1, 1}, "monthly", {}, {2025, 1, 31}, 31},
        {{2025, 1, 28}, "monthly", {}, {2025, 2, 27}, 31},   {{2025, 1, 29}, "monthly", {}, {2025, 2, 28}, 31},
        {{2025, 1, 31}, "monthly", {}, {2025, 2, 28}, 29},   {{2024, 1, 31}, "monthly", {}, {2024, 2, 29}, 30},
        {{2025, 12, 31}, "monthly", {}, {2026, 1, 30}, 31},  {{2025, 1, 1}, "yearly", {}, {2025, 12, 31}, 365},
        {{2025, 3, 15}, "yearly", {}, {2026, 3, 14}, 365},   {{2024, 2, 29}, "yearly", {}, {2025, 2, 28}, 366},
        {{2025, 3, 10}, "weekly", {}, {2025, 3, 16}, 7},     {{2025, 3, 10}, "daily", {}, {2025, 3, 10}, 1},
        {{2025, 3, 10}, "custom", QDate(2025, 3, 19), {2025, 3, 19}, 10},
        {{2025, 3, 10}, "custom", QDate(2025, 3, 1), {2025, 3, 10}, 1},
        // More of the month ends, the type's spelling, unknown types, a custom window without an end.
        {{2025, 1, 30}, "monthly", {}, {2025, 2, 28}, 30},   {{2024, 1, 29}, "monthly", {}, {2024, 2, 28}, 31},
        {{2024, 1, 30}, "monthly", {}, {2024, 2, 29}, 31},   {{2025, 1, 15}, " Monthly ", {}, {2025, 2, 14}, 31},
        {{2025, 3, 10}, "rent", {}, {2025, 3, 10}, 1},       {{2025, 3, 10}, "", {}, {2025, 3, 10}, 1},
        {{2025, 3, 10}, "custom", {}, {2025, 3, 10}, 1},     {{2025, 3, 10}, "weekly", QDate(2025, 5, 1), {2025, 3, 16}, 7},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> end = c.customEnd ? std::optional<QDateTime>(local(c.customEnd->year(), c.customEnd->month(), c.customEnd->day())) : std::nullopt;
        // Starts at 15:30 to show that the time of day is dropped: the window must still begin at
        // midnight. UTC has no clock changes, so whole days between two midnights count exactly.
        const ExpenseAccrualWindow w = expenseAccrualWindow(local(c.start.year(), c.start.month(), c.start.day(), 15, 30), end, c.type);
        EXPECT_EQ(endOf(w), c.end) << c.start.toString(Qt::ISODate).toStdString() << " " << c.type;
        EXPECT_EQ(w.days(), c.days) << c.start.toString(Qt::ISODate).toStdString() << " " << c.type;
        EXPECT_EQ(w.start.timeSpec(), Qt::UTC);
        EXPECT_EQ(w.start.time(), QTime(0, 0));
        // The same window from the days alone.
        const ExpenseAccrualWindow byDays = expenseAccrualWindowOfDays(c.start, c.customEnd, c.type);
        EXPECT_EQ(byDays.start, w.start);
        EXPECT_EQ(byDays.end, w.end);
    }
    // 310 over the 31 days from Jan 15 to Feb 14 is 10 a day. A custom window without an end is
    // one day, so its daily amount is the full 99.
    EXPECT_DOUBLE_EQ(expenseDailyAmountOfDays(QDate(2025, 1, 15), std::nullopt, "monthly", 310), 10);
    EXPECT_DOUBLE_EQ(expenseDailyAmount(local(2025, 1, 15), std::nullopt, "monthly", 310), 10);
    EXPECT_DOUBLE_EQ(expenseDailyAmount(local(2025, 3, 10), std::nullopt, "custom", 99), 99);
    EXPECT_EQ(ExpenseAccrualWindow(local(2025, 1, 1), local(2025, 1, 1)).days(), 1);
}

// A text with an offset takes its UTC day: 01:30 at +03:00 is 22:30 of the day before, hence Mar
// 9. A text without one keeps the date as written. Impossible dates, other words and empty values
// give no day.
TEST(ExpenseAccrualTest, AStoredValuesDayIsTheDayOfItsDateTime)
{
    const struct {
        QVariant value;
        std::optional<QDate> day;
    } cases[] = {
        {QStringLiteral("2025-03-10T23:59:00.000"), QDate(2025, 3, 10)},
        {QStringLiteral("2025-03-10 00:00:00"), QDate(2025, 3, 10)},
        {QStringLiteral("2025-03-10"), QDate(2025, 3, 10)},
        {QStringLiteral("2025-03-10T23:30:00Z"), QDate(2025, 3, 10)},
        {QStringLiteral("2025-03-10T01:30:00+03:00"), QDate(2025, 3, 9)},
        {QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC)), QDate(2024, 2, 29)},
        {QStringLiteral("2025-02-30"), std::nullopt},
        {QStringLiteral("receipt"), std::nullopt},
        {QString(), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> at = _parseDate(c.value);
        EXPECT_EQ(_parseDay(c.value), c.day) << c.value.toString().toStdString();
        // Both parsers must agree, on failure as well, or an expense could fall on different days
        // depending on which one read it.
        EXPECT_EQ(_parseDay(c.value), at ? std::optional<QDate>(at->date()) : std::nullopt) << c.value.toString().toStdString();
    }
}

// Converting to UTC first would push 23:59 into the next day west of Greenwich, and 00:01 into the
// previous day east of it.
TEST(ExpenseAccrualTest, LateEveningCountsForItsOwnLocalDay)
{
    EXPECT_EQ(expenseDateOnly(local(2025, 3, 10, 23, 59)).date(), QDate(2025, 3, 10));
    EXPECT_EQ(expenseDateOnly(local(2025, 3, 10, 0, 1)).date(), QDate(2025, 3, 10));
}

// The due date counts for daily expenses alone, with the start as fallback. For monthly ones it is
// ignored even when the start is missing, so the result is then empty.
TEST(ExpenseAccrualTest, AccrualStart)
{
    const QDateTime due = local(2025, 3, 20), start = local(2025, 3, 1);
    EXPECT_EQ(expenseAccrualStart(due, start, "daily"), due);
    EXPECT_EQ(expenseAccrualStart(std::nullopt, start, "daily"), start);
    EXPECT_EQ(expenseAccrualStart(due, start, "monthly"), start);
    EXPECT_FALSE(expenseAccrualStart(due, std::nullopt, "monthly").has_value());
}

// The share is the daily amount times the days common to window and period. At 10 a day, January
// holds the 15th to the 31st, 17 days or 170, and February the remaining 14, or 140; together they
// restore the full 310. A missing bound leaves that side open.
TEST(ExpenseAccrualTest, ShareOfAPeriod)
{
    const QDateTime start = local(2025, 1, 15);
    const struct {
        std::optional<QDateTime> from, to;
        double expected;
    } cases[] = {
        {local(2025, 1, 1), local(2025, 1, 31), 170},
        {local(2025, 2, 1), local(2025, 2, 28), 140},
        {local(2025, 3, 1), local(2025, 3, 31), 0},
        {local(2025, 1, 1), local(2025, 12, 31), 310},
        {std::nullopt, std::nullopt, 310},
        {local(2024, 12, 1), local(2025, 1, 14), 0},            // ends before the window
        {local(2025, 1, 31, 18), local(2025, 2, 1, 6), 20},     // times of day count the whole day
    };
    for (const auto &c : cases)
        EXPECT_NEAR(expenseRecognisedInPeriod(start, c.from, c.to, std::nullopt, "monthly", 310), c.expected, 1e-9);
    // Mar 12 to 14 are three of the week's seven days, at 70 / 7 = 10 each.
    EXPECT_NEAR(expenseRecognisedInPeriod(local(2025, 3, 10), local(2025, 3, 12), local(2025, 3, 14), std::nullopt, "weekly", 70),
                30, 1e-9);
    EXPECT_EQ(expenseRecognisedInPeriod(start, std::nullopt, std::nullopt, std::nullopt, "monthly", 0), 0);
}

// The start comes from from_date, or from created_at when from_date is missing or unreadable. Rows
// without a usable total or date are skipped without spoiling the sum, while a negative total is
// kept and lowers it.
TEST(ExpenseAccrualTest, ProRatedTotalOverRows)
{
    const QList<QVariantMap> rows = {
        {{"total", 310.0}, {"type", "monthly"}, {"from_date", "2025-01-15T10:00:00.000"}},
        {{"total", "120.5"}, {"type", "daily"}, {"created_at", "2025-01-20T08:00:00.000"}},            // text total, created_at
        {{"total", "abc"}, {"type", "daily"}, {"from_date", "2025-01-20T08:00:00.000"}},               // skipped
        {{"type", "daily"}, {"from_date", "2025-01-20T08:00:00.000"}},                                // no total: skipped
        {{"total", 50.0}, {"type", "daily"}},                                                         // no dates: skipped
        {{"total", 40.0}, {"type", "daily"}, {"from_date", "garbage"}, {"created_at", "2025-01-21T08:00:00.000"}},
        {{"total", -10.0}, {"type", "custom"}, {"from_date", "2025-01-01T00:00:00.000"}, {"to_date", "2025-01-10T00:00:00.000"}},
        {{"total", 99.0}, {"from_date", "2025-01-05T00:00:00.000"}},                                  // no type: one day
    };
    const double total = proRatedExpenseTotal(rows, local(2025, 1, 1), local(2025, 1, 31));
    // The monthly row gives just its 17 January days, 170; the other counted rows lie wholly
    // inside January and enter in full, which makes 419.5.
    EXPECT_NEAR(total, 170 + 120.5 + 40 - 10 + 99, 1e-9);
    // By February the monthly row alone still has days left, 14 of them.
    EXPECT_NEAR(proRatedExpenseTotal(rows, local(2025, 2, 1), local(2025, 2, 28)), 140, 1e-9);
}

// The expired and near-expiry items report: statuses by the latest expiry, the monthly points and
// the controller's shared loads.

#include "stock_reports_fixture.h"

#include "controllers/reports/expired_items_report_controller.h"
#include "services/reports/expired_items_report_service.h"

// Seeds records with stock movements, fixes the current time and checks what the expired items
// service returns as rows and as monthly points. The database tests set the time with setNow()
// before they read, and go through rows(), which compares the combined report with the two
// separate queries on each call. The month span test calls _months() directly with made-up rows
// and needs no fixture. The last test runs the controller on a gated loader, so it decides when
// and in which order the answers arrive.
class ExpiredItemsTest : public StockReportsTest {
protected:
    // A record with one incoming batch of the quantity and expiry.
    static void batch(const QString &id, double quantity, const QString &expiry, const QString &org = kOrg)
    {
        // The record is named after its id, so a test can tell rows apart by name; a record of
        // another organization gets no name.
        if (org == kOrg)
            record(id, id);
        else
            record(id, QVariant(), {}, org);
        move("in-" + id, id, "in", quantity, "2024-01-01T09:00:00.000", {{"expire_date", expiry}}, org);
    }
    // The report's rows, read in two halves; each time checked against the one statement's rows and
    // months.
    static QList<ExpiredItemReportModel> rows(ExpiryStatusFilter status = ExpiryStatusFilter::all,
                                              std::optional<QDateTime> from = std::nullopt,
                                              std::optional<QDateTime> to = std::nullopt)
    {
        // The same three filters go to all three calls, otherwise the comparisons below would mean
        // nothing.
        const ExpiredItemsReportData report = awaitTask(_ExpiredItemsReportService::getExpiredItemsReport(from, status, to));
        EXPECT_EQ(report.items, awaitTask(_ExpiredItemsReportService::getExpiredAndNearExpiryItems(from, status, to)));
        EXPECT_EQ(report.chartPoints, awaitTask(_ExpiredItemsReportService::getExpiredItemsMonthlyChart(from, status, to)));
        return report.items;
    }
};

TEST_F(ExpiredItemsTest, StatusesFollowTheLatestExpiryOfRecordsWithStock)
{
    // The time is mid-afternoon on purpose: b-today expires at midnight of this day and must still
    // count as near to expire, so the comparison has to be by day. The limit is 30 days: 10 March
    // plus 30 is 9 April, which keeps c-in30 and leaves out d-in31.
    setNow(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    batch("a-yesterday", 2, "2025-03-09");
    batch("b-today", 3, "2025-03-10T00:00:00.000");
    batch("c-in30", 4, "2025-04-09");
    batch("d-in31", 5, "2025-04-10");
    // Expired by its date, but with no stock left it must not be listed.
    batch("e-empty", 0, "2025-03-01");
    // An expiry not written as a full yyyy-MM-dd date keeps the record out of the report.
    batch("f-short", 6, "2025-3-1");
    batch("g-far", 7, "2025-03-01", kOtherOrg);
    // An old batch, sold out, and a new one far off: judged by the newer date.
    record("h-renewed", "h-renewed");
    move("h1", "h-renewed", "in", 5, "2024-01-01T09:00:00.000", {{"expire_date", "2025-01-01"}});
    move("h2", "h-renewed", "out", 5, "2024-02-01T09:00:00.000", {{"expire_date", "2025-01-01"}});
    // Stock is 5 - 5 + 5 = 5 and the latest expiry is in 2027, so the record is not listed
    // although its first batch expired before today.
    move("h3", "h-renewed", "in", 5, "2024-03-01T09:00:00.000", {{"expire_date", "2027-01-01"}});

    const QList<ExpiredItemReportModel> all = rows();
    // Stops the test here on a wrong count, since at() below needs three rows.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).name, "a-yesterday");
    EXPECT_EQ(all.at(0).status, ExpiryStatus::expired);
    EXPECT_EQ(all.at(1).status, ExpiryStatus::nearToExpire);
    EXPECT_EQ(all.at(2).name, "c-in30");
    EXPECT_EQ(all.at(2).quantity, 4);
    EXPECT_EQ(all.at(2).expiryDate, QDateTime(QDate(2025, 4, 9), QTime(0, 0)));
    EXPECT_EQ(rows(ExpiryStatusFilter::expired).size(), 1);
    EXPECT_EQ(rows(ExpiryStatusFilter::nearToExpire).size(), 2);
    // Both ends of the expiry range are whole days.
    EXPECT_EQ(rows(ExpiryStatusFilter::all, QDateTime(QDate(2025, 3, 10), QTime(18, 0)),
                   QDateTime(QDate(2025, 4, 9), QTime(1, 0)))
                  .size(),
              2);

    const QList<ExpiredItemsChartPointModel> points =
        awaitTask(_ExpiredItemsReportService::getExpiredItemsMonthlyChart(std::nullopt, ExpiryStatusFilter::all, std::nullopt));
    // One point for each month of 2025, so the index is the month minus one: at(2) is March with 2
    // expired and 3 near to expire, at(3) is April with 4.
    ASSERT_EQ(points.size(), 12);
    EXPECT_EQ(points.at(2).expiredQuantity, 2);
    EXPECT_EQ(points.at(2).nearToExpireQuantity, 3);
    EXPECT_EQ(points.at(3).nearToExpireQuantity, 4);
}

// The rows are read in two halves of the records and merged: by expiry day, then name, across the
// halves, with the months summed from them (rows() checks both against the one statement's).
TEST_F(ExpiredItemsTest, RowsOfBothHalvesMergeByDayAndNameWithTheirMonths)
{
    setNow(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    const QStringList names{"b", "B", "a", "\u00c9clair", "Ezetrol", "\U0001F600", "\uFF21", "Same", "Same"};
    for (int i = 0; i < 40; ++i) {
        // Ids run from r00 to r39; the padding keeps their text order the same as the number
        // order.
        const QString id = QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
        record(id, names.at(i % names.size()));
        // Steps of 37 scatter the expiry days over the ids: r00 gets 1 November, r01 8 December,
        // and r07 gets 259 % 130 = 129 days, which is 10 March. That is today and the latest day
        // possible, so r07 is near to expire and the others have expired.
        const QDate day = QDate(2024, 11, 1).addDays((i * 37) % 130);
        move("in-" + id, id, "in", 1 + i % 4, "2024-01-01T09:00:00.000", {{"expire_date", day.toString(Qt::ISODate)}});
    }
    const QList<ExpiredItemReportModel> all = rows();
    ASSERT_GT(all.size(), 20);
    // Each listed row has exactly one of the two statuses, so the two filtered counts must add up
    // to the unfiltered one.
    EXPECT_EQ(rows(ExpiryStatusFilter::expired).size() + rows(ExpiryStatusFilter::nearToExpire).size(), all.size());
    // The result is not needed: the checks inside rows() are the test, here with a date range
    // applied to both halves.
    rows(ExpiryStatusFilter::all, QDateTime(QDate(2024, 12, 15), QTime(9, 0)), QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
}

TEST_F(ExpiredItemsTest, TheNearExpiryLimitRollsIntoMarch)
{
    batch("x", 1, "2025-03-02");
    batch("y", 1, "2024-03-01");
    // Thirty days after 31 January is 2 March in 2025 but 1 March in 2024, a leap year. So x is
    // near to expire on the first date and y on the second.
    for (const auto &[today, listed] : QList<std::pair<QDate, int>>{{QDate(2025, 1, 31), 1}, {QDate(2024, 1, 31), 1}}) {
        setNow(QDateTime(today, QTime(9, 0)));
        int near = 0;
        for (const auto &r : rows(ExpiryStatusFilter::nearToExpire))
            near += r.status == ExpiryStatus::nearToExpire;
        EXPECT_EQ(near, listed) << today.toString().toStdString();
    }
    // The loop left the clock in 2024, so it is set back before the name is checked.
    setNow(QDateTime(QDate(2025, 1, 31), QTime(9, 0)));
    EXPECT_EQ(rows(ExpiryStatusFilter::nearToExpire).first().name, "x"); // 2 March in a common year
}

TEST(ExpiredItemsMonths, SpanWholeYearsFromTheEarliestToTheLatest)
{
    struct Case {
        syncdb::Rows rows;
        QDate today;
        int points;
        QDate first;
    };
    // A lone row of May 2023 still gives 36 points, January 2023 to December 2025, because the
    // span reaches today's year. A row of January 2026 seen in December 2025 gives 2026 alone.
    // With no rows, or a month that is not a date, today's year is used.
    const QList<Case> cases{
        {{{{"month_key", "2023-05-01"}, {"expired_quantity", 3}}}, QDate(2025, 6, 1), 36, QDate(2023, 1, 1)},
        {{{{"month_key", "2026-01-01"}, {"near_to_expire_quantity", 2}}}, QDate(2025, 12, 20), 12, QDate(2026, 1, 1)},
        {{}, QDate(2025, 6, 1), 12, QDate(2025, 1, 1)},
        {{{{"month_key", "junk"}}}, QDate(2025, 6, 1), 12, QDate(2025, 1, 1)},
    };
    for (const Case &c : cases) {
        const auto points = _ExpiredItemsReportService::_months(c.rows, c.today);
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points.first().month.date(), c.first);
    }
    // Points start in January 2023, so index 4 is May, the month of the row.
    EXPECT_EQ(_ExpiredItemsReportService::_months(cases.at(0).rows, QDate(2025, 6, 1)).at(4).expiredQuantity, 3);
}

TEST_F(ExpiredItemsTest, UnforcedLoadsOfOneKeyShareAQueryAndTheChartTopFollowsThePoints)
{
    // Declared before the controller so that it outlives it: the loader below holds a reference to
    // the gate.
    GatedLoader<ExpiredItemsReportData> gate;
    ExpiredItemsReportController controller;
    controller.canViewReport = [] { return true; };
    controller.loader = [&gate](auto, auto, auto) { return gate.fn()(); };
    EXPECT_EQ(controller.lineChartMaxY(), 10);
    QCoro::connect(controller.loadReport(), &controller, [] {});
    // Same filters as the load still waiting, so it joins that one; a query of its own would make
    // the count below reach 3 instead of 2.
    QCoro::connect(controller.loadReport(), &controller, [] {});
    ASSERT_EVENTUALLY(gate.calls == 1);
    bool filtered = false;
    QCoro::connect(controller.applyDateFilter(std::nullopt, std::nullopt, ExpiryStatusFilter::expired), &controller,
                   [&] { filtered = true; });
    ASSERT_EVENTUALLY(gate.calls == 2);
    ExpiredItemReportModel expired{"x", ExpiryStatus::expired, std::nullopt, 4};
    const QList<ExpiredItemsChartPointModel> points{{QDateTime(), 20, 3}};
    // The newer query is answered first, the older one after it.
    gate.complete(1, {{expired}, points});
    ASSERT_EVENTUALLY(filtered);
    // This late answer has three rows and no points; it must not replace the filtered result
    // already shown.
    gate.complete(0, {{expired, expired, expired}, {}});
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.items.get().size(), 1);
    EXPECT_EQ(controller.summary.get().expiredQuantity, 4);
    // The top is the month's two quantities together, 20 + 3 = 23; with no points or only zeros it
    // stays at 10.
    EXPECT_DOUBLE_EQ(controller.lineChartMaxY(), 23);
    controller.chartPoints.set({{QDateTime(), 0, 0}});
    EXPECT_EQ(controller.lineChartMaxY(), 10);
}

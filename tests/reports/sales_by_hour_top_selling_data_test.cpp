// The sales-by-hour and top selling items report data and their controllers.

#include "clock_change_times.h"
#include "reports_fixture.h"

#include "controllers/reports/sales_by_hour_report_controller.h"
#include "controllers/reports/top_selling_items_report_controller.h"
#include "core/localization/access_texts.h"
#include "models/reports/sales_by_hour.h"
#include "services/reports/sales_by_hour_report_service.h"
#include "services/reports/top_selling_items_report_service.h"

#include <QByteArray>
#include <QCoroSignal>

#include <ctime>

namespace {

using Dates = std::optional<QDate>;

// A gate a fake load waits on until the test opens it.
struct Gate {
    // Starts closed. The test sets it to true to release a load that is waiting.
    Observable<bool> open{false};
    QCoro::Task<void> wait()
    {
        // An open gate lets the caller through at once; without this check a wait begun after the
        // opening would hang on a change that never comes.
        if (!open.get())
            co_await qCoro(&open, &ObservableBase::changed);
    }
};

} // namespace

// The helpers write orders and call the report services directly, so the data tests skip the
// controllers and their rights check. The controller tests further down use the same database and
// session.
class HourTopSellingTest : public ReportsTest {
protected:
    // A missing date leaves that side of the range open, so hours() without arguments covers the
    // whole history.
    static SalesByHourReportData hours(Dates from = std::nullopt, Dates to = std::nullopt)
    {
        return awaitTask(_SalesByHourReportService::getReport(from, to));
    }
    static TopSellingItemsReportData top(Dates from = std::nullopt, Dates to = std::nullopt)
    {
        return awaitTask(_TopSellingItemsReportService::getReport(from, to));
    }
    // A sale (or return) with one line of the product.
    static void sold(const QString &id, const QString &type, const QString &productId, double qty, double total,
                     const QString &at, double discount = 0)
    {
        // The discount goes on the order and not on its line, while both carry the same total and
        // time.
        order(id, type, total, at, {{"discount", discount}});
        // The line's id is made from the order's, so each order written here has exactly one line.
        line("l-" + id, id, productId, total, qty, at);
    }
};

TEST_F(HourTopSellingTest, HoursFollowTheLocalZoneOfTheStamp)
{
    // The sign in the Etc zone names is reversed: GMT-3 means UTC+3.
    ZoneScope zone("Etc/GMT-3"); // three hours ahead of UTC
    // 23:30 UTC is 02:30 on the next day here, so it lands in hour 2.
    order("z", "purchase", 10, "2024-03-05T23:30:00.000Z");
    // Without a zone mark the time is taken as local and stays in hour 23.
    order("l", "purchase", 20, "2024-03-05T23:30:00.000");
    // 10:15 at +02:00 is 08:15 UTC and 11:15 here, so hour 11.
    order("p", "purchase", 5, "2024-03-05T10:15:00+02:00");
    const SalesByHourReportData data = hours();
    // Every hour has its bucket, also the empty ones, so the index is the hour itself.
    ASSERT_EQ(data.buckets().size(), 24);
    EXPECT_EQ(data.buckets()[2].invoiceCount, 1);
    EXPECT_DOUBLE_EQ(data.buckets()[2].salesValue, 10);
    EXPECT_EQ(data.buckets()[23].invoiceCount, 1);
    EXPECT_DOUBLE_EQ(data.buckets()[23].salesValue, 20);
    EXPECT_EQ(data.buckets()[11].invoiceCount, 1);
    EXPECT_EQ(data.invoicesCount(), 3);
}

TEST_F(HourTopSellingTest, ZonedStampsInOtherFormsCountAsTheFoldReadsThem)
{
    ZoneScope zone("Etc/GMT-3");
    order("nocolon", "purchase", 5, "2024-03-05T10:15:00+0200"); // 08:15 UTC, 11:15 here
    order("comma", "purchase", 7, "2024-03-05T22:10:00,5Z");      // 01:10 here
    order("night", "purchase", 9, "2024-03-05T21:00:00.000Z");    // midnight here: hour 0
    order("feb30", "purchase", 11, "2024-02-30T10:00:00Z");       // no such day: not counted
    order("hour24", "purchase", 13, "2024-03-05T24:00:00Z");      // no such hour: not counted
    const SalesByHourReportData data = hours();
    EXPECT_EQ(data.buckets()[11].invoiceCount, 1);
    EXPECT_EQ(data.buckets()[1].invoiceCount, 1);
    EXPECT_EQ(data.buckets()[0].invoiceCount, 1);
    EXPECT_DOUBLE_EQ(data.buckets()[0].salesValue, 9);
    // Five orders were written and three are counted, so the two impossible stamps did not slip
    // into some other hour either.
    EXPECT_EQ(data.invoicesCount(), 3);
}

// The report reads the hours kept as the orders are written; what it shows equals the orders'
// own times read at that moment, in every zone of the reader (the file written in another) and over
// every range of days, after the writes, updates and deletes that move an order into or out of it.
TEST_F(HourTopSellingTest, KeptHoursEqualTheOrdersReadInEveryZoneAndRange)
{
    {
        // The inner block ends the writer's zone before a reader's zone is set below.
        ZoneScope writer("Asia/Kathmandu"); // +05:45: what is kept must not lean on the writer's zone
        // Many stamps sit around the clock changes in Europe. In Berlin 00:59:59.999Z on 31 March
        // is 01:59 and 01:00:00Z, a millisecond later, is already 03:00. Others lack a zone, use
        // odd offsets, lie in distant years, cannot be read as times, or vary the type's spelling.
        const QList<std::pair<QString, QString>> stamps{
            {"purchase", "2024-03-31T01:30:00.000"}, {"purchase", "2024-03-31 05:00"}, {"return", "2024-10-27T02:30:00.000"},
            {"purchase", "2024-03-31T00:59:59.999Z"}, {"purchase", "2024-03-31T01:00:00.000Z"}, {"return", "2024-10-27T00:59:30.000Z"},
            {"purchase", "2024-10-27T01:00:00.000Z"}, {"purchase", "2024-12-31T23:30:00.000Z"}, {"purchase", "2024-06-01T00:15:00+05:45"},
            {"return", "2024-06-01T23:50:00-03:00"}, {"purchase", "2024-03-05T10:15:00+0200"}, {"purchase", "2024-03-05T22:10:00,5Z"},
            {"purchase", "2024-02-30T10:00:00Z"}, {"purchase", "1971-06-01T10:00:00Z"}, {"purchase", "2037-12-31T22:00:00-05:00"},
            {"purchase", "2050-01-01T10:00:00Z"}, {"purchase", "soon"}, {"purchase", ""}, {"Return", "2024-03-31T09:00:00.000"},
            {"transfer", "2024-03-31T09:00:00.000"}, {"purchase", "2024-04-01T00:00:00.000"}, {"return", "2025-01-01T00:30:00+02:00"}};
        // Each total differs, from 10 for s0 to 15.25 for s21, so two orders swapped between hours
        // change the sums even when the counts agree. Quarters are exact in binary.
        for (int i = 0; i < stamps.size(); ++i)
            order(QStringLiteral("s%1").arg(i), stamps.at(i).first, 10 + i * 0.25, stamps.at(i).second);
        // This order and the next two share one time and differ in what should keep them out: the
        // status, the deletion mark and the pharmacy.
        order("cancelled", "purchase", 40, "2024-03-31T03:00:00.000Z", {{"status", "Cancelled"}});
        order("gone", "purchase", 40, "2024-03-31T03:00:00.000Z", {{"deleted_at", "2024-04-01T00:00:00.000"}});
        order("other", "purchase", 40, "2024-03-31T03:00:00.000Z", {{"organization_id", kOtherOrg}});
        order("parent", "purchase", 30, "2024-06-01T10:00:00.000Z");
        order("child", "return", 30, "2024-06-01T11:00:00.000Z", {{"parent_id", "parent"}});
        order("orphan", "return", 12, "2024-06-02T11:00:00.000Z", {{"parent_id", "later"}});
        order("moved", "purchase", 7, "2024-03-31T02:00:00.000Z");
        order("retyped", "purchase", 8, "2024-10-27T00:30:00.000Z");
        // Moves after the first writes: a parent deleted (its child counts), one written (its child no
        // longer counts), a time, a type, a total and a status changed, an order deleted.
        exec("DELETE FROM orders WHERE id = 'parent'");
        order("later", "purchase", 5, "2024-06-02T08:00:00+03:00");
        // The new time is 00:59 UTC on 27 October. For a Berlin reader the order moves from hour 4
        // on 31 March to hour 2 in October, so it leaves the one-day range.
        exec("UPDATE orders SET created_at = '2024-10-27T01:59:00+01:00' WHERE id = 'moved'");
        // Type and total change in one statement: 8 has to leave the sales and 9 has to enter the
        // returns of the same hour.
        exec("UPDATE orders SET type = 'return', total = 9 WHERE id = 'retyped'");
        // Lower case here and "Cancelled" above, so both spellings of the status are covered. s2
        // is a return, so this takes away from the returns side.
        exec("UPDATE orders SET status = 'cancelled' WHERE id = 's2'");
        exec("UPDATE orders SET deleted_at = '2024-11-01T00:00:00.000' WHERE id = 's3'");
        exec("DELETE FROM orders WHERE id = 's4'");
    }
    // Open on both sides, open on one side, the single day of the European clock change, several
    // months, and a span of decades.
    const QList<std::pair<Dates, Dates>> ranges{{std::nullopt, std::nullopt},
                                                {QDate(2024, 3, 31), std::nullopt},
                                                {std::nullopt, QDate(2024, 3, 31)},
                                                {QDate(2024, 3, 31), QDate(2024, 3, 31)},
                                                {QDate(2024, 6, 1), QDate(2024, 12, 31)},
                                                {QDate(1971, 1, 1), QDate(2037, 12, 31)}};
    // Offsets that are not whole hours show whether minutes are kept. The order at 00:30 UTC on 27
    // October falls in hour 0 in UTC, in hour 6 in Kathmandu (06:15), and in hour 22 of the day
    // before in St. John's.
    for (const char *zone : {"Europe/Berlin", "America/Sao_Paulo", "UTC", "Asia/Kathmandu", "Pacific/Chatham", "America/St_Johns"}) {
        ZoneScope reader(zone);
        for (const auto &[from, to] : ranges) {
            const auto full = _SalesByHourReportService::query(from, to);
            ASSERT_TRUE(full.has_value());
            // The expected report is worked out afresh: query() gives the statement and its bound
            // values, the orders are read directly, and fold() sorts them into hours under the
            // reader's zone.
            const SalesByHourReportData want = SalesByHour::fold(awaitTask(PowerSyncManager::db().getAll(full->first, full->second)));
            const SalesByHourReportData have = hours(from, to);
            const std::string where = std::string(zone) + " " + (from ? from->toString(Qt::ISODate).toStdString() : "-") + " " +
                                      (to ? to->toString(Qt::ISODate).toStdString() : "-");
            // Stops the test on a size mismatch, because the loop below indexes both lists with
            // the same h.
            ASSERT_EQ(have.buckets().size(), want.buckets().size()) << where;
            for (qsizetype h = 0; h < want.buckets().size(); ++h) {
                const SalesByHourBucket &w = want.buckets().at(h), &g = have.buckets().at(h);
                EXPECT_EQ(g.invoiceCount, w.invoiceCount) << where << " hour " << h;
                EXPECT_EQ(g.returnCount, w.returnCount) << where << " hour " << h;
                EXPECT_DOUBLE_EQ(g.salesValue, w.salesValue) << where << " hour " << h;
                EXPECT_DOUBLE_EQ(g.returnValue, w.returnValue) << where << " hour " << h;
            }
            // Two empty reports would also be equal, so the unbounded range must hold a fair
            // number of invoices for the comparison to mean anything.
            if (!from && !to)
                EXPECT_GT(want.invoicesCount(), 10) << where;
        }
    }
}

TEST_F(HourTopSellingTest, ActiveHoursReturnsAndTheWholeEndDay)
{
    order("a", "purchase", 100, "2024-03-04T09:10:00.000");
    order("b", "purchase", 50, "2024-03-04T10:20:00.000");
    order("c", "purchase", 30, "2024-03-04T11:59:59.000");
    order("d", "purchase", 25, "2024-03-04T11:05:00.000");
    order("r", "return", 7, "2024-03-04T14:10:00.000");
    order("x", "purchase", 80, "2024-03-04T15:00:00.000", {{"status", "Cancelled"}});
    order("o", "purchase", 80, "2024-03-04T16:00:00.000", {{"organization_id", kOtherOrg}});
    // The end date is included in full: the orders written on 4 March lie on the last day of the
    // range.
    SalesByHourReportData data = hours(QDate(2024, 3, 1), QDate(2024, 3, 4));
    QList<int> active;
    for (const SalesByHourBucket &b : data.activeBuckets())
        active << b.hour;
    // Hour 14 is active through a return alone. Hours 15 and 16 stay out because their orders are
    // cancelled or belong to another pharmacy.
    EXPECT_EQ(active, (QList<int>{9, 10, 11, 14}));
    EXPECT_EQ(data.buckets()[11].invoiceCount, 2);
    // 30 at 11:59:59 and 25 at 11:05 share the hour.
    EXPECT_DOUBLE_EQ(data.buckets()[11].salesValue, 55);
    const SalesByHourBucket returned = data.buckets()[14];
    EXPECT_EQ(returned.returnCount, 1);
    EXPECT_DOUBLE_EQ(returned.returnValue, 7);
    EXPECT_EQ(returned.invoiceCount, 0);
    // 100 + 50 + 30 + 25; the return of 7 is kept apart and not taken off.
    EXPECT_DOUBLE_EQ(data.grossSales(), 205);
    EXPECT_DOUBLE_EQ(data.returnsValue(), 7);
    // The two peaks differ on purpose: hour 11 has the most invoices, two of them, while hour 9
    // sells 100 against 55.
    EXPECT_EQ(data.peakByInvoices()->hour, 11);
    EXPECT_EQ(data.peakByNetSales()->hour, 9);

    // One minute before and exactly at midnight: the first belongs to 31 March, the second to the
    // next day.
    order("late", "purchase", 9, "2024-03-31T23:59:00.000");
    order("next", "purchase", 9, "2024-04-01T00:00:00.000");
    data = hours(QDate(2024, 3, 31), QDate(2024, 3, 31));
    EXPECT_EQ(data.invoicesCount(), 1);
    EXPECT_EQ(data.buckets()[23].invoiceCount, 1);
    EXPECT_TRUE(hours(QDate(2024, 5, 1), QDate(2024, 5, 2)).isEmpty());
}

TEST_F(HourTopSellingTest, HourQueryBindsTheSalesClauseFirst)
{
    const auto query = _SalesByHourReportService::query(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(query.has_value());
    // Four values for the sales clause, then four for the returns. The end day 31 March is bound
    // as 1 April, an upper limit that is itself left out.
    EXPECT_EQ(query->second, (QVariantList{kOrg, "purchase", "2024-03-01", "2024-04-01", kOrg, "return", "2024-03-01", "2024-04-01"}));
    // The values are bound by position, so the clauses must stand in the same order as the list
    // above. Swapped clauses would still run, with the types exchanged.
    EXPECT_LT(query->first.indexOf("'sale'"), query->first.indexOf("'return'"));
    // Character 20 is the first after the seconds in "2024-03-05T10:15:00", so the search for Z, +
    // or - finds a zone mark and not the dashes of the date.
    EXPECT_TRUE(query->first.contains("substr(created_at, 20) GLOB '*[Zz+-]*'"));
    // The first 13 characters hold the date and hour, as in "2024-03-05T10".
    EXPECT_TRUE(query->first.contains("substr(created_at, 1, 13)"));
    // No pharmacy: no statement, an empty report.
    SessionContext::clear();
    // With the session cleared there is no pharmacy id to bind.
    EXPECT_FALSE(_SalesByHourReportService::query(std::nullopt, std::nullopt).has_value());
    EXPECT_TRUE(hours().isEmpty());
    EXPECT_TRUE(top().rows.isEmpty());
}

TEST_F(HourTopSellingTest, TopSellingListsWhatWasSoldInTheQuantityOrder)
{
    product("A", "Amoxil");
    product("B", "Brufen");
    product("C", "Cetal");
    product("D", "Dexa");
    sold("s1", "purchase", "A", 5, 50, "2024-03-02T10:00:00.000");
    sold("r1", "return", "A", 5, 50, "2024-03-03T10:00:00.000"); // sold 5, returned 5: net 0, still listed
    sold("s2", "purchase", "B", 3, 30, "2024-03-04T10:00:00.000", 3);
    sold("s3", "purchase", "C", 3, 60, "2024-03-31T23:59:00.000");
    sold("r2", "return", "D", 1, 10, "2024-03-05T10:00:00.000"); // only returned: not listed
    const TopSellingItemsReportData data = top(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QStringList names;
    for (const TopSellingItemRowModel &row : data.rows)
        names << row.productName;
    // Ordered by net quantity: Cetal and Brufen tie at 3, Amoxil has 0. Cetal leads the tie with
    // sales of 60 against 27; by name Brufen would come first.
    EXPECT_EQ(names, (QStringList{"Cetal", "Brufen", "Amoxil"}));
    EXPECT_DOUBLE_EQ(data.rows.at(2).netQty, 0);
    EXPECT_DOUBLE_EQ(data.rows.at(2).returnedQty, 5);
    // 30 less the order's discount of 3.
    EXPECT_DOUBLE_EQ(data.rows.at(1).netSales(), 27);
    EXPECT_EQ(data.rows.at(1).barCode, "bc-B");
    EXPECT_EQ(data.rows.at(1).invoiceCount, 1);
    // Three items, net quantity 3 + 3 + 0 = 6, net sales 60 + 27 + 0 = 87. The return of the
    // unlisted Dexa does not lower the totals.
    EXPECT_EQ(data.summary, (TopSellingItemsSummaryModel{3, 6, 87}));
    // The end day's last minute belongs to it.
    EXPECT_EQ(top(QDate(2024, 3, 31), QDate(2024, 3, 31)).rows.size(), 1);
    const TopSellingItemsReportData none = top(QDate(2025, 1, 1), QDate(2025, 1, 2));
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(none.summary, (TopSellingItemsSummaryModel{0, 0.0, 0.0}));
}

TEST(TopSellingDateWindow, WholeLocalDays)
{
    // Without dates there is no condition to add, so the text is empty.
    EXPECT_EQ(_TopSellingItemsReportService::dateWindow(std::nullopt, std::nullopt).first, QString());
    const auto window = _TopSellingItemsReportService::dateWindow(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The leading AND lets the text be appended to an existing WHERE, whose orders table must have
    // the alias o.
    EXPECT_EQ(window.first, " AND o.created_at >= ? AND o.created_at < ?");
    ASSERT_EQ(window.second.size(), 2);
    // Just the start of each bound value is compared, so what follows the seconds is left open.
    EXPECT_TRUE(window.second.at(0).toString().startsWith("2024-03-01T00:00:00"));
    EXPECT_TRUE(window.second.at(1).toString().startsWith("2024-04-01T00:00:00"));
}

TEST(SalesPeriodPresets, WeekFromTheLastSaturday)
{
    // An empty date in from or to stands for an open side of the period.
    struct Case {
        const char *key;
        QDate today;
        Dates from;
        Dates to;
    };
    // The week reaches back to the latest Saturday, which may be today: Friday 8 March goes back
    // six days to 2 March, Saturday 9 March stays where it is. "custom" gives no dates of its own;
    // they come through applyCustomRange().
    const QList<Case> cases{
        {"thisWeek", QDate(2024, 3, 8), QDate(2024, 3, 2), QDate(2024, 3, 8)}, // a Friday
        {"thisWeek", QDate(2024, 3, 9), QDate(2024, 3, 9), QDate(2024, 3, 9)}, // a Saturday
        {"thisWeek", QDate(2024, 3, 10), QDate(2024, 3, 9), QDate(2024, 3, 10)}, // a Sunday
        {"thisMonth", QDate(2024, 3, 1), QDate(2024, 3, 1), QDate(2024, 3, 1)},
        {"today", QDate(2024, 3, 5), QDate(2024, 3, 5), QDate(2024, 3, 5)},
        {"allTime", QDate(2024, 3, 5), std::nullopt, std::nullopt},
        {"custom", QDate(2024, 3, 5), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The moment is passed in, so no clock has to be set. At 23:50 the period must still end
        // on the same day.
        const auto range = TopSellingItemsReportController::presetRange(c.key, QDateTime(c.today, QTime(23, 50)));
        EXPECT_EQ(range.first, c.from) << c.key << c.today.toString().toStdString();
        EXPECT_EQ(range.second, c.to) << c.key;
    }
}

TEST_F(HourTopSellingTest, PresetsReadTheClockAndTheLastLoadWins)
{
    // A fixed Friday, so "thisWeek" starts on 2 March and "today" is 8 March.
    setNow(QDateTime(QDate(2024, 3, 8), QTime(12, 0)));
    SalesByHourReportController hoursController;
    // Grants the right, since no sign-in service is registered here and the load would otherwise
    // be refused.
    hoursController.canView = [] { return true; };
    Gate slow;
    QList<Dates> asked;
    // Stands in for the service. The first call waits at the gate and later ones answer at once;
    // the answer tells which request it belongs to, with an invoice in hour 20 when there is no
    // start date and in hour 8 when there is one.
    hoursController.fetchReport = [&](Dates from, Dates) -> QCoro::Task<SalesByHourReportData> {
        asked << from;
        const bool first = asked.size() == 1;
        // The inner coroutine takes its values as parameters, which live in its frame. Captures
        // would belong to the temporary lambda, which is gone by the time the gate opens.
        return [](Gate *gate, bool wait, Dates from) -> QCoro::Task<SalesByHourReportData> {
            if (wait)
                co_await gate->wait();
            QList<SalesByHourBucket> buckets = SalesByHourReportData::empty().buckets();
            buckets[from ? 8 : 20].invoiceCount = 1;
            co_return SalesByHourReportData(buckets);
        }(&slow, first, from);
    };
    // Not awaited yet: this load has to make the first fetch and hang at the gate before the
    // preset makes the second.
    auto allTime = hoursController.load();
    auto week = hoursController.applyPreset("thisWeek");
    awaitTask(std::move(week));
    EXPECT_EQ(hoursController.fromDate.get(), QDate(2024, 3, 2));
    EXPECT_EQ(hoursController.report.get().buckets()[8].invoiceCount, 1);
    // The newer load has ended the loading state although the older one is still waiting.
    EXPECT_FALSE(hoursController.isLoading.get());
    slow.open.set(true);
    // Runs the older load to its end, so the checks below see the state after its late answer.
    awaitTask(std::move(allTime));
    // The older answer changes nothing.
    EXPECT_EQ(hoursController.report.get().buckets()[20].invoiceCount, 0);
    EXPECT_EQ(hoursController.presetKey.get(), "thisWeek");

    // A range with just a start date is accepted and counts as custom.
    awaitTask(hoursController.applyCustomRange(QDate(2024, 3, 1), std::nullopt));
    EXPECT_EQ(hoursController.presetKey.get(), "custom");
    awaitTask(hoursController.resetPeriod());
    EXPECT_EQ(hoursController.presetKey.get(), "allTime");
    EXPECT_EQ(hoursController.fromDate.get(), std::nullopt);

    TopSellingItemsReportController items;
    items.canView = [] { return true; };
    // The co_return after the throw makes this lambda a coroutine, so the error comes out when the
    // controller awaits the task and not at the call.
    items.fetchReport = [](Dates, Dates) -> QCoro::Task<TopSellingItemsReportData> {
        throw std::runtime_error("disk I/O error");
        co_return TopSellingItemsReportData{};
    };
    // Puts in a row from an earlier load, to show that a failed load clears it.
    items.rows.set({TopSellingItemRowModel{"Old", "", 1, 1}});
    awaitTask(items.applyPreset("today"));
    EXPECT_EQ(items.errorMessage.get(), "disk I/O error");
    EXPECT_TRUE(items.rows.get().isEmpty());
    // The chosen period stays in place although its load failed.
    EXPECT_EQ(items.fromDate.get(), QDate(2024, 3, 8));
}

TEST_F(HourTopSellingTest, WithoutTheSalesReportRightNothingLoads)
{
    // No sign-in service: a cashier's terminal holds no report rights.
    product("A", "Amoxil");
    // There is a sale to report, so an empty list below comes from the refusal and not from
    // missing data.
    sold("s1", "purchase", "A", 1, 10, "2024-03-02T10:00:00.000");
    // canView is left as the controller sets it, unlike in the test above.
    SalesByHourReportController hoursController;
    awaitTask(hoursController.load());
    EXPECT_EQ(hoursController.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_TRUE(hoursController.report.get().isEmpty());
    TopSellingItemsReportController items;
    awaitTask(items.load());
    EXPECT_EQ(items.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_TRUE(items.rows.get().isEmpty());
    // A refused load must not leave the loading state on.
    EXPECT_FALSE(items.isLoading.get());
    // The same controller and data, now with the right granted: the row appears and the earlier
    // refusal message is cleared.
    items.canView = [] { return true; };
    awaitTask(items.load());
    EXPECT_EQ(items.rows.get().size(), 1);
    EXPECT_TRUE(items.errorMessage.get().isEmpty());
}

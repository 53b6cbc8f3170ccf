// The general employee report's controller with swapped data sources: periods, sorting, search,
// chart points, the comparison records, the profit bundle and overlapping loads.

#include "controllers/reports/general_employee_report_controller.h"
#include "support/eventually.h"
#include "core/utils/clock.h"
#include "support/await_task.h"
#include "support/held_answers.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Day = GeneralEmployeeReportController::Day;
using Rows = QList<GeneralEmployeeReportModel>;

// Here the e-mail is empty unless given, so a search cannot match a row through an address the
// test did not mean.
GeneralEmployeeReportModel employee(const QString &id, const QString &name, double net, bool active = true,
                                    const QString &email = {})
{
    GeneralEmployeeReportModel m;
    m.employeeId = id;
    m.employeeName = name;
    m.totalSales = net;
    m.totalPurchases = net;
    m.isActive = active;
    m.email = email;
    return m;
}

// The co_return after the throw is never reached, but it makes this a coroutine: the error is
// stored in the task and comes out where it is awaited, as from a failed request.
QCoro::Task<Rows> failing()
{
    throw std::runtime_error("rows failed");
    co_return {};
}

// A bundle with one profit row and one invoice for the same employee, so both profitFor and
// invoicesOf find something. All of the sales count as having a known cost.
ProfitBreakdownData bundleOf(const QString &employeeKey, double sales)
{
    ProfitBreakdownData b;
    EmployeeProfitRow row;
    row.employeeKey = employeeKey;
    row.sales = sales;
    row.knownCostSales = sales;
    b.employees.append(row);
    InvoiceProfitRow invoice;
    invoice.employeeKey = employeeKey;
    b.invoices.append(invoice);
    return b;
}

// Sources answering at once: period 1 rows, period 2 rows (for calls after the first), the bundle.
struct Sources {
    Rows first;
    Rows second;
    // Read at each call, so a test can let a first load succeed and make the next one fail on the
    // same controller.
    bool failRows = false;
    QList<std::pair<Day, Day>> rowCalls;
    QList<std::pair<Day, Day>> bundleCalls;

    // The lambda holds this object, so the Sources must outlive the controller made from it; the
    // tests declare it first for that reason.
    GeneralEmployeeReportController::FetchReports reports()
    {
        return [this](Day from, Day to) -> QCoro::Task<Rows> {
            // Recorded before the choice below, which goes by the count: a call with an even
            // number gets the second list, one with an odd number the first. If second is empty,
            // the first list answers both periods.
            rowCalls.append({from, to});
            if (failRows)
                return failing();
            return ready(rowCalls.size() % 2 == 0 && !second.isEmpty() ? second : first);
        };
    }
    GeneralEmployeeReportController::FetchProfitBundle bundle()
    {
        return [this](Day from, Day to) {
            bundleCalls.append({from, to});
            return ready(bundleOf(QStringLiteral("e1"), 100));
        };
    }
    // Gives the controller the right to view, since a load without it reads nothing.
    std::unique_ptr<GeneralEmployeeReportController> controller()
    {
        auto c = std::make_unique<GeneralEmployeeReportController>(reports(), bundle());
        c->canView = [] { return true; };
        return c;
    }
};

class EmployeeReportControllerTest : public ::testing::Test {
protected:
    // The clock is shared by all tests, so a fixed day must not leak into the next one.
    void TearDown() override { Clock::setNowForTesting(nullptr); }
    // Holds the clock at 15:30 on the given day. The day is copied into the lambda, which lives on
    // after this call returns.
    static void at(QDate day) { Clock::setNowForTesting([day] { return QDateTime(day, QTime(15, 30)); }); }
};

} // namespace

TEST_F(EmployeeReportControllerTest, WeeksStartOnSundayAndPresetsGiveTheirDays)
{
    struct Case {
        QDate today;
        QString key;
        QDate start;
    };
    const QList<Case> cases{{QDate(2024, 7, 7), "thisWeek", QDate(2024, 7, 7)},   // a Sunday starts its own week
                            {QDate(2024, 7, 13), "thisWeek", QDate(2024, 7, 7)},  // a Saturday goes back six days
                            {QDate(2024, 5, 1), "thisWeek", QDate(2024, 4, 28)},  // into the previous month
                            {QDate(2024, 5, 17), "thisMonth", QDate(2024, 5, 1)},
                            {QDate(2024, 5, 17), "today", QDate(2024, 5, 17)}};
    for (const Case &c : cases) {
        // The clock is set before presetRange, which counts its days back from today.
        at(c.today);
        const EmployeeDateRange r = GeneralEmployeeReportController::presetRange(c.key);
        EXPECT_EQ(r.start.date(), c.start) << c.today.toString(Qt::ISODate).toStdString();
        // Whatever the preset, the range ends today.
        EXPECT_EQ(r.end.date(), c.today);
        EXPECT_EQ(r.key, c.key);
    }
    // A key that is not a preset falls back to all time, which starts in 2000.
    EXPECT_EQ(GeneralEmployeeReportController::presetRange("custom").key, "allTime");
    EXPECT_EQ(GeneralEmployeeReportController::presetRange("custom").start.date(), QDate(2000, 1, 1));
}

TEST_F(EmployeeReportControllerTest, BoundsFollowTheRangeKey)
{
    at(QDate(2024, 3, 20));
    Sources s;
    s.first = {employee("e1", "Ali", 10)};
    auto c = s.controller();
    EXPECT_TRUE(c->isLoading.get()); // loading from creation
    awaitTask(c->loadAll());
    awaitTask(c->applyPreset("today"));
    // Both period-1 dates empty: a custom range from 2000 to today, its bounds sent.
    awaitTask(c->applyPeriods(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    // Lets the event loop run once, so a stray extra request would show up in the count.
    QTest::qWait(0);
    ASSERT_EQ(s.rowCalls.size(), 3);
    // All time also starts in 2000, but its key makes the controller send no bounds at all. The
    // custom range below has the same start and does send it, so the key decides and not the
    // dates.
    EXPECT_EQ(s.rowCalls.at(0), (std::pair<Day, Day>{std::nullopt, std::nullopt}));
    EXPECT_EQ(s.rowCalls.at(1), (std::pair<Day, Day>{QDate(2024, 3, 20), QDate(2024, 3, 20)}));
    EXPECT_EQ(s.rowCalls.at(2), (std::pair<Day, Day>{QDate(2000, 1, 1), QDate(2024, 3, 20)}));
    EXPECT_EQ(c->range.get().key, "custom");
    EXPECT_FALSE(c->compareMode());
    // The bundle is asked for apart from the rows, so its three calls may come later and are
    // waited for.
    ASSERT_EVENTUALLY(s.bundleCalls.size() == 3);
    EXPECT_EQ(s.bundleCalls.first(), (std::pair<Day, Day>{std::nullopt, std::nullopt}));
    EXPECT_EQ(s.bundleCalls.last(), s.rowCalls.last());

    // One second-period date starts a comparison, its other side filled the same way; a preset ends it.
    awaitTask(c->applyPeriods(QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 10), QTime()),
                              QDateTime(QDate(2024, 2, 1), QTime()), std::nullopt));
    ASSERT_TRUE(c->compareMode());
    // The missing end was filled with today, 20 March.
    EXPECT_EQ(c->compareRange.get()->end.date(), QDate(2024, 3, 20));
    // In a comparison the second period is read after the first, so its bounds are the last
    // recorded.
    EXPECT_EQ(s.rowCalls.last(), (std::pair<Day, Day>{QDate(2024, 2, 1), QDate(2024, 3, 20)}));
    awaitTask(c->applyPreset("thisMonth"));
    EXPECT_FALSE(c->compareMode());
    awaitTask(c->resetPeriods());
    EXPECT_EQ(c->range.get().key, "allTime");
}

TEST_F(EmployeeReportControllerTest, RowsSortBySalesAndSearchCoversEveryField)
{
    Sources s;
    // No e-mail and just a second phone, so the search for "599" below can match through that
    // field alone.
    GeneralEmployeeReportModel phone = employee("e4", "Sara", 50);
    phone.phone2 = "0599123";
    s.first = {employee("e1", "Ali", 50, true, "ali@x.test"), employee("e2", "  ", 200, false), employee("e3", "Omar", -20),
               phone, employee("e5", "Huda", 0)};
    auto c = s.controller();
    awaitTask(c->loadAll());
    QStringList order;
    for (const GeneralEmployeeReportModel &r : c->allEmployees.get())
        order << r.employeeId;
    EXPECT_EQ(order, (QStringList{"e2", "e1", "e4", "e5", "e3"})); // ties keep the query's order
    // 50 + 200 - 20 + 50 + 0 = 280: the inactive employee and the negative figure both count.
    EXPECT_DOUBLE_EQ(c->salesTotal.get(), 280);
    EXPECT_EQ(c->activeCount(), 4);
    EXPECT_EQ(c->topPerformer()->employeeId, "e2");

    struct Search {
        QString text;
        QStringList ids;
    };
    // The text is trimmed and its case ignored, and a match may start in the middle, as "599" does
    // in 0599123. "e2" is found by its id, since its name is blank.
    const QList<Search> searches{{"  ALI@X.TEST ", {"e1"}}, {"e2", {"e2"}}, {"599", {"e4"}}, {"oMA", {"e3"}}, {"zzz", {}}};
    for (const Search &q : searches) {
        c->onSearchChanged(q.text);
        QStringList found;
        for (const GeneralEmployeeReportModel &r : c->employees.get())
            found << r.employeeId;
        EXPECT_EQ(found, q.ids) << q.text.toStdString();
    }
    c->clearSearch();
    EXPECT_EQ(c->employees.get().size(), 5);
    EXPECT_TRUE(c->searchQuery.get().isEmpty());

    // Charts: only sellers, by the display name (the id for a blank name).
    const QList<EmployeeSalesPoint> points = c->chartPoints(8);
    // e2, e1 and e4 sold something; the zero and the negative row are left out.
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points.first(), (EmployeeSalesPoint{"e2", 200}));
    EXPECT_EQ(c->chartPoints(1).size(), 1);
}

TEST_F(EmployeeReportControllerTest, NobodySoldGivesNoTopPerformerOrPoints)
{
    Sources s;
    // Zero and below do not count as selling, so nobody can lead although the list has rows.
    s.first = {employee("e1", "Ali", 0), employee("e2", "Omar", -5)};
    auto c = s.controller();
    awaitTask(c->loadAll());
    EXPECT_FALSE(c->topPerformer().has_value());
    EXPECT_FALSE(c->topPerformerB().has_value());
    EXPECT_TRUE(c->chartPoints(8).isEmpty());
}

TEST_F(EmployeeReportControllerTest, ComparisonRecordsTakeSellersOfEitherPeriod)
{
    Sources s;
    // The spaces around Ali are there to show that the record carries the trimmed name. Sara sold
    // nothing in either period and gets no record.
    s.first = {employee("e1", " Ali ", 300), employee("e2", "Omar", 0), employee("e3", "Sara", 0), employee("e4", "Huda", 300)};
    s.second = {employee("e1", "Ali", 100), employee("e2", "Omar", 40), employee("e3", "Sara", 0), employee("e4", "Huda", 500),
                employee("e9", "Only B", 999)};
    auto c = s.controller();
    // The two reads are calls one and two, so period 1 gets the first list and period 2 the
    // second.
    awaitTask(c->applyPeriods(QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 31), QTime()),
                              QDateTime(QDate(2024, 2, 1), QTime()), QDateTime(QDate(2024, 2, 29), QTime())));
    const QList<EmployeeComparePoint> records = c->comparePoints();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0), (EmployeeComparePoint{"e4", "Huda", 300, 500})); // equal A: larger B first
    EXPECT_EQ(records.at(1), (EmployeeComparePoint{"e1", "Ali", 300, 100}));
    EXPECT_EQ(records.at(2), (EmployeeComparePoint{"e2", "Omar", 0, 40}));      // sold in period 2 only
    // 100 + 40 + 0 + 500 + 999 = 1639. e9 is missing from period 1 and so has no record, yet it
    // counts in the total and leads period 2.
    EXPECT_DOUBLE_EQ(c->salesTotalB.get(), 1639);
    EXPECT_EQ(c->topPerformerB()->employeeId, "e9");

    // Never more than eight.
    Sources many;
    for (int i = 0; i < 10; ++i)
        many.first.append(employee(QString("e%1").arg(i), QString("N%1").arg(i), 10 + i));
    auto m = many.controller();
    // A single date of the second period is enough to compare. No second list is set, so both
    // periods get the same ten sellers.
    awaitTask(m->applyPeriods(std::nullopt, std::nullopt, QDateTime(QDate(2024, 1, 1), QTime()), std::nullopt));
    EXPECT_EQ(m->comparePoints().size(), 8);
}

TEST_F(EmployeeReportControllerTest, AFailingRowReadEmptiesTheListAndStillAsksForTheBundle)
{
    Sources s;
    s.first = {employee("e1", "Ali", 10)};
    auto c = s.controller();
    awaitTask(c->loadAll());
    // The list has to be filled first, or its being empty after the failure would show nothing.
    ASSERT_EQ(c->employees.get().size(), 1);
    s.failRows = true;
    awaitTask(c->loadAll());
    EXPECT_EQ(c->error.get(), "rows failed");
    EXPECT_TRUE(c->allEmployees.get().isEmpty());
    EXPECT_TRUE(c->employees.get().isEmpty());
    EXPECT_FALSE(c->isLoading.get());
    // Two loads and two bundle requests: the failed rows did not stop the second one.
    ASSERT_EVENTUALLY(s.bundleCalls.size() == 2);
    ASSERT_EVENTUALLY(c->profitBreakdown.get() != nullptr);
    ASSERT_TRUE(c->profitFor("e1").has_value());
    EXPECT_FALSE(c->profitFor("e2").has_value());
    EXPECT_EQ(c->invoicesOf("e1").size(), 1);
}

TEST_F(EmployeeReportControllerTest, WithoutTheReportRightNothingIsRead)
{
    Sources s;
    s.first = {employee("e1", "Ali", 10)};
    auto c = s.controller();
    c->canView = [] { return false; };
    awaitTask(c->loadAll());
    // Gives a late bundle request the chance to run before its absence is checked.
    QTest::qWait(0);
    EXPECT_TRUE(s.rowCalls.isEmpty());
    EXPECT_TRUE(s.bundleCalls.isEmpty());
    // The refusal is reported as an error text, and the loading state from creation is ended.
    EXPECT_FALSE(c->error.get().isEmpty());
    EXPECT_FALSE(c->isLoading.get());
}

TEST_F(EmployeeReportControllerTest, OnlyTheLaterOfTwoQuickPresetsKeepsItsRowsAndBundle)
{
    at(QDate(2024, 3, 20));
    // Each call waits for an answer released by its index, in the order the calls were made. That
    // lets the test choose the order of arrival.
    Held<Rows> rows;
    Held<ProfitBreakdownData> bundles;
    auto c = std::make_unique<GeneralEmployeeReportController>([&rows](Day, Day) { return rows.next(); },
                                                               [&bundles](Day, Day) { return bundles.next(); });
    c->canView = [] { return true; };
    // The first preset's rows arrive, and its bundle is asked for; then a second preset starts.
    QCoro::connect(c->applyPreset("today"), c.get(), [] {});
    ASSERT_EVENTUALLY(rows.answers.size() == 1);
    rows.release(0, {employee("old", "Old", 10)});
    ASSERT_EVENTUALLY(bundles.answers.size() == 1);
    QCoro::connect(c->applyPreset("thisMonth"), c.get(), [] {});
    ASSERT_EVENTUALLY(rows.answers.size() == 2);
    // A third load starts before the second answered; the second's rows come last and are dropped.
    QCoro::connect(c->applyPreset("thisWeek"), c.get(), [] {});
    ASSERT_EVENTUALLY(rows.answers.size() == 3);
    // The newest load is answered first and the overtaken one after it, so rows that were simply
    // written on arrival would end as "stale".
    rows.release(2, {employee("new", "New", 30)});
    rows.release(1, {employee("stale", "Stale", 20)});
    // Three loads but two bundle requests: the overtaken second load asks for none.
    ASSERT_EVENTUALLY(bundles.answers.size() == 2);
    // The bundles also arrive in the wrong order, the current one first, so the old one must be
    // dropped when it comes.
    bundles.release(1, bundleOf("new", 30));
    bundles.release(0, bundleOf("old", 10));
    // Late answers get time to be handled before the checks; without this an overwrite could go
    // unseen.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(c->allEmployees.get().size(), 1);
    EXPECT_EQ(c->allEmployees.get().first().employeeId, "new");
    EXPECT_EQ(c->range.get().key, "thisWeek");
    EXPECT_FALSE(c->isLoading.get());
    ASSERT_EVENTUALLY(c->profitBreakdown.get() != nullptr);
    EXPECT_TRUE(c->profitFor("new").has_value());
    EXPECT_FALSE(c->profitFor("old").has_value());
    EXPECT_FALSE(c->isProfitLoading.get());
}

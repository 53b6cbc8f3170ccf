// The customer movement report's controller with swapped sources: the search that waits for a pause
// in the typing, the selection and its report, the date filter, the chart getters, failures and
// the newest-answer rule.

#include "controllers/reports/customer_movement_report_controller.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/held_answers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Bound = std::optional<QDateTime>;

CustomerMovementSearchModel person(const QString &id, const QString &name)
{
    return CustomerMovementSearchModel{id, name, {}, {}};
}

// Only the number of orders varies, numbered from o0, so a test can tell two answers apart by
// their size. The summary and the two chart days stay fixed.
CustomerMovementReportData reportOf(int orders)
{
    CustomerMovementReportData d;
    d.summary = CustomerMovementSummaryModel{3, 50, 200, 150};
    for (int i = 0; i < orders; ++i) {
        CustomerMovementOrderModel o;
        o.invoiceNumber = QStringLiteral("o%1").arg(i);
        d.orders.append(o);
    }
    d.chartPoints = {{QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 5, 100}, {QDateTime(QDate(2024, 3, 6), QTime(0, 0)), 0, 40}};
    return d;
}

// Stands in for the service: it records what the controller asks for and answers at once. The
// attached functions hold this object's address, so it must stay in place and outlive the calls
// the controller makes.
struct Sources {
    QStringList searches;
    QList<std::tuple<QString, Bound, Bound>> reports;
    QList<CustomerMovementSearchModel> found{person("c1", "Nour Haddad"), person("c2", "Nour Saleh")};

    void attach(CustomerMovementReportController &c)
    {
        c.canView = [] { return true; };
        // Short enough to keep the tests quick; the 60 ms waits below rely on being well past this
        // delay.
        c.searchDelayMs = 20;
        c.fetchSearch = [this](QString q) {
            searches.append(q);
            return ready(found);
        };
        c.fetchReport = [this](QString id, Bound from, Bound to) {
            reports.append({id, from, to});
            return ready(reportOf(2));
        };
    }
};

} // namespace

TEST(CustomerMovementController, TypingRunsOneSearchForTheLastText)
{
    CustomerMovementReportController c;
    Sources s;
    s.attach(c);
    // Each call restarts the pause, so "a" and "ab" are never sent.
    c.onSearchChanged("a");
    c.onSearchChanged("ab");
    c.onSearchChanged("abc ");
    EXPECT_TRUE(c.searchPending());
    ASSERT_EVENTUALLY(c.searchResults.get().size() == 2);
    // The search gets the trimmed text, while searchQuery keeps the field as typed, trailing space
    // included.
    EXPECT_EQ(s.searches, QStringList{"abc"});
    EXPECT_EQ(c.searchQuery.get(), "abc ");
    EXPECT_FALSE(c.isSearching.get());

    // Clearing the field cancels a pending search and empties the results.
    c.onSearchChanged("nour");
    c.onSearchChanged("");
    EXPECT_FALSE(c.searchPending());
    EXPECT_TRUE(c.searchResults.get().isEmpty());
    // Waits past the delay, so a search that was not really cancelled would have run and raised
    // the count.
    QTest::qWait(60);
    EXPECT_EQ(s.searches.size(), 1);

    // The closing hook stops a pending search.
    c.onSearchChanged("sal");
    c.onClose();
    QTest::qWait(60);
    EXPECT_EQ(s.searches.size(), 1);
}

TEST(CustomerMovementController, SelectionLoadsTheReportAndAnEditDropsIt)
{
    CustomerMovementReportController c;
    Sources s;
    s.attach(c);
    // Selecting writes the trimmed name into searchQuery and has loaded the report by the time the
    // task ends.
    awaitTask(c.selectCustomer(person("c1", " Nour Haddad ")));
    EXPECT_EQ(c.searchQuery.get(), "Nour Haddad");
    EXPECT_EQ(c.orders.get().size(), 2);
    EXPECT_EQ(c.summary.get().operationsCount, 3);
    // The name written into the field after the selection searches nothing.
    c.onSearchChanged("Nour Haddad");
    EXPECT_FALSE(c.searchPending());
    EXPECT_TRUE(c.selectedCustomer.get().has_value());

    // One changed character drops the selection and the report, and searches again later.
    c.onSearchChanged("Nour Hadda");
    EXPECT_FALSE(c.selectedCustomer.get().has_value());
    EXPECT_TRUE(c.orders.get().isEmpty());
    EXPECT_EQ(c.summary.get(), CustomerMovementSummaryModel::empty);
    // The list holds this one text alone, which also shows that neither the selection nor the
    // echoed name started a search.
    ASSERT_EVENTUALLY(s.searches == QStringList{"Nour Hadda"});

    awaitTask(c.selectCustomer(person("c2", "Nour Saleh")));
    c.clearSelection();
    EXPECT_TRUE(c.searchQuery.get().isEmpty());
    EXPECT_FALSE(c.selectedCustomer.get().has_value());
    EXPECT_TRUE(c.orders.get().isEmpty());
}

TEST(CustomerMovementController, DatesReachTheReportAndAreKeptWithoutACustomer)
{
    CustomerMovementReportController c;
    Sources s;
    s.attach(c);
    // The date is kept for later: the first report, asked for once a customer is chosen, carries
    // it.
    awaitTask(c.applyDateFilter(QDate(2024, 3, 1), std::nullopt));
    EXPECT_TRUE(s.reports.isEmpty()); // stored, nothing loaded
    EXPECT_EQ(c.fromDate.get(), std::optional<QDate>(QDate(2024, 3, 1)));
    awaitTask(c.selectCustomer(person("c1", "Nour")));
    ASSERT_EQ(s.reports.size(), 1);
    EXPECT_EQ(std::get<1>(s.reports[0]), Bound(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_FALSE(std::get<2>(s.reports[0]).has_value());
    // A filter replaces both bounds. The empty start clears 1 March rather than leaving it in
    // force.
    awaitTask(c.applyDateFilter(std::nullopt, QDate(2024, 3, 9)));
    EXPECT_FALSE(std::get<1>(s.reports[1]).has_value());
    // The end goes out as midnight at the start of 9 March; it is the service that takes the end
    // day whole.
    EXPECT_EQ(std::get<2>(s.reports[1]), Bound(QDateTime(QDate(2024, 3, 9), QTime(0, 0))));
    awaitTask(c.resetFilters());
    // The customer survives the reset, so a third report is loaded, now without bounds.
    EXPECT_EQ(s.reports.size(), 3);
    EXPECT_FALSE(std::get<1>(s.reports[2]).has_value());
    EXPECT_FALSE(c.toDate.get().has_value());
}

TEST(CustomerMovementController, ChartGettersAndCurrentOrder)
{
    CustomerMovementReportController c;
    // Without points the chart still gets one point, one label and a height of 10, so it has
    // something to draw.
    EXPECT_EQ(c.chartData(), QList<QPointF>{QPointF(0, 0)});
    EXPECT_EQ(c.chartBottomTitles(), QStringList{"-"});
    EXPECT_DOUBLE_EQ(c.chartMaxY(), 10);
    EXPECT_FALSE(c.currentOrder().has_value());
    const CustomerMovementReportData d = reportOf(3);
    c.chartPoints.set(d.chartPoints);
    c.orders.set(d.orders);
    // A chart point gives both coordinates from its two amounts; the day appears only in the
    // bottom titles.
    EXPECT_EQ(c.chartData(), (QList<QPointF>{QPointF(5, 100), QPointF(0, 40)}));
    EXPECT_EQ(c.chartBottomTitles(), (QStringList{"05/03", "06/03"}));
    // The top of the axis lies above the highest value, 100, which leaves room over the line.
    EXPECT_DOUBLE_EQ(c.chartMaxY(), 126);
    // A point whose amounts are zero falls back to the same height of 10, so the axis never
    // collapses to nothing here.
    c.chartPoints.set({{QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 0, 0}});
    EXPECT_DOUBLE_EQ(c.chartMaxY(), 10);
    // An index past the end gives the last order: 7 among three orders yields o2.
    c.currentOrderIndex.set(7);
    EXPECT_EQ(c.currentOrder()->invoiceNumber, "o2");
}

TEST(CustomerMovementController, OlderAnswersChangeNothing)
{
    CustomerMovementReportController c;
    Sources s;
    s.attach(c);
    // Keeps each fetch open until the test releases or fails it by its number, so answers can
    // arrive out of order.
    Held<QList<CustomerMovementSearchModel>> searches;
    c.fetchSearch = [&](QString) { return searches.next(); };
    c.onSearchChanged("no");
    // The first search must have started before the text changes; otherwise the pause would merge
    // both texts into one search and nothing would be overtaken.
    ASSERT_EVENTUALLY(searches.answers.size() == 1);
    c.onSearchChanged("nou");
    ASSERT_EVENTUALLY(searches.answers.size() == 2);
    // The newer search, number 1, answers first, and the older one fails after it.
    searches.release(1, {person("c1", "Nour")});
    ASSERT_EVENTUALLY(c.searchResults.get().size() == 1);
    searches.fail(0, std::make_exception_ptr(std::runtime_error("late")));
    searches.answers.clear();
    QTest::qWait(30);
    EXPECT_EQ(c.searchResults.get().size(), 1); // a failing older search does not clear the newer results
    EXPECT_FALSE(c.isSearching.get());

    Held<CustomerMovementReportData> reports;
    c.fetchReport = [&](QString, Bound, Bound) { return reports.next(); };
    int done = 0;
    // The selection starts report 0 and the date filter report 1. Both tasks run up to their fetch
    // as soon as they are called, so the two answers exist before the releases below.
    QCoro::connect(c.selectCustomer(person("c1", "Nour")), &c, [&] { ++done; });
    QCoro::connect(c.applyDateFilter(QDate(2024, 1, 1), std::nullopt), &c, [&] { ++done; });
    reports.release(1, reportOf(1));
    reports.fail(0, std::make_exception_ptr(std::runtime_error("older failed")));
    // The overtaken load must finish too, or its caller would wait forever; it just leaves no
    // trace in the orders, the error or the loading flag.
    ASSERT_EVENTUALLY(done == 2);
    EXPECT_EQ(c.orders.get().size(), 1);
    EXPECT_TRUE(c.error.get().isEmpty());
    EXPECT_FALSE(c.isLoading.get());

    // A report failure empties the report and keeps the selection and dates.
    c.fetchReport = [](QString, Bound, Bound) -> QCoro::Task<CustomerMovementReportData> {
        throw std::runtime_error("Exception: PowerSync not initialized.");
        // Never reached, but co_return makes the lambda a coroutine, so the exception is kept in
        // the task and appears when it is awaited, not at the call.
        co_return {};
    };
    awaitTask(c.loadSelectedCustomerReport());
    EXPECT_EQ(c.error.get(), "Exception: PowerSync not initialized.");
    EXPECT_TRUE(c.orders.get().isEmpty());
    EXPECT_TRUE(c.selectedCustomer.get().has_value());
    EXPECT_TRUE(c.fromDate.get().has_value());

    c.canView = [] { return false; };
    awaitTask(c.loadSelectedCustomerReport());
    EXPECT_FALSE(c.error.get().isEmpty());
    EXPECT_TRUE(c.orders.get().isEmpty());
}

// The general customer report's controller with swapped sources: the list with its guest, the
// receivable and its ageing, the filters and order, the sales chart, the presets and the statement
// half; the report right and the newest-load rule.

#include "controllers/reports/general_customer_report_controller.h"
#include "core/utils/clock.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/held_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

const QDateTime kNow(QDate(2024, 7, 12), QTime(12, 0), Qt::UTC);

using When = std::optional<QDateTime>;

GeneralCustomerReportModel customer(const QString &id, double balance, When created = {}, When moved = {}, When paid = {},
                                    const QString &name = {})
{
    GeneralCustomerReportModel c;
    c.customerId = id;
    c.customerName = name.isEmpty() ? id : name;
    c.balance = balance;
    c.creationDate = created;
    c.lastMovementTime = moved;
    c.lastPaymentTime = paid;
    return c;
}

When daysAgo(int days)
{
    return kNow.addDays(-days);
}

QStringList ids(const QList<GeneralCustomerReportModel> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.customerId;
    return out;
}

// Stands in for the controller's data sources. The lambdas hold `this` and read the fields when
// they are called, so a test can change rows, guest or failList after attach() and the next load
// sees it. The object must stay in place while the controller may still call it.
struct Sources {
    QList<GeneralCustomerReportModel> rows;
    std::optional<QString> guest{QStringLiteral("guest")};
    QList<CustomerSalesPointModel> points;
    QList<ZakatCustomerDebt> aged;
    QList<std::pair<QDate, QDate>> chartCalls;
    int listCalls = 0;
    bool failList = false;

    void attach(GeneralCustomerReportController &c)
    {
        c.canView = [] { return true; };
        c.fetchCustomers = [this]() -> QCoro::Task<QList<GeneralCustomerReportModel>> {
            ++listCalls;
            if (failList)
                return []() -> QCoro::Task<QList<GeneralCustomerReportModel>> {
                    // The co_return is never reached, but it makes the lambda a coroutine: the
                    // exception travels in the task and comes out where the controller awaits it.
                    throw std::runtime_error("Exception: list failed");
                    co_return {};
                }();
            return ready(rows);
        };
        c.fetchGuestId = [this]() { return ready(guest); };
        c.fetchAgedDebts = [this]() { return ready(aged); };
        c.fetchSalesPoints = [this](QDate from, QDate to) {
            chartCalls.append({from, to});
            return ready(points);
        };
    }
};

class CustomerReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setNowForTesting([] { return kNow; });
    }
    void TearDown() override { Clock::setNowForTesting(nullptr); }
};

// A debtor as zakat ages it: its ledger rows (debits of the amounts, the days ago each was written,
// and credits), aged as of now.
ZakatCustomerDebt debtor(const QString &id, const QList<std::pair<double, int>> &rows)
{
    QList<QVariantMap> ledger;
    double balance = 0;
    for (const auto &[amount, days] : rows) {
        // The sign picks the transaction type and the ledger gets the absolute amount, while the
        // balance sums the signed values: {60, 200}, {50, 31}, {-60, 1} gives two debits, one
        // credit and a balance of 50.
        ledger << QVariantMap{{"transaction_type", amount < 0 ? "credit" : "debit"},
                              {"amount", std::fabs(amount)},
                              {"discount", 0},
                              {"created_at", kNow.addDays(-days).toString(Qt::ISODate)}};
        balance += amount;
    }
    return ZakatCustomerDebt{id, id, balance, CustomerDebtAging::fromTransactions(ledger, kNow)};
}

} // namespace

TEST_F(CustomerReportTest, ReceivableAndAgeingLeaveTheGuestAndCreditsOut)
{
    GeneralCustomerReportController c;
    Sources s;
    s.rows = {customer("today", 100, {}, QDateTime(kNow.date(), QTime(9, 0), Qt::UTC)),
              customer("d30", 10, {}, daysAgo(30)),
              customer("p31", 50, daysAgo(200), {}, daysAgo(1)),
              customer("c90", 70, daysAgo(90)),
              customer("c91", 40, daysAgo(91)),
              customer("none", 30),
              customer("guest", 500, {}, daysAgo(1)),
              customer("credit", -20, {}, daysAgo(1)),
              customer("zero", 0)};
    // Each open debt by its own date, whatever the customer's last movement or payment: p31 paid
    // yesterday what it owed from 200 days ago, and still owes 50 of 31 days; none's debt has no dated
    // row (the oldest).
    s.aged = {debtor("today", {{100, 0}}), debtor("d30", {{10, 30}}), debtor("p31", {{60, 200}, {50, 31}, {-60, 1}}),
              debtor("c90", {{70, 61}}), debtor("c91", {{40, 100}}), debtor("guest", {{500, 1}})};
    s.attach(c);
    awaitTask(c.loadAll());
    EXPECT_EQ(c.guestCustomerId, std::optional<QString>("guest"));
    // The sum of the positive balances without the guest: 100 + 10 + 50 + 70 + 40 + 30 = 300. The
    // credit of -20 is left out, not subtracted.
    EXPECT_DOUBLE_EQ(c.totalReceivable(), 300);
    // Buckets from youngest to oldest: today's 100 with d30's 10, since day 30 still belongs to
    // the first; p31's 50, as its payment settled the older 60; c90's 70 at 61 days, though the
    // customer was created 90 days ago; c91's 40 at 100 days with none's 30.
    EXPECT_EQ(c.aging(), (CustomerAgingBuckets{110, 50, 70, 70}));
    c.toggleHideGuest(); // showing the guest in the list changes neither
    EXPECT_DOUBLE_EQ(c.totalReceivable(), 300);

    // Without a known guest id nobody is the guest.
    s.guest.reset();
    awaitTask(c.loadAll());
    // The guest's 500, one day old, now counts like any debt: 300 + 500 = 800 in total and 110 +
    // 500 = 610 in the youngest bucket.
    EXPECT_DOUBLE_EQ(c.totalReceivable(), 800);
    EXPECT_DOUBLE_EQ(c.aging().upTo30Days, 610);
    EXPECT_TRUE(ids(c.filteredCustomers()).contains("guest"));
}

TEST_F(CustomerReportTest, FiltersSearchAndOrder)
{
    GeneralCustomerReportController c;
    Sources s;
    // The name is a space because customer() would replace an empty one with the id. The list has
    // to fall back on the trimmed nickname, which puts this row first by name.
    GeneralCustomerReportModel nick = customer("c-77", 5, {}, {}, {}, " ");
    nick.nickname = " Abu Sami ";
    nick.mobile2 = "0599123456";
    s.rows = {customer("b", 30, {}, {}, {}, "beta"), customer("A", -10, {}, {}, {}, "Alpha"), customer("a", 0, {}, {}, {}, "alpha"),
              nick, customer("guest", 900, {}, {}, {}, "Walk-in")};
    s.attach(c);
    awaitTask(c.loadAll());
    EXPECT_EQ(ids(c.filteredCustomers()), (QStringList{"b", "c-77", "a", "A"})); // guest hidden, balance high first
    c.setSort(CustomerListSort::balanceAsc);
    EXPECT_EQ(ids(c.filteredCustomers()), (QStringList{"A", "a", "c-77", "b"}));
    c.setSort(CustomerListSort::nameAsc);
    EXPECT_EQ(ids(c.filteredCustomers()), (QStringList{"c-77", "A", "a", "b"})); // "Abu Sami" < "Alpha" < "alpha" < "beta"
    c.toggleOnlyDebtors();
    EXPECT_EQ(ids(c.filteredCustomers()), (QStringList{"c-77", "b"}));
    c.toggleOnlyDebtors();

    // The text is trimmed and matched without regard to case, anywhere in the name, nickname, id
    // or second mobile number. "walk" finds nothing while the guest is hidden, and an empty text
    // gives the whole list back, still in the name order set above.
    const QList<std::pair<QString, QStringList>> searches{
        {" SAMI ", {"c-77"}}, {"599", {"c-77"}}, {"C-7", {"c-77"}}, {"alp", {"A", "a"}}, {"walk", {}}, {"", {"c-77", "A", "a", "b"}}};
    for (const auto &[text, expected] : searches) {
        c.setListSearch(text);
        EXPECT_EQ(ids(c.filteredCustomers()), expected) << text.toStdString();
    }
    c.toggleHideGuest();
    c.setListSearch("walk");
    EXPECT_EQ(ids(c.filteredCustomers()), QStringList{"guest"});
    // A new list is searched afresh.
    s.rows = {customer("n", 1, {}, {}, {}, "Walker")};
    awaitTask(c.loadAll());
    EXPECT_EQ(ids(c.filteredCustomers()), QStringList{"n"});
}

TEST_F(CustomerReportTest, ChartKeepsNamedNonZeroPointsAndTheGuestOnlyWhenShown)
{
    GeneralCustomerReportController c;
    Sources s;
    s.points = {{"guest", "Walk-in", 400}, {"c1", "Omar", 300}, {"c2", "  ", 200}, {"c3", "Zero", 0}, {"c4", "Refunds", -50}};
    s.attach(c);
    awaitTask(c.loadAll());
    // Of five points two stay: the guest is hidden at the start, c2 has a blank name and c3 a zero
    // total. The refund of -50 is kept, so the total is 300 - 50 = 250, and 650 once the guest's
    // 400 is shown.
    ASSERT_EQ(c.salesPoints.get().size(), 2);
    EXPECT_EQ(c.salesPoints.get().first().customerId, "c1");
    EXPECT_DOUBLE_EQ(c.salesTotal.get(), 250);
    c.toggleHideGuest();
    ASSERT_EVENTUALLY(c.salesPoints.get().size() == 3);
    EXPECT_EQ(c.salesPoints.get().first().customerId, "guest");
    EXPECT_DOUBLE_EQ(c.salesTotal.get(), 650);
    EXPECT_DOUBLE_EQ(c.totalReceivable(), 0);

    // A failed chart keeps the bars in hand; a failed list keeps the rows and still reloads the chart.
    c.fetchSalesPoints = [](QDate, QDate) -> QCoro::Task<QList<CustomerSalesPointModel>> {
        throw std::runtime_error("chart failed");
        co_return {};
    };
    awaitTask(c.applyPreset("today"));
    EXPECT_EQ(c.salesPoints.get().size(), 3);
    EXPECT_TRUE(c.error.get().isEmpty());
    s.rows = {customer("c1", 5)};
    // Puts the answering chart source back in place of the throwing one; otherwise the count of
    // chart calls below would not move.
    s.attach(c);
    awaitTask(c.loadAll());
    const qsizetype chartsBefore = s.chartCalls.size();
    s.failList = true;
    awaitTask(c.loadAll());
    EXPECT_EQ(c.error.get(), "Exception: list failed");
    EXPECT_EQ(c.customers.get().size(), 1);
    EXPECT_EQ(s.chartCalls.size(), chartsBefore + 1);
    EXPECT_FALSE(c.isLoading.get());
}

TEST_F(CustomerReportTest, PresetsAndRangesOfTheChartAndTheStatement)
{
    // 13 July 2024 is a Saturday and starts its own week; the Friday before it reaches back six
    // days to 6 July.
    const QList<std::pair<QDate, QDate>> weeks{{QDate(2024, 7, 13), QDate(2024, 7, 13)}, {QDate(2024, 7, 12), QDate(2024, 7, 6)}};
    for (const auto &[today, start] : weeks) {
        Clock::setNowForTesting([today] { return QDateTime(today, QTime(15, 0)); });
        EXPECT_EQ(GeneralCustomerReportController::presetRange("thisWeek").start.date(), start);
    }
    Clock::setNowForTesting([] { return kNow; });
    // The key "custom" carries no dates that a preset could work out, so it falls back to all
    // time.
    EXPECT_EQ(GeneralCustomerReportController::presetRange("custom").key, "allTime");

    GeneralCustomerReportController c;
    Sources s;
    s.attach(c);
    QList<std::pair<std::optional<QDate>, std::optional<QDate>>> statements;
    c.fetchStatement = [&](QString, QString name, std::optional<QDate> start, std::optional<QDate> end, bool) {
        statements.append({start, end});
        CustomerStatementData data;
        data.accountName = name;
        return ready(data);
    };
    // Start and end are reversed here and the report passes them on that way; the statement, given
    // the same pair further down, swaps them into 1 to 10 July.
    awaitTask(c.applyRange(QDateTime(QDate(2024, 7, 10), QTime(0, 0)), QDateTime(QDate(2024, 7, 1), QTime(0, 0))));
    EXPECT_EQ(c.range.get().start.date(), QDate(2024, 7, 10)); // kept as given
    EXPECT_EQ(c.range.get().key, "custom");
    EXPECT_EQ(s.chartCalls.last(), (std::pair<QDate, QDate>{QDate(2024, 7, 10), QDate(2024, 7, 1)}));

    awaitTask(c.openStatementById("c1", "Omar"));
    EXPECT_EQ(c.statementRange.get().key, "custom"); // the statement starts from the report's period
    EXPECT_EQ(c.statementData.get()->accountName, "Omar");
    awaitTask(c.applyStatementRange(QDateTime(QDate(2024, 7, 10), QTime(0, 0)), QDateTime(QDate(2024, 7, 1), QTime(0, 0))));
    EXPECT_EQ(statements.last(), (std::pair<std::optional<QDate>, std::optional<QDate>>{QDate(2024, 7, 1), QDate(2024, 7, 10)}));
    awaitTask(c.applyStatementPreset("allTime"));
    EXPECT_EQ(statements.last(), (std::pair<std::optional<QDate>, std::optional<QDate>>{}));
}

TEST_F(CustomerReportTest, OnlyTheNewestListAndChartFillTheReport)
{
    GeneralCustomerReportController c;
    Sources s;
    s.attach(c);
    Held<QList<GeneralCustomerReportModel>> lists;
    Held<QList<CustomerSalesPointModel>> charts;
    c.fetchCustomers = [&]() { return lists.next(); };
    c.fetchSalesPoints = [&](QDate, QDate) { return charts.next(); };
    int done = 0;
    // Both loads wait for their lists at once. The second answer arrives first and goes on to its
    // chart; the first arrives late and must neither replace the rows nor ask for a chart, since
    // its load is no longer the newest.
    QCoro::connect(c.loadAll(), &c, [&] { ++done; });
    QCoro::connect(c.loadAll(), &c, [&] { ++done; });
    lists.release(1, {customer("new", 1)});
    ASSERT_EVENTUALLY(charts.answers.size() == 1);
    lists.release(0, {customer("old", 1)});
    ASSERT_EVENTUALLY(done == 1); // the older load ends without its chart
    QCoro::connect(c.applyPreset("today"), &c, [&] { ++done; });
    // The preset asks for its chart before it gives control back, so no waiting is needed. Request
    // 0 is the newest load's chart and request 1 the preset's, so request 0 is outdated by the
    // time it answers, last of all, and has to be dropped.
    ASSERT_EQ(charts.answers.size(), 2);
    charts.release(1, {{"today", "Today's", 5}});
    charts.release(0, {{"all", "All time's", 9}});
    ASSERT_EVENTUALLY(done == 3);
    EXPECT_EQ(ids(c.customers.get()), QStringList{"new"});
    ASSERT_EQ(c.salesPoints.get().size(), 1);
    EXPECT_EQ(c.salesPoints.get().first().customerId, "today");
    EXPECT_FALSE(c.isLoading.get());
}

TEST_F(CustomerReportTest, WithoutTheCustomersRightNothingIsQueried)
{
    GeneralCustomerReportController c;
    Sources s;
    s.attach(c);
    // Must come after attach(), which grants the right. Both the full load and the preset are
    // tried, and neither may reach its source; the refusal shows as a message in error.
    c.canView = [] { return false; };
    awaitTask(c.loadAll());
    awaitTask(c.applyPreset("today"));
    EXPECT_EQ(s.listCalls, 0);
    EXPECT_TRUE(s.chartCalls.isEmpty());
    EXPECT_FALSE(c.error.get().isEmpty());
}

// The sales return and discount reports' data.

#include "reports_fixture.h"

#include "services/reports_service.h"

TEST_F(ReportsTest, ReturnReportCountsCustomersOnceAndReturnsWithoutLines)
{
    employee("e1", "Salma");
    insert("users", {{"id", "u-c1"}, {"name", "Mona"}});
    insert("customers", {{"id", "c1"}, {"organization_id", kOrg}, {"user_id", "u-c1"}});
    product("P", "Panadol");
    order("r1", "return", 30, "2024-03-02T09:00:00.000", {{"customer_id", "c1"}, {"employee_id", "e1"}, {"notes", "damaged box"}});
    line("l1", "r1", "P", 30, 3, "2024-03-02T09:00:00.000");
    order("r2", "return", 12, "2024-03-05T09:00:00.000", {{"customer_id", "c1"}});
    order("s1", "purchase", 99, "2024-03-05T10:00:00.000", {{"customer_id", "c1"}});
    const SalesReturnReportDataModel report = awaitTask(ReportsService::getSalesReturnReport({}, {}, {}));
    EXPECT_EQ(report.summary, (SalesReturnSummaryModel{42, 3, 1, 2}));
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows.at(0).invoiceNumber, "r2");
    EXPECT_EQ(report.rows.at(0).itemName, "-");
    EXPECT_EQ(report.rows.at(0).returnQuantity, 0);
    EXPECT_EQ(report.rows.at(1).returnReason, "damaged box");
    EXPECT_EQ(report.rows.at(1).customerName, "Mona");
    EXPECT_EQ(report.rows.at(1).employeeName, "Salma");
    EXPECT_EQ(report.rows.at(1).returnStatement, "completed");
    EXPECT_EQ(report.mostReturnedItems, (QList<SalesChartPointModel>{{"Panadol", 3}, {"-", 0}}));
    EXPECT_EQ(report.employeeReturns, (QList<SalesChartPointModel>{{"Salma", 30}, {"-", 12}}));
}

TEST_F(ReportsTest, DiscountPercentagesAreOfTheTotalAfterTheDiscount)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    order("s1", "purchase", 90, "2024-03-01T09:00:00.000", {{"discount", 10}, {"employee_id", "e1"}, {"notes", "regular"}});
    order("s2", "purchase", 40, "2024-03-02T09:00:00.000", {{"discount", 10}, {"employee_id", "e2"}});
    order("s3", "purchase", 70, "2024-03-03T09:00:00.000", {{"employee_id", "e2"}});
    order("s4", "purchase", 0, "2024-03-04T09:00:00.000", {{"discount", 5}, {"employee_id", "e2"}});
    const SalesDiscountReportDataModel report = awaitTask(ReportsService::getSalesDiscountReport({}, {}, {}));
    ASSERT_EQ(report.rows.size(), 3);
    EXPECT_EQ(report.rows.at(0).invoiceNumber, "s4");
    EXPECT_EQ(report.rows.at(0).discountPercentage, 0);
    EXPECT_NEAR(report.rows.at(2).discountPercentage, 11.11, 0.005);
    EXPECT_EQ(report.rows.at(2).notes, "regular");
    EXPECT_MONEY(report.summary.totalDiscountValue, 25);
    EXPECT_MONEY(report.summary.highestDiscount, 10);
    // The mean of 11.11 %, 25 % and 0 %.
    EXPECT_NEAR(report.summary.averageDiscountPercentage, (100.0 / 9 + 25 + 0) / 3, 1e-9);
    EXPECT_EQ(report.summary.topDiscountEmployeeName, "Omar");
    EXPECT_EQ(report.employeeDiscounts, (QList<SalesChartPointModel>{{"Omar", 15}, {"Salma", 10}}));

    // Two discounted sales: 11.11 % and 25 % average 18.06 %.
    const SalesDiscountReportDataModel two = awaitTask(ReportsService::getSalesDiscountReport(QDate(2024, 3, 1), QDate(2024, 3, 2), {}));
    EXPECT_NEAR(two.summary.averageDiscountPercentage, 18.06, 0.005);
}

TEST_F(ReportsTest, SalesWithoutDiscountStillNameTheFirstEmployee)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    order("s1", "purchase", 90, "2024-03-01T09:00:00.000", {{"employee_id", "e1"}});
    order("s2", "purchase", 40, "2024-03-02T09:00:00.000", {{"employee_id", "e2"}});
    const SalesDiscountReportDataModel report = awaitTask(ReportsService::getSalesDiscountReport({}, {}, {}));
    EXPECT_TRUE(report.rows.isEmpty());
    EXPECT_EQ(report.summary, (SalesDiscountSummaryModel{0, 0, 0, "Omar"}));
    EXPECT_EQ(report.employeeDiscounts, (QList<SalesChartPointModel>{{"Omar", 0}, {"Salma", 0}}));
    SessionContext::clear();
    EXPECT_EQ(awaitTask(ReportsService::getSalesDiscountReport({}, {}, {})).summary, SalesDiscountSummaryModel{});
}

TEST_F(ReportsTest, SellersAreNamedByTheirEmployeeOrUserRowAlsoAfterLeaving)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    // Omar has left; Huda sold under her user id (as the demo's cashier does); "e-ghost" names no row.
    exec("UPDATE employees SET deleted_at = '2024-03-15T00:00:00.000' WHERE id = 'e2'");
    insert("users", {{"id", "u-huda"}, {"name", "Huda"}});
    order("s1", "purchase", 90, "2024-03-01T09:00:00.000", {{"discount", 10}, {"employee_id", "e1"}});
    order("s2", "purchase", 40, "2024-03-02T09:00:00.000", {{"discount", 20}, {"employee_id", "e2"}});
    order("s3", "purchase", 70, "2024-03-03T09:00:00.000", {{"discount", 5}, {"employee_id", "u-huda"}});
    order("s4", "purchase", 70, "2024-03-04T09:00:00.000", {{"discount", 1}, {"employee_id", "e-ghost"}});
    const SalesDiscountReportDataModel report = awaitTask(ReportsService::getSalesDiscountReport({}, {}, {}));
    EXPECT_EQ(report.employeeDiscounts,
              (QList<SalesChartPointModel>{{"Omar", 20}, {"Salma", 10}, {"Huda", 5}, {"e-ghost", 1}}));
    EXPECT_EQ(report.summary.topDiscountEmployeeName, "Omar");
    QStringList names;
    for (const auto &row : report.rows)
        names << row.employeeName;
    EXPECT_EQ(names, (QStringList{"", "Huda", "Omar", "Salma"}));
}

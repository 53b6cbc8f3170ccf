// The sales return and discount reports' data.

#include "reports_fixture.h"

#include "core/utils/payment_method_match.h"
#include "services/reports/sales_report_queries.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports_service.h"

// The summary reads as value, item count, customers and invoices: 30 + 12 = 42, 3 + 0 = 3 items,
// c1 counted once, and two returns.
TEST_F(ReportsTest, ReturnReportCountsCustomersOnceAndReturnsWithoutLines)
{
    employee("e1", "Salma");
    insert("users", {{"id", "u-c1"}, {"name", "Mona"}});
    insert("customers", {{"id", "c1"}, {"organization_id", kOrg}, {"user_id", "u-c1"}});
    product("P", "Panadol");
    order("r1", "return", 30, "2024-03-02T09:00:00.000", {{"customer_id", "c1"}, {"employee_id", "e1"}, {"notes", "damaged box"}});
    line("l1", "r1", "P", 30, 3, "2024-03-02T09:00:00.000");
    order("r2", "return", 12, "2024-03-05T09:00:00.000", {{"customer_id", "c1"}});
    // A purchase by the same customer. If it slipped past the type filter, the value would read
    // 141 and the invoices 3.
    order("s1", "purchase", 99, "2024-03-05T10:00:00.000", {{"customer_id", "c1"}});
    const SalesReturnReportDataModel report = awaitTask(ReportsService::getSalesReturnReport({}, {}, {}));
    EXPECT_EQ(report.summary, (SalesReturnSummaryModel{42, 3, 1, 2}));
    ASSERT_EQ(report.rows.size(), 2);
    // Newest first: r2 of 5 March stands before r1 of 2 March.
    EXPECT_EQ(report.rows.at(0).invoiceNumber, "r2");
    // r2 has no order lines, yet it keeps its row, with "-" for the item and 0 for the quantity.
    // An inner join to the lines would lose it, and its 12 with it.
    EXPECT_EQ(report.rows.at(0).itemName, "-");
    EXPECT_EQ(report.rows.at(0).returnQuantity, 0);
    EXPECT_EQ(report.rows.at(1).returnReason, "damaged box");
    EXPECT_EQ(report.rows.at(1).customerName, "Mona");
    EXPECT_EQ(report.rows.at(1).employeeName, "Salma");
    EXPECT_EQ(report.rows.at(1).returnStatement, "completed");
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(report.mostReturnedItems, (QList<SalesChartPointModel>{{"Panadol", 3}, {"-", 0}}));
    // r2 names no employee, so its 12 is charted under "-" and the bars still add up to the
    // summary's 42.
    EXPECT_EQ(report.employeeReturns, (QList<SalesChartPointModel>{{"Salma", 30}, {"-", 12}}));
}

TEST_F(ReportsTest, DiscountPercentagesAreOfTheTotalAfterTheDiscount)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    order("s1", "purchase", 90, "2024-03-01T09:00:00.000", {{"discount", 10}, {"employee_id", "e1"}, {"notes", "regular"}});
    order("s2", "purchase", 40, "2024-03-02T09:00:00.000", {{"discount", 10}, {"employee_id", "e2"}});
    order("s3", "purchase", 70, "2024-03-03T09:00:00.000", {{"employee_id", "e2"}});
    // A sale discounted down to nothing has no total to divide by. Its percentage is taken as 0,
    // and that 0 still counts in the mean.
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
    // Omar leads by the sum of his discounts, 10 + 5 = 15 against Salma's 10, although each one's
    // largest single discount is 10.
    EXPECT_EQ(report.summary.topDiscountEmployeeName, "Omar");
    EXPECT_EQ(report.employeeDiscounts, (QList<SalesChartPointModel>{{"Omar", 15}, {"Salma", 10}}));

    // Two discounted sales: 11.11 % and 25 % average 18.06 %.
    const SalesDiscountReportDataModel two = awaitTask(ReportsService::getSalesDiscountReport(QDate(2024, 3, 1), QDate(2024, 3, 2), {}));
    // The range ends on 2 March and s2, sold at 09:00 that day, is still in it, so the end date is
    // inclusive. s4 lies outside, so its 0 % no longer pulls the mean down.
    EXPECT_NEAR(two.summary.averageDiscountPercentage, 18.06, 0.005);
}

// The employee totals are built from the sales, not from the discounted rows: with no row to show,
// both sellers are still charted at 0 and the first of them is the summary's top name.
TEST_F(ReportsTest, SalesWithoutDiscountStillNameTheFirstEmployee)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    order("s1", "purchase", 90, "2024-03-01T09:00:00.000", {{"employee_id", "e1"}});
    order("s2", "purchase", 40, "2024-03-02T09:00:00.000", {{"employee_id", "e2"}});
    const SalesDiscountReportDataModel report = awaitTask(ReportsService::getSalesDiscountReport({}, {}, {}));
    EXPECT_TRUE(report.rows.isEmpty());
    EXPECT_EQ(report.summary, (SalesDiscountSummaryModel{0, 0, 0, "Omar"}));
    // Both sums are 0, so the order rests on the tie. Omar made the later sale and also comes
    // first by name, so this data does not tell the two rules apart.
    EXPECT_EQ(report.employeeDiscounts, (QList<SalesChartPointModel>{{"Omar", 0}, {"Salma", 0}}));
    // Cleared last, because the reads above need the session: without it the same orders give a
    // default summary.
    SessionContext::clear();
    EXPECT_EQ(awaitTask(ReportsService::getSalesDiscountReport({}, {}, {})).summary, SalesDiscountSummaryModel{});
}

// An order's employee_id may hold an employee's id or a user's id. The name is looked up in both,
// and an employee's deletion mark does not hide the name on past sales.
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
    // Sorted by discount, largest first. The id without a row is charted under the id itself, so
    // its amount is not lost.
    EXPECT_EQ(report.employeeDiscounts,
              (QList<SalesChartPointModel>{{"Omar", 20}, {"Salma", 10}, {"Huda", 5}, {"e-ghost", 1}}));
    EXPECT_EQ(report.summary.topDiscountEmployeeName, "Omar");
    QStringList names;
    for (const auto &row : report.rows)
        names << row.employeeName;
    // The rows run newest first, s4 to s1. Here the unknown seller is an empty name, while the
    // chart above shows the raw id.
    EXPECT_EQ(names, (QStringList{"", "Huda", "Omar", "Salma"}));
}

namespace {
// The discounted sales' rows as one statement with each order's payment legs read again per method
// (PaymentMethodMatch's correlated forms): the reference the report's rows are held to.
QString discountRowsReadPerOrder(const QString &clause)
{
    // The cast turns text into a number before it is compared or divided: "2.5" becomes 2.5, while
    // "" and "abc" become 0 and fall to the "> 0" condition at the end.
    const QString discount = "CAST(COALESCE(o.discount, 0) AS REAL)";
    const QString total = "CAST(COALESCE(o.total, 0) AS REAL)";
    // The clause must already open with WHERE, since a further condition is appended with AND. The
    // deleted_at tests of the joined products sit in the ON parts, so a line whose product is
    // deleted stays as a blank name instead of vanishing. The aliases are the keys that
    // SalesDiscountRowModel::fromMap reads, and the invoice number settles the order between equal
    // or null times.
    return "SELECT CAST(o.id AS TEXT) AS invoice_number, COALESCE((SELECT GROUP_CONCAT(COALESCE(ip.name, ''), ', ') "
           "FROM order_items ii LEFT JOIN organization_products iop ON iop.id = ii.organization_product_id AND iop.deleted_at IS NULL "
           "LEFT JOIN products ip ON ip.id = iop.product_id AND ip.deleted_at IS NULL "
           "WHERE ii.order_id = o.id AND ii.deleted_at IS NULL), '-') AS item_name, " +
           SalesReportQueries::employeeNameSql() +
           " AS employee_name, COALESCE(cu.name, '') AS customer_name, COALESCE(o.created_at, '') AS invoice_date, "
           "SUBSTR(COALESCE(o.created_at, ''), 1, 10) AS invoice_date_key, " + total + " AS invoice_value, " +
           PaymentMethodMatch::bucketsTokenSql() + " AS payment_method, CASE WHEN " + total + " <= 0 THEN 0 ELSE " + discount +
           " / " + total + " * 100 END AS discount_percentage, " + discount +
           " AS discount_value, COALESCE(o.notes, '') AS notes FROM orders o" + SalesReportQueries::employeeJoins() +
           " LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL "
           "LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL " + clause + " AND " + discount +
           " > 0 ORDER BY o.created_at DESC, invoice_number DESC";
}
} // namespace

// The discounted sales read with their legs summed in one grouped pass are the rows read per order,
// over the cases a pharmacy's file holds, for all time, a range and a payment filter.
TEST_F(ReportsTest, DiscountRowsAreThoseReadPerOrderOverEveryKindOfSale)
{
    employee("e1", "Salma");
    insert("users", {{"id", "u-c1"}, {"name", "Mona"}});
    insert("customers", {{"id", "c1"}, {"organization_id", kOrg}, {"user_id", "u-c1"}});
    product("P", "Panadol", 2);
    // The empty name puts a blank part into the joined item names of the orders that get a second
    // line.
    product("Q", "", 1);
    struct Leg {
        const char *type;
        double amount;
        const char *direction;
        bool deleted;
    };
    // Total, discount and time are QVariant so that a case can store a number, a text or null in
    // the column. The extra map adds columns or replaces the default organization and status.
    struct Case {
        const char *id;
        const char *type;
        QVariant total;
        QVariant discount;
        QVariant createdAt;
        QVariantMap extra;
        QList<Leg> legs;
    };
    // The cases vary one trait at a time: split, deleted or absent legs, totals and discounts kept
    // as text, zero or blank totals, other types, states and owners, and times with a zone, blank
    // or null. For example, "numeric-text" must come out as 2.5 / 12.5 * 100 = 20 %, and
    // "blank-total" as 0 %.
    const QList<Case> cases{
        {"cash", "purchase", 90, 10, "2024-03-01T09:00:00.000", {{"notes", "regular"}, {"employee_id", "e1"}}, {{"cash", 90, "in", false}}},
        {"split", "purchase", 100, 5, "2024-03-02T09:00:00.000", {{"customer_id", "c1"}},
         {{"cash", 30, "in", false}, {"bank", 40, "in", false}, {"check", 10, "in", false}, {"cash", 5, "return", false}}},
        {"legacy-bank", "purchase", 40, 4, "2024-03-03T09:00:00.000", {{"payment_status", "completed"}, {"payment_method", "bank"}}, {}},
        {"legacy-deleted-leg", "purchase", 40, 4, "2024-03-03T10:00:00.000",
         {{"payment_status", "completed"}, {"payment_method", "cash"}}, {{"cash", 40, "in", true}}},
        {"on-account", "purchase", 50, 2.5, "2024-03-04T09:00:00.000", {{"payment_status", "pending"}}, {}},
        {"no-discount", "purchase", 70, 0, "2024-03-05T09:00:00.000", {}, {{"cash", 70, "in", false}}},
        {"blank-discount", "purchase", 70, "", "2024-03-05T10:00:00.000", {}, {}},
        {"text-discount", "purchase", 70, "abc", "2024-03-05T11:00:00.000", {}, {}},
        {"numeric-text", "purchase", "12.5", "2.5", "2024-03-05T12:00:00.000", {}, {{"bank", 12.5, "in", false}}},
        {"negative", "purchase", 70, -3, "2024-03-06T09:00:00.000", {}, {}},
        {"zero-total", "purchase", 0, 5, "2024-03-06T10:00:00.000", {}, {}},
        {"blank-total", "purchase", "", 5, "2024-03-06T11:00:00.000", {}, {}},
        {"return", "return", 20, 2, "2024-03-07T09:00:00.000", {}, {{"cash", 20, "return", false}}},
        {"cancelled", "purchase", 80, 8, "2024-03-08T09:00:00.000", {{"status", "Cancelled"}}, {}},
        {"child", "purchase", 40, 4, "2024-03-09T09:00:00.000", {{"parent_id", "cash"}}, {}},
        {"other-pharmacy", "purchase", 60, 6, "2024-03-10T09:00:00.000", {{"organization_id", "other-org"}}, {}},
        {"deleted", "purchase", 60, 6, "2024-03-10T10:00:00.000", {{"deleted_at", "2024-03-11T00:00:00.000"}}, {}},
        {"zoned", "purchase", 33, 3, "2024-03-11T22:30:00.000+03:00", {}, {{"cash", 33, "in", false}}},
        {"utc", "purchase", 33, 3, "2024-03-12T01:00:00Z", {}, {}},
        {"no-time", "purchase", 25, 1, QVariant(), {}, {}},
        {"blank-time", "purchase", 25, 1, "", {}, {{"bank", 25, "in", false}}},
    };
    // Counts the legs across all the cases, which keeps the payment ids unique. It also decides
    // below which orders get a second line.
    int n = 0;
    for (const Case &c : cases) {
        QVariantMap columns = c.extra;
        columns.insert("id", c.id);
        // Takes the case's own organization if it has one, since this insert would otherwise
        // overwrite it with kOrg and "other-pharmacy" would become an ordinary sale.
        columns.insert("organization_id", c.extra.value("organization_id", kOrg));
        columns.insert("type", c.type);
        columns.insert("total", c.total);
        columns.insert("discount", c.discount);
        columns.insert("created_at", c.createdAt);
        if (!columns.contains("status"))
            columns.insert("status", "completed");
        insert("orders", columns);
        for (const Leg &leg : c.legs) {
            const QString id = QStringLiteral("leg-%1").arg(++n);
            payment(id, c.id, leg.type, leg.amount, leg.direction);
            // The leg is inserted first and then marked, so its row stays in the table and both
            // reads have to pass over it.
            if (leg.deleted)
                exec("UPDATE payments SET deleted_at = '2024-03-12T00:00:00.000' WHERE id = ?", {id});
        }
        line(QStringLiteral("%1-l1").arg(c.id), c.id, "P", 10, 2, "2024-03-01T09:00:00.000");
        // An order without legs follows the count left by the one before it: "legacy-deleted-leg"
        // brings n to 6, so it and "on-account" both get the nameless product. Adding a leg to a
        // case shifts this for the later ones.
        if (n % 2 == 0)
            line(QStringLiteral("%1-l2").arg(c.id), c.id, "Q", 5, 1, "2024-03-01T09:00:01.000");
    }

    // An unset date is an open bound and unset methods mean no payment filter, the same arguments
    // the report takes.
    struct Read {
        const char *name;
        std::optional<QDate> from, to;
        std::optional<QStringList> methods;
    };
    const QList<Read> reads{{"all time", {}, {}, {}},
                            {"a range", QDate(2024, 3, 2), QDate(2024, 3, 6), {}},
                            {"bank and debt", {}, {}, QStringList{"bank", "debt"}},
                            {"cash", QDate(2024, 3, 1), QDate(2024, 3, 31), QStringList{"cash"}}};
    for (const Read &read : reads) {
        SCOPED_TRACE(read.name);
        // Filled by the clause builder in the order of its placeholders, so it starts empty for
        // each read and the clause may appear in the statement just once.
        QVariantList params;
        // The alias "o" must be the one the reference statement gives to orders.
        const QString clause =
            *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, read.from, read.to, "purchase", "o", read.methods);
        QList<SalesDiscountRowModel> expected;
        for (const syncdb::Row &row : rows(discountRowsReadPerOrder(clause), params))
            expected.append(SalesDiscountRowModel::fromMap(row));
        // Two empty lists would be equal and prove nothing, so each read has to match at least one
        // sale.
        ASSERT_FALSE(expected.isEmpty());
        // Each row also carries its order's running number, which the read per order does not give.
        QList<SalesDiscountRowModel> got = awaitTask(ReportsService::getSalesDiscountReport(read.from, read.to, read.methods)).rows;
        // The running number is checked for presence and then cleared, as the reference rows have
        // none and the comparison below covers whole rows.
        for (SalesDiscountRowModel &row : got) {
            EXPECT_FALSE(row.invoiceNo.isEmpty()) << row.invoiceNumber.toStdString();
            row.invoiceNo.clear();
        }
        // Comparing the lists also holds the report to the reference's order, not just to its
        // content.
        EXPECT_EQ(got, expected);
    }
}

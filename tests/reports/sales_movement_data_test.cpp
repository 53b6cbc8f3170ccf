// The sales movement report's data: the order filter, the figures of a month, the invoice lines with
// their returned values and the bank breakdown.

#include "reports_fixture.h"

#include "core/utils/payment_method_match.h"
#include "models/reports/sales_journal_entry.h"
#include "services/reports/sales_report_queries.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"

#include <algorithm>
#include <random>

namespace {
const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);
} // namespace

TEST_F(ReportsTest, OrderFilterBindsPharmacyTypeAndWholeDays)
{
    QVariantList params;
    const std::optional<QString> clause = _SalesReportsService::_buildOrdersTypeDateWhereClause(
        params, QDate(2024, 3, 6), QDate(2024, 3, 6), "return", "o", QStringList{"cash"});
    ASSERT_TRUE(clause);
    EXPECT_TRUE(clause->startsWith("WHERE o.deleted_at IS NULL AND o.organization_id = ? AND LOWER(COALESCE(o.status, ''))"));
    EXPECT_TRUE(clause->contains("o.type = ? AND o.created_at >= ? AND o.created_at < ? AND ("));
    EXPECT_EQ(params, (QVariantList{kOrg, "return", "2024-03-06", "2024-03-07"}));
    SessionContext::clear();
    QVariantList none;
    EXPECT_FALSE(_SalesReportsService::_buildOrdersTypeDateWhereClause(none, {}, {}, "purchase", "", {}));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ReportsTest, MarchFiguresCountRealSalesAndReturnsOnly)
{
    marchSales();
    const SalesMovementReportDataModel report = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}));
    EXPECT_MONEY(report.summary.totalSalesValue, 210);
    EXPECT_EQ(report.summary.invoicesCount, 3);
    EXPECT_MONEY(report.summary.returnsValue, 20);
    EXPECT_MONEY(report.summary.averageInvoiceValue, 70);
    EXPECT_EQ(report.paymentTotals, (SalesPaymentMethodsModel{60, 60, 0, 70}));
    QStringList ids;
    QMap<QString, QString> tokens;
    for (const SalesMovementRowModel &row : report.rows) {
        ids << row.invoiceNumber;
        tokens.insert(row.invoiceNumber, row.paymentType);
    }
    EXPECT_EQ(ids, (QStringList{"F", "E", "B", "A"}));
    EXPECT_EQ(tokens, (QMap<QString, QString>{{"A", "cash,debt"}, {"B", "cash"}, {"F", "bank"}, {"E", "cash"}}));
    EXPECT_TRUE(report.rows.at(1).isReturn);
    EXPECT_EQ(report.rows.at(0).orderDateKey, "2024-03-20");
    EXPECT_MONEY(report.rows.at(3).paidAmount, 30);
    // The daily series nets the return of 10 March.
    ASSERT_EQ(report.dailySeries.size(), 4);
    EXPECT_EQ(report.dailySeries.at(2), (SalesChartPointModel{"2024-03-10", -20}));

    const SalesMovementReportDataModel day = awaitTask(ReportsService::getSalesMovementReport(QDate(2024, 3, 6), QDate(2024, 3, 6), {}));
    EXPECT_MONEY(day.summary.totalSalesValue, 50);
    EXPECT_EQ(day.summary.invoicesCount, 1);
    EXPECT_MONEY(day.summary.returnsValue, 0);

    const SalesMovementReportDataModel byBank = awaitTask(ReportsService::getSalesMovementReport({}, {}, QStringList{"bank"}));
    ASSERT_EQ(byBank.rows.size(), 1);
    EXPECT_EQ(byBank.rows.first().invoiceNumber, "F");
}

// The report's invoices carry the pharmacy's running number (what the billing history shows): the
// cancelled, the follow-up and the removed orders keep their places in the count, though not listed.
TEST_F(ReportsTest, TheReportsInvoicesCarryThePharmacysRunningNumber)
{
    marchSales();
    const SalesMovementReportDataModel report = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}));
    QStringList numbers;
    for (const SalesMovementRowModel &row : report.rows)
        numbers << row.invoiceNumber + "=" + row.invoiceNo;
    EXPECT_EQ(numbers, (QStringList{"F=6", "E=5", "B=2", "A=1"}));
    const SalesReturnReportDataModel returns = awaitTask(ReportsService::getSalesReturnReport({}, {}, {}));
    ASSERT_EQ(returns.rows.size(), 1);
    EXPECT_EQ(returns.rows.first().invoiceNo, "5");
}

TEST_F(ReportsTest, EmployeeChartNetsReturnsAndListsTheReturnOnlyEmployeeLast)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    order("s1", "purchase", 100, "2024-03-01T09:00:00.000", {{"employee_id", "e1"}});
    order("s2", "purchase", 30, "2024-03-02T09:00:00.000", {{"employee_id", "e-unknown"}});
    order("r1", "return", 25, "2024-03-03T09:00:00.000", {{"employee_id", "e2"}});
    order("r2", "return", 10, "2024-03-03T10:00:00.000", {{"employee_id", "e1"}});
    const SalesMovementReportDataModel report = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}, false));
    EXPECT_EQ(report.employeeChart,
              (QList<SalesChartPointModel>{{"Salma", 90}, {"e-unknown", 30}, {"Omar", -25}}));
    EXPECT_TRUE(report.lines.isEmpty());
}

TEST_F(ReportsTest, LinesCarryTheReturnedValueOnTheFirstLineOfTheirProduct)
{
    product("P", "Panadol", 2);
    product("Q", "Brufen");
    order("S", "purchase", 65, "2024-03-01T10:00:00.000");
    line("l2", "S", "P", 20, 2, "2024-03-01T10:00:02.000");
    line("l1", "S", "P", 30, 3, "2024-03-01T10:00:01.000");
    line("l3", "S", "Q", 15, 1, "2024-03-01T10:00:03.000");
    order("R", "return", 27, "2024-04-02T10:00:00.000", {{"source_order_id", "S"}});
    line("rl1", "R", "P", 12, 1, "2024-04-02T10:00:00.000");
    line("rl2", "R", "Q", 15, 1, "2024-04-02T10:00:01.000");
    // A cancelled return of the same sale gives nothing back.
    order("R2", "return", 30, "2024-04-03T10:00:00.000", {{"source_order_id", "S"}, {"status", "cancelled"}});
    line("rl3", "R2", "P", 30, 3, "2024-04-03T10:00:00.000");

    const SalesMovementReportDataModel report = awaitTask(ReportsService::getSalesMovementReport(kMarch1, kMarch31, {}));
    ASSERT_EQ(report.lines.size(), 3);
    QList<double> returned;
    QList<double> sold;
    for (const SalesMovementLineModel &l : report.lines) {
        returned << l.returnedValue;
        sold << l.salePrice;
    }
    EXPECT_EQ(sold, (QList<double>{30, 20, 15}));
    EXPECT_EQ(returned, (QList<double>{12, 0, 15}));
    EXPECT_EQ(report.lines.first().productName, "Panadol");
    EXPECT_EQ(report.lines.first().barCode, "bc-P");
    EXPECT_MONEY(report.lines.first().costPrice, 6);
    ASSERT_EQ(report.rows.size(), 1);
    EXPECT_EQ(report.rows.first().itemName.split(", ").size(), 3);
    EXPECT_MONEY(report.rows.first().costPrice, 10);
}

// A report that reads the lines takes its invoices' item names and cost from them: the names in line
// order (an unnamed or removed product as the empty text) and the summed cost, the same as the invoice
// rows' own statement gives; an invoice without lines keeps "-" at no cost.
TEST_F(ReportsTest, InvoicesTakeTheirItemNamesAndCostFromTheLinesRead)
{
    product("P", "Panadol", 2);
    product("Q", "Brufen", 0.5);
    product("N", "", 4);
    order("S", "purchase", 70, "2024-03-02T10:00:00.000");
    line("s2", "S", "Q", 20, 2, "2024-03-02T10:00:02.000");
    line("s1", "S", "P", 30, 3, "2024-03-02T10:00:01.000");
    line("s3", "S", "N", 20, 1, "2024-03-02T10:00:03.000");
    line("s4", "S", "P", 10, 1, "2024-03-02T10:00:04.000");
    order("T", "purchase", 15, "2024-03-03T10:00:00.000");
    order("R", "return", 10, "2024-03-04T10:00:00.000");
    line("r1", "R", "gone", 10, 1, "2024-03-04T10:00:00.000");

    const SalesMovementReportDataModel withLines = awaitTask(ReportsService::getSalesMovementReport(kMarch1, kMarch31, {}));
    const SalesMovementReportDataModel without = awaitTask(ReportsService::getSalesMovementReport(kMarch1, kMarch31, {}, false));
    ASSERT_EQ(withLines.rows.size(), 3);
    ASSERT_EQ(without.rows.size(), 3);
    struct Case {
        const char *invoice;
        const char *names;
        double cost;
    };
    const QList<Case> cases{{"R", "", 0}, {"T", "-", 0}, {"S", "Panadol, Brufen, , Panadol", 13}};
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const SalesMovementRowModel &row = withLines.rows.at(i);
        EXPECT_EQ(row.invoiceNumber, cases.at(i).invoice);
        EXPECT_EQ(row.itemName, cases.at(i).names) << cases.at(i).invoice;
        EXPECT_MONEY(row.costPrice, cases.at(i).cost);
        // The rows' statement gives the same names, in the order it meets the lines, and cost.
        QStringList ours = row.itemName.split(QStringLiteral(", "));
        QStringList theirs = without.rows.at(i).itemName.split(QStringLiteral(", "));
        ours.sort();
        theirs.sort();
        EXPECT_EQ(ours, theirs) << cases.at(i).invoice;
        SalesMovementRowModel same = without.rows.at(i);
        same.itemName = row.itemName;
        EXPECT_MONEY(same.costPrice, row.costPrice);
        same.costPrice = row.costPrice;
        EXPECT_EQ(same, row);
    }
}

// Each product is read once for all its lines: every line shows what a join of the line with its
// live product record and live product gives (the name or "-", the code or "", the cost at today's unit
// cost), for a product without a name, removed, with its record removed, of another pharmacy, with a
// cost as text or only a plain cost, a line naming no record or one never written, and more products
// than one statement reads.
TEST_F(ReportsTest, EachLineShowsWhatAJoinWithItsLiveProductGives)
{
    product("P", "Panadol", 2);
    product("Q", "", 4);
    insert("products", {{"id", "p-W"}, {"name", QVariant()}, {"bar_code", QVariant()}});
    insert("organization_products", {{"id", "W"}, {"organization_id", kOrg}, {"product_id", "p-W"}, {"avg_cost_price", 1}});
    insert("organization_products", {{"id", "R"}, {"organization_id", kOrg}, {"product_id", "p-P"}, {"avg_cost_price", QVariant()},
                                     {"cost_price", 3}});
    insert("organization_products", {{"id", "S"}, {"organization_id", kOrg}, {"product_id", "p-P"}, {"avg_cost_price", 5},
                                     {"deleted_at", "2024-02-01T00:00:00.000"}});
    insert("products", {{"id", "p-T"}, {"name", "Gone"}, {"bar_code", "bc-T"}, {"deleted_at", "2024-02-01T00:00:00.000"}});
    insert("organization_products", {{"id", "T"}, {"organization_id", kOrg}, {"product_id", "p-T"}, {"avg_cost_price", 6}});
    insert("organization_products", {{"id", "U"}, {"organization_id", "another-org"}, {"product_id", "p-P"}, {"avg_cost_price", 7}});
    insert("organization_products", {{"id", "V"}, {"organization_id", kOrg}, {"product_id", "p-P"}, {"avg_cost_price", "2.5"}});
    order("S1", "purchase", 100, "2024-03-02T10:00:00.000");
    const QStringList named{"P", "Q", "W", "R", "S", "T", "U", "V", "missing", ""};
    for (int i = 0; i < named.size(); ++i)
        line(QStringLiteral("a%1").arg(i), "S1", named.at(i), 10, 1 + i, QStringLiteral("2024-03-02T10:00:%1.000").arg(i, 2, 10, QLatin1Char('0')));
    line("a-null", "S1", "P", 10, 2, "2024-03-02T10:00:59.000");
    exec("UPDATE order_items SET organization_product_id = NULL WHERE id = 'a-null'");
    order("S2", "purchase", 100, "2024-03-03T10:00:00.000");
    for (int i = 0; i < SalesReportQueries::kLineIdsPerStatement + 50; ++i) {
        const QString id = QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0'));
        product(id, "Item " + id, i);
        line("b" + id, "S2", id, 1, 2, "2024-03-03T10:00:00.000");
    }

    const SalesMovementReportDataModel report = awaitTask(ReportsService::getSalesMovementReport(kMarch1, kMarch31, {}));
    const syncdb::RowGrid joinedByHand = awaitTask(PowerSyncManager::db().getGrid(
        "SELECT CASE WHEN COALESCE(p.name, '') != '' THEN p.name ELSE '-' END, COALESCE(p.bar_code, ''), "
        "COALESCE(op.avg_cost_price, op.cost_price, 0) * CAST(COALESCE(oi.total_quantity, 0) AS REAL) FROM order_items oi "
        "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
        "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL ORDER BY oi.order_id, oi.created_at, oi.id"));
    ASSERT_EQ(report.lines.size(), joinedByHand.rowCount());
    for (qsizetype i = 0; i < joinedByHand.rowCount(); ++i) {
        const SalesMovementLineModel &l = report.lines.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(l.productName, joinedByHand.at(i, 0).toString());
        EXPECT_EQ(l.barCode, joinedByHand.at(i, 1).toString());
        EXPECT_EQ(l.costPrice, joinedByHand.at(i, 2).toDouble());
    }
    QStringList shown;
    for (qsizetype i = 0; i < named.size() + 1; ++i)
        shown << report.lines.at(i).productName + "|" + report.lines.at(i).barCode + "|" + QString::number(report.lines.at(i).costPrice);
    EXPECT_EQ(shown, (QStringList{"Panadol|bc-P|2", "-|bc-Q|8", "-||3", "Panadol|bc-P|12", "-||0", "-||36", "Panadol|bc-P|49",
                                  "Panadol|bc-P|20", "-||0", "-||0", "-||0"}));
    // The invoices' item names and cost, taken from the lines, are those of the rows' own statement.
    const SalesMovementReportDataModel without = awaitTask(ReportsService::getSalesMovementReport(kMarch1, kMarch31, {}, false));
    ASSERT_EQ(report.rows.size(), 2);
    for (qsizetype i = 0; i < report.rows.size(); ++i) {
        QStringList ours = report.rows.at(i).itemName.split(", ");
        QStringList theirs = without.rows.at(i).itemName.split(", ");
        ours.sort();
        theirs.sort();
        EXPECT_EQ(ours, theirs) << report.rows.at(i).invoiceNumber.toStdString();
        EXPECT_MONEY(report.rows.at(i).costPrice, without.rows.at(i).costPrice);
    }
}

// A long range is read a few days per statement: the month gives the same invoices in the same order,
// and the same lines, as all time over the same orders, orders on the edges of the spans and at the
// same moment included; all time, and a range open at one end, the same as one statement.
TEST_F(ReportsTest, ARangeReadInSpansOfDaysGivesTheInvoicesAndLinesOfOneStatement)
{
    marchSales();
    product("P", "Panadol", 2);
    order("H", "purchase", 11, "2024-03-05T23:59:59.999");
    order("I", "purchase", 12, "2024-03-06T00:00:00.000");
    order("M1", "purchase", 13, "2024-03-16T12:00:00.000");
    order("M2", "return", 14, "2024-03-16T12:00:00.000");
    order("J", "purchase", 15, "2024-03-31T23:59:00.000");
    const QStringList withLines{"A", "B", "H", "I", "M1", "M2", "J"};
    for (const QString &id : withLines) {
        line(id + "-2", id, "P", 4, 2, "2024-03-01T10:00:02.000");
        line(id + "-1", id, "P", 3, 1, "2024-03-01T10:00:01.000");
    }
    const SalesMovementReportDataModel all = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}));
    const SalesMovementReportDataModel month = awaitTask(ReportsService::getSalesMovementReport(kMarch1, kMarch31, {}));
    QStringList ids;
    for (const SalesMovementRowModel &row : month.rows)
        ids << row.invoiceNumber;
    EXPECT_EQ(ids, (QStringList{"J", "F", "M2", "M1", "E", "B", "I", "H", "A"}));
    EXPECT_EQ(month.rows, all.rows);
    EXPECT_EQ(month.lines.size(), 14);
    EXPECT_EQ(month.lines, all.lines);
    EXPECT_EQ(month.summary.invoicesCount, all.summary.invoicesCount);

    // All time is read in spans from the first order's day to the last: the same invoices in the same
    // order as the rows' one statement, times that name no day (before every day, after every day, or
    // none) and orders months apart included.
    order("K", "purchase", 16, "2023-11-02T08:00:00.000");
    order("L", "return", 17, "2024-07-30T08:00:00.000");
    order("N1", "purchase", 18, "later");
    order("N2", "purchase", 19, "");
    order("N3", "purchase", 20, "1999");
    line("K-1", "K", "P", 3, 1, "2023-11-02T08:00:00.000");
    const QList<SalesMovementRowModel> one = awaitTask(_SalesReportsService::_getSalesMovementRows({}, {}, {}, true));
    ASSERT_EQ(one.size(), 14);
    EXPECT_EQ(one.first().invoiceNumber, "N1");
    EXPECT_EQ(awaitTask(ReportsService::getSalesMovementReport({}, {}, {}, false)).rows, one);
    const SalesMovementReportDataModel spans = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}));
    QStringList spanIds, oneIds;
    for (const SalesMovementRowModel &row : spans.rows)
        spanIds << row.invoiceNumber;
    for (const SalesMovementRowModel &row : one)
        oneIds << row.invoiceNumber;
    EXPECT_EQ(spanIds, oneIds);
    EXPECT_EQ(spans.lines.size(), 15);
    // Open at one end only: from a day on, and up to one.
    const SalesMovementReportDataModel since = awaitTask(ReportsService::getSalesMovementReport(kMarch1, {}, {}, false));
    EXPECT_EQ(since.rows, one.mid(0, 11));
    const SalesMovementReportDataModel until = awaitTask(ReportsService::getSalesMovementReport({}, kMarch31, {}, false));
    EXPECT_EQ(until.rows, one.mid(2));
}

// A screen shows the newest invoices while it reads the figures and every invoice: together the three
// reads are the whole report, the newest invoices its first ones with their own lines, for all time,
// a range open at one end, a closed range and a payment filter.
TEST_F(ReportsTest, TheNewestInvoicesTheFiguresAndEveryInvoiceAreTheWholeReport)
{
    employee("e1", "Salma");
    product("P", "Panadol", 2);
    const int n = _SalesReportsService::kFirstInvoices + 15;
    for (int i = 0; i < n; ++i) {
        const QString id = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
        // Two invoices a day, the same time for a pair of them, every seventh a return.
        const QString at = QDate(2024, 3, 1).addDays(i / 2).toString("yyyy-MM-dd") + QStringLiteral("T10:00:00.000");
        order(id, i % 7 == 3 ? "return" : "purchase", 10 + i, at, {{"employee_id", i % 2 ? "e1" : ""}});
        line(id + "-1", id, "P", 4 + i, 2, at);
        if (i % 2 == 0)
            payment("pay-" + id, id, i % 4 == 0 ? "cash" : "bank", 5);
    }
    order("late", "purchase", 7, "later");
    order("none", "purchase", 8, "");
    struct Case {
        const char *name;
        std::optional<QDate> from, to;
        std::optional<QStringList> tokens;
    };
    const QList<Case> cases{{"all time", {}, {}, {}},
                            {"from a day on", QDate(2024, 3, 5), {}, {}},
                            {"a closed range", QDate(2024, 3, 2), QDate(2024, 4, 20), {}},
                            {"paid in cash", {}, {}, QStringList{"cash"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SalesMovementReportDataModel whole = awaitTask(ReportsService::getSalesMovementReport(c.from, c.to, c.tokens));
        const SalesMovementReportDataModel first = awaitTask(ReportsService::getSalesMovementFirstRows(c.from, c.to, c.tokens));
        const SalesMovementReportDataModel figures = awaitTask(ReportsService::getSalesMovementFigures(c.from, c.to, c.tokens));
        const SalesMovementReportDataModel rest = awaitTask(ReportsService::getSalesMovementInvoices(c.from, c.to, c.tokens));
        ASSERT_GT(whole.rows.size(), 0);
        EXPECT_EQ(first.rows, whole.rows.mid(0, _SalesReportsService::kFirstInvoices));
        QList<SalesMovementLineModel> newestLines;
        for (const SalesMovementLineModel &l : whole.lines)
            if (std::any_of(first.rows.begin(), first.rows.end(), [&](const SalesMovementRowModel &r) { return r.invoiceNumber == l.orderId; }))
                newestLines.append(l);
        EXPECT_EQ(first.lines, newestLines);
        EXPECT_EQ(figures.summary, whole.summary);
        EXPECT_EQ(figures.paymentTotals, whole.paymentTotals);
        EXPECT_EQ(figures.bankSlices, whole.bankSlices);
        EXPECT_EQ(figures.employeeChart, whole.employeeChart);
        EXPECT_EQ(figures.dailySeries, whole.dailySeries);
        EXPECT_TRUE(figures.rows.isEmpty());
        EXPECT_EQ(rest.rows, whole.rows);
        EXPECT_EQ(rest.lines, whole.lines);
        // The journal the reads made span by span is the one of the whole's invoices and lines.
        ASSERT_TRUE(whole.journal && rest.journal);
        EXPECT_EQ(*whole.journal, SalesJournalEntry::build(whole.rows, whole.lines));
        EXPECT_EQ(*rest.journal, *whole.journal);
        const SalesMovementReportDataModel bare = awaitTask(ReportsService::getSalesMovementInvoices(c.from, c.to, c.tokens, false));
        ASSERT_TRUE(bare.journal);
        EXPECT_EQ(*bare.journal, SalesJournalEntry::build(bare.rows, {}));
    }
    // Without lines, the invoices take their item names from their own statement, as the whole's do.
    EXPECT_EQ(awaitTask(ReportsService::getSalesMovementFirstRows({}, {}, {}, false)).rows,
              awaitTask(ReportsService::getSalesMovementReport({}, {}, {}, false)).rows.mid(0, _SalesReportsService::kFirstInvoices));
}

// The item names and the cost of each invoice are read from indexes alone: the line and product
// cost lookups of a month's invoices never fetch a table row.
TEST_F(ReportsTest, TheInvoiceRowsReadTheLinesAndTheirCostsFromIndexesAlone)
{
    QVariantList params;
    const QString sales = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, kMarch1, kMarch31, "purchase", "o", {});
    const QString returns = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, kMarch1, kMarch31, "return", "o", {});
    QStringList plan;
    for (const syncdb::Row &row : awaitTask(PowerSyncManager::db().getAll(
             "EXPLAIN QUERY PLAN " + SalesReportQueries::buildSalesMovementRows(sales, returns), params)))
        plan << row.value("detail").toString();
    for (const QString &step : plan)
        if (step.contains("order_items") || step.contains("organization_products"))
            EXPECT_TRUE(step.contains("COVERING INDEX")) << step.toStdString();
    EXPECT_TRUE(plan.join('\n').contains("order_items AS __coi USING COVERING INDEX order_items_order"));
    // The lines under the invoices, and what came back of them, fetch no line's row either.
    const auto [linesSql, lineParams] = SalesReportQueries::salesMovementLines({"A", "B"}).first();
    QStringList linePlan;
    for (const syncdb::Row &row : awaitTask(PowerSyncManager::db().getAll("EXPLAIN QUERY PLAN " + linesSql, lineParams)))
        linePlan << row.value("detail").toString();
    for (const QString &step : linePlan)
        if (step.contains("order_items"))
            EXPECT_TRUE(step.contains("COVERING INDEX order_items_order")) << step.toStdString();
    EXPECT_TRUE(linePlan.join('\n').contains("order_items AS oi USING COVERING INDEX order_items_order"));
}

TEST(SalesMovementLines, IdsGoFourHundredToAStatementEachBoundTwice)
{
    QStringList ids;
    for (int i = 0; i < 450; ++i)
        ids << QStringLiteral("order-%1").arg(i);
    const auto statements = SalesReportQueries::salesMovementLines(ids);
    ASSERT_EQ(statements.size(), 2);
    EXPECT_EQ(statements.at(0).second.size(), 800);
    EXPECT_EQ(statements.at(1).second.size(), 100);
    EXPECT_EQ(statements.at(1).second.at(0), "order-400");
    EXPECT_EQ(statements.at(1).second.at(50), "order-400");
    EXPECT_EQ(statements.at(0).first.count('?'), 800);
    EXPECT_TRUE(SalesReportQueries::salesMovementLines({}).isEmpty());
}

TEST(SalesBankSlices, SplitTheNetBankTotalAmongTheWallets)
{
    const QMap<QString, QStringList> accounts{{"bank-one", {"acc-one"}}, {"bank-two", {"acc-a", "acc-b"}}};
    const QHash<QString, QString> labels{{"acc-one", "Quds — Main"}, {"bank-two", "Arab Bank"}, {"acc-a", "Arab — A"}};
    using Raw = QList<std::pair<QString, double>>;
    struct Case {
        const char *name;
        Raw raw;
        double net;
        QList<SalesBankSliceModel> expected;
    };
    const QList<Case> cases{
        {"account and legacy bank order", {{"acc-a", 100}}, 150,
         {{"acc-a", "Arab — A", 100}, {SalesBankSliceModel::kUnattributedKey, "", 50}}},
        {"a one-account bank joins its account", {{"bank-one", 40}, {"acc-one", 60}}, 100, {{"acc-one", "Quds — Main", 100}}},
        {"a two-account bank keeps its slice", {{"acc-b", 10}, {"bank-two", 40}}, 50,
         {{"bank-two", "Arab Bank", 40}, {"acc-b", "", 10}}},
        {"only unattributed money gives none", {{"", 50}}, 50, {}},
        {"returns above sales stay negative", {{"acc-a", -30}}, -30, {{"acc-a", "Arab — A", -30}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(_SalesReportsService::_bankSlices(c.raw, accounts, labels, c.net), c.expected) << c.name;
}

TEST_F(ReportsTest, BankBreakdownFollowsTheLedgerRowOfEachPayment)
{
    bank("bank-a", "Arab Bank");
    account("acc-a1", "bank-a", kOrg, 1, "Main");
    account("acc-a2", "bank-a", kOrg, 1, "Savings");
    order("s1", "purchase", 100, "2024-03-01T09:00:00.000");
    payment("pay-1", "s1", "bank", 100);
    exec("INSERT INTO ledger_entries (id, organization_id, wallet_kind, organization_bank_id, direction, amount, source_type, "
         "source_id, created_at) VALUES ('le-1', ?, 'bank', 'acc-a1', 'in', 100, 'Payment', 'pay-1', '2024-03-01')",
         {kOrg});
    order("s2", "purchase", 50, "2024-03-02T09:00:00.000", {{"payment_status", "completed"}, {"payment_method", "bank_check"}});
    const SalesMovementReportDataModel report = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}, false));
    EXPECT_MONEY(report.paymentTotals.bankTotal, 150);
    ASSERT_EQ(report.bankSlices.size(), 2);
    EXPECT_EQ(report.bankSlices.at(0).key, "acc-a1");
    EXPECT_EQ(report.bankSlices.at(0).label, "Arab Bank — Main");
    EXPECT_TRUE(report.bankSlices.at(1).isUnattributed());
    EXPECT_MONEY(report.bankSlices.at(1).amount, 50);
    // A net bank total within the tolerance gives no slices, without a query.
    EXPECT_TRUE(awaitTask(_SalesReportsService::_getSalesMovementBankBreakdown({}, {}, {}, 0.004)).isEmpty());
}

TEST(SalesChartPoints, NetByLabelKeepsFirstSeenOrder)
{
    const QList<SalesChartPointModel> sales{{"a", 10}, {"b", 5}, {"a", 12}};
    const QList<SalesChartPointModel> returns{{"c", 3}, {"b", 1}};
    EXPECT_EQ(SalesChartPointModel::netByLabel(sales, returns),
              (QList<SalesChartPointModel>{{"a", 12}, {"b", 4}, {"c", -3}}));
    const QList<QVariantMap> salesRows{{{"bank_key", " k1 "}, {"bank_total", "40"}}, {{"bank_total", 5}}};
    const QList<QVariantMap> returnRows{{{"bank_key", "k1"}, {"bank_total", 10}}, {{"bank_key", "k2"}, {"bank_total", "x"}}};
    const auto totals = SalesBankSliceModel::netRawKeyTotals(salesRows, returnRows);
    EXPECT_EQ(totals, (QList<std::pair<QString, double>>{{"k1", 30}, {"", 5}, {"k2", 0}}));
}

TEST(SalesPaymentMethods, MinusAndClampedAtZero)
{
    const SalesPaymentMethodsModel net = SalesPaymentMethodsModel{10, 5, 0, 2}.minus({20, 1, 0, 2});
    EXPECT_EQ(net, (SalesPaymentMethodsModel{-10, 4, 0, 0}));
    EXPECT_EQ(net.clampedAtZero(), (SalesPaymentMethodsModel{0, 4, 0, 0}));
}

TEST(SalesJournal, LinesThenTheSummaryOfEachInvoice)
{
    SalesMovementRowModel a;
    a.invoiceNumber = "A";
    SalesMovementRowModel b;
    b.invoiceNumber = "B";
    SalesMovementRowModel r;
    r.invoiceNumber = "R";
    r.isReturn = true;
    SalesMovementLineModel a1;
    a1.orderId = "A";
    a1.returnedValue = 12;
    SalesMovementLineModel a2;
    a2.orderId = "A";
    a2.returnedValue = 3;
    SalesMovementLineModel r1;
    r1.orderId = "R";
    r1.returnedValue = 5;
    SalesMovementLineModel orphan;
    orphan.orderId = "Z";
    const QList<SalesJournalEntry> journal = SalesJournalEntry::build({a, b, r}, {a1, orphan, r1, a2});
    QStringList shape;
    for (const SalesJournalEntry &e : journal)
        shape << e.row.invoiceNumber + (e.isSummary() ? QStringLiteral("=%1").arg(e.lineCount) : QStringLiteral("-"));
    EXPECT_EQ(shape, (QStringList{"A-", "A-", "A=2", "B=0", "R-", "R=1"}));
    EXPECT_EQ(journal.at(0).returnedValue(), 12);
    EXPECT_EQ(journal.at(2).returnedValue(), 15);
    EXPECT_EQ(journal.at(3).returnedValue(), 0);
    EXPECT_FALSE(journal.at(4).returnedValue().has_value());
    EXPECT_FALSE(journal.at(5).returnedValue().has_value());
}

// The report's statements sum each order's payment legs in one grouped pass; every order's buckets,
// paid amount and method totals equal those of the per-order payment fragments.
TEST_F(ReportsTest, GroupedLegsGiveThePerOrderBucketsAndTotals)
{
    struct Leg {
        const char *type;
        double amount;
        const char *direction;
        QVariant discount;
        bool deleted;
    };
    struct Case {
        const char *id;
        const char *type;
        double total;
        const char *status;
        const char *method;
        QList<Leg> legs;
    };
    const QList<Case> cases{
        {"legacy-cash", "purchase", 50, "completed", "cash", {}},
        {"legacy-bank", "purchase", 40, "Completed", "BANK_TRANSFER", {}},
        {"legacy-check", "purchase", 30, "completed", "bank_check", {}},
        {"legacy-pending", "purchase", 25, "pending", "cash", {}},
        {"only-deleted-leg", "purchase", 20, "completed", "cash", {{"cash", 20, "in", {}, true}}},
        {"mixed", "purchase", 100, "completed", "cash",
         {{"cash", 30, "in", {}, false}, {"bank", 25, "in", 5, false}, {"bank_check", 15, "in", {}, false},
          {"check", 10, "in", {}, false}, {"bank_transfer", 5, "in", {}, false}}},
        {"refund-leg", "purchase", 60, "", "", {{"cash", 70, "in", {}, false}, {"cash", 10, "return", {}, false}}},
        {"almost-paid", "purchase", 10.004, "", "", {{"cash", 10, "in", {}, false}}},
        {"tiny-debt", "purchase", 10.006, "", "", {{"cash", 10, "in", {}, false}}},
        {"overpaid", "purchase", 10, "", "", {{"bank", 12, "in", {}, false}}},
        {"unknown-type", "purchase", 15, "", "", {{"voucher", 5, "in", {}, false}}},
        {"return-back", "return", 20, "", "", {{"cash", 20, "return", {}, false}}},
        {"return-unpaid", "return", 30, "completed", "bank", {}},
        {"return-wrong-way", "return", 20, "", "", {{"bank", 5, "in", {}, false}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        order(c.id, c.type, c.total, "2024-03-05T10:00:00.000",
              {{"payment_status", c.status}, {"payment_method", c.method}});
        for (const Leg &leg : c.legs) {
            const QString id = QStringLiteral("leg-%1").arg(++n);
            payment(id, c.id, leg.type, leg.amount, leg.direction);
            exec("UPDATE payments SET discount = ?, deleted_at = ? WHERE id = ?",
                 {leg.discount, leg.deleted ? QVariant("2024-03-06T00:00:00.000") : QVariant(), id});
        }
    }

    for (const char *type : {"purchase", "return"}) {
        SCOPED_TRACE(type);
        QVariantList params;
        const QString clause =
            *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, kMarch1, kMarch31, type, "o", std::nullopt);
        const QString reference =
            "SELECT CAST(o.id AS TEXT) AS id, " + PaymentMethodMatch::bucketsTokenSql() + " AS token, " +
            PaymentMethodMatch::paidSql("o") + " AS paid, " + PaymentMethodMatch::cashAmountSql("o") + " AS cash, " +
            PaymentMethodMatch::bankAmountSql("o") + " AS bank, " + PaymentMethodMatch::checkAmountSql("o") + " AS chk, " +
            PaymentMethodMatch::debtAmountSql("o") + " AS debt FROM orders o " + clause;
        double cash = 0, bank = 0, check = 0, debt = 0;
        QMap<QString, std::pair<QString, double>> expected;
        for (const syncdb::Row &row : rows(reference, params)) {
            expected.insert(row.value("id").toString(), {row.value("token").toString(), row.value("paid").toDouble()});
            cash += row.value("cash").toDouble();
            bank += row.value("bank").toDouble();
            check += row.value("chk").toDouble();
            debt += row.value("debt").toDouble();
        }
        ASSERT_FALSE(expected.isEmpty());

        QVariantList rowParams = params;
        rowParams.append(params);
        QMap<QString, std::pair<QString, double>> got;
        for (const syncdb::Row &row : rows(SalesReportQueries::buildSalesMovementRows(clause, clause), rowParams))
            got.insert(row.value("invoice_number").toString(),
                       {row.value("payment_type").toString(), row.value("paid_amount").toDouble()});
        EXPECT_EQ(got, expected);

        const syncdb::Rows totals = rows(SalesReportQueries::buildSalesMovementPaymentMethods(clause), params);
        ASSERT_EQ(totals.size(), 1);
        EXPECT_DOUBLE_EQ(totals.first().value("cash_total").toDouble(), cash);
        EXPECT_DOUBLE_EQ(totals.first().value("bank_total").toDouble(), bank);
        EXPECT_DOUBLE_EQ(totals.first().value("check_total").toDouble(), check);
        EXPECT_DOUBLE_EQ(totals.first().value("debit_total").toDouble(), debt);
    }
}

// Every invoice's lines of all time, read a span of days at a time and made records span by span,
// are those of one grid of every line made records in one pass, and the invoices take the same item
// names and cost: months of orders, lines at the same moment, without a time, with a zone, a product
// twice in an order and returns of some sales.
TEST_F(ReportsTest, LinesMadeSpanBySpanAreThoseOfOnePassOverEveryLine)
{
    product("P", "Panadol", 2);
    product("Q", "Brufen", 0.5);
    product("N", "", 4);
    const QStringList products{"P", "Q", "N"};
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString day = QDate(2024, 1, 1).addDays(i * 3).toString("yyyy-MM-dd");
        order(id, "purchase", 30 + i, day + "T10:00:00.000");
        const QStringList times{day + "T10:00:01.000", day + "T10:00:01.000", "", day + "T07:00:00.000Z"};
        for (int k = 0; k < 1 + i % 4; ++k)
            line(QStringLiteral("%1-%2").arg(id).arg((k * 7) % 4), id, products.at((i + k) % 3), 10 + k, 1 + k, times.at(k));
        if (i % 5 == 0)
            line(id + "-again", id, products.at(i % 3), 5, 1, day + "T10:00:09.000");
        if (i % 6 == 1) {
            order(id + "-r", "return", 10, day + "T12:00:00.000", {{"source_order_id", id}});
            line(id + "-r1", id + "-r", products.at(i % 3), 10, 1, day + "T12:00:00.000");
        }
    }
    const SalesMovementReportDataModel whole = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}));
    ASSERT_EQ(whole.rows.size(), 70);
    QStringList ids;
    for (const SalesMovementRowModel &row : whole.rows)
        ids << row.invoiceNumber;
    SalesLineGrids grids = awaitTask(_SalesReportsService::_getSalesMovementLineGrids(ids));
    QList<SalesMovementRowModel> invoices = awaitTask(_SalesReportsService::_getSalesMovementRows({}, {}, {}, false));
    const QList<SalesMovementLineModel> onePass = _SalesReportsService::_linesWithItems(std::move(grids), invoices);
    ASSERT_GT(onePass.size(), 150);
    EXPECT_EQ(whole.lines, onePass);
    EXPECT_EQ(whole.rows, invoices);
    double returned = 0;
    for (const SalesMovementLineModel &l : whole.lines)
        returned += l.returnedValue;
    EXPECT_GT(returned, 0);
}

// Lines in the order of _linesOf, no order's lines in two parts, merge into that order.
TEST(SalesMovementLines, PartsMergeByOrderKeepingEachOrdersLines)
{
    const auto lineOf = [](const char *order, double price) {
        SalesMovementLineModel l;
        l.orderId = order;
        l.salePrice = price;
        return l;
    };
    std::vector<QList<SalesMovementLineModel>> parts{{lineOf("B", 1), lineOf("B", 2), lineOf("D", 3)},
                                                     {},
                                                     {lineOf("A", 4), lineOf("C", 5), lineOf("C", 6)},
                                                     {lineOf("E", 7)}};
    QStringList shape;
    for (const SalesMovementLineModel &l : _SalesReportsService::_mergedLines(parts))
        shape << l.orderId + QString::number(l.salePrice);
    EXPECT_EQ(shape, (QStringList{"A4", "B1", "B2", "C5", "C6", "D3", "E7"}));
    EXPECT_TRUE(_SalesReportsService::_mergedLines({}).isEmpty());
}

// A journal of many invoices (written in parts side by side) holds, for each invoice in order, its
// lines in the order given and then its summary, as one walk over the lines per invoice gives them.
TEST(SalesJournal, ManyInvoicesEachWithItsLinesInOrder)
{
    QList<SalesMovementRowModel> rows;
    QList<SalesMovementLineModel> lines;
    for (int i = 0; i < 20000; ++i) {
        SalesMovementRowModel row;
        row.invoiceNumber = QStringLiteral("I%1").arg((i * 7919) % 20000);
        row.isReturn = i % 9 == 0;
        rows.append(row);
        for (int k = 0; k < i % 4; ++k) {
            SalesMovementLineModel line;
            line.orderId = row.invoiceNumber;
            line.salePrice = k;
            line.returnedValue = i % 3;
            lines.append(line);
        }
    }
    std::mt19937 shuffle(3);
    std::shuffle(lines.begin(), lines.end(), shuffle);
    QHash<QString, QList<SalesMovementLineModel>> byInvoice;
    for (const SalesMovementLineModel &l : lines)
        byInvoice[l.orderId].append(l);
    QList<SalesJournalEntry> expected;
    for (const SalesMovementRowModel &row : rows) {
        double returned = 0;
        for (const SalesMovementLineModel &l : byInvoice.value(row.invoiceNumber)) {
            expected.append(SalesJournalEntry{row, l, 0, 0});
            returned += l.returnedValue;
        }
        expected.append(SalesJournalEntry{row, std::nullopt, int(byInvoice.value(row.invoiceNumber).size()), returned});
    }
    EXPECT_EQ(SalesJournalEntry::build(rows, lines), expected);
}

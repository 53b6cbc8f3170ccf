// The products sold without a stamped cost, and the per-item profitability.

#include "profit_fixture.h"

#include "services/reports/profitability_report_service.h"
#include "services/reports_service.h"

namespace {
const QString kDay = QStringLiteral("2024-03-05T10:00:00.000");
ItemWithoutCostRowModel rowOf(const QList<ItemWithoutCostRowModel> &rows, const QString &op)
{
    for (const ItemWithoutCostRowModel &row : rows)
        if (row.organizationProductId == op)
            return row;
    ADD_FAILURE() << "no row for " << op.toStdString();
    return {};
}
} // namespace

class ItemsWithoutCostTest : public ProfitTest {
protected:
    static void sale(const QString &orderId, const QString &op, double total, double qty, std::optional<double> unitCost,
                     const QString &at = kDay, const QString &type = "purchase")
    {
        order(orderId, type, total, at);
        costedLine(orderId, op, total, qty, unitCost);
    }
};

TEST_F(ItemsWithoutCostTest, EveryLineCostedGivesNoRows)
{
    product("P", "Panadol");
    sale("s1", "P", 10, 1, 4);
    EXPECT_TRUE(awaitTask(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt)).isEmpty());
}

TEST_F(ItemsWithoutCostTest, RowsFoldLinesAndSayWhyTheCostIsMissing)
{
    // Awaiting: bought at a known cost, sold before the cost was stamped.
    product("A", "Amoxil");
    intake("A", 5, 10, "2024-03-01T10:00:00.000");
    sale("sa", "A", 30, 2, std::nullopt);
    departure("A", 2, "sa", kDay);
    // No source: sold at zero stock, nothing priced since.
    product("B", "Brufen");
    sale("sb", "B", 20, 1, std::nullopt);
    departure("B", 1, "sb", kDay);
    // Sold at zero stock, a priced purchase followed: the waiting units are costed from it.
    product("C", "Cataflam");
    sale("sc", "C", 15, 1, std::nullopt);
    departure("C", 1, "sc", kDay);
    intake("C", 4, 6, "2024-03-09T10:00:00.000");
    // The only intake had no cost: three lines in two invoices, past its stock, one refund.
    product("D", "Dolo");
    intake("D", 1, QVariant(), "2024-03-01T10:00:00.000");
    order("sd1", "purchase", 20, kDay);
    costedLine("sd1", "D", 8, 1, std::nullopt);
    costedLine("sd1", "D", 8, 1, std::nullopt);
    departure("D", 2, "sd1", kDay);
    sale("sd2", "D", 8, 1, std::nullopt, "2024-03-06T10:00:00.000");
    departure("D", 1, "sd2", "2024-03-06T10:00:00.000");
    sale("rd", "D", 8, 1, std::nullopt, "2024-03-07T10:00:00.000", "return");
    intake("D", 1, QVariant(), "2024-03-07T10:00:00.000", {{"description", "rd"}});
    // A product deleted from the catalogue.
    insert("organization_products", {{"id", "E"}, {"organization_id", kOrg}, {"product_id", "p-E"}, {"deleted_at", kDay}});
    sale("se", "E", 5, 1, std::nullopt);

    const QList<ItemWithoutCostRowModel> rows = awaitTask(ReportsService::getItemsWithoutCost(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.first().organizationProductId, "A"); // the largest amount first
    struct Expect {
        QString op;
        ItemCostGapKind kind;
        int lines, invoices;
        double amount, onHand;
    };
    for (const Expect &e : {Expect{"A", ItemCostGapKind::awaitingCost, 1, 1, 30, 3},
                            Expect{"B", ItemCostGapKind::noCostSource, 1, 1, 20, -1},
                            Expect{"C", ItemCostGapKind::awaitingCost, 1, 1, 15, 3},
                            Expect{"D", ItemCostGapKind::noCostSource, 4, 3, 16, -1},
                            Expect{"E", ItemCostGapKind::noCostSource, 1, 1, 5, 0}}) {
        const ItemWithoutCostRowModel row = rowOf(rows, e.op);
        EXPECT_EQ(row.gapKind, e.kind) << e.op.toStdString();
        EXPECT_EQ(row.lineCount, e.lines) << e.op.toStdString();
        EXPECT_EQ(row.invoiceCount, e.invoices) << e.op.toStdString();
        EXPECT_MONEY(row.amountWithoutCost, e.amount);
        EXPECT_MONEY(row.onHand, e.onHand);
    }
    EXPECT_MONEY(rowOf(rows, "D").unitsWithoutCost, 2);
    EXPECT_EQ(rowOf(rows, "A").productName, "Amoxil");
    EXPECT_TRUE(rowOf(rows, "A").canOpenCostSource());
    EXPECT_TRUE(rowOf(rows, "E").productName.isEmpty());
    EXPECT_FALSE(rowOf(rows, "E").canOpenCostSource());
}

// Only the products of an order that hold a line without a stamped cost are listed, each with all
// its lines of that order: a costed product beside them stays out, a product costed on one of its two
// lines counts the other's units and amount.
TEST_F(ItemsWithoutCostTest, AnOrderListsOnlyItsProductsWithALineWithoutCost)
{
    for (const char *op : {"A", "B", "C"})
        product(op, op);
    order("m1", "purchase", 45, kDay);
    costedLine("m1", "A", 10, 1, 4);
    costedLine("m1", "B", 20, 2, std::nullopt);
    costedLine("m1", "C", 6, 1, 3);
    costedLine("m1", "C", 9, 1, std::nullopt);
    sale("m2", "A", 12, 1, 4);
    const QList<ItemWithoutCostRowModel> rows = awaitTask(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt));
    ASSERT_EQ(rows.size(), 2);
    struct Expect {
        QString op;
        int lines;
        double units, amount;
    };
    for (const Expect &e : {Expect{"B", 1, 2, 20}, Expect{"C", 2, 1, 9}}) {
        const ItemWithoutCostRowModel row = rowOf(rows, e.op);
        EXPECT_EQ(row.lineCount, e.lines) << e.op.toStdString();
        EXPECT_EQ(row.invoiceCount, 1) << e.op.toStdString();
        EXPECT_MONEY(row.unitsWithoutCost, e.units);
        EXPECT_MONEY(row.amountWithoutCost, e.amount);
    }
}

TEST_F(ItemsWithoutCostTest, MoreThanAHundredProductsStayUnclassified)
{
    for (int i = 0; i < 101; ++i) {
        const QString op = QStringLiteral("op%1").arg(i);
        intake(op, 2, 5, "2024-03-01T10:00:00.000");
        sale("s" + op, op, 10 + i, 1, std::nullopt);
        departure(op, 1, "s" + op, kDay);
    }
    const QList<ItemWithoutCostRowModel> rows = awaitTask(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt));
    ASSERT_EQ(rows.size(), 101);
    for (const ItemWithoutCostRowModel &row : rows)
        EXPECT_EQ(row.gapKind, ItemCostGapKind::unknown);
    exec("DELETE FROM orders WHERE id = 'sop0'");
    for (const ItemWithoutCostRowModel &row : awaitTask(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt)))
        EXPECT_EQ(row.gapKind, ItemCostGapKind::awaitingCost);
}

TEST(ItemsWithoutCostKinds, ApplyingKindsKeepsTheOrder)
{
    QList<ItemWithoutCostRowModel> rows(3);
    rows[0].organizationProductId = "x";
    rows[1].organizationProductId = "y";
    rows[2].organizationProductId = "z"; // no unpriced orders: stays unknown
    const QHash<QString, QSet<QString>> orders{{"x", {"o1", "o2"}}, {"y", {"o3"}}};
    FifoCogsService::Replays replays;
    replays["x"]["o1"] = {1, 5};
    replays["x"]["o2"] = {0, 0};
    replays["y"]["o3"] = {2, 8};
    const QList<ItemWithoutCostRowModel> kinds = _ProfitabilityReportService::applyGapKinds(rows, orders, replays);
    EXPECT_EQ(kinds.at(0).gapKind, ItemCostGapKind::noCostSource);
    EXPECT_EQ(kinds.at(1).gapKind, ItemCostGapKind::awaitingCost);
    EXPECT_EQ(kinds.at(2).gapKind, ItemCostGapKind::unknown);
}

class PerItemTest : public ItemsWithoutCostTest {};

TEST_F(PerItemTest, DiscountsSpreadOverTheLinesAndCostsComeFromTheStamps)
{
    product("A", "Amoxil");
    product("B", "Brufen");
    product("C", "Cataflam");
    order("s1", "purchase", 90, kDay, {{"discount", 10}});
    costedLine("s1", "A", 60, 3, 10);
    costedLine("s1", "B", 40, 2, 15);
    order("r1", "return", 90, "2024-03-06T10:00:00.000", {{"discount", 10}});
    costedLine("r1", "A", 60, 3, 10);
    costedLine("r1", "B", 40, 2, 15);
    order("s2", "purchase", 50, "2024-03-07T10:00:00.000");
    costedLine("s2", "A", 50, 2, 10);
    costedLine("s2", "C", 30, 1, std::nullopt);
    order("s3", "purchase", 20, "2024-03-08T10:00:00.000");
    costedLine("s3", "B", 20, 1, 15);
    order("t1", "transfer", 99, "2024-03-08T10:00:00.000");
    costedLine("t1", "C", 99, 1, 1);
    costedLine("t1", "Z", 99, 1, 1); // only in an order of another type: no row

    const PerItemProfitReportData data = awaitTask(ReportsService::getPerItemProfitabilityReport(std::nullopt, std::nullopt));
    ASSERT_EQ(data.rows.size(), 3);
    QHash<QString, PerItemProfitRowModel> byOp;
    for (const PerItemProfitRowModel &row : data.rows)
        byOp.insert(row.opId, row);
    const PerItemProfitRowModel a = byOp.value("A");
    EXPECT_MONEY(a.allocatedDiscount, 6 - 6);
    EXPECT_EQ(a.invoiceCount, 2);
    EXPECT_MONEY(a.soldQty, 5);
    EXPECT_MONEY(a.returnedQty, 3);
    EXPECT_MONEY(a.netRevenue, 50);
    EXPECT_MONEY(a.returnedValue, 60);
    EXPECT_MONEY(a.netCost, 20);
    EXPECT_MONEY(a.grossProfit, 30);
    EXPECT_MONEY(*a.profitMargin(), 60);
    const PerItemProfitRowModel b = byOp.value("B");
    EXPECT_MONEY(b.netRevenue, 20);
    EXPECT_MONEY(b.grossProfit, 5);
    const PerItemProfitRowModel c = byOp.value("C");
    EXPECT_EQ(c.linesWithoutCost, 1);
    // Its margin is its costed part's: 98 of the 99 sold with a cost, the 30 without one left out.
    EXPECT_MONEY(*c.profitMargin(), 98.0 / 99 * 100);
    EXPECT_MONEY(c.netCost, 1); // the other order type's cost counts where the product has a row
    EXPECT_EQ(data.rows.first().opId, "C"); // 98 of profit on the order of another type
    EXPECT_EQ(data.summary.itemsWithoutCost, 1);
    EXPECT_EQ(data.summary.linesWithoutCost, 1);
    EXPECT_MONEY(data.summary.revenueWithoutCost, 30);

    // The shares of each invoice alone: 6 and 4, and −6 and −4 on the return.
    struct Case {
        QDate day;
        double a, b;
    };
    for (const Case &k : {Case{QDate(2024, 3, 5), 6, 4}, Case{QDate(2024, 3, 6), -6, -4}}) {
        const PerItemProfitReportData one = awaitTask(ReportsService::getPerItemProfitabilityReport(k.day, k.day));
        QHash<QString, double> shares;
        for (const PerItemProfitRowModel &row : one.rows)
            shares.insert(row.opId, row.allocatedDiscount);
        EXPECT_MONEY(shares.value("A"), k.a);
        EXPECT_MONEY(shares.value("B"), k.b);
    }
    // Sold and fully returned: no margin.
    const PerItemProfitReportData both = awaitTask(ReportsService::getPerItemProfitabilityReport(QDate(2024, 3, 5), QDate(2024, 3, 6)));
    for (const PerItemProfitRowModel &row : both.rows)
        EXPECT_FALSE(row.profitMargin()) << row.opId.toStdString();
}

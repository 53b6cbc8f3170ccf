// The costed sale lines and the profit bundle of a period.

#include "views/reports/widgets/profit_breakdown_sections.h"
#include "profit_fixture.h"

#include <tuple>

#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/profitability_report_queries.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports_service.h"

namespace {
// The period is 30 days and stops a day short of the month, so that an order at midnight on the
// 31st lies just outside it.
const QDate kMarch1(2024, 3, 1);
const QDate kMarch30(2024, 3, 30);
} // namespace

// march() writes one source of each step of the net profit, with amounts small enough to follow by
// hand, and beside them a row of each kind that must be left out. The expected totals in the tests
// below rest on these numbers, so a change here changes them all.
class ProfitBundleTest : public ProfitTest {
protected:
    // The March of every figure of the bundle, and rows that must not count.
    static void march()
    {
        product("P", "Panadol");
        // The lines come to 100 and the order to 95 after its discount of 5. Two units at a cost
        // of 30 make 60.
        order("s1", "purchase", 95, "2024-03-05T10:00:00.000", {{"discount", 5}});
        costedLine("s1", "P", 100, 2, 30);
        // One unit comes back at 20 with a cost of 12. It takes 20 off the sales and 12 off the
        // cost.
        order("r1", "return", 20, "2024-03-06T10:00:00.000");
        costedLine("r1", "P", 20, 1, 12);
        supplierInvoice(10, "2024-03-07T10:00:00.000");
        partyPayment("supplier", 3, "2024-03-08T10:00:00.000");
        partyPayment("customer", 2, "2024-03-09T10:00:00.000");
        expense("Cleaning", 30, "daily", "2024-03-10T10:00:00.000");
        stockCount(8, "2024-03-11T10:00:00.000");
        stockCount(-5, "2024-03-12T10:00:00.000");
        cashCount("in", 4, "2024-03-13T10:00:00.000");
        cashCount("out", 1, "2024-03-14T10:00:00.000");

        // None of these counts.
        order("c1", "purchase", 50, "2024-03-05T11:00:00.000", {{"status", "Cancelled"}, {"discount", 7}});
        // The excluded orders have costed lines as well, so counting one of them by mistake would
        // move both sales and cost.
        costedLine("c1", "P", 50, 1, 10);
        order("x1", "purchase", 50, "2024-03-05T12:00:00.000", {{"parent_id", "s1"}});
        costedLine("x1", "P", 50, 1, 10);
        order("o2", "purchase", 50, "2024-03-05T13:00:00.000", {{"organization_id", kOtherOrg}, {"discount", 9}});
        costedLine("o2", "P", 50, 1, 10);
        // The first instant after the period: an inclusive upper bound would let it in.
        order("a1", "purchase", 50, "2024-03-31T00:00:00.000");
        costedLine("a1", "P", 50, 1, 10);
        supplierInvoice(40, "2024-03-07T11:00:00.000", {{"status", "rejected"}});
        // The parent carries no discount itself; it exists so that the next invoice has a
        // cancelled parent, which rules that one out although its own status is fine.
        supplierInvoice(0, "2024-03-01T11:00:00.000", {{"id", "parent"}, {"status", "cancelled"}});
        supplierInvoice(50, "2024-03-07T12:00:00.000", {{"parent_id", "parent"}});
        supplierInvoice(60, "2024-03-07T12:00:00.000", {{"organization_id", kOtherOrg}});
        partyPayment("supplier", 70, "2024-03-08T10:00:00.000", kOtherOrg);
        stockCount(100, "2024-03-11T10:00:00.000", "primary");
        // A count of the other kind or one still pending does not move the stock figures, whatever
        // its size.
        stockCount(200, "2024-03-11T10:00:00.000", "custom", "pending");
        expense("Rent", 900, "daily", "2024-03-10T10:00:00.000", {{"organization_id", kOtherOrg}});
    }
};

TEST_F(ProfitBundleTest, ADayOfTheMonthHasTheNetProfitOfThatDayAlone)
{
    march();
    // A monthly expense joins the daily one of march(), so the month's report and the one-day
    // reports have to agree on what each day bears.
    expense("Rent", 3100, "monthly", "2024-03-01T09:00:00.000");
    const ProfitBreakdownData month = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30, ProfitGrain::monthly));
    double days = 0;
    for (const DailyProfitRow &row : month.days) {
        const QDate day = QDate::fromString(row.key, Qt::ISODate);
        // The same day at both ends asks for that day alone, a separate read that is then held
        // against the month's row.
        const ProfitBreakdownData alone = awaitTask(ReportsService::getProfitBundle(day, day, ProfitGrain::monthly));
        EXPECT_MONEY(row.netProfit(), alone.summary.finalNetProfit) << row.key.toStdString();
        EXPECT_MONEY(row.expensesShare, alone.summary.expenses) << row.key.toStdString();
        days += row.expensesShare;
    }
    // The days' shares add up to the period's expenses: nothing is lost or counted twice in the
    // split.
    EXPECT_MONEY(days, month.summary.expenses);
    // The series' points are the days' net profits too: the peak day is the day's own figure.
    ASSERT_TRUE(month.series);
    ASSERT_EQ(month.series->size(), month.days.size());
    // Days and points are paired by position, which is why their counts are asserted equal first.
    for (qsizetype i = 0; i < month.days.size(); ++i)
        EXPECT_MONEY(month.series->at(i).profit, month.days.at(i).netProfit()) << month.days.at(i).key.toStdString();
}

TEST_F(ProfitBundleTest, MarchDerivesTheNetProfitStepByStep)
{
    march();
    const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30, ProfitGrain::monthly));
    const ProfitabilityReportSummaryModel &s = data.summary;
    // Sales of 80 less cost of 48. The sales discount is not taken off here but has a step of its
    // own.
    EXPECT_MONEY(s.profitFromInvoices, 32);
    // The sale of 100 less the return of 20.
    EXPECT_MONEY(s.salesValue, 80);
    // The 60 of the sale less the 12 that came back with the return.
    EXPECT_MONEY(s.costOfGoods, 48);
    EXPECT_MONEY(s.invoiceSupplierDiscount, 10);
    EXPECT_MONEY(s.paymentSupplierDiscount, 3);
    EXPECT_MONEY(s.paymentCustomerDiscount, 2);
    EXPECT_MONEY(s.salesDiscount, 5);
    EXPECT_MONEY(s.expenses, 30);
    EXPECT_MONEY(s.inventoryIncrease, 8);
    // The decrease keeps its minus sign, while the cash shortage below is a positive amount that
    // is subtracted. Mixing up the two signs would change the net profit.
    EXPECT_MONEY(s.inventoryDecrease, -5);
    EXPECT_MONEY(s.cashOver, 4);
    EXPECT_MONEY(s.cashShort, 1);
    // 32 + 10 + 3 - 2 - 5 - 30 + 8 - 5 + 4 - 1 = 14.
    EXPECT_MONEY(s.finalNetProfit, 14);
    // 32 of the sales of 80, and for the net margin 14 of the same 80.
    EXPECT_MONEY(s.grossMarginPercent(), 40);
    EXPECT_MONEY(s.netMarginPercent(), 17.5);
    EXPECT_EQ(s.linesWithoutCost, 0);

    EXPECT_FALSE(data.isLongRange);
    // Days on which nothing happened have a row too, so a day's position is its day of the month
    // less one.
    ASSERT_EQ(data.days.size(), 30);
    double dayProfit = 0;
    // Each day carries the expenses it recognises, as the report of that day alone does: the daily
    // 30 of the tenth on the tenth, not a thirtieth of it on every day.
    for (const DailyProfitRow &day : data.days) {
        EXPECT_MONEY(day.expensesShare, day.key == "2024-03-10" ? 30 : 0) << day.key.toStdString();
        dayProfit += day.netProfit();
    }
    EXPECT_MONEY(dayProfit, 14);
    const DailyProfitRow &fifth = data.days.at(4);
    EXPECT_EQ(fifth.key, "2024-03-05");
    EXPECT_EQ(fifth.invoiceCount, 1);
    // The sixth holds only a return: no invoice of the day, as the sales movement counts them.
    EXPECT_EQ(data.days.at(5).invoiceCount, 0);
    // 100 - 60 - 5: on the day rows the discount is already off.
    EXPECT_MONEY(fifth.invoiceNetProfit(), 35);
    EXPECT_MONEY(data.days.at(10).inventoryAdjustment, 8);
    // Over and short share one signed figure per day, so the shortage of 1 on the 14th is
    // negative.
    EXPECT_MONEY(data.days.at(13).cashOverShort, -1);

    ASSERT_EQ(data.invoices.size(), 2);
    // Invoices come newest first, so the return of the 6th stands before the sale of the 5th.
    const InvoiceProfitRow &refund = data.invoices.at(0);
    EXPECT_EQ(refund.id, "r1");
    EXPECT_TRUE(refund.isReturn);
    // A return carries its amounts with a minus sign, so plain addition over the invoices gives
    // the totals; its profit is -20 + 12 = -8.
    EXPECT_MONEY(refund.salePrice, -20);
    EXPECT_MONEY(refund.purchaseCost, -12);
    EXPECT_MONEY(refund.netProfit(), -8);
    // The key may be a day or a month, matching the keys of the day rows in short and long
    // periods.
    EXPECT_EQ(data.invoicesOn("2024-03-05").size(), 1);
    EXPECT_EQ(data.invoicesOn("2024-03").size(), 2);
    // The margin is taken over the price after the discount: 35 of 95, not of 100.
    EXPECT_MONEY(data.invoices.at(1).marginPercent(), 35.0 / 95 * 100);
    // The employee's row on the cards' basis: the profit from invoices before the sales discount (the
    // card's 32, which the card takes the 5 of discount from beside it), and the sale as its one invoice
    // (the return is none, as on the day rows).
    ASSERT_EQ(data.employees.size(), 1);
    EXPECT_EQ(data.employees.at(0).invoiceCount, 1);
    EXPECT_MONEY(data.employees.at(0).profitFromInvoices(), s.profitFromInvoices);
    // The 32 less the sales discount of 5. The average below stays on the basis before the
    // discount, over one invoice.
    EXPECT_MONEY(data.employees.at(0).netProfit(), 27);
    EXPECT_MONEY(data.employees.at(0).averageInvoiceProfit(), 32);
    int dayInvoices = 0;
    for (const DailyProfitRow &day : data.days)
        dayInvoices += day.invoiceCount;
    EXPECT_EQ(data.employees.at(0).invoiceCount, dayInvoices);

    // The series carries every step too, one point per day.
    ASSERT_TRUE(data.series);
    ASSERT_EQ(data.series->size(), 30);
    double seriesProfit = 0;
    for (const ProfitBucketPoint &p : *data.series)
        seriesProfit += p.profit;
    EXPECT_MONEY(seriesProfit, 14);
    // The yearly grain has one bucket per month, here a single one that must hold the same 14 as
    // the 30 daily points together.
    const ProfitBreakdownData yearly = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30, ProfitGrain::yearly));
    ASSERT_TRUE(yearly.series);
    ASSERT_EQ(yearly.series->size(), 1);
    EXPECT_EQ(yearly.series->at(0).bucket, "2024-03");
    EXPECT_MONEY(yearly.series->at(0).profit, 14);
    // Without an end date there are no bounds to lay buckets over, and the bundle comes without a
    // series.
    EXPECT_FALSE(awaitTask(ReportsService::getProfitBundle(kMarch1, std::nullopt, ProfitGrain::yearly)).series);
}

// The figures of a period (the one a comparison sets beside the shown one) are those of its whole
// bundle, read in halves or in one go, without its rows.
TEST_F(ProfitBundleTest, TheFiguresAloneAreTheWholeBundlesWithoutItsRows)
{
    march();
    // Both grains, no grain, and a period of a single day, which cannot be read in halves.
    const QList<std::tuple<QDate, std::optional<ProfitGrain>>> cases{
        {kMarch1, ProfitGrain::monthly}, {kMarch1, ProfitGrain::yearly}, {kMarch1, std::nullopt}, {kMarch30, ProfitGrain::monthly}};
    for (const auto &[first, grain] : cases) {
        const ProfitBreakdownData whole = awaitTask(ReportsService::getProfitBundle(first, kMarch30, grain));
        const ProfitBreakdownData figures =
            awaitTask(ReportsService::getProfitBundle(first, kMarch30, grain, ProfitBundleParts::figures));
        // Names the case in a failure message; a dash stands for no grain.
        const QString name = first.toString(Qt::ISODate) + (grain ? QString::number(int(*grain)) : QStringLiteral("-"));
        EXPECT_EQ(figures.summary, whole.summary) << name.toStdString();
        EXPECT_EQ(figures.series, whole.series) << name.toStdString();
        EXPECT_EQ(figures.isLongRange, whole.isLongRange) << name.toStdString();
        EXPECT_TRUE(figures.invoices.isEmpty() && figures.employees.isEmpty() && figures.days.isEmpty()) << name.toStdString();
        // Rows left out prove something just where the whole bundle has rows. The single day, 30
        // March, has no invoice and is exempt.
        EXPECT_TRUE(first == kMarch30 || !whole.invoices.isEmpty()) << name.toStdString();
    }
}

TEST_F(ProfitBundleTest, APeriodWithoutSalesStillCarriesTheOtherSteps)
{
    march();
    exec("DELETE FROM orders");
    const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30));
    EXPECT_EQ(data.summary.salesValue, 0);
    EXPECT_EQ(data.summary.profitFromInvoices, 0);
    // The two cash figures enter as their difference, 4 - 1 = 3, and the sum is a loss of 13. The
    // steps that do not come from orders must survive a period without any.
    EXPECT_MONEY(data.summary.finalNetProfit, 10 + 3 - 2 - 30 + 8 - 5 + 3);
    // With no sales to divide by, the margin is zero.
    EXPECT_EQ(data.summary.netMarginPercent(), 0);
    EXPECT_EQ(data.days.size(), 30);
    EXPECT_TRUE(data.invoices.isEmpty());
    EXPECT_TRUE(data.employees.isEmpty());
    EXPECT_FALSE(data.series);
}

TEST_F(ProfitBundleTest, ExpensesSpreadOverDaysOrMonths)
{
    // January to April 2023 has 31 + 28 + 31 + 30 = 120 days, so 1,200 comes to 10 a day and each
    // expected share is ten times the days covered.
    expense("Rent", 1200, "custom", "2023-01-01T09:00:00.000",
            {{"from_date", "2023-01-01T00:00:00.000"}, {"to_date", "2023-04-30T00:00:00.000"}});
    struct Case {
        QDate last;
        bool longRange;
        QStringList keys;
        QList<double> shares;
    };
    // The last two cases stand on either side of the switch: up to 4 April is 94 days and gives
    // month rows, up to 3 April is 93 days and gives day rows. The last month counts its covered
    // days alone, 4 x 10 = 40.
    const QList<Case> cases = {
        {QDate(2023, 4, 30), true, {"2023-01", "2023-02", "2023-03", "2023-04"}, {310, 280, 310, 300}},
        {QDate(2023, 4, 4), true, {"2023-01", "2023-02", "2023-03", "2023-04"}, {310, 280, 310, 40}},
        {QDate(2023, 4, 3), false, {}, {}},
    };
    for (const Case &c : cases) {
        const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(QDate(2023, 1, 1), c.last));
        EXPECT_EQ(data.isLongRange, c.longRange) << c.last.toString().toStdString();
        // A short period has no month keys to compare, so the number of rows and the first day's
        // share stand for it.
        if (!c.longRange) {
            EXPECT_EQ(data.days.size(), 93);
            EXPECT_EQ(data.days.first().key, "2023-01-01");
            EXPECT_MONEY(data.days.first().expensesShare, 10);
            continue;
        }
        ASSERT_EQ(data.days.size(), c.keys.size());
        for (qsizetype i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(data.days.at(i).key, c.keys.at(i));
            EXPECT_MONEY(data.days.at(i).expensesShare, c.shares.at(i));
        }
    }
}

TEST_F(ProfitBundleTest, WithoutDatesTheInvoicesSetTheBounds)
{
    product("P", "Panadol");
    order("s1", "purchase", 10, "2024-01-10T10:00:00.000");
    costedLine("s1", "P", 10, 1, 4);
    order("s2", "purchase", 10, "2024-06-10T10:00:00.000");
    costedLine("s2", "P", 10, 1, 4);
    const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(std::nullopt, std::nullopt));
    EXPECT_TRUE(data.isLongRange);
    // The first and the last invoice set the range, and the months between them have rows although
    // nothing was sold in them.
    ASSERT_EQ(data.days.size(), 6);
    EXPECT_EQ(data.days.first().key, "2024-01");
    EXPECT_EQ(data.days.last().key, "2024-06");
    // Two invoices of 10 with a cost of 4 each: 6 + 6.
    EXPECT_MONEY(data.summary.profitFromInvoices, 12);

    // With no invoice to take bounds from, the period falls back to the current day. The clock is
    // pinned so that this day is known.
    Clock::setNowForTesting([] { return QDateTime(QDate(2025, 2, 3), QTime(12, 0)); });
    exec("DELETE FROM orders");
    const ProfitBreakdownData none = awaitTask(ReportsService::getProfitBundle(std::nullopt, std::nullopt));
    ASSERT_EQ(none.days.size(), 1);
    EXPECT_EQ(none.days.first().key, "2025-02-03");
}

TEST_F(ProfitBundleTest, UnpricedLinesStayOutOfTheMargin)
{
    product("A", "Amoxil");
    product("B", "Brufen");
    order("s1", "purchase", 100, "2024-03-05T10:00:00.000");
    // Amoxil is fully costed, 2 x 20 = 40. Brufen has 3 units for 30 without a cost and 1 unit for
    // 10 that cost 5, so one product is partly costed within one order.
    costedLine("s1", "A", 60, 2, 20);
    costedLine("s1", "B", 30, 3, std::nullopt);
    costedLine("s1", "B", 10, 1, 5);
    const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30));
    // Sales count in full, with or without a cost. The profit does not: 100 - 30 - 45 = 25.
    EXPECT_MONEY(data.summary.salesValue, 100);
    EXPECT_MONEY(data.summary.costOfGoods, 45);
    EXPECT_MONEY(data.summary.profitFromInvoices, 25);
    EXPECT_MONEY(data.summary.salesExcludedForMissingCost, 30);
    // The 30 without a cost leaves the divisor too: 25 of 70, not of 100.
    EXPECT_MONEY(data.summary.grossMarginPercent(), 25.0 / 70 * 100);
    EXPECT_EQ(data.summary.linesWithoutCost, 2);
    EXPECT_EQ(data.summary.productsWithoutCost, 1);
    ASSERT_EQ(data.invoices.size(), 1);
    const InvoiceProfitRow &invoice = data.invoices.first();
    EXPECT_TRUE(invoice.hasUnpricedUnits());
    // The two Brufen lines of the order are joined into one of 40, which then ranks below Amoxil.
    ASSERT_EQ(invoice.lines.size(), 2);
    EXPECT_EQ(invoice.lines.at(0).productName, "Amoxil"); // 60 before 40
    // One of the four Brufen units has a cost, so a quarter of the joined line's price, 10, counts
    // towards its profit of 5.
    EXPECT_MONEY(invoice.lines.at(1).pricedShare, 0.25);
    EXPECT_MONEY(invoice.lines.at(1).profit(), 40 * 0.25 - 5);
}

TEST(CostedSaleLines, PricedShareOfOneRow)
{
    struct Case {
        double qty, pricedQty, unpricedRevenue, share;
    };
    // The share is the costed quantity over the quantity: 1 of 4 is 0.25. More costed than sold, 3
    // of 2, stops at 1. A quantity of zero cannot be divided by, and there the revenue without a
    // cost decides: none gives 1, some gives 0.
    for (const Case &c : {Case{4, 1, 30, 0.25}, Case{4, 0, 40, 0}, Case{4, 4, 0, 1}, Case{2, 3, 0, 1}, Case{0, 0, 0, 1},
                          Case{0, 0, 12, 0}}) {
        // The null count checks that a missing number reads as zero.
        const _CostedSaleLine line = _ProfitabilityReportService::_join(
            {{"qty", c.qty}, {"priced_qty", c.pricedQty}, {"unpriced_revenue", c.unpricedRevenue}, {"line_count", QVariant()}});
        EXPECT_EQ(line.pricedShare, c.share) << c.qty << " " << c.pricedQty << " " << c.unpricedRevenue;
        EXPECT_EQ(line.lineCount, 0);
    }
}

TEST(CostedSaleLines, DateConditionBindsLocalMidnights)
{
    // The upper bound is the midnight after the last day and is exclusive, so all of 31 December
    // counts. The range is chosen so that this midnight falls in the next year.
    const auto [sql, args] = _ProfitabilityReportService::_dateFilter("o", QDate(2024, 12, 1), QDate(2024, 12, 31));
    EXPECT_EQ(sql, " AND o.created_at >= ? AND o.created_at < ?");
    EXPECT_EQ(args, (QVariantList{"2024-12-01T00:00:00.000", "2025-01-01T00:00:00.000"}));
    // A period open at both ends adds no condition at all.
    EXPECT_TRUE(_ProfitabilityReportService::_dateFilter("o", std::nullopt, std::nullopt).first.isEmpty());
    // 2023 is no leap year, so the day after 28 February is 1 March.
    EXPECT_EQ(_ProfitabilityReportService::_nextDay(QDate(2023, 2, 28)), QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
}

TEST(ProfitInvoices, AnOrderWithoutHeaderAndTheSortOrder)
{
    _CostedSaleLine line;
    line.orderId = "b-no-header";
    line.isReturn = true;
    line.orderDiscount = 3;
    line.revenue = 10;
    // The time cannot be read but the text starts with a date; the invoice must still find its
    // day.
    line.orderAt = "2024-03-05 garbled";
    _CostedSaleLine older = line;
    older.orderId = "a-older";
    older.isReturn = false;
    older.orderAt = "2024-03-01T10:00:00.000";
    _CostedSaleLine undated = line;
    undated.orderId = "c-undated";
    undated.orderAt = "bad";
    // The lines go in with the undated one first and the newest last, so the right order cannot
    // come from leaving them as they are. The empty map makes each invoice rely on its line alone.
    const QList<InvoiceProfitRow> invoices =
        _ProfitabilityReportService::_buildInvoices({undated, older, line}, {});
    ASSERT_EQ(invoices.size(), 3);
    EXPECT_EQ(invoices.at(0).id, "b-no-header");
    EXPECT_TRUE(invoices.at(0).isReturn);
    // On a return the discount turns negative like the other amounts.
    EXPECT_MONEY(invoices.at(0).invoiceDiscount, -3);
    EXPECT_EQ(invoices.at(0).dateKey(), "2024-03-05");
    EXPECT_TRUE(invoices.at(0).employeeName.isEmpty());
    EXPECT_EQ(invoices.at(1).id, "a-older");
    EXPECT_EQ(invoices.at(2).id, "c-undated");
    // Without a time the invoice keeps an empty one and sorts behind the dated invoices.
    EXPECT_FALSE(invoices.at(2).at);
    // The short id is the first eight characters.
    EXPECT_EQ(invoices.at(0).shortId(), "b-no-hea");
}

// Lines of one order need not follow each other: the order is one invoice, counted and discounted
// once in its day and in the series, whichever lines come between.
TEST(ProfitInvoices, AnOrdersLinesApartAreOneInvoiceCountedAndDiscountedOnce)
{
    // The discount belongs to the order and is repeated on each of its lines, so adding it up per
    // line would count it several times.
    const auto lineOf = [](const char *order, const char *at, const char *name, double revenue, double discount) {
        _CostedSaleLine line;
        line.orderId = order;
        line.orderAt = at;
        line.productName = name;
        line.revenue = revenue;
        line.orderDiscount = discount;
        line.lineCount = 1;
        line.qty = 1;
        return line;
    };
    // The line of order b stands between the lines of a. Grouping just neighbouring lines would
    // make two invoices of a.
    const QList<_CostedSaleLine> lines{lineOf("a", "2024-03-05T10:00:00.000", "small", 4, 2),
                                       lineOf("b", "2024-03-05T11:00:00.000", "other", 7, 0),
                                       lineOf("a", "2024-03-05T10:00:00.000", "large", 9, 2),
                                       lineOf("a", "2024-03-05T10:00:00.000", "larger", 11, 2)};
    const QList<InvoiceProfitRow> invoices = _ProfitabilityReportService::_buildInvoices(lines, {});
    ASSERT_EQ(invoices.size(), 2);
    // Order b is an hour later on the same day, and the newest comes first although its line was
    // not the first.
    EXPECT_EQ(invoices.at(0).id, "b");
    EXPECT_EQ(invoices.at(1).id, "a");
    ASSERT_EQ(invoices.at(1).lines.size(), 3);
    // Within an invoice the lines go by price, highest first: 11, 9, 4.
    EXPECT_EQ(invoices.at(1).lines.at(0).productName, "larger");
    EXPECT_EQ(invoices.at(1).lines.at(2).productName, "small");
    EXPECT_MONEY(invoices.at(1).salePrice, 24);
    // 2 once, not 6 for the three lines.
    EXPECT_MONEY(invoices.at(1).invoiceDiscount, 2);
    const QDate day(2024, 3, 5);
    // The day rows are built from the lines and not from the invoices above, so they have to tell
    // the orders apart for themselves.
    const QList<DailyProfitRow> days = _ProfitabilityReportService::_buildDays(lines, {}, {day, day}, false, {});
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days.at(0).invoiceCount, 2);
    // 24 of order a and 7 of order b.
    EXPECT_MONEY(days.at(0).salesValue, 31);
    EXPECT_MONEY(days.at(0).salesDiscount, 2);
    const QList<ProfitBucketPoint> series =
        _ProfitabilityReportService::_buildSeries(lines, ProfitGrain::monthly, day, day, {}, {}, {});
    ASSERT_EQ(series.size(), 1);
    // The lines have no cost and nothing else happens on the day, so its profit is 31 less the
    // discount of 2.
    EXPECT_MONEY(series.at(0).profit, 29);
}

TEST_F(ProfitBundleTest, HeadersNameTheEmployeeByUserIdToo)
{
    product("P", "Panadol");
    employee("e1", "Salma");
    // The order names the user id of the employee and the next order the employee's own id. Both
    // must lead to the key e1, or Salma would appear as two employees.
    order("s1", "purchase", 10, "2024-03-05T10:00:00.000", {{"employee_id", "u-e1"}});
    costedLine("s1", "P", 10, 1, 4);
    order("s2", "purchase", 20, "2024-03-06T10:00:00.000", {{"employee_id", "e1"}});
    costedLine("s2", "P", 20, 1, 4);
    const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30));
    ASSERT_EQ(data.employees.size(), 1);
    EXPECT_EQ(data.employees.at(0).employeeKey, "e1");
    EXPECT_EQ(data.employees.at(0).employeeName, "Salma");
    // Looked up by that one key, the invoices of both orders are found.
    EXPECT_EQ(data.invoicesOf("e1").size(), 2);
}

TEST_F(ProfitBundleTest, AnEmployeeOfTwoPharmaciesShowsOneRowOfProfitHere)
{
    product("P", "Panadol");
    employee("e1", "Salma");
    // Salma works at another pharmacy too, under an employee row whose id sorts after hers here.
    insert("employees", {{"id", "z-elsewhere"}, {"organization_id", "org-elsewhere"}, {"user_id", "u-e1"}});
    order("s1", "purchase", 10, "2024-03-05T10:00:00.000", {{"employee_id", "u-e1"}});
    costedLine("s1", "P", 10, 1, 4);
    order("s2", "purchase", 20, "2024-03-06T10:00:00.000", {{"employee_id", "e1"}});
    costedLine("s2", "P", 20, 1, 4);
    const ProfitBreakdownData data = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30));
    EmployeeProfitSection section(data, QStringLiteral("March"), 8);
    // The section needs a size and a turn of the event loop before its rows can be counted as
    // shown.
    section.resize(800, 600);
    section.show();
    QCoreApplication::processEvents();
    const QList<QWidget *> rows = section.findChildren<QWidget *>(QStringLiteral("employeeRow"));
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(data.employees.size(), 1);
    EXPECT_EQ(data.employees.at(0).employeeKey, "e1");
    // Two orders, two invoices: the employee row of the other pharmacy must neither take over the
    // key nor double the order of the user id it shares.
    EXPECT_EQ(data.employees.at(0).invoiceCount, 2);
}

TEST_F(ProfitBundleTest, WithoutAPharmacyOrADatabase)
{
    march();
    // Without an organisation the bundle comes back empty and raises no error, although the data
    // of march() is still there.
    SessionContext::clear();
    const ProfitBreakdownData none = awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30));
    EXPECT_EQ(none.summary, ProfitabilityReportSummaryModel{});
    EXPECT_TRUE(none.days.isEmpty());
    // The organisation is set again before the database goes away, or the next call would end
    // early with an empty bundle and never reach the missing database.
    SessionState session;
    session.organizationId = kOrg;
    SessionContext::publish(session);
    awaitTask(PowerSyncManager::resetForTests());
    // The message itself is compared, so the exception is caught by hand.
    try {
        awaitTask(ReportsService::getProfitBundle(kMarch1, kMarch30));
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    }
}

// The costed sale lines of the bundle and the per-item report read an order's lines, their stamped
// costs included, from the order lines' index alone: no line's row is fetched.
TEST_F(ProfitBundleTest, TheCostedLinesAreReadFromTheOrderLinesIndexAlone)
{
    // One scope serves both statements, so each binds the same values.
    const auto orders = *_ProfitabilityReportService::_scoped(QStringLiteral("o"), kMarch1, kMarch30);
    for (const QString &sql : {ProfitabilityReportQueries::buildSaleLines(orders.first),
                               PerItemProfitabilityReportQueries::buildReport(orders.first)}) {
        QStringList plan;
        // SQLite answers EXPLAIN QUERY PLAN with a row per step of its plan, the text in the
        // detail column, and does not run the statement itself.
        for (const syncdb::Row &row : awaitTask(PowerSyncManager::db().getAll("EXPLAIN QUERY PLAN " + sql, orders.second)))
            plan << row.value("detail").toString();
        // A statement that starts to read a column of order_items outside this index loses the
        // word COVERING here; the column then has to join the index or leave the statement.
        EXPECT_TRUE(plan.join('\n').contains("order_items AS oi USING COVERING INDEX order_items_order")) << plan.join('\n').toStdString();
        // The check above is met by one good step; this one holds each step that touches
        // order_items to the same index.
        for (const QString &step : plan)
            if (step.contains("order_items"))
                EXPECT_TRUE(step.contains("COVERING INDEX order_items_order")) << step.toStdString();
    }
}

namespace {
// Compares exactly, without a tolerance, because the invoices must come from the same lines in the
// same order. A failed size check leaves this helper alone, and the calling test runs on.
void expectSameInvoices(const QList<InvoiceProfitRow> &actual, const QList<InvoiceProfitRow> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const InvoiceProfitRow &a = actual.at(i), &b = expected.at(i);
        // std::tie compares the fields as one tuple. A field added to the invoice is not compared
        // until it is named on both sides.
        EXPECT_EQ(std::tie(a.id, a.at, a.isReturn, a.customerName, a.employeeKey, a.employeeName, a.salePrice, a.knownCostSales,
                           a.purchaseCost, a.invoiceDiscount),
                  std::tie(b.id, b.at, b.isReturn, b.customerName, b.employeeKey, b.employeeName, b.salePrice, b.knownCostSales,
                           b.purchaseCost, b.invoiceDiscount))
            << i;
        ASSERT_EQ(a.lines.size(), b.lines.size()) << i;
        for (qsizetype k = 0; k < b.lines.size(); ++k)
            EXPECT_EQ(std::tie(a.lines.at(k).productName, a.lines.at(k).qty, a.lines.at(k).salePrice, a.lines.at(k).purchaseCost,
                               a.lines.at(k).pricedShare),
                      std::tie(b.lines.at(k).productName, b.lines.at(k).qty, b.lines.at(k).salePrice, b.lines.at(k).purchaseCost,
                               b.lines.at(k).pricedShare))
                << i << " " << k;
    }
}
} // namespace

// A period of two days or more is read in two halves, each half's days both ends included.
TEST(ProfitHalves, APeriodOfTwoDaysOrMoreSplitsAtItsMiddleDay)
{
    using Service = _ProfitabilityReportService;
    const QDate d(2024, 3, 1);
    // No halves for a single day, for an end before the start, or with an end left open. An odd
    // number of days gives the first half the extra one: 31 days split into 16 and 15.
    const struct {
        Service::Dates from, to;
        std::optional<std::pair<Service::Days, Service::Days>> halves;
    } cases[] = {
        {d, d, std::nullopt},
        {d, d.addDays(-1), std::nullopt},
        {d, std::nullopt, std::nullopt},
        {std::nullopt, d, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {d, d.addDays(1), std::pair(Service::Days(d, d), Service::Days(d.addDays(1), d.addDays(1)))},
        {d, QDate(2024, 3, 30), std::pair(Service::Days(d, QDate(2024, 3, 15)), Service::Days(QDate(2024, 3, 16), QDate(2024, 3, 30)))},
        {d, QDate(2024, 3, 31), std::pair(Service::Days(d, QDate(2024, 3, 16)), Service::Days(QDate(2024, 3, 17), QDate(2024, 3, 31)))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Service::_halvesOf(c.from, c.to), c.halves) << c.from.value_or(QDate()).toString().toStdString() << " to "
                                                             << c.to.value_or(QDate()).toString().toStdString();
}

// Read in halves, the lines are those of one read of the whole period, in its order, the headers those
// of every order, and the invoices those built from the whole read: ids out of time order, orders at
// both edges of the middle day and of the period.
TEST_F(ProfitBundleTest, APeriodReadInHalvesGivesTheLinesHeadersAndInvoicesOfOneRead)
{
    product("P", "Panadol");
    product("Q", "Brufen");
    employee("e1", "Salma");
    // In order of time the ids run m, q, b, z, c, a, so sorting by id and sorting by time give
    // different results and cannot be mistaken for each other.
    const QStringList ids{"m", "b", "z", "a", "q", "c", "out"};
    // The second and third times are the last millisecond of 15 March and the first instant of the
    // 16th, either side of the split. The first and fourth do the same at the ends of the period,
    // and the last lies just outside.
    const QStringList ats{"2024-03-01T00:00:00.000", "2024-03-15T23:59:59.999", "2024-03-16T00:00:00.000",
                          "2024-03-30T23:59:59.999", "2024-03-10T08:00:00.000", "2024-03-20T08:00:00.000",
                          "2024-03-31T00:00:00.000"};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // The order at index 3 is a return, and the discounts are quarters, which a double holds
        // exactly.
        order(ids.at(i), i == 3 ? "return" : "purchase", 30, ats.at(i), {{"discount", double(i) / 4}, {"employee_id", "e1"}});
        // P has a line with a cost and one without in each order, so its joined row is partly
        // costed. Q has a cost in the orders of even index.
        costedLine(ids.at(i), "P", 10.1 + double(i), 1, 3.3);
        costedLine(ids.at(i), "Q", 20, 2, i % 2 ? std::nullopt : std::optional<double>(4.7));
        costedLine(ids.at(i), "P", 5, 1, std::nullopt);
    }
    const _ProfitabilityReportService::LinesAndHeaders read =
        awaitTask(_ProfitabilityReportService::_linesAndHeaders(kMarch1, kMarch30));
    const QList<_CostedSaleLine> &lines = read.lines;
    ASSERT_EQ(read.headers.size(), 2);
    // Each order falls into one half by its time, so putting the two maps together overwrites
    // nothing.
    QHash<QString, _OrderHeader> headers = read.headers.first();
    headers.insert(read.headers.last());
    // The same period in one read is the measure for the halves.
    const QList<_CostedSaleLine> whole = awaitTask(_ProfitabilityReportService::_costedSaleLines(kMarch1, kMarch30));
    const QHash<QString, _OrderHeader> wholeHeaders = awaitTask(_ProfitabilityReportService::_orderHeaders(kMarch1, kMarch30));
    // Six orders lie inside the period, and the two lines of P in each are joined, which leaves
    // two rows per order.
    ASSERT_EQ(whole.size(), 12);
    ASSERT_EQ(lines.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Compared by position, so the order of the joined halves counts as well as their content.
        const _CostedSaleLine &a = lines.at(i), &b = whole.at(i);
        EXPECT_EQ(std::tie(a.orderId, a.isReturn, a.orderAt, a.orderDiscount, a.opId, a.productId, a.organizationId,
                           a.productName, a.barCode, a.lineCount),
                  std::tie(b.orderId, b.isReturn, b.orderAt, b.orderDiscount, b.opId, b.productId, b.organizationId,
                           b.productName, b.barCode, b.lineCount))
            << i;
        EXPECT_EQ(std::tie(a.revenue, a.qty, a.cost, a.pricedShare, a.unpricedRevenue),
                  std::tie(b.revenue, b.qty, b.cost, b.pricedShare, b.unpricedRevenue))
            << i;
    }
    ASSERT_EQ(headers.size(), 6);
    ASSERT_EQ(headers.size(), wholeHeaders.size());
    // A QHash has no fixed order, so headers are looked up by their key and not by position.
    for (auto it = wholeHeaders.cbegin(); it != wholeHeaders.cend(); ++it) {
        ASSERT_TRUE(headers.contains(it.key())) << it.key().toStdString();
        const _OrderHeader &a = headers.value(it.key()), &b = it.value();
        EXPECT_EQ(std::tie(a.isReturn, a.orderAt, a.at, a.atMs, a.discount, a.employeeKey, a.employeeName, a.customerName),
                  std::tie(b.isReturn, b.orderAt, b.at, b.atMs, b.discount, b.employeeKey, b.employeeName, b.customerName));
    }
    ASSERT_TRUE(read.invoices);
    // The expected invoices are built afresh from the whole read, so the merge of the halves is
    // not measured against itself.
    expectSameInvoices(*read.invoices, _ProfitabilityReportService::_buildInvoices(whole, wholeHeaders));
}

// Invoices built apart and merged come in the order of those built together: dated newest first, equal
// instants by id, the undated last, with or without a header.
TEST(ProfitInvoices, InvoicesBuiltApartMergeIntoTheOrderOfThoseBuiltTogether)
{
    const auto lineOf = [](const char *order, const char *at) {
        _CostedSaleLine line;
        line.orderId = order;
        line.orderAt = at;
        line.revenue = 10;
        line.qty = 1;
        line.lineCount = 1;
        return line;
    };
    // Each side mixes dated and undated lines, and b here has the same instant as a on the other
    // side: equal times must be settled across the two lists.
    const QList<_CostedSaleLine> first{lineOf("b", "2024-03-05T10:00:00.000"), lineOf("d", "bad"),
                                       lineOf("e", "2024-03-01T10:00:00.000"), lineOf("g", "2024-03-07T10:00:00.000")};
    const QList<_CostedSaleLine> second{lineOf("a", "2024-03-05T10:00:00.000"), lineOf("c", "2024-03-06T10:00:00.000"),
                                        lineOf("f", ""), lineOf("h", "2024-03-01T09:00:00.000")};
    // Half of each side's orders with a header, at another instant than its line's.
    QHash<QString, _OrderHeader> firstHeaders, secondHeaders;
    for (auto [headers, id, at] : {std::tuple(&firstHeaders, "e", "2024-03-08T10:00:00.000"),
                                   std::tuple(&firstHeaders, "g", "2024-03-06T10:00:00.000"),
                                   std::tuple(&secondHeaders, "c", "2024-03-04T10:00:00.000"),
                                   std::tuple(&secondHeaders, "h", "2024-03-06T10:00:00.000")}) {
        _OrderHeader header;
        header.orderAt = at;
        // Both forms of the time are derived from the one text and must agree. The texts given
        // here can be read, so taking the value is allowed.
        header.at = _ProfitabilityReportService::_parseAt(header.orderAt);
        header.atMs = header.at->toMSecsSinceEpoch();
        headers->insert(id, header);
    }
    QHash<QString, _OrderHeader> all = firstHeaders;
    all.insert(secondHeaders);
    // Each list comes from _buildInvoices and is thus sorted by itself already, and goes in with
    // the headers it was built from.
    const QList<InvoiceProfitRow> merged = _ProfitabilityReportService::mergedInvoices(
        _ProfitabilityReportService::_buildInvoices(first, firstHeaders), firstHeaders,
        _ProfitabilityReportService::_buildInvoices(second, secondHeaders), secondHeaders);
    const QList<InvoiceProfitRow> together = _ProfitabilityReportService::_buildInvoices(first + second, all);
    QStringList order;
    for (const InvoiceProfitRow &invoice : together)
        order << invoice.id;
    // The order is written out too, so the two routes cannot be wrong together. The header's time
    // wins over the line's: e moves from the 1st to the 8th and comes first, while c drops from
    // the 6th to the 4th. The pairs g, h and a, b share an instant and go by id; d and f have no
    // time and close the list.
    EXPECT_EQ(order, QStringList({"e", "g", "h", "a", "b", "c", "d", "f"}));
    expectSameInvoices(merged, together);
}

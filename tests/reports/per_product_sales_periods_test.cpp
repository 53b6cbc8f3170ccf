// The per-item profitability and top selling items read from the kept per-product sales give, for
// any period, what their statements over the orders and lines give.

#include "reports_fixture.h"

#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/top_selling_items_report_service.h"
#include "services/sync/power_sync_manager.h"

#include <map>

namespace {

using Dates = std::optional<QDate>;

// An end without a value leaves the period open on that side.
struct Period {
    const char *name;
    Dates from, to;
};

// Whole years, months and days, open ends and none: every way a period splits into buckets.
const Period kPeriods[] = {
    {"all time", std::nullopt, std::nullopt},
    {"from a day on", QDate(2024, 2, 29), std::nullopt},
    {"up to a day", std::nullopt, QDate(2024, 12, 31)},
    {"a leap February", QDate(2024, 2, 1), QDate(2024, 2, 29)},
    {"days, months and a year", QDate(2023, 12, 15), QDate(2025, 1, 10)},
    {"one day", QDate(2024, 1, 31), QDate(2024, 1, 31)},
    {"across a month end", QDate(2024, 1, 30), QDate(2024, 2, 2)},
    {"nothing sold", QDate(2026, 1, 1), QDate(2026, 1, 2)},
};

} // namespace

// Two routes to the same figures are compared: the services' reports, and the statement that
// scanned() runs over the orders and lines themselves. Both read the one set of orders written by
// seedSales(), so a difference comes from the reading and not from the data.
class PerProductSalesPeriodsTest : public ReportsTest {
protected:
    // Sales, returns, another type, cancelled and superseded orders, discounts and lines without a
    // cost over three years, with times at the edges of days in both text forms and one without.
    static void seedSales()
    {
        for (const char *id : {"A", "B", "C", "D"})
            product(id, QStringLiteral("Item %1").arg(QLatin1String(id)));
        // Eight times and five types are taken in turn by the order's number. As 8 and 5 share no
        // factor, the 40 orders pair each time with each place in the list of types once; fewer
        // orders would leave pairs out.
        const QStringList times{"2023-12-31T23:59:59.999", "2024-01-01T00:00:00.000", "2024-01-31 05:00",
                                "2024-02-29T12:00:00.000", "2024-03-01T00:00:00.000", "2024-12-31T18:00:00.000",
                                "2025-01-10T08:00:00.000", "2025-01-11T00:00:00.000"};
        // The capitalised spelling checks that both routes treat the letter case of a type alike.
        const QStringList types{"purchase", "purchase", "return", "Purchase", "transfer"};
        const QStringList products{"A", "B", "C", "D"};
        for (int i = 0; i < 40; ++i) {
            QVariantMap extra{{"discount", i % 3 == 0 ? 1.5 : 0.0}};
            // Orders 5, 18 and 31 are cancelled.
            if (i % 13 == 5)
                extra.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
            // Orders 7, 18 and 29 point to the order before them as their parent. Order 18 is thus
            // both cancelled and given a parent.
            if (i % 11 == 7)
                extra.insert(QStringLiteral("parent_id"), QStringLiteral("o%1").arg(i - 1));
            const QString id = QStringLiteral("o%1").arg(i);
            // Order 17 is the one without a time; being a return, it tests an undated return and
            // not an undated sale.
            order(id, types.at(i % types.size()), 0, i == 17 ? QString() : times.at(i % times.size()), extra);
            // An order has one to three lines, by its number modulo 3.
            for (int k = 0; k <= i % 3; ++k) {
                const QString lineId = QStringLiteral("l%1-%2").arg(i).arg(k);
                line(lineId, id, products.at((i + k) % products.size()), 2.5 * (k + 1) + i, 1 + (i + k) % 4, "2024-01-01T00:00:00.000");
                // The same remainder picks the product, so a remainder of 0 is item A: its lines
                // stay without a cost, while those of B, C and D get one.
                if ((i + k) % 4 != 0)
                    exec(QStringLiteral("UPDATE order_items SET unit_cost = ? WHERE id = ?"), {1.25 * (1 + k), lineId});
            }
        }
    }
    // The per-item figures of the statement over the orders and lines, per product record.
    static std::map<QString, PerItemProfitRowModel> scanned(const Period &p)
    {
        // The first part is the text spliced into the statement and the second its bound values;
        // the two must be used together, in that order.
        const auto orders = _ProfitabilityReportService::_scoped(QStringLiteral("o"), p.from, p.to);
        std::map<QString, PerItemProfitRowModel> out;
        for (const syncdb::Row &row :
             awaitTask(PowerSyncManager::db().getAll(PerItemProfitabilityReportQueries::buildReport(orders->first), orders->second)))
            out[row.value("op_id").toString()] = PerItemProfitRowModel::fromMap(row);
        return out;
    }
};

TEST_F(PerProductSalesPeriodsTest, EveryPeriodGivesTheFiguresOfTheStatementOverTheOrders)
{
    seedSales();
    for (const Period &p : kPeriods) {
        const std::map<QString, PerItemProfitRowModel> want = scanned(p);
        const PerItemProfitReportData have = awaitTask(_PerItemProfitabilityReportService::getReport(p.from, p.to));
        // With equal sizes, finding each row's id in the map below is enough to show that neither
        // side has a product the other lacks.
        ASSERT_EQ(size_t(have.rows.size()), want.size()) << p.name;
        for (const PerItemProfitRowModel &row : have.rows) {
            ASSERT_TRUE(want.count(row.opId)) << p.name << " " << row.opId.toStdString();
            const PerItemProfitRowModel &w = want.at(row.opId);
            EXPECT_EQ(row.productName, w.productName) << p.name;
            EXPECT_EQ(row.invoiceCount, w.invoiceCount) << p.name;
            EXPECT_EQ(row.linesWithoutCost, w.linesWithoutCost) << p.name;
            const std::pair<double, double> figures[] = {{row.netQty, w.netQty},
                                                         {row.soldQty, w.soldQty},
                                                         {row.returnedQty, w.returnedQty},
                                                         {row.netRevenue, w.netRevenue},
                                                         {row.returnedValue, w.returnedValue},
                                                         {row.netCost, w.netCost},
                                                         {row.grossProfit, w.grossProfit},
                                                         {row.allocatedDiscount, w.allocatedDiscount}};
            // The two routes may add the same amounts in a different order, which can change the
            // last digits of a double, hence the tolerance.
            for (const auto &[h, x] : figures)
                EXPECT_NEAR(h, x, 1e-9) << p.name << " " << row.opId.toStdString();
        }
        // The top selling items are the products of the period sold, with the same figures.
        const TopSellingItemsReportData top = awaitTask(_TopSellingItemsReportService::getReport(p.from, p.to));
        size_t sold = 0;
        // A product that came back but was not sold in the period has a row in the profitability
        // report and none among the top sellers, so just those with a sold quantity above zero are
        // counted.
        for (const auto &[op, w] : want)
            sold += w.soldQty > 0;
        ASSERT_EQ(size_t(top.rows.size()), sold) << p.name;
        for (const TopSellingItemRowModel &row : top.rows) {
            // The top selling rows are matched by name, which works because seedSales() gives each
            // product a name of its own.
            const auto found = std::find_if(want.begin(), want.end(), [&](const auto &kv) { return kv.second.productName == row.productName; });
            ASSERT_NE(found, want.end()) << p.name;
            EXPECT_NEAR(row.netQty, found->second.netQty, 1e-9) << p.name;
            EXPECT_EQ(row.invoiceCount, found->second.invoiceCount) << p.name;
        }
    }
    // Two empty results would agree in each period; this shows that the seeded orders do give
    // figures.
    EXPECT_FALSE(scanned(kPeriods[0]).empty());
}

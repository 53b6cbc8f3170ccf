// The sales-by-hour and top selling items reports on a large pharmacy: 10,000 products, 100,000 sales
// and 10,000 returns over two years (a quarter of them stamped in UTC with a zone), three lines each.
// Figures: both reports over all time beside their kept rows read by hand on the same file, the longest UI
// stall of each controller's load, the top selling screen's time to first rows and to complete beside
// the kept per-product sales read by hand, a keystroke of the desktop search over 10,000 ranked rows and
// the hour chart built.
#include "bench_database.h"
#include "bench_report.h"
#include "ui_stall.h"
#include "controllers/reports/sales_by_hour_report_controller.h"
#include "controllers/reports/top_selling_items_report_controller.h"
#include "core/session/session_context.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/sales_by_hour_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"

#include <syncdb/connection.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// The rows a desktop table of at most 600 px shows at once, with some to spare.
constexpr int kDrawnRows = 30;

struct Sizes {
    int sales = benchSize(100000, 2000);
    int returns = benchSize(10000, 200);
    int products = benchSize(10000, 500);
    QString label() const
    {
        return QStringLiteral("%L1 sales, %L2 returns, %L3 products").arg(sales).arg(returns).arg(products);
    }
};

syncdb::Rows rows(const QString &sql, const QVariantList &params)
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

void seed(const Sizes &s)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([s](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        const auto upTo = [](int n) {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1);
        };
        c.exec(upTo(s.products) + QStringLiteral("INSERT INTO products (id, name, bar_code) SELECT 'p' || i, 'Item ' || i, '629' || i FROM n"));
        c.exec(upTo(s.products) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id) "
                                                 "SELECT 'op' || i, ?, 'p' || i FROM n"),
               {kOrg});
        // Orders every 570 s from 2024; every eleventh a return; every fourth stamped in UTC.
        const int orders = s.sales + s.returns;
        c.exec(upTo(orders) + QStringLiteral("INSERT INTO orders (id, organization_id, type, status, total, discount, created_at) "
                                             "SELECT 'o' || i, ?, CASE WHEN i % 11 = 10 THEN 'return' ELSE 'purchase' END, "
                                             "'completed', 20 + i % 80, i % 7, strftime(CASE WHEN i % 4 = 0 THEN "
                                             "'%Y-%m-%dT%H:%M:%S.000Z' ELSE '%Y-%m-%dT%H:%M:%S.000' END, '2024-01-01', "
                                             "'+' || (i * 570) || ' seconds') FROM n"),
               {kOrg});
        c.exec(upTo(orders * 3) + QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, "
                                                 "total_quantity, total, created_at) SELECT 'li' || i, 'o' || (i / 3), ?, "
                                                 "'op' || ((i * 7919) % ?), 1 + i % 3, 10 * (1 + i % 3), '2024-01-01' FROM n"),
               {kOrg, s.products});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

void reportFigures(const Sizes &s)
{
    const int runs = benchRuns(20);
    const auto query = *_SalesByHourReportService::keptQuery(std::nullopt, std::nullopt);
    // The report reads the kept hour totals: its baseline reads the same rows by hand, counts and sums
    // per local hour of each kept row (a time without a zone kept as its hour, the file's others, all
    // UTC, as the minute they name, turned to the local hour it falls in), so that both sides give
    // the same hours; twenty runs of each in turn.
    const QString keptHours = QStringLiteral(
        "SELECT type, CASE WHEN utc IS NULL THEN hour ELSE strftime('%Y-%m-%dT%H', utc, 'localtime') END AS h, SUM(orders) AS n, "
        "TOTAL(amount) AS v FROM order_hour_totals WHERE organization_id = ? AND type IN ('purchase', 'return') AND orders > 0 "
        "GROUP BY type, h");
    const BenchFigure hours = timeAgainstRaw(
        QStringLiteral("Sales by hour, all time"), s.label(), runs,
        [&](int) { benchmark::DoNotOptimize(rows(keptHours, {kOrg}).size()); },
        [](int) { benchmark::DoNotOptimize(wait(ReportsService::getSalesByHourReport(std::nullopt, std::nullopt)).invoicesCount()); },
        150);
    timeFigure("Sales by hour statement alone, all time", s.label(), runs,
               [&](int) { benchmark::DoNotOptimize(rows(query.first, query.second).size()); });
    // The same counts and sums per local hour from every live order, which the kept hours spare the
    // report: shown for what they spare, never a baseline.
    const QString everyOrder = QStringLiteral(
        "SELECT type, CASE WHEN created_at LIKE '%Z' THEN strftime('%Y-%m-%dT%H', created_at, 'localtime') "
        "ELSE substr(created_at, 1, 13) END AS h, COUNT(*) AS n, SUM(total) AS v FROM orders WHERE deleted_at IS NULL AND "
        "organization_id = ? AND type IN ('purchase', 'return') AND LOWER(COALESCE(status, '')) != 'cancelled' AND "
        "NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = orders.parent_id) GROUP BY type, h");
    timeFigure("Sales by hour, all time: every order read by hand (unjudged)", s.label(), benchRuns(3),
               [&](int) { benchmark::DoNotOptimize(rows(everyOrder, {kOrg}).size()); });
    const auto countsAndSums = [](const syncdb::Rows &found) {
        std::pair<long long, double> sums{0, 0};
        for (const syncdb::Row &row : found) {
            sums.first += row.value(QStringLiteral("n")).toLongLong();
            const double value = row.value(QStringLiteral("v")).toDouble();
            sums.second += row.value(QStringLiteral("type")).toString() == QLatin1String("return") ? -value : value;
        }
        return sums;
    };
    const auto kept = countsAndSums(rows(keptHours, {kOrg})), scanned = countsAndSums(rows(everyOrder, {kOrg}));
    benchCheckCount(QStringLiteral("orders of the kept hours beside every order"), kept.first, scanned.first);
    benchCheck(std::abs(kept.second - scanned.second) < 0.005, QStringLiteral("net sales of the kept hours beside every order"));

    // Top selling reads the kept per-product sales: its baseline reads the same rows by hand, the years'
    // rows summed per product record, with the names; twenty runs of each in turn.
    const QString topByHand = QStringLiteral(
        "SELECT t.organization_product_id, MAX(p.name), MAX(p.bar_code), SUM(t.net_qty), SUM(t.sold_qty) AS sold, SUM(t.returned_qty), "
        "SUM(t.net_revenue), SUM(t.allocated_discount), SUM(t.invoice_count) FROM product_sale_totals t "
        "LEFT JOIN organization_products op ON op.id = t.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
        "WHERE t.organization_id = ? AND t.level = 0 GROUP BY t.organization_product_id HAVING SUM(t.sold_qty) > 0 ORDER BY sold DESC");
    auto [rawTopMs, topMs] = alternatedRunsMs(
        benchRuns(20), [&](int) { benchmark::DoNotOptimize(rows(topByHand, {kOrg}).size()); },
        [](int) { benchmark::DoNotOptimize(wait(ReportsService::getTopSellingItemsReport(std::nullopt, std::nullopt)).rows.size()); });
    reportFigure(figureOf("Top selling items, all time (raw)", s.label(), std::move(rawTopMs)));
    reportFigure(figureOf("Top selling items, all time", s.label(), std::move(topMs), 1000, "Top selling items, all time (raw)"));
    benchCheckCount(QStringLiteral("top selling rows by hand"), rows(topByHand, {kOrg}).size(),
                    wait(ReportsService::getTopSellingItemsReport(std::nullopt, std::nullopt)).rows.size());
    // The plain sums of every line per product, which the kept totals spare the program: shown for what
    // they spare, never a baseline.
    timeFigure("Top selling items, all time: every line summed by hand (unjudged)", s.label(), benchRuns(3), [&](int) {
        benchmark::DoNotOptimize(rows(QStringLiteral(
            "SELECT oi.organization_product_id, SUM(CASE WHEN o.type = 'return' THEN -oi.total_quantity ELSE oi.total_quantity END), "
            "SUM(CASE WHEN o.type = 'return' THEN -oi.total ELSE oi.total END), COUNT(DISTINCT CASE WHEN o.type = 'purchase' "
            "THEN o.id END) FROM orders o JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL WHERE "
            "o.organization_id = ? AND o.deleted_at IS NULL AND o.type IN ('purchase', 'return') AND o.status != 'cancelled' "
            "GROUP BY oi.organization_product_id"), {kOrg}).size());
    });

    SalesByHourReportController hourController;
    hourController.canView = [] { return true; };
    TopSellingItemsReportController topController;
    topController.canView = [] { return true; };
    std::vector<double> hourStalls, topStalls;
    for (int k = 0; k < benchRuns(3); ++k) {
        hourStalls.push_back(longestStallMs([&] { return hourController.load(); }));
        topStalls.push_back(longestStallMs([&] { return topController.load(); }));
    }
    reportFigure(figureOf("Sales by hour, all time: longest UI stall", s.label(), hourStalls, 50));
    reportFigure(figureOf("Top selling items, all time: longest UI stall", s.label(), topStalls, 50));
    // The screen's load to its first rows and to its end beside the same rows read by hand from the
    // kept per-product sales (topByHand).
    firstRowsAgainstRaw({QStringLiteral("Top selling items (all time)"), s.label(), benchFirstLookRuns(), [&] { topController.rows.set({}); },
                         [&] { return topController.load(); }, [&] { return !topController.rows.get().isEmpty(); },
                         [&] {
                             double sold = 0;
                             for (const TopSellingItemRowModel &row : topController.rows.get())
                                 sold += row.soldQty;
                             return std::pair<long long, double>(topController.rows.get().size(), sold);
                         },
                         [&] { return rowsAndSum([&] { return rows(topByHand, {kOrg}); }, QStringLiteral("sold")); }});

    // The hour report's load to its 24 hours shown (one statement, folded on a worker: its first rows
    // are the whole) beside the counts and sums per local hour read by hand from the kept hours: the
    // invoices and returns counted, and the net sales summed, on both sides.
    firstRowsAgainstRaw({QStringLiteral("Sales by hour (all time)"), s.label(), benchFirstLookRuns(),
                         [&] { hourController.report.set(SalesByHourReportData::empty()); }, [&] { return hourController.load(); },
                         [&] { return !hourController.report.get().isEmpty(); },
                         [&] {
                             long long invoices = 0;
                             for (const SalesByHourBucket &hour : hourController.report.get().buckets())
                                 invoices += hour.invoiceCount + hour.returnCount;
                             return std::pair<long long, double>(invoices, hourController.report.get().netSales());
                         },
                         [&] { return countsAndSums(rows(keptHours, {kOrg})); }});

    // A keystroke of the desktop search over the ranked rows: the match, the table of the shown rows and
    // the cells of the rows a screen of the table draws (its rows are made as they are drawn).
    const QList<TopSellingItemRowModel> loaded = topController.rows.get();
    const auto ranked = rankTopSellingItems(loaded, TopSellingItemsSort::quantityHigh, TopSellingItemRowModel::sortKeys());
    const QStringList keys{QStringLiteral("i"), QStringLiteral("it"), QStringLiteral("ite"), QStringLiteral("item 1"),
                           QStringLiteral("629")};
    timeFigure("Top selling search keystroke", QStringLiteral("%L1 ranked rows").arg(ranked.size()), benchRuns(20), [&](int k) {
        int cells = 0;
        const TableRowSource table = topSellingItemsTable(AppLanguage::English, topSellingItemsShownRows(ranked, keys.at(k % keys.size())));
        for (int i = 0; i < std::min(table.count, kDrawnRows); ++i)
            cells += int(table.row(i).size());
        benchmark::DoNotOptimize(cells);
    }, 16);
    const SalesByHourReportData data = hourController.report.get();
    drawTextOnce();
    timeFigure("Sales by hour chart built", QStringLiteral("24 hours"), benchRuns(20), [&](int k) {
        CustomBarChart chart(salesByHourChartArgs(AppLanguage::English, data, k % 2 == 1, true, 1200));
        chart.resize(1200, 400);
        benchmark::DoNotOptimize(chart.sizeHint());
    }, 30);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    SessionState session;
    session.organizationId = kOrg;
    SessionContext::publish(session);
    const Sizes s;
    QElapsedTimer t;
    t.start();
    seed(s);
    std::fprintf(stderr, "benchmark data written in %lld ms\n", static_cast<long long>(t.elapsed()));
    reportFigures(s);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

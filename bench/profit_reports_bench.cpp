// The profitability and expense reports on a large file: two pharmacies of the same size, each with
// 10,000 products, 110,000 orders over two years (100,000 sales, 10,000 returns) with 300,000 lines
// (90 % with a stamped cost; the unpriced tenth on 100 products), about 1,000,000 stock movements (one
// product with 5,000, the 100 unpriced products with about 500 each), 5,000 supplier invoices,
// 20,000 payments, 200 approved stocktakings, 2,000 expenses and 700 cash counts. Times the FIFO
// quote of the product with 5,000 movements against its raw event query and replay, the profit
// bundle of a month, a year and all time with the longest UI stall of a month's load, three statements
// of the bundle over a month and over a year against hand-written queries of the same columns and sums,
// the month's first read of the process against those queries' first read, the products without cost,
// the per-item report of all time (and its screen's time to first rows and to complete beside the kept
// per-product sales read by hand) and the expenses report.
#include "bench_database.h"
#include "bench_profit.h"
#include "bench_report.h"
#include "bench_stock.h"
#include "ui_stall.h"

#include "controllers/reports/per_item_profitability_report_controller.h"
#include "core/session/session_context.h"
#include "core/utils/local_iso.h"
#include "core/utils/fifo_cogs.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "services/reports/profitability_report_queries.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const QString kOther = QStringLiteral("bench-org-2");

using Sizes = BenchProfitSizes;

void seed(const Sizes &s)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&s](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        benchSeedProfitCatalogue(c, s, kOrg);
        benchSeedProfitPharmacy(c, s, kOrg, QString());
        benchSeedProfitPharmacy(c, s, kOther, QStringLiteral("b"));
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

std::pair<QDate, QDate> monthOf(int k)
{
    const QDate first = QDate(2024, 1, 1).addMonths(k % 24);
    return {first, first.addMonths(1).addDays(-1)};
}

syncdb::Rows rows(const QString &sql, const QVariantList &params)
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

// The same read as one grid of cells, as the bundle reads its statements.
qsizetype gridRows(const QString &sql, const QVariantList &params)
{
    return wait(PowerSyncManager::db().getGrid(sql, params)).rowCount();
}

void quoteFigures(const Sizes &s)
{
    const QString size = QStringLiteral("1 product of %L1 movements").arg(s.hot + s.lines / s.products + 1);
    const int runs = benchRuns(50);
    // The same product's events written by hand, in time order: its plain movements, each with the live
    // real order of the pharmacy its description's last 36 characters name (an intake of a return
    // order is that sale's return, a departure names its sale), then its approved counts' movements
    // netted per count; replayed as intakes, sale returns and issues.
    const auto rawQuote = [] {
        const QString sql = QStringLiteral(
            "SELECT opt.created_at AS at, opt.type AS type, CAST(opt.quantity AS REAL) AS q, CAST(opt.cost_price AS REAL) AS c, "
            "ro.id AS order_id, ro.type AS order_type FROM organization_product_transactions opt "
            "LEFT JOIN orders ro ON ro.id = SUBSTR(opt.description, -36) AND ro.organization_id = ? AND ro.deleted_at IS NULL "
            "AND ro.status != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = ro.parent_id) "
            "WHERE opt.organization_id = ? AND opt.organization_product_id = ? AND opt.deleted_at IS NULL "
            "AND opt.transfer_id IS NULL AND opt.stocktaking_id IS NULL AND opt.type IN ('in', 'out') "
            "UNION ALL SELECT MAX(created_at), CASE WHEN SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END) > 0 "
            "THEN 'in' ELSE 'out' END, ABS(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END)), "
            "SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END * cost_price) / "
            "SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END), NULL, NULL FROM organization_product_transactions "
            "WHERE organization_id = ? AND organization_product_id = ? AND deleted_at IS NULL AND stocktaking_id IS NOT NULL "
            "GROUP BY stocktaking_id ORDER BY 1");
        const QString product = QStringLiteral("op0");
        const syncdb::Rows r = rows(sql, {kOrg, kOrg, product, kOrg, product});
        QList<StockEvent> events;
        events.reserve(r.size());
        for (const syncdb::Row &row : r) {
            const double q = row.value("q").toDouble(), c = row.value("c").toDouble();
            const bool ofReturn = row.value("order_type") == "return";
            if (!(q > 0))
                continue;
            if (row.value("type") == "in")
                events.append(ofReturn ? StockEvent::saleReturn(row.value("order_id").toString(), q)
                                       : StockEvent::acquisition(c > 0 ? std::optional(c) : std::nullopt, q));
            else
                events.append(StockEvent::issue(ofReturn ? QString() : row.value("order_id").toString(), q));
        }
        return FifoCogs::quoteNext(events);
    };
    const auto raw = [&rawQuote](int) { benchmark::DoNotOptimize(rawQuote().cost); };
    // Both read the same cost.
    const IssueCost byHand = rawQuote();
    const std::optional<double> quoted = wait(FifoCogsService::quoteUnitCost(QStringLiteral("op0")));
    benchCheck(byHand.costedQuantity > 0 && quoted && std::abs(byHand.cost / byHand.costedQuantity - *quoted) <= 1e-9,
               QStringLiteral("FIFO quote: the raw replay and the service differ"));
    const auto ours = [](int) { benchmark::DoNotOptimize(wait(FifoCogsService::quoteUnitCost(QStringLiteral("op0")))); };
    timeAgainstRaw(QStringLiteral("FIFO quote of the next unit"), size, runs, raw, ours, 20, 1.5);
}

void bundleFigures(const Sizes &s)
{
    const QString size = s.label();
    timeFigure("Profit bundle, one month", size, benchRuns(12), [](int k) {
        const auto [from, to] = monthOf(k);
        benchmark::DoNotOptimize(wait(ReportsService::getProfitBundle(from, to, ProfitGrain::monthly)).invoices.size());
    }, 250);
    timeFigure("Profit bundle, one year", size, benchRuns(3), [](int k) {
        const QDate from(2024 + k % 2, 1, 1);
        benchmark::DoNotOptimize(wait(ReportsService::getProfitBundle(from, from.addYears(1).addDays(-1), ProfitGrain::yearly)).days.size());
    }, 2000);
    timeFigure("Profit bundle, all time", size, benchRuns(3),
               [](int) { benchmark::DoNotOptimize(wait(ReportsService::getProfitBundle(std::nullopt, std::nullopt)).days.size()); },
               5000);
    std::vector<double> stalls;
    for (int k = 0; k < benchRuns(6); ++k) {
        const auto [from, to] = monthOf(k + 3);
        stalls.push_back(longestStallMs([from = from, to = to]() -> QCoro::Task<void> {
            co_await ReportsService::getProfitBundle(from, to, ProfitGrain::monthly);
        }));
    }
    reportFigure(figureOf("Profit bundle, one month: longest UI stall", size, stalls, 50));
    std::vector<double> yearStalls;
    yearStalls.push_back(longestStallMs([]() -> QCoro::Task<void> {
        co_await ReportsService::getProfitBundle(std::nullopt, std::nullopt);
    }));
    reportFigure(figureOf("Profit bundle, all time: longest UI stall", size, yearStalls, 50));
}

// The bundle's periods timed statement by statement: the run's first day and last day.
struct Period {
    const char *name;
    int runs;
    std::function<std::pair<QDate, QDate>(int)> of;
};
const Period kMonth{"one month", 12, monthOf};
const Period kYear{"one year", 3, [](int k) {
                       const QDate from(2024 + k % 2, 1, 1);
                       return std::pair(from, from.addYears(1).addDays(-1));
                   }};

// A statement of the bundle and a hand-written query of the same sums.
struct Pair {
    const char *name;
    std::function<std::pair<QString, QVariantList>(QDate, QDate)> ours;
    QString raw; // parameters: pharmacy, first day, day after the last (that many times)
    int ranges = 1;

    QVariantList rawParams(QDate from, QDate to) const
    {
        QVariantList params;
        for (int r = 0; r < ranges; ++r)
            params << kOrg << LocalIso::dayStart(from) << LocalIso::dayStart(to.addDays(1));
        return params;
    }
};

// The costed sale lines written by hand, up to their conditions: per (order, product) the order's
// columns, the names, and the sums of the lines.
const QString kCostedLinesRaw = QStringLiteral(
    "SELECT o.id, o.type, o.created_at, o.discount, oi.organization_product_id, MAX(op.product_id), MAX(op.organization_id), "
    "MAX(p.name), MAX(p.bar_code), COUNT(*), SUM(oi.total), SUM(oi.total_quantity), "
    "SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN oi.unit_cost * oi.total_quantity END), "
    "SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN oi.total_quantity END), SUM(CASE WHEN oi.unit_cost IS NULL THEN oi.total END) "
    "FROM order_items oi JOIN orders o ON o.id = oi.order_id "
    "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
    "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL ");

std::vector<Pair> bundleStatements()
{
    const auto on = [](const QString &alias, QDate f, QDate t) { return *_ProfitabilityReportService::_scoped(alias, f, t); };
    const QString realRaw = QStringLiteral("o.organization_id = ? AND o.created_at >= ? AND o.created_at < ? AND o.deleted_at IS NULL "
                                           "AND LOWER(COALESCE(o.status, '')) != 'cancelled' AND NOT EXISTS "
                                           "(SELECT 1 FROM orders x WHERE x.id = o.parent_id)");
    // Each hand-written statement gives the same columns and sums as ours, plainly: no COALESCE, CAST or
    // LOWER around the stored values.
    const std::vector<Pair> pairs{
        {"sale lines",
         [&](QDate f, QDate t) {
             const auto c = on("o", f, t);
             return std::pair(ProfitabilityReportQueries::buildSaleLines(c.first), c.second);
         },
         kCostedLinesRaw + "WHERE " + realRaw + " AND oi.deleted_at IS NULL GROUP BY o.id, oi.organization_product_id"},
        {"order headers",
         [&](QDate f, QDate t) {
             const auto c = on("o", f, t);
             return std::pair(ProfitabilityReportQueries::buildOrderHeaders(c.first), c.second);
         },
         // An employee is named by its row or by its user id, so one order may meet two employee rows.
         "SELECT o.id, o.type, o.created_at, o.discount, o.total, o.sub_total, o.tax, o.employee_id, MAX(e.id), MAX(e.user_id), "
         "COALESCE(MAX(eu.name), MAX(du.name)), o.customer_id, COALESCE(MAX(cu.name), MAX(c.nickname)) FROM orders o "
         "LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL "
         "LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL "
         "LEFT JOIN employees e ON (e.id = o.employee_id OR e.user_id = o.employee_id) AND e.deleted_at IS NULL "
         "LEFT JOIN users eu ON eu.id = e.user_id AND eu.deleted_at IS NULL "
         "LEFT JOIN users du ON du.id = o.employee_id AND du.deleted_at IS NULL WHERE " + realRaw + " GROUP BY o.id"},
        {"summary totals",
         [&](QDate f, QDate t) {
             const auto i = on("orq", f, t), p = on("p", f, t), o = on("o", f, t), st = on("s", f, t);
             QVariantList params = i.second;
             params << p.second << p.second << o.second << st.second;
             return std::pair(ProfitabilityReportQueries::buildSummary(i.first, p.first, p.first, o.first, st.first), params);
         },
         // The six sums; parameters: pharmacy, first day, day after the last, for each of the five tables in turn.
         "SELECT (SELECT SUM(CASE WHEN orq.type = 'return' THEN -orq.discount ELSE orq.discount END) FROM order_requests orq "
         "WHERE orq.organization_id = ? AND orq.created_at >= ? AND orq.created_at < ? AND orq.deleted_at IS NULL "
         "AND orq.status NOT IN ('cancelled', 'rejected') AND NOT EXISTS (SELECT 1 FROM order_requests x WHERE x.id = orq.parent_id "
         "AND x.status = 'cancelled')), "
         "(SELECT SUM(p.discount) FROM payments p WHERE p.organization_id = ? AND p.created_at >= ? AND p.created_at < ? "
         "AND p.deleted_at IS NULL AND p.supplier_id != ''), "
         "(SELECT SUM(p.discount) FROM payments p WHERE p.organization_id = ? AND p.created_at >= ? AND p.created_at < ? "
         "AND p.deleted_at IS NULL AND p.customer_id != ''), "
         "(SELECT SUM(CASE WHEN o.type = 'return' THEN -o.discount ELSE o.discount END) FROM orders o WHERE " + realRaw + "), "
         "(SELECT SUM(CASE WHEN s.difference_cost > 0 THEN s.difference_cost END) || ' ' || "
         "SUM(CASE WHEN s.difference_cost < 0 THEN s.difference_cost END) FROM stocktakings s WHERE s.organization_id = ? "
         "AND s.created_at >= ? AND s.created_at < ? AND s.deleted_at IS NULL AND s.type != 'primary' AND s.status = 'approved')",
         5},
    };
    return pairs;
}

// One statement of the bundle over a period against its hand-written query, both read as grids as the
// bundle reads them.
void statementFigures(const Sizes &s, const Period &period)
{
    for (const Pair &pair : bundleStatements()) {
        // KAVELO_BENCH_PLAN=1: the plan SQLite takes for ours and for the raw statement.
        if (qEnvironmentVariableIntValue("KAVELO_BENCH_PLAN") == 1) {
            const auto [from, to] = period.of(0);
            const auto [sql, params] = pair.ours(from, to);
            for (const auto &[who, statement, bound] :
                 {std::tuple("ours", sql, params), std::tuple("raw", pair.raw, pair.rawParams(from, to))}) {
                std::fprintf(stderr, "plan of %s (%s):\n", pair.name, who);
                for (const syncdb::Row &r : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, bound))
                    std::fprintf(stderr, "  %s\n", qPrintable(r.value(QStringLiteral("detail")).toString()));
            }
        }
        const auto raw = [&](int k) {
            const auto [from, to] = period.of(k);
            benchmark::DoNotOptimize(gridRows(pair.raw, pair.rawParams(from, to)));
        };
        const auto ours = [&](int k) {
            const auto [from, to] = period.of(k);
            const auto [sql, params] = pair.ours(from, to);
            benchmark::DoNotOptimize(gridRows(sql, params));
        };
        timeAgainstRaw(QStringLiteral("Bundle statement, %1: %2").arg(QLatin1String(period.name), QLatin1String(pair.name)),
                       s.label(), benchRuns(period.runs), raw, ours, std::nullopt, 1.5);
    }
}

// The sale lines of all time that lack a stamped cost, written by hand: every line of the pharmacy's
// real orders summed per (order, product), keeping the groups with a line without a cost, with the
// names; the same columns and sums as the items without cost read.
const QString kUnpricedLinesRaw = kCostedLinesRaw + QStringLiteral(
    "WHERE o.organization_id = ? AND o.deleted_at IS NULL AND o.status != 'cancelled' "
    "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) AND oi.deleted_at IS NULL "
    "GROUP BY o.id, oi.organization_product_id HAVING COUNT(CASE WHEN oi.unit_cost IS NULL THEN 1 END) > 0");

// The first read of the process, on readers that have decrypted no page of the file yet; run alone,
// once each, in processes of their own. KAVELO_BENCH_COLD: bundle (default) the month's bundle, raw
// the month's hand-written statements started together (as the bundle starts its reads); items the
// items without cost of all time, itemlines its sale lines statement alone, rawitems that statement
// written by hand.
void coldFigures(const Sizes &s)
{
    const auto [from, to] = monthOf(0);
    const QString what = qEnvironmentVariable("KAVELO_BENCH_COLD", QStringLiteral("bundle"));
    QElapsedTimer t;
    t.start();
    if (what != QLatin1String("bundle") && what != QLatin1String("raw")) {
        if (what == QLatin1String("items"))
            benchmark::DoNotOptimize(wait(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt)).size());
        else if (what == QLatin1String("itemlines"))
            benchmark::DoNotOptimize(wait(_ProfitabilityReportService::_unpricedSaleLines(std::nullopt, std::nullopt)).size());
        else
            benchmark::DoNotOptimize(gridRows(kUnpricedLinesRaw, {kOrg}));
        reportFigure(figureOf(QStringLiteral("Items without cost, first read: ") + what, s.label(), {double(t.nsecsElapsed()) / 1e6},
                              what == QLatin1String("items") ? std::optional<double>(1000) : std::nullopt));
        return;
    }
    const bool raw = what == QLatin1String("raw");
    if (raw) {
        std::vector<QCoro::Task<syncdb::RowGrid>> reads;
        for (const Pair &pair : bundleStatements())
            reads.push_back(PowerSyncManager::db().getGrid(pair.raw, pair.rawParams(from, to)));
        for (QCoro::Task<syncdb::RowGrid> &read : reads)
            benchmark::DoNotOptimize(wait(std::move(read)).rowCount());
    } else {
        benchmark::DoNotOptimize(wait(ReportsService::getProfitBundle(from, to, ProfitGrain::monthly)).invoices.size());
    }
    reportFigure(figureOf(raw ? QStringLiteral("Bundle statements, one month, first read (raw SQL)")
                              : QStringLiteral("Profit bundle, one month, first read"),
                          s.label(), {double(t.nsecsElapsed()) / 1e6}, raw ? std::nullopt : std::optional<double>(250)));
}

void otherFigures(const Sizes &s)
{
    timeFigure("Items without cost, all time", QStringLiteral("%L1 products of about 500 movements").arg(s.unpricedProducts),
               benchRuns(3), [](int) {
                   benchmark::DoNotOptimize(wait(ReportsService::getItemsWithoutCost(std::nullopt, std::nullopt)).size());
               },
               1000);
    // The report reads the kept per-product sales; its baseline reads the same kept rows by hand: the
    // years' rows summed per product record, with the names (for the whole report and for the
    // screen's load to its first rows and to its end).
    const QString keptByHand = QStringLiteral(
        "SELECT t.organization_product_id, MAX(p.name), MAX(p.bar_code), SUM(t.net_qty), SUM(t.sold_qty), SUM(t.returned_qty), "
        "SUM(t.net_revenue) AS revenue, SUM(t.returned_value), SUM(t.allocated_discount), SUM(t.invoice_count), SUM(t.net_cost), "
        "SUM(t.gross_profit), SUM(t.lines_without_cost) FROM product_sale_totals t "
        "LEFT JOIN organization_products op ON op.id = t.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
        "WHERE t.organization_id = ? AND t.level = 0 GROUP BY t.organization_product_id HAVING SUM(t.sold_groups) > 0");
    timeAgainstRaw(QStringLiteral("Per-item profitability, all time"), s.label(), benchRuns(3),
                   [&](int) { benchmark::DoNotOptimize(rows(keptByHand, {kOrg}).size()); },
                   [](int) {
                       benchmark::DoNotOptimize(
                           wait(ReportsService::getPerItemProfitabilityReport(std::nullopt, std::nullopt)).rows.size());
                   },
                   1500, 1.5);
    // The same per-product figures summed by hand from every order and line, shown apart and compared
    // with nothing (the report reads the kept sums, not the orders): each sale or return with the total
    // of its lines (the base of its discount shares), its lines summed per product, then per product
    // the report's eleven sums with the names; no COALESCE, CAST or LOWER around the stored values.
    const QString perItemRaw = QStringLiteral(
        "WITH sales AS (SELECT o.id, o.type, o.discount, (SELECT SUM(x.total) FROM order_items x WHERE x.order_id = o.id "
        "AND x.deleted_at IS NULL) AS base FROM orders o WHERE o.organization_id = ? AND o.deleted_at IS NULL "
        "AND o.status != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)), "
        "per_group AS (SELECT s.id, oi.organization_product_id AS op, s.type, s.discount, s.base, COUNT(*) AS n, "
        "SUM(oi.total) AS rev, SUM(oi.total_quantity) AS q, SUM(oi.unit_cost * oi.total_quantity) AS cost, "
        "SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN oi.total_quantity END) AS pq, "
        "SUM(CASE WHEN oi.unit_cost IS NULL THEN oi.total END) AS ur FROM sales s JOIN order_items oi ON oi.order_id = s.id "
        "AND oi.deleted_at IS NULL GROUP BY s.id, oi.organization_product_id), "
        "signed AS (SELECT *, CASE WHEN type = 'return' THEN -1 ELSE 1 END AS sg FROM per_group) "
        "SELECT g.op, MAX(p.name), MAX(p.bar_code), SUM(sg * q), SUM(CASE WHEN type = 'purchase' THEN q END), "
        "SUM(CASE WHEN type = 'return' THEN q END), SUM(sg * rev), SUM(CASE WHEN type = 'return' THEN rev END), "
        "SUM(sg * discount * rev / base), COUNT(CASE WHEN type = 'purchase' THEN 1 END), SUM(sg * cost), "
        "SUM(sg * (rev - IFNULL(ur, 0) - IFNULL(cost, 0))), SUM(CASE WHEN ur IS NOT NULL THEN n END) FROM signed g "
        "LEFT JOIN organization_products op ON op.id = g.op LEFT JOIN products p ON p.id = op.product_id GROUP BY g.op");
    timeFigure(QStringLiteral("Per-item profitability, all time, summed from every order line by hand (no baseline)"), s.label(),
               benchRuns(3), [&](int) { benchmark::DoNotOptimize(rows(perItemRaw, {kOrg}).size()); });
    PerItemProfitabilityReportController perItem;
    perItem.canView = [] { return true; };
    firstRowsAgainstRaw({QStringLiteral("Per-item profitability (all time)"), s.label(), benchFirstLookRuns(),
                         [&] {
                             perItem.allRows.set({});
                             perItem.rows.set({});
                         },
                         [&] { return perItem.loadAll(); }, [&] { return !perItem.rows.get().isEmpty(); },
                         [&] {
                             double revenue = 0;
                             for (const PerItemProfitRowModel &row : perItem.allRows.get())
                                 revenue += row.netRevenue;
                             return std::pair<long long, double>(perItem.allRows.get().size(), revenue);
                         },
                         [&] { return rowsAndSum([&] { return rows(keptByHand, {kOrg}); }, QStringLiteral("revenue")); }});
    timeFigure("Expenses report, all time", QStringLiteral("%L1 expenses").arg(s.expenses), benchRuns(20), [](int) {
        benchmark::DoNotOptimize(wait(ReportsService::getExpensesReportData(std::nullopt, std::nullopt)).rows.size());
    }, 100);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    const BenchKeptHome kept;
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    publishBenchPharmacy(kOrg);
    const Sizes s = benchProfitSizes();
    // Seeded and its log settled, as it stands between two sessions; KAVELO_BENCH_KEEP=folder keeps the
    // seeded file there for the next run.
    kept.seed([&s] { seed(s); });
    // KAVELO_BENCH_SECTIONS: any of cold, quote, bundles, statements, yearstatements, other (comma
    // separated; default all but cold and yearstatements).
    const QStringList sections =
        qEnvironmentVariable("KAVELO_BENCH_SECTIONS", QStringLiteral("quote,bundles,statements,other")).split(QLatin1Char(','));
    if (sections.contains(QLatin1String("cold")))
        coldFigures(s);
    if (sections.contains(QLatin1String("quote")))
        quoteFigures(s);
    if (sections.contains(QLatin1String("bundles")))
        bundleFigures(s);
    if (sections.contains(QLatin1String("statements")))
        statementFigures(s, kMonth);
    if (sections.contains(QLatin1String("yearstatements")))
        statementFigures(s, kYear);
    if (sections.contains(QLatin1String("other")))
        otherFigures(s);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

// The stock reports on a large pharmacy: 100,000 product records, 1,000,000 movements (one record
// with 5,000 of them, half tied to sales and half to supplier invoices), 100,000 sale orders with
// 300,000 lines over two years, 20,000 supplier invoice lines and 200 stocktakings with 20,000
// lines. Times the current items, the movements with their balance and the totals, one ledger page,
// the expired, slow-moving and reorder reports, the stocktaking cards and totals and the chip
// re-filtering of 100,000 rows; beside each report a hand-written query of the same rows on the same
// file, and the longest UI stall of the controllers' loads.
#include "bench_database.h"
#include "bench_report.h"
#include "bench_stock.h"
#include "bench_stock_reports.h"
#include "ui_stall.h"

#include "bindings/registry.h"
#include "controllers/reports/current_items_report_controller.h"
#include "controllers/reports/item_movement_report_controller.h"
#include "core/session/session_context.h"
#include "services/reports/current_item_report_service.h"
#include "services/reports/expired_items_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports/reorder_point_report_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "services/sync/power_sync_manager.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

#include <syncdb/connection.h>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const int kRecords = benchSize(100000, 1000);
const int kMovements = benchSize(1000000, 10000);
const int kOrders = benchSize(100000, 1000);
const int kPurchaseLines = benchSize(20000, 200);
const int kStocktakings = benchSize(200, 4);
const int kLedgerMovements = benchSize(5000, 200);

void seedRows(syncdb::Connection &c);

// Writes the rows in one transaction; a failure is printed and ends the program (waiting on a
// failed task never ends).
void seed()
{
    auto body = []() -> QCoro::Task<void> {
        const std::function<void(syncdb::Connection &)> work = &seedRows;
        try {
            co_await PowerSyncManager::db().writeRaw(work);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "seeding failed: %s\n", e.what());
            std::exit(1);
        }
    };
    QCoro::waitFor(body());
}

void seedRows(syncdb::Connection &c)
{
    c.setCapture(false);
    c.execScript(QStringLiteral("BEGIN"));
    benchSeedStock(c, BenchStockSizes{kRecords, kMovements, kOrders, kPurchaseLines, kStocktakings, kLedgerMovements}, kOrg);
    c.execScript(QStringLiteral("COMMIT"));
    c.execScript(QStringLiteral("ANALYZE"));
}

// A hand-written statement; a failure is printed and gives no rows (waiting on a failed task never ends).
syncdb::Rows raw(const QString &sql, const QVariantList &params = {kOrg})
{
    syncdb::Rows rows;
    auto body = [](syncdb::Rows *out, QString sql, QVariantList params) -> QCoro::Task<void> {
        try {
            *out = co_await PowerSyncManager::db().getAll(sql, params);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "raw statement failed: %s\n", e.what());
        }
    };
    QCoro::waitFor(body(&rows, sql, params));
    return rows;
}

// With KAVELO_BENCH_PLANS=1, the plan SQLite takes for each report's statement.
void printPlans()
{
    if (qEnvironmentVariableIntValue("KAVELO_BENCH_PLANS") != 1)
        return;
    QVariantList movementParams, summaryParams;
    const QString movements = _ItemMovementReportService::_condition(movementParams, kOrg, std::nullopt, std::nullopt, false);
    const QString summary = _ItemMovementReportService::_condition(summaryParams, kOrg, std::nullopt, std::nullopt, false);
    const auto expired =
        _ExpiredItemsReportService::buildItemsQuery(kOrg, std::nullopt, ExpiryStatusFilter::all, std::nullopt, QDate::currentDate());
    const QList<std::tuple<QString, QString, QVariantList>> statements{
        {"current items", _CurrentItemReportService::buildCurrentItemsQuery(), {kOrg, kOrg}},
        {"movements", ItemMovementReportQueries::buildMovements(movements), movementParams},
        {"totals", ItemMovementReportQueries::buildSummary(summary), summaryParams},
        {"expired", expired.sql, expired.params},
        {"slow-moving", StagnantItemsReportQueries::build(), {kOrg, kOrg}},
        {"slow-moving receipts", StagnantItemsReportQueries::buildLastReceipts(), {}},
    };
    for (const auto &[name, sql, params] : statements)
        for (const syncdb::Row &row : raw(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
            std::fprintf(stderr, "plan of %s: %s\n", qUtf8Printable(name), qUtf8Printable(row.value("detail").toString()));
}

// The stock per record as the reports read it: the balance each record keeps (one "?": the pharmacy).
const QString kRawStock = QStringLiteral(
    "(SELECT organization_product_id AS id, balance AS q FROM product_movement_totals WHERE organization_id = ? AND movements > 0)");

// The same stock summed from every movement: shown apart, compared with nothing (the reports read the
// kept balances, not the movements).
const QString kStockFromMovements = QStringLiteral(
    "SELECT organization_product_id AS id, SUM(CASE type WHEN 'in' THEN CAST(quantity AS REAL) WHEN 'out' "
    "THEN -CAST(quantity AS REAL) ELSE 0 END) AS q FROM organization_product_transactions INDEXED BY opt_op_type WHERE deleted_at IS NULL "
    "AND organization_id = ? GROUP BY organization_product_id");

// KAVELO_BENCH_ONLY: comma-separated words; only the figures whose measure holds one of them run.
bool wanted(const QString &measure)
{
    const QStringList only = qEnvironmentVariable("KAVELO_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return only.isEmpty() || std::any_of(only.begin(), only.end(), [&measure](const QString &w) { return measure.contains(w); });
}

// A report figure and its hand-written query of the same rows, run in turn (timeOnceInTurn); a
// baseline asked for more runs takes the rest after.
void pair(const QString &measure, const QString &size, int runs, double targetMs, const std::function<void()> &ours,
          const QString &rawSql, const QVariantList &params, int rawRuns = 0)
{
    if (!wanted(measure))
        return;
    const QString baseline = measure + QStringLiteral(" (raw SQL)");
    const std::function<void(int)> rawRead = [&](int) { benchmark::DoNotOptimize(raw(rawSql, params).size()); };
    auto [rawMs, oursMs] = alternatedRunsMs(runs, rawRead, [&](int) { ours(); });
    const std::vector<double> more = timedRunsMs(std::max(0, rawRuns - runs), rawRead);
    rawMs.insert(rawMs.end(), more.begin(), more.end());
    reportFigure(figureOf(baseline, size, std::move(rawMs)));
    reportFigure(figureOf(measure, size, std::move(oursMs), targetMs, baseline));
}

void runFigures()
{
    const QString records = QStringLiteral("%L1 records, %L2 movements").arg(kRecords).arg(kMovements);
    // Twenty runs of each side in turn where a run takes under a second, so that each p95 is one of its
    // own; the slow-moving items' baseline takes about 1.5 s a run, and five of each are what fit.
    const int runs = benchRuns(20);
    const int slowRuns = benchRuns(5);
    pair("current items", records, runs, 2000,
         [] { benchmark::DoNotOptimize(wait(_CurrentItemReportService::getCurrentItems()).size()); },
         "SELECT p.name, p.bar_code, COALESCE(s.q, 0), COALESCE(op.avg_cost_price, op.cost_price), op.sell_price, "
         "op.reorder_limit, c.name, d.name, (SELECT group_concat(a.name || ' ' || pai.strength, char(10)) "
         "FROM product_active_ingredients pai JOIN active_ingredients a ON a.id = pai.active_ingredient_id "
         "WHERE pai.product_id = op.product_id) FROM organization_products op LEFT JOIN products p ON p.id = op.product_id "
         "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN dosage_forms d ON d.id = p.dosage_form_id LEFT JOIN " +
             kRawStock + " s ON s.id = op.id WHERE op.deleted_at IS NULL AND op.organization_id = ? ORDER BY p.name",
         {kOrg, kOrg});
    pair("all-time movements with their balance", records, benchRuns(3), 4000,
         [] { benchmark::DoNotOptimize(wait(_ItemMovementReportService::getItemMovements(std::nullopt, std::nullopt)).size()); },
         "SELECT t.id, t.quantity, t.type, t.created_at, p.name FROM organization_product_transactions t "
         "LEFT JOIN organization_products op ON op.id = t.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
         "WHERE t.deleted_at IS NULL AND t.organization_id = ? ORDER BY t.organization_product_id, t.created_at",
         {kOrg});
    // The movements report as its screen loads it through its controller.
    if (wanted("movements"))
        benchMovementsReportFirstRows(kOrg, records, kMovements);
    // The movements' statement stepped to its end without making rows (on the writer's connection,
    // the one that hands out its own): the floor under any row-map read of them.
    if (wanted("movements")) {
        QVariantList params;
        const QString sql = ItemMovementReportQueries::buildMovements(
            _ItemMovementReportService::_condition(params, kOrg, std::nullopt, std::nullopt, false));
        timeFigure(QStringLiteral("all-time movements: the statement stepped without rows (raw SQL)"), records, benchRuns(3),
                   [&](int) {
                       QCoro::waitFor(PowerSyncManager::db().writeRaw([sql, params](syncdb::Connection &c) { c.exec(sql, params); }));
                   });
    }
    // The totals of all time come from the totals each record keeps: so does their baseline.
    pair("all-time movement totals", records, runs, 1500,
         [] { benchmark::DoNotOptimize(wait(_ItemMovementReportService::getItemMovementSummary(std::nullopt, std::nullopt)).size()); },
         "SELECT p.id, p.name, SUM(m.incoming), SUM(m.outgoing), SUM(m.balance) FROM product_movement_totals m "
         "LEFT JOIN organization_products op ON op.id = m.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
         "WHERE m.organization_id = ? AND m.movements > 0 GROUP BY p.id ORDER BY p.name",
         {kOrg});
    if (wanted("totals") || wanted("stock"))
        timeFigure(QStringLiteral("stock per record summed from every movement by hand (no baseline)"), records, runs,
                   [](int) { benchmark::DoNotOptimize(raw(kStockFromMovements, {kOrg}).size()); });
    // One ledger page as a sheet's first page reads it: the whole ledger read and matched (the pages
    // after it are cut from the ledger kept, which is let go before each run). The first read of the
    // process, on readers that have not read the product yet, is given apart. Beside it, the
    // ledger's three statements run raw in turn on the same file (the app runs them side by side).
    if (const QString measure = QStringLiteral("ledger page of a product with %L1 movements").arg(kLedgerMovements); wanted(measure)) {
        const QVariantList ledger{QStringLiteral("p0"), kOrg};
        const QStringList statements{ItemMovementReportQueries::buildLedgerMovements(), ItemMovementReportQueries::buildLedgerSaleLines(),
                                     ItemMovementReportQueries::buildLedgerPurchaseLines()};
        const auto page = [] {
            _ItemMovementReportService::forgetLedger();
            benchmark::DoNotOptimize(wait(_ItemMovementReportService::getItemMovementTransactionsPage("p0", kOrg, QString(), 50, 0)).size());
        };
        timeFigure(measure + QStringLiteral(", the process's first read"), records, 1, [&](int) { page(); });
        const QString baseline = measure + QStringLiteral(": its statements (raw SQL)");
        timeFigure(baseline, records, benchRuns(20), [&](int) {
            QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
                for (const QString &sql : statements)
                    benchmark::DoNotOptimize(c.queryGrid(sql, ledger).cells.size());
            }));
        });
        timeFigure(measure, records, benchRuns(20), [&](int) { page(); }, 150, baseline);
    }
    pair("expired and near-expiry items", records, runs, 2000,
         [] {
             benchmark::DoNotOptimize(
                 wait(_ExpiredItemsReportService::getExpiredAndNearExpiryItems(std::nullopt, ExpiryStatusFilter::all, std::nullopt))
                     .size());
         },
         "SELECT op.id, p.name, s.q, s.e FROM (SELECT t.organization_product_id AS id, "
         "SUM(CASE t.type WHEN 'in' THEN CAST(t.quantity AS REAL) ELSE -CAST(t.quantity AS REAL) END) AS q, "
         "MAX(t.expire_date) AS e FROM organization_product_transactions t INDEXED BY opt_op_type WHERE t.deleted_at IS NULL "
         "AND t.organization_id = ? GROUP BY t.organization_product_id) s JOIN organization_products op ON op.id = s.id "
         "AND op.organization_id = ? LEFT JOIN products p ON p.id = op.product_id "
         "WHERE s.q > 0 AND substr(s.e, 1, 10) <= date('now', '+30 days') ORDER BY s.e",
         {kOrg, kOrg});
    pair("slow-moving items", records, slowRuns, 2000,
         [] { benchmark::DoNotOptimize(wait(_StagnantItemsReportService::getReport(std::nullopt, std::nullopt, std::nullopt)).rows.size()); },
         "SELECT op.id, p.name, s.q, (SELECT MAX(o.created_at) FROM order_items i JOIN orders o ON o.id = i.order_id "
         "WHERE i.organization_product_id = op.id AND o.type = 'purchase'), (SELECT MAX(t.created_at) FROM "
         "organization_product_transactions t WHERE t.organization_product_id = op.id AND t.type = 'in') "
         "FROM organization_products op JOIN " + kRawStock + " s ON s.id = op.id AND s.q > 0 "
         "LEFT JOIN products p ON p.id = op.product_id WHERE op.organization_id = ? ORDER BY p.name",
         {kOrg, kOrg});
    // The report's own two statements alone, each (their guards on real orders and on receipts make
    // them heavier than the hand-written one above; the report runs them side by side): what the
    // records and the fold add comes on top of the longer.
    if (wanted("slow-moving")) {
        timeFigure(QStringLiteral("slow-moving items: the report's own statement (raw SQL)"), records, benchRuns(3), [](int) {
            benchmark::DoNotOptimize(raw(StagnantItemsReportQueries::build(), {kOrg, kOrg}).size());
        });
        timeFigure(QStringLiteral("slow-moving items: the report's own statement as a grid (raw SQL)"), records, benchRuns(3), [](int) {
            benchmark::DoNotOptimize(wait(PowerSyncManager::db().getGrid(StagnantItemsReportQueries::build(), {kOrg, kOrg})).rowCount());
        });
        timeFigure(QStringLiteral("slow-moving items: the report's receipts statement as a grid (raw SQL)"), records, benchRuns(3),
                   [](int) {
                       benchmark::DoNotOptimize(
                           wait(PowerSyncManager::db().getGrid(StagnantItemsReportQueries::buildLastReceipts())).rowCount());
                   });
        // The fold of the two statements' grids, each record given its receipt, alone (on a worker in the app).
        const syncdb::RowGrid recordRows = wait(PowerSyncManager::db().getGrid(StagnantItemsReportQueries::build(), {kOrg, kOrg}));
        const syncdb::RowGrid receipts = wait(PowerSyncManager::db().getGrid(StagnantItemsReportQueries::buildLastReceipts()));
        const QDateTime now = QDateTime::currentDateTime();
        timeFigure(QStringLiteral("slow-moving items: the joined rows folded"), records, benchRuns(5), [&](int) {
            benchmark::DoNotOptimize(
                _StagnantItemsReportService::fold(recordRows, receipts, now, std::nullopt, std::nullopt, std::nullopt).rows.size());
        });
    }
    // The slow-moving report as its screen loads it through its controller.
    if (wanted("slow-moving"))
        benchSlowMovingFirstRows(kOrg, records);
    pair("reorder points", records, runs, 2000,
         [] { benchmark::DoNotOptimize(wait(_ReorderPointReportService::getReorderPointItems()).size()); },
         "SELECT p.name, op.reorder_limit, COALESCE(s.q, 0) FROM organization_products op LEFT JOIN products p "
         "ON p.id = op.product_id LEFT JOIN " + kRawStock + " s ON s.id = op.id WHERE op.organization_id = ? ORDER BY p.name",
         {kOrg, kOrg});
    pair("stocktaking cards and totals", QStringLiteral("%L1 stocktakings, %L2 lines").arg(kStocktakings).arg(kStocktakings * 100),
         benchRuns(20), 100,
         [] {
             benchmark::DoNotOptimize(wait(_InventoryReportService::getInventoryReportCards()).size());
             benchmark::DoNotOptimize(wait(_InventoryReportService::getInventoryReportSummary()).itemsWithDifferences);
         },
         "SELECT s.id, s.title, (SELECT SUM(sp.products_count_in_stock * sp.cost_price) FROM stocktaking_products sp "
         "WHERE sp.stocktaking_id = s.id) FROM stocktakings s WHERE s.organization_id = ? ORDER BY s.created_at DESC",
         {kOrg});

    // Chip re-filtering of the current items in memory.
    QList<CurrentItemReportModel> rows = wait(_CurrentItemReportService::getCurrentItems());
    CurrentItemsReportController controller;
    controller.canViewReport = [] { return true; };
    controller.loader = [&rows]() -> QCoro::Task<QList<CurrentItemReportModel>> { co_return rows; };
    controller.toggleStockFilter(StockLevelFilter::zero, true);
    controller.toggleStockFilter(StockLevelFilter::negative, true);
    controller.onClose();
    timeFigure(QStringLiteral("chip re-filtering"), QStringLiteral("%L1 rows").arg(rows.size()), benchRuns(20),
               [&](int) { QCoro::waitFor(controller.loadItems(true)); }, 30);

    // The longest UI stall of the controllers' loads over the real queries.
    std::vector<double> stalls;
    CurrentItemsReportController current;
    current.canViewReport = [] { return true; };
    ItemMovementReportController movements;
    movements.canViewReport = [] { return true; };
    for (int k = 0; k < benchRuns(3); ++k) {
        stalls.push_back(longestStallMs([&] { return current.loadItems(true); }));
        stalls.push_back(longestStallMs([&] { return movements.loadAll(); }));
    }
    reportFigure(figureOf(QStringLiteral("longest UI stall of the current items and movement loads"), records, stalls, 50));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    const BenchKeptHome kept;
    QApplication app(argc, argv);
    Registry registry;
    Registry::install(&registry);
    openBenchDatabase(home);
    publishBenchPharmacy(kOrg);
    kept.seed(seed);
    printPlans();
    runFigures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    Registry::install(nullptr);
    return benchExitCode();
}

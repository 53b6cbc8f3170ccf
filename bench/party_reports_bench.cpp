// The supplier purchase, customer movement, employee and supplier sell-through report data on a large
// pharmacy: 2,000 suppliers with 100,000 supplier ledger rows, 100,000 orders over two years, 5,000
// customers (one with 2,000 orders), 50 employees (a tenth of their orders under the user id), 20,000
// customer ledger rows; and a supplier of 450 products whose 200,000 movements are replayed. Each
// figure stands beside a hand-written query of the same answer on the same file; the sell-through
// times its statements and its replay apart, and the longest UI stall of its load.
#include "bindings/registry.h"
#include "controllers/reports/general_employee_report_controller.h"
#include "controllers/reports/supplier_sell_through_controller.h"
#include "core/session/session_context.h"
#include "core/utils/fifo_sell_through.h"
#include "services/reports/customer_movement_report_service.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/reports/supplier_sell_through_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "bench_database.h"
#include "bench_report.h"
#include "bench_sell_through.h"
#include "ui_stall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>

#include <syncdb/connection.h>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// Ids of 36 characters: the movements' descriptions end with their order's id.
const QString kOrderId = sellThroughOrderId();

int suppliers() { return benchSize(2000, 50); }
int supplierRows() { return benchSize(100000, 2000); }
int orders() { return benchSize(100000, 3000); }
int customers() { return benchSize(5000, 100); }
int bigCustomerOrders() { return benchSize(2000, 100); }
int sellThroughProducts() { return benchSize(450, 30); }
int sellThroughMovements() { return benchSize(200000, 3000); }
constexpr int kEmployees = 50;

void seed()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        const QString at = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 631) || ' seconds')");
        c.exec(benchSeries(suppliers()) + "INSERT INTO users (id, name) SELECT 'us' || i, 'Supplier ' || i FROM n");
        c.exec(benchSeries(suppliers()) + "INSERT INTO suppliers (id, organization_id, user_id) SELECT 's' || i, ?, 'us' || i FROM n", {kOrg});
        // Two purchases to one payment; amounts as text, as the ledger stores them.
        c.exec(benchSeries(supplierRows()) +
                   "INSERT INTO supplier_transactions (id, organization_id, supplier_id, employee_id, transaction_type, amount, "
                   "discount, created_at) SELECT 'st' || i, ?, 's' || (i % ?), 'e' || (i % 50), "
                   "CASE WHEN i % 3 = 2 THEN 'debit' ELSE 'credit' END, CAST(50 + i % 400 AS TEXT), CAST(i % 5 AS TEXT), " +
                   at + " FROM n",
               {kOrg, suppliers()});
        c.exec(benchSeries(customers()) +
               "INSERT INTO users (id, name, id_number) SELECT 'uc' || i, 'Customer ' || i, 4000000 + i FROM n");
        c.exec(benchSeries(customers()) + "INSERT INTO customers (id, organization_id, user_id, nickname) SELECT 'c' || i, ?, 'uc' || i, "
                                     "'Nick ' || i FROM n",
               {kOrg});
        c.exec(benchSeries(kEmployees) + "INSERT INTO users (id, name) SELECT 'ue' || i, 'Employee ' || i FROM n");
        c.exec(benchSeries(kEmployees) + "INSERT INTO employees (id, organization_id, user_id, is_active) SELECT 'e' || i, ?, 'ue' || i, 1 "
                                    "FROM n",
               {kOrg});
        // Customer c0 holds one order in fifty; a twentieth are returns, one in 500 cancelled.
        c.exec(benchSeries(orders()) +
                   "INSERT INTO orders (id, organization_id, customer_id, employee_id, sub_total, discount, total, type, status, "
                   "created_at) SELECT " + kOrderId + ", ?, CASE WHEN i % ? = 0 THEN 'c0' ELSE 'c' || (i % ?) END, "
                   "CASE WHEN i % 10 = 3 THEN 'ue' || (i % 50) ELSE 'e' || (i % 50) END, 30 + i % 90, i % 4, 30 + i % 90 - i % 4, "
                   "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'purchase' END, "
                   "CASE WHEN i % 500 = 7 THEN 'cancelled' ELSE 'completed' END, " + at + " FROM n",
               {kOrg, orders() / bigCustomerOrders(), customers()});
        c.exec(benchSeries(orders()) + "INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, "
                                  "total, created_at) SELECT 'li' || i, " + kOrderId + ", ?, 'op' || (i % 500), 1 + i % 3, 10, " + at +
                   " FROM n",
               {kOrg});
        c.exec(benchSeries(20000) + "INSERT INTO customer_transactions (id, organization_id, customer_id, employee_id, transaction_type, "
                               "amount, discount, created_at) SELECT 'ct' || i, ?, CASE WHEN i % 10 = 0 THEN 'c0' ELSE 'c' || (i % ?) END, "
                               "'e' || (i % 50), CASE WHEN i % 2 = 0 THEN 'debit' ELSE 'credit' END, CAST(20 + i % 50 AS TEXT), '1', " +
                   at + " FROM n",
               {kOrg, customers()});
        c.exec(benchSeries(2000) + "INSERT INTO expenses (id, organization_id, total, created_at) SELECT 'x' || i, ?, 10 + i % 40, " + at +
                   " FROM n",
               {kOrg});
        c.exec(benchSeries(1000) + "INSERT INTO products (id, name, bar_code) SELECT 'p' || i, 'Product ' || i, '629' || i FROM n");
        c.exec(benchSeries(1000) + "INSERT INTO organization_products (id, organization_id, product_id) SELECT 'op' || i, ?, 'p' || i FROM n",
               {kOrg});
        // The sell-through supplier s0: one purchase request per product, and every product's movements:
        // a delivery in ten, the rest sales of the orders above.
        writeSellThroughBench(c, kOrg, QStringLiteral("s0"), sellThroughProducts(), sellThroughMovements(), orders());
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

// The report against its hand-written query, run by turns (so that a change of the machine's load
// falls on both), within 1.5 times the query's median.
// A report that shows the figures of more than one statement has them all in its hand-written
// baseline (`moreSql`, with the same parameters, run in turn after the first).
void pair(const QString &measure, const QString &size, int runs, double targetMs, const std::function<void(int)> &ours,
          const QString &rawSql, const std::function<QVariantList(int)> &rawParams, const QStringList &moreSql = {})
{
    timeAgainstRaw(
        measure, size, runs,
        [&](int k) {
            const QVariantList params = rawParams(k);
            benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(rawSql, params)).size());
            for (const QString &sql : moreSql)
                benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params)).size());
        },
        ours, targetMs, 1.5);
}

const QString kRawSupplierRows = QStringLiteral(
    "SELECT s.id, u.name, p.n, p.v, p.d, COALESCE(p.v, 0) + COALESCE(p.d, 0) - COALESCE(q.paid, 0) FROM suppliers s "
    "LEFT JOIN users u ON u.id = s.user_id "
    "LEFT JOIN (SELECT supplier_id, COUNT(*) n, SUM(CAST(amount AS REAL)) v, SUM(CAST(discount AS REAL)) d FROM supplier_transactions "
    "WHERE organization_id = ?1 AND deleted_at IS NULL AND transaction_type = 'credit' GROUP BY supplier_id) p ON p.supplier_id = s.id "
    "LEFT JOIN (SELECT supplier_id, SUM(CAST(amount AS REAL) + CAST(discount AS REAL)) paid FROM supplier_transactions "
    "WHERE organization_id = ?1 AND deleted_at IS NULL AND transaction_type = 'debit' GROUP BY supplier_id) q ON q.supplier_id = s.id "
    "WHERE s.organization_id = ?1 AND s.deleted_at IS NULL ORDER BY u.name");

// What the movement report shows of each order: its lines' names and quantities, the customer's name,
// the employee's (by the employee's id, else the user's id the order holds), its figures, and the
// customer's ledger figures beside every row (the summary's count of operations among them).
// Parameters: pharmacy, customer.
const QString kRawMovementOrders = QStringLiteral(
    "WITH l AS (SELECT SUM(transaction_type IN ('debit', 'credit')) n, "
    "SUM(CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) + CAST(discount AS REAL) END) pay, "
    "SUM(CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) - CAST(discount AS REAL) END) pur "
    "FROM customer_transactions WHERE customer_id = ?2 AND organization_id = ?1 AND deleted_at IS NULL) "
    "SELECT o.id, o.created_at, o.sub_total, o.discount, o.total, cu.name, COALESCE(eu.name, du.name), "
    "(SELECT GROUP_CONCAT(p.name) || '|' || SUM(i.total_quantity) FROM order_items i JOIN organization_products op "
    "ON op.id = i.organization_product_id JOIN products p ON p.id = op.product_id WHERE i.order_id = o.id "
    "AND i.deleted_at IS NULL), l.n, l.pay, l.pur FROM orders o CROSS JOIN l LEFT JOIN customers c ON c.id = o.customer_id "
    "LEFT JOIN users cu ON cu.id = c.user_id LEFT JOIN employees e ON e.id = o.employee_id "
    "LEFT JOIN users eu ON eu.id = e.user_id LEFT JOIN users du ON du.id = o.employee_id "
    "WHERE o.customer_id = ?2 AND o.organization_id = ?1 AND o.deleted_at IS NULL ORDER BY o.created_at DESC");
// The chart's days. Parameters: pharmacy, customer.
const QString kRawMovementChart = QStringLiteral(
    "SELECT DATE(o.created_at) d, SUM(o.discount), SUM(o.total) FROM orders o "
    "WHERE o.customer_id = ?2 AND o.organization_id = ?1 AND o.deleted_at IS NULL AND o.status != 'cancelled' "
    "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) GROUP BY d ORDER BY d");

// The movement report's parts apart: each statement as the report runs it, and the records made of
// the order rows.
void movementParts(int runs)
{
    const QString size = QStringLiteral("a customer with %1 orders").arg(bigCustomerOrders());
    const QString customer = QStringLiteral("c0");
    QVariantList orderParams{customer, kOrg};
    const QString ordersSql =
        CustomerMovementReportQueries::buildOrders(_CustomerMovementReportService::_orderConditions(orderParams, customer, kOrg, {}, {}));
    QVariantList chartParams;
    const QString chartSql = CustomerMovementReportQueries::buildChartPoints(
        _CustomerMovementReportService::_orderConditions(chartParams, customer, kOrg, {}, {}));
    if (qEnvironmentVariableIsSet("KAVELO_BENCH_PLAN"))
        for (const syncdb::Row &row : wait(PowerSyncManager::db().getAll(QStringLiteral("EXPLAIN QUERY PLAN ") + ordersSql, orderParams)))
            std::fprintf(stderr, "  plan: %s\n", qUtf8Printable(row.value(QStringLiteral("detail")).toString()));
    syncdb::RowGrid grid;
    timeFigure("customer movement: orders statement", size, runs,
               [&](int) { grid = wait(PowerSyncManager::db().getGrid(ordersSql, orderParams)); });
    timeFigure("customer movement: order records", size, runs,
               [&](int) { benchmark::DoNotOptimize(mappedDatedGrid<CustomerMovementOrderModel>(grid).size()); });
    const QVariantList summaryParams{customer, kOrg};
    timeFigure("customer movement: summary statement", size, runs,
               [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(CustomerMovementReportQueries::summary, summaryParams)).size()); });
    timeFigure("customer movement: chart statement", size, runs,
               [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(chartSql, chartParams)).size()); });
}

void BM_PartyReports(benchmark::State &state)
{
    const int runs = benchRuns(kBenchP95Runs);
    // KAVELO_BENCH_ONLY=supplier, customer, employee or sellthrough runs that part alone.
    const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
    const auto part = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    const QVariantList org{kOrg};
    for (auto _ : state) {
        if (part("supplier")) {
            const QString supplierSize = QStringLiteral("%1 suppliers, %2 ledger rows").arg(suppliers()).arg(supplierRows());
            pair("supplier purchase rows", supplierSize, runs, 200, [](int) { benchmark::DoNotOptimize(wait(ReportsService::getSupplierPurchaseRows()).size()); },
                 kRawSupplierRows, [&](int) { return org; });
            for (const auto period : {SupplierPurchaseChartPeriod::daily, SupplierPurchaseChartPeriod::weekly,
                                      SupplierPurchaseChartPeriod::monthly, SupplierPurchaseChartPeriod::yearly})
                timeFigure("supplier purchase chart " + toText(period).section('.', 1), supplierSize, runs,
                           [period](int) { benchmark::DoNotOptimize(wait(ReportsService::getSupplierPurchaseChartPoints(period)).size()); }, 100);
            pair("supplier purchase summary", supplierSize, runs, 100,
                 [](int) { benchmark::DoNotOptimize(wait(ReportsService::getSupplierPurchaseSummary()).numberOfInvoices); },
                 // The summary's four figures.
                 "SELECT SUM(transaction_type = 'credit'), SUM(CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) END), "
                 "SUM(CASE WHEN transaction_type = 'credit' THEN CAST(discount AS REAL) END), "
                 "SUM(CASE WHEN transaction_type = 'debit' THEN CAST(discount AS REAL) END) "
                 "FROM supplier_transactions WHERE organization_id = ? AND deleted_at IS NULL",
                 [&](int) { return org; });
        }

        if (part("customer")) {
            const QString customerSize = QStringLiteral("%1 customers, %2 orders").arg(customers()).arg(orders());
            const QStringList terms{"customer 12", "4000042", "nick 7", "c1", "zzz", "customer"};
            pair("customer search", customerSize, runs * 2, 50,
                 [&](int k) { benchmark::DoNotOptimize(wait(ReportsService::searchCustomersForMovementReport(terms[k % terms.size()])).size()); },
                 // What the search shows: the first 50 customers whose name, nickname, identity number or id holds
                 // the term, those equal to it first in that order, then by name.
                 "SELECT c.id, u.name, c.nickname, u.id_number FROM customers c LEFT JOIN users u ON u.id = c.user_id "
                 "WHERE c.organization_id = ?1 AND c.deleted_at IS NULL AND (LOWER(u.name) LIKE ?2 OR LOWER(c.nickname) LIKE ?2 "
                 "OR CAST(u.id_number AS TEXT) LIKE ?2 OR c.id LIKE ?2) "
                 "ORDER BY CASE WHEN LOWER(u.name) = ?3 THEN 0 WHEN LOWER(c.nickname) = ?3 THEN 1 WHEN CAST(u.id_number AS TEXT) = ?3 "
                 "THEN 2 WHEN c.id = ?3 THEN 3 ELSE 4 END, u.name LIMIT 50",
                 [&](int k) {
                     const QString term = terms[k % terms.size()];
                     return QVariantList{kOrg, "%" + term + "%", term};
                 });
            QLoggingCategory::setFilterRules(QStringLiteral("default.info=false")); // the report's console lines
            pair("customer movement report", QStringLiteral("a customer with %1 orders").arg(bigCustomerOrders()), runs, 200,
                 [](int) { benchmark::DoNotOptimize(wait(ReportsService::getCustomerMovementReport("c0")).orders.size()); },
                 kRawMovementOrders, [&](int) { return QVariantList{kOrg, QStringLiteral("c0")}; },
                 // Its chart: the discounts and totals of the customer's real orders, day by day.
                 {kRawMovementChart});
            movementParts(runs);
        }

        const QString employeeSize = QStringLiteral("%1 employees, %2 orders").arg(kEmployees).arg(orders());
        if (part("employee")) {
            // What the report shows of each employee: the name, the orders' count, sales and returns, and the
            // balance of the customer and supplier ledgers' rows the employee recorded.
            const QString employeesByHand = QStringLiteral(
                "SELECT e.id, u.name, SUM(o.n) AS invoices, SUM(o.p), SUM(o.r), SUM(c.v), SUM(s.v) FROM employees e "
                "LEFT JOIN users u ON u.id = e.user_id "
                "LEFT JOIN (SELECT employee_id k, COUNT(*) n, SUM(CASE WHEN type = 'return' THEN 0 ELSE total END) p, "
                "SUM(CASE WHEN type = 'return' THEN total ELSE 0 END) r FROM orders WHERE organization_id = ?1 AND deleted_at IS NULL "
                "AND COALESCE(status, '') <> 'cancelled' GROUP BY employee_id) o ON o.k IN (e.id, e.user_id) "
                "LEFT JOIN (SELECT employee_id k, SUM(CASE transaction_type WHEN 'debit' THEN CAST(amount AS REAL) - CAST(discount AS REAL) "
                "WHEN 'credit' THEN -(CAST(amount AS REAL) + CAST(discount AS REAL)) END) v FROM customer_transactions "
                "WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY employee_id) c ON c.k IN (e.id, e.user_id) "
                "LEFT JOIN (SELECT employee_id k, SUM(CASE transaction_type WHEN 'credit' THEN CAST(amount AS REAL) + CAST(discount AS REAL) "
                "WHEN 'debit' THEN -(CAST(amount AS REAL) + CAST(discount AS REAL)) END) v FROM supplier_transactions "
                "WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY employee_id) s ON s.k IN (e.id, e.user_id) "
                "WHERE e.organization_id = ?1 AND e.deleted_at IS NULL GROUP BY e.id ORDER BY u.name");
            pair("employee report", employeeSize, runs, 500,
                 [](int) { benchmark::DoNotOptimize(wait(ReportsService::getGeneralEmployeeReports()).size()); }, employeesByHand,
                 [&](int) { return org; });
            // Through the report's controller, as its screen loads it (whole: its first rows are every
            // employee's); the profit figures it starts after the rows are let finish between runs.
            GeneralEmployeeReportController controller;
            controller.canView = [] { return true; };
            firstRowsAgainstRaw({QStringLiteral("Employee report (all time)"), employeeSize, benchFirstLookRuns(),
                                 [&] {
                                     controller.employees.set({});
                                     controller.allEmployees.set({});
                                 },
                                 [&] { return controller.loadAll(); }, [&] { return !controller.employees.get().isEmpty(); },
                                 [&] {
                                     runEventsUntil([&] { return !controller.isProfitLoading.get(); });
                                     double invoices = 0;
                                     for (const GeneralEmployeeReportModel &row : controller.allEmployees.get())
                                         invoices += double(row.totalInvoices);
                                     return std::pair<long long, double>(controller.allEmployees.get().size(), invoices);
                                 },
                                 [&] { return rowsAndSum([&] { return wait(PowerSyncManager::db().getAll(employeesByHand, org)); },
                                                         QStringLiteral("invoices")); }});
            // What the trend shows of an employee: month by month, the net sales (sales less returns, a
            // missing type a sale) of the real orders (neither cancelled nor under a parent order) recorded
            // under its id or its user id. A call reads a few thousand orders in about 2 ms: enough runs
            // (each employee four times over) for an honest p95.
            const QString trendByHand = QStringLiteral(
                "SELECT strftime('%Y-%m', substr(o.created_at, 1, 10)) AS ym, SUM(CASE WHEN LOWER(COALESCE(o.type, 'purchase')) = "
                "'purchase' THEN COALESCE(o.total, 0) WHEN LOWER(o.type) = 'return' THEN -COALESCE(o.total, 0) ELSE 0 END) AS net "
                "FROM orders o WHERE o.employee_id IN (?1, ?2) AND o.organization_id = ?3 AND o.deleted_at IS NULL "
                "AND o.created_at IS NOT NULL AND LOWER(COALESCE(o.status, '')) <> 'cancelled' "
                "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id) GROUP BY ym ORDER BY ym");
            const auto trendParams = [&](int k) {
                const QString e = QStringLiteral("e%1").arg(k % kEmployees);
                return QVariantList{e, "u" + e, kOrg};
            };
            pair("employee monthly trend", employeeSize, benchRuns(4 * kEmployees), 100,
                 [](int k) {
                     const QString e = QStringLiteral("e%1").arg(k % kEmployees);
                     benchmark::DoNotOptimize(wait(ReportsService::getEmployeeMonthlyTrend(e, std::nullopt, std::nullopt, "u" + e)).size());
                 },
                 trendByHand, trendParams);
            // The same months and net sales on both sides, for every employee.
            bool sameTrend = true;
            for (int k = 0; k < kEmployees; ++k) {
                const QString e = QStringLiteral("e%1").arg(k);
                const QList<EmployeeMonthlyPoint> points = wait(ReportsService::getEmployeeMonthlyTrend(e, std::nullopt, std::nullopt, "u" + e));
                const syncdb::Rows byHand = wait(PowerSyncManager::db().getAll(trendByHand, trendParams(k)));
                sameTrend = sameTrend && points.size() == byHand.size();
                for (qsizetype i = 0; sameTrend && i < points.size(); ++i)
                    sameTrend = points[i].yearMonth == byHand[i].value(QStringLiteral("ym")).toString() &&
                                std::fabs(points[i].netSales - byHand[i].value(QStringLiteral("net")).toDouble()) < 0.005;
            }
            benchCheck(sameTrend, QStringLiteral("the employees' monthly trends differ from the ones by hand"));
            double employeeStall = longestStallMs([] { return ReportsService::getGeneralEmployeeReports(); });
            reportFigure(BenchFigure{"employee report longest UI stall", employeeSize, employeeStall, std::nullopt, 50.0, {}});
        }

        if (part("sellthrough")) {
            const QString sellSize =
                QStringLiteral("a supplier of %1 products, %2 movements").arg(sellThroughProducts()).arg(sellThroughMovements());
            const int sellRuns = benchRuns(5);
            // The whole report (no first rows apart) beside the same movements by hand, in the parts it
            // reads, started at once on the readers; the same products and quantity delivered on both sides.
            const std::vector<std::pair<QString, QVariantList>> wholeByHand = sellThroughMovementsByHand(kOrg, sellThroughProducts(), false);
            std::pair<long long, double> reportGot{-1, 0}, reportHand{-2, 0};
            timeAgainstRaw(
                "sell-through report", sellSize, benchRuns(kBenchP95Runs),
                [&](int) { reportHand = sellThroughDeliveredByHand(gridsSideBySide(wholeByHand)); },
                [&](int) {
                    const SupplierSellThroughData data = wait(ReportsService::getSupplierSellThrough(std::nullopt, "s0", std::nullopt));
                    double delivered = 0;
                    for (const SupplierSellThroughRowModel &row : data.rows)
                        delivered += row.bought;
                    reportGot = {data.rows.size(), delivered};
                },
                2000);
            benchCheck(reportGot.first == reportHand.first && std::abs(reportGot.second - reportHand.second) < 0.005,
                       QStringLiteral("sell-through report: %1 rows, %2 delivered; by hand %3, %4")
                           .arg(reportGot.first).arg(reportGot.second).arg(reportHand.first).arg(reportHand.second));
            // Its parts: the event statements, then the replay of their rows.
            QStringList ids;
            for (int i = 0; i < sellThroughProducts(); ++i)
                ids << QStringLiteral("op%1").arg(i);
            // The statements read as the report reads them, one grid a batch.
            std::vector<syncdb::RowGrid> grids;
            timeFigure("sell-through event statements", sellSize, sellRuns, [&](int) {
                grids.clear();
                for (const QStringList &batch : _SupplierSellThroughReportService::_batches(ids)) {
                    const QVariantList params = SupplierSellThroughQueries::eventParams(kOrg, batch);
                    grids.push_back(wait(PowerSyncManager::db().getGrid(SupplierSellThroughQueries::buildEvents(int(batch.size())), params)));
                }
            });
            qsizetype eventRows = 0;
            for (const syncdb::RowGrid &grid : grids)
                eventRows += grid.rowCount();
            timeFigure("sell-through replay", QStringLiteral("%1 event rows").arg(eventRows), sellRuns, [&](int) {
                for (const syncdb::RowGrid &grid : grids)
                    benchmark::DoNotOptimize(_SupplierSellThroughReportService::_replayPart(grid, std::nullopt, "s0", std::nullopt).size());
            });
            timeFigure("sell-through events (raw SQL: movements with their orders)", sellSize, sellRuns, [&](int) {
                const QVariantList params{kOrg};
                benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(
                    "SELECT m.organization_product_id, m.type, CAST(m.quantity AS REAL), CAST(m.cost_price AS REAL), m.created_at, o.type "
                    "FROM organization_product_transactions m LEFT JOIN orders o ON o.id = substr(m.description, -36) "
                    "AND o.deleted_at IS NULL AND o.status != 'cancelled' "
                    "WHERE m.organization_id = ? AND m.deleted_at IS NULL ORDER BY m.organization_product_id, m.created_at", params)).size());
            });
            // Through the goods-movement tab's controller: its first rows (the first products' rows, shown
            // while the rest is read) and its end, beside the same movements by hand: the first products'
            // alone, then every part started at once on the readers, as the report reads them. The counts
            // are the products, and the quantity delivered the figure.
            SupplierSellThroughController controller(QStringLiteral("s0"));
            const std::vector<std::pair<QString, QVariantList>> movementsByHand = sellThroughMovementsByHand(kOrg, sellThroughProducts());
            const auto bought = [&controller] {
                double delivered = 0;
                for (const SupplierSellThroughRowModel &row : controller.rows.get())
                    delivered += row.bought;
                return std::pair<long long, double>(controller.rows.get().size(), delivered);
            };
            firstRowsAgainstRaw({QStringLiteral("Supplier sell-through (all time)"), sellSize, benchFirstLookRuns(),
                                 [&] {
                                     controller.rows.set({});
                                     // What the last load let go on the pool is freed before the next one is timed.
                                     QThreadPool::globalInstance()->waitForDone();
                                 },
                                 [&] { return controller.load(); }, [&] { return !controller.rows.get().isEmpty(); }, bought,
                                 [&] {
                                     return sellThroughDeliveredByHand(
                                         {wait(PowerSyncManager::db().getGrid(movementsByHand.front().first, movementsByHand.front().second))});
                                 },
                                 bought, [&] { return sellThroughDeliveredByHand(gridsSideBySide(movementsByHand)); }});
            double stall = 0;
            for (int k = 0; k < sellRuns; ++k)
                stall = std::max(stall, longestStallMs([] { return ReportsService::getSupplierSellThrough(std::nullopt, "s0", std::nullopt); }));
            reportFigure(BenchFigure{"sell-through longest UI stall", sellSize, stall, std::nullopt, 50.0, {}});
            // The stall apart: the first batch's event statement, and the background replay of a part.
            const QVariantList firstBatch = SupplierSellThroughQueries::eventParams(kOrg, _SupplierSellThroughReportService::_batches(ids).first());
            const QString firstSql = SupplierSellThroughQueries::buildEvents(int(firstBatch.size() - 1));
            reportFigure(BenchFigure{"sell-through UI stall: one event statement", sellSize,
                                     longestStallMs([&]() -> QCoro::Task<void> {
                                         // Its rows are let go on a worker, as the report lets go of them.
                                         syncdb::RowGrid events = co_await PowerSyncManager::db().getGrid(firstSql, firstBatch);
                                         ReportTasks::freeOffThread(std::move(events));
                                     }),
                                     std::nullopt, 50.0, {}});
            const syncdb::RowGrid firstPart = grids.front();
            reportFigure(BenchFigure{"sell-through UI stall: the replay", sellSize,
                                     longestStallMs([&]() -> QCoro::Task<void> {
                                         std::function<std::size_t()> replay = [firstPart] {
                                             return std::size_t(_SupplierSellThroughReportService::_replayPart(firstPart, std::nullopt,
                                                                                                        QStringLiteral("s0"), std::nullopt)
                                                                    .size());
                                         };
                                         co_await ReportTasks::offThread(std::move(replay));
                                     }),
                                     std::nullopt, 50.0, {}});
        }
    }
}
BENCHMARK(BM_PartyReports)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    Registry registry;
    Registry::install(&registry);
    openBenchDatabase(home);
    publishBenchPharmacy(kOrg);
    const int code = runSeededBenchmarks(argc, argv, seed);
    Registry::install(nullptr);
    return code;
}

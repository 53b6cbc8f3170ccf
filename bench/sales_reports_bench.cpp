// The sales reports on a large pharmacy: 10,000 products; 100,000 sale orders over two years (5 %
// returns, 10 % discounted, one in 500 cancelled, one in 1,000 a reversal child), 3 lines and 1–2
// payments each, a ledger row per payment. Times the movement report of a month with its lines
// (about 4,200 invoices), all time with and without lines, the return and discount reports of a
// month, and the hub figures; beside them each statement of the month against a hand-written query
// of the same sums on the same file, the all-time report with lines against hand-written reads of
// the same rows and lines, and the longest UI stall of a controller's month load.
#include "bindings/registry.h"
#include "controllers/reports/reports_controller.h"
#include "controllers/reports/sales_discount_report_controller.h"
#include "controllers/reports/sales_movement_report_controller.h"
#include "controllers/reports/sales_return_report_controller.h"
#include "core/session/session_context.h"
#include "repositories/customers/customers_repository.h"
#include "repositories/employees/employees_repository.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/money/banks_service.h"
#include "services/money/cashbox_service.h"
#include "services/reports/sales_report_queries.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "bench_database.h"
#include "bench_hub_services.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1) writes 3,000 orders over the same two years.
const int kOrders = benchSize(100000, 3000), kProducts = benchSize(10000, 500);
const int kSecondsApart = 631 * 100000 / kOrders;

// Awaits the task; one that fails rethrows (bench_database.h), rather than leaving the bench waiting.
void run(QCoro::Task<void> task) { wait(std::move(task)); }

void seed()
{
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(benchSeries(kProducts) + QStringLiteral("INSERT INTO products (id, name, bar_code) SELECT 'p' || i, 'Product ' || i, "
                                                  "'629' || i FROM n"));
        c.exec(benchSeries(kProducts) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, sell_price, "
                                                  "cost_price, avg_cost_price) SELECT 'op' || i, ?, 'p' || i, 5 + i % 7, "
                                                  "3 + i % 5, CASE WHEN i % 4 = 0 THEN NULL ELSE 3.5 + i % 5 END FROM n"),
               {kOrg});
        c.exec(benchSeries(503) + QStringLiteral("INSERT INTO users (id, name) SELECT 'u' || i, "
                                            "CASE WHEN i < 500 THEN 'Customer ' || i ELSE 'Employee ' || i END FROM n"));
        c.exec(benchSeries(500) + QStringLiteral("INSERT INTO customers (id, organization_id, user_id) SELECT 'c' || i, ?, 'u' || i FROM n"),
               {kOrg});
        c.exec(benchSeries(3) + QStringLiteral("INSERT INTO employees (id, organization_id, user_id) SELECT 'e' || i, ?, 'u' || (500 + i) "
                                          "FROM n"),
               {kOrg});
        c.exec(benchSeries(3) + QStringLiteral("INSERT INTO banks (id, title, created_at, updated_at) SELECT 'bank' || i, 'Bank ' || i, "
                                          "'2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000' FROM n"));
        c.exec(benchSeries(4) + QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active, created_at, "
                                          "updated_at) SELECT 'acc' || i, ?, 'bank' || (i % 3), 1, '2024-01-01T00:00:00.000', "
                                          "'2024-01-01T00:00:00.000' FROM n"),
               {kOrg});
        // Every twentieth a return of the sale before it; every tenth discounted; one in 500 cancelled;
        // one in 1,000 reverses the order before it; a fifth on account to a named customer.
        c.exec(benchSeries(kOrders) +
                   QStringLiteral("INSERT INTO orders (id, organization_id, customer_id, employee_id, sub_total, discount, total, "
                                  "payment_method, payment_status, type, status, parent_id, source_order_id, created_at) "
                                  "SELECT 'o' || i, ?, CASE WHEN i % 5 = 3 THEN 'c' || (i % 500) ELSE NULL END, 'e' || (i % 3), "
                                  "30 + i % 90, CASE WHEN i % 10 = 4 THEN round((30 + i % 90) * 0.1, 2) ELSE 0 END, "
                                  "30 + i % 90 - CASE WHEN i % 10 = 4 THEN round((30 + i % 90) * 0.1, 2) ELSE 0 END, "
                                  "CASE i % 5 WHEN 1 THEN 'bank' WHEN 2 THEN 'check' WHEN 3 THEN NULL ELSE 'cash' END, "
                                  "CASE WHEN i % 5 = 3 THEN 'pending' ELSE 'completed' END, "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'purchase' END, "
                                  "CASE WHEN i % 500 = 7 THEN 'cancelled' ELSE 'completed' END, "
                                  "CASE WHEN i % 1000 = 11 THEN 'o' || (i - 1) END, "
                                  "CASE WHEN i % 20 = 19 THEN 'o' || (i - 1) END, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * ?) || ' seconds') FROM n"),
               {kOrg, kSecondsApart});
        c.exec(benchSeries(kOrders * 3) +
                   QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, packs_quantity, "
                                  "total_quantity, unit_price, total, created_at) SELECT 'li' || i, 'o' || (i / 3), ?, "
                                  "'op' || ((i * 7919) % ?), 1 + i % 2, 1 + i % 2, 10, 10 * (1 + i % 2), "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || ((i / 3) * ? + i % 3) || ' seconds') "
                                  "FROM n"),
               {kOrg, kProducts, kSecondsApart});
        // One payment for all but the orders on account; a second (bank) leg on every fourth.
        c.exec(benchSeries(kOrders) +
                   QStringLiteral("INSERT INTO payments (id, organization_id, order_id, amount, discount, payment_type, direction, "
                                  "created_at) SELECT 'pay' || i, ?, 'o' || i, CASE WHEN i % 4 = 0 THEN 10 ELSE 30 + i % 90 END, 0, "
                                  "CASE i % 5 WHEN 1 THEN 'bank' WHEN 2 THEN 'check' ELSE 'cash' END, "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'payment' END, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * ?) || ' seconds') FROM n "
                                  "WHERE i % 5 <> 3"),
               {kOrg, kSecondsApart});
        c.exec(benchSeries(kOrders) +
                   QStringLiteral("INSERT INTO payments (id, organization_id, order_id, amount, discount, payment_type, direction, "
                                  "created_at) SELECT 'pb' || i, ?, 'o' || i, 20 + i % 90, 0, 'bank', "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'payment' END, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * ?) || ' seconds') FROM n "
                                  "WHERE i % 4 = 0 AND i % 5 <> 3"),
               {kOrg, kSecondsApart});
        c.exec(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                              "organization_bank_id, direction, amount, source_type, source_id, created_at) "
                              "SELECT 'l' || p.id, ?, p.created_at, 'sale', CASE WHEN p.payment_type = 'cash' THEN 'cash' ELSE 'bank' END, "
                              "CASE WHEN p.payment_type <> 'cash' THEN 'bank' || (length(p.id) % 3) END, "
                              "CASE WHEN p.payment_type <> 'cash' AND length(p.id) % 2 = 0 THEN 'acc' || (length(p.id) % 4) END, "
                              "CASE WHEN p.direction = 'return' THEN 'out' ELSE 'in' END, p.amount, 'Payment', p.id, p.created_at "
                              "FROM payments p"),
               {kOrg});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

const QString kSize = QStringLiteral("%1 orders").arg(kOrders);

// Times the read once per iteration; with a measure, also reported as a figure (bench_report.h).
// The processor time of the whole process (every thread), in milliseconds.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

template <typename Read>
void timeReads(benchmark::State &state, Read read, const QString &measure = {}, std::optional<double> targetMs = {})
{
    std::vector<double> ms;
    const double cpuAtStart = processCpuMs();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        read(int(ms.size()));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["max_ms"] = percentile(ms, 1.0);
    // Beside the wall-clock time: the processor time of all threads per read (the work itself).
    state.counters["all_threads_cpu_ms"] = ms.empty() ? 0 : (processCpuMs() - cpuAtStart) / double(ms.size());
    if (!measure.isEmpty())
        reportFigure(figureOf(measure, kSize, ms, targetMs));
}

// The figure of ours against the raw SQL of the same rows, asked within `ratio` of it (and within
// `targetMs`, where given).
void reportAgainstRaw(const QString &measure, const std::vector<double> &oursMs, const std::vector<double> &rawMs, double ratio,
                      std::optional<double> targetMs = {})
{
    const QString baseline = measure + QStringLiteral(" (raw SQL)");
    reportFigure(figureOf(baseline, kSize, rawMs));
    BenchFigure f = figureOf(measure, kSize, oursMs, targetMs, baseline);
    reportFigure(f);
    f.measure += QStringLiteral(", ratio to raw");
    f.targetMs.reset();
    f.targetRatio = ratio;
    reportFigure(f);
}

// The months of the two years in turn.
std::pair<QDate, QDate> month(int i)
{
    const QDate first = QDate(2024, 1, 1).addMonths(i % 23);
    return {first, first.addMonths(1).addDays(-1)};
}

void BM_MovementMonthWithLines(benchmark::State &state)
{
    int invoices = 0;
    timeReads(state, [&](int i) {
        const auto [from, to] = month(i);
        const SalesMovementReportDataModel r = wait(ReportsService::getSalesMovementReport(from, to, std::nullopt, true));
        invoices = int(r.rows.size());
        benchmark::DoNotOptimize(r.lines.size());
    }, QStringLiteral("movement report, one month with lines"), 400);
    state.counters["invoices"] = invoices;
}
BENCHMARK(BM_MovementMonthWithLines)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(20))->UseRealTime();

// The month's statements one by one: 0 the invoice rows, 1 the method totals, 2 the bank slices,
// 3 the invoice lines of the month's invoices.
void BM_MovementMonthParts(benchmark::State &state)
{
    const int part = int(state.range(0));
    timeReads(state, [&](int i) {
        const auto [from, to] = month(i);
        if (part == 0) {
            benchmark::DoNotOptimize(wait(_SalesReportsService::_getSalesMovementRows(from, to, std::nullopt)).size());
        } else if (part == 1) {
            benchmark::DoNotOptimize(wait(_SalesReportsService::_getSalesMovementPaymentMethods(from, to, std::nullopt)).cashTotal);
        } else if (part == 2) {
            benchmark::DoNotOptimize(wait(_SalesReportsService::_getSalesMovementBankBreakdown(from, to, std::nullopt, 1000)).size());
        } else {
            QStringList ids;
            const QVariantList params{kOrg, from.toString("yyyy-MM-dd"), to.addDays(1).toString("yyyy-MM-dd")};
            for (const syncdb::Row &row : wait(PowerSyncManager::db().getAll(
                     "SELECT id FROM orders WHERE organization_id = ? AND created_at >= ? AND created_at < ?", params)))
                ids.append(row.value("id").toString());
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(wait(_SalesReportsService::_getSalesMovementLines(ids)).size());
        }
    });
}
BENCHMARK(BM_MovementMonthParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10))->UseRealTime();

// All time without lines, alone (its figure is given in turn with its statements by hand in
// BM_AllTimeWithoutLinesVsRaw); with lines see BM_AllTimeWithLinesVsRaw.
void BM_MovementAllTime(benchmark::State &state)
{
    timeReads(state, [&](int) {
        benchmark::DoNotOptimize(wait(ReportsService::getSalesMovementReport(std::nullopt, std::nullopt, std::nullopt, false)).rows.size());
    });
}
BENCHMARK(BM_MovementAllTime)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(3))->UseRealTime();

void BM_ReturnMonth(benchmark::State &state)
{
    timeReads(state, [&](int i) {
        const auto [from, to] = month(i);
        benchmark::DoNotOptimize(wait(ReportsService::getSalesReturnReport(from, to, std::nullopt)).rows.size());
    }, QStringLiteral("return report, one month"), 150);
}
BENCHMARK(BM_ReturnMonth)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(20))->UseRealTime();

void BM_DiscountMonth(benchmark::State &state)
{
    timeReads(state, [&](int i) {
        const auto [from, to] = month(i);
        benchmark::DoNotOptimize(wait(ReportsService::getSalesDiscountReport(from, to, std::nullopt)).rows.size());
    }, QStringLiteral("discount report, one month"), 150);
}
BENCHMARK(BM_DiscountMonth)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(20))->UseRealTime();

void BM_LoadReports(benchmark::State &state)
{
    ReportsController controller;
    timeReads(state, [&](int) { run(controller.loadReports()); }, QStringLiteral("loadReports"), 100);
}
BENCHMARK(BM_LoadReports)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(20))->UseRealTime();

// The month load through the controller (records and journal included), with the longest UI stall.
void BM_ControllerMonthStall(benchmark::State &state)
{
    SalesMovementReportController controller;
    controller.canViewSalesReports = [] { return true; };
    double worst = 0;
    timeReads(state, [&](int i) {
        const auto [from, to] = month(i);
        worst = std::max(worst, longestStallMs([&] { return controller.applyDateFilter(from, to); }));
    });
    state.counters["ui_stall_ms"] = worst;
    reportFigure(figureOf(QStringLiteral("longest UI stall, controller month loads"), kSize, {worst}, 50));
}
BENCHMARK(BM_ControllerMonthStall)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10))->UseRealTime();

// One statement of the report against a hand-written query of the same sums, on the same month.
struct Pair {
    const char *name;
    std::function<std::pair<QString, QVariantList>(QDate, QDate)> ours;
    QString raw; // parameters: pharmacy, start, day after end
};

std::pair<QString, QVariantList> ours(const std::function<QString(const QString &)> &builder, const QString &type,
                                      const QString &alias, QDate from, QDate to)
{
    QVariantList params;
    const QString clause = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, from, to, type, alias, std::nullopt);
    return {builder(clause), params};
}

const QString kRawReal = QStringLiteral(
    "o.deleted_at IS NULL AND o.organization_id = ? AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
    "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) AND o.type = 'purchase' AND o.created_at >= ? "
    "AND o.created_at < ?");

// A payment leg of the order "o" as the sums read it: signed by its direction against the order's, less its
// discount.
const QString kRawLeg = QStringLiteral("(CASE WHEN (o.type = 'return') = (LOWER(COALESCE(p.direction, '')) = 'return') THEN 1 ELSE -1 END) * "
                                       "(CAST(p.amount AS REAL) - COALESCE(CAST(p.discount AS REAL), 0))");

// The invoice rows of sales and returns written by hand, with every figure the report's rows carry:
// the item names, the cost at today's unit cost, the payment legs summed per order (count, signed paid
// amount, and per method), the employee and the customer; the dates' conditions as given (parameters:
// pharmacy, then the dates'). One pass over both types, newest first.
QString rawInvoiceRows(const QString &dates, bool withItems = true)
{
    // Without items (a read that takes them from the lines), no names and no cost.
    const QString items = withItems ? QStringLiteral(
        "(SELECT GROUP_CONCAT(pr.name, ', ') FROM order_items i JOIN organization_products op ON op.id = i.organization_product_id "
        "JOIN products pr ON pr.id = op.product_id WHERE i.order_id = o.id), (SELECT SUM(COALESCE(op.avg_cost_price, op.cost_price, 0) "
        "* i.total_quantity) FROM order_items i JOIN organization_products op ON op.id = i.organization_product_id WHERE i.order_id = o.id)")
                                    : QStringLiteral("'-', 0");
    const QString signedLeg = QStringLiteral(
        "(CASE WHEN (o.type = 'return') = (p.direction = 'return') THEN 1 ELSE -1 END) * (p.amount - COALESCE(p.discount, 0))");
    return QStringLiteral(
               "SELECT o.id, o.type = 'return' AS is_return, o.total, o.discount, o.created_at AS at, o.legs, o.paid, o.cash, "
               "o.bank, o.chk, o.payment_method, o.payment_status, ") + items + QStringLiteral(", "
               "eu.name, cu.name FROM (SELECT o.id AS id, o.type AS type, o.total AS total, o.discount AS discount, "
               "o.created_at AS created_at, o.payment_method AS payment_method, o.payment_status AS payment_status, "
               "o.employee_id AS employee_id, o.customer_id AS customer_id, COUNT(p.id) AS legs, SUM(") +
           signedLeg + QStringLiteral(") AS paid, SUM(CASE WHEN p.payment_type = 'cash' THEN ") + signedLeg +
           QStringLiteral(" END) AS cash, SUM(CASE WHEN p.payment_type IN ('bank', 'bank_transfer') THEN ") + signedLeg +
           QStringLiteral(" END) AS bank, SUM(CASE WHEN p.payment_type IN ('check', 'bank_check') THEN ") + signedLeg +
           QStringLiteral(" END) AS chk FROM orders o LEFT JOIN payments p ON p.order_id = o.id AND p.deleted_at IS NULL "
                          "WHERE o.deleted_at IS NULL AND o.organization_id = ? AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
                          "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) AND o.type IN ('purchase', 'return') ") +
           dates +
           QStringLiteral(" GROUP BY o.id) o LEFT JOIN employees e ON e.id = o.employee_id LEFT JOIN users eu ON eu.id = e.user_id "
                          "LEFT JOIN customers c ON c.id = o.customer_id LEFT JOIN users cu ON cu.id = c.user_id ORDER BY at DESC");
}

const std::vector<Pair> &pairs()
{
    static const std::vector<Pair> list{
        {"summary",
         [](QDate f, QDate t) { return ours(&SalesReportQueries::buildSalesMovementSummary, "purchase", "", f, t); },
         "SELECT SUM(o.total), COUNT(*), COUNT(DISTINCT o.customer_id) FROM orders o WHERE " + kRawReal},
        {"daily",
         [](QDate f, QDate t) { return ours(&SalesReportQueries::buildDailySalesSeries, "purchase", "", f, t); },
         "SELECT substr(o.created_at, 1, 10) AS d, SUM(o.total) FROM orders o WHERE " + kRawReal + " GROUP BY d ORDER BY d"},
        {"employees",
         [](QDate f, QDate t) { return ours(&SalesReportQueries::buildSalesMovementEmployeeChart, "purchase", "o", f, t); },
         "SELECT u.name AS n, SUM(o.total) AS v FROM orders o LEFT JOIN employees e ON e.id = o.employee_id "
         "LEFT JOIN users u ON u.id = e.user_id WHERE " + kRawReal + " GROUP BY n ORDER BY v DESC"},
        {"payment_methods",
         [](QDate f, QDate t) { return ours(&SalesReportQueries::buildSalesMovementPaymentMethods, "purchase", "o", f, t); },
         // The debt of an order needs its paid amount: the four sums over each order's summed legs, each leg
         // signed by its direction against the order's and less its discount (an order without legs, when
         // completed, paid by its own method).
         "SELECT SUM(CASE WHEN legs = 0 AND status = 'completed' AND method = 'cash' THEN total ELSE COALESCE(cash, 0) END), "
         "SUM(CASE WHEN legs = 0 AND status = 'completed' AND method IN ('bank', 'bank_transfer', 'bank_check') THEN total "
         "ELSE COALESCE(bank, 0) END), SUM(COALESCE(chk, 0)), "
         "SUM(CASE WHEN legs = 0 AND status = 'completed' AND method IN ('cash', 'bank', 'bank_transfer', 'bank_check') THEN 0 "
         "ELSE MAX(total - COALESCE(paid, 0), 0) END) FROM (SELECT CAST(o.total AS REAL) AS total, "
         "LOWER(o.payment_method) AS method, LOWER(o.payment_status) AS status, COUNT(p.order_id) AS legs, "
         "SUM(" + kRawLeg + ") AS paid, SUM(CASE WHEN LOWER(p.payment_type) = 'cash' THEN " + kRawLeg + " END) AS cash, "
         "SUM(CASE WHEN LOWER(p.payment_type) IN ('bank', 'bank_transfer') THEN " + kRawLeg + " END) AS bank, "
         "SUM(CASE WHEN LOWER(p.payment_type) IN ('check', 'bank_check') THEN " + kRawLeg + " END) AS chk "
         "FROM orders o LEFT JOIN payments p ON p.order_id = o.id AND p.deleted_at IS NULL WHERE " + kRawReal +
             " GROUP BY o.id)"},
        {"rows",
         [](QDate f, QDate t) {
             QVariantList params;
             const QString s = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, f, t, "purchase", "o", std::nullopt);
             const QString r = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, f, t, "return", "o", std::nullopt);
             return std::pair<QString, QVariantList>{SalesReportQueries::buildSalesMovementRows(s, r), params};
         },
         rawInvoiceRows(QStringLiteral("AND o.created_at >= ? AND o.created_at < ?"))},
    };
    return list;
}

void BM_StatementVsRaw(benchmark::State &state)
{
    const Pair &p = pairs().at(size_t(state.range(0)));
    state.SetLabel(p.name);
    std::vector<double> oursMs, rawMs;
    int i = 0;
    for (auto _ : state) {
        const auto [from, to] = month(i);
        const auto [sql, params] = p.ours(from, to);
        timeOnceInTurn(i++, [&](int) {
            benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(
                p.raw, {kOrg, from.toString("yyyy-MM-dd"), to.addDays(1).toString("yyyy-MM-dd")})).size());
        }, rawMs, [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params)).size()); }, oursMs);
    }
    state.counters["ours_median_ms"] = percentile(oursMs, 0.5);
    state.counters["raw_median_ms"] = percentile(rawMs, 0.5);
    state.counters["ratio"] = percentile(oursMs, 0.5) / std::max(0.001, percentile(rawMs, 0.5));
    reportAgainstRaw(QStringLiteral("month statement: ") + QLatin1String(p.name), oursMs, rawMs, 1.5);
    if (QLatin1String(p.name) == QLatin1String("payment_methods")) {
        // The four sums (cash, bank, check, debt) of a month, the statement's against the hand-written.
        const auto [from, to] = month(0);
        const auto [sql, params] = p.ours(from, to);
        const syncdb::RowGrid got = wait(PowerSyncManager::db().getGrid(sql, params));
        const syncdb::RowGrid hand = wait(PowerSyncManager::db().getGrid(
            p.raw, {kOrg, from.toString("yyyy-MM-dd"), to.addDays(1).toString("yyyy-MM-dd")}));
        bool same = got.rowCount() == 1 && hand.rowCount() == 1;
        QStringList sums;
        for (int k = 0; same && k < 4; ++k) {
            sums << QStringLiteral("%1/%2").arg(got.at(0, k).toDouble(), 0, 'f', 2).arg(hand.at(0, k).toDouble(), 0, 'f', 2);
            same = std::abs(got.at(0, k).toDouble() - hand.at(0, k).toDouble()) < 0.005;
        }
        benchCheck(same, QStringLiteral("month payment methods, the statement's against the hand-written: %1").arg(sums.join(QStringLiteral(", "))));
    }
}
BENCHMARK(BM_StatementVsRaw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(kBenchP95Runs))->UseRealTime();

// The invoice rows of all time, sales and returns, against a hand-written query of the same columns
// (names, cost at today's unit cost, the payment legs, employee and customer) on the same file: the
// floor the all-time report stands on.
void BM_RowsAllTimeVsRaw(benchmark::State &state)
{
    QVariantList params;
    const QString s = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, std::nullopt, std::nullopt, "purchase", "o", std::nullopt);
    const QString r = *_SalesReportsService::_buildOrdersTypeDateWhereClause(params, std::nullopt, std::nullopt, "return", "o", std::nullopt);
    const QString sql = SalesReportQueries::buildSalesMovementRows(s, r);
    const QString raw = rawInvoiceRows(QString());
    std::vector<double> oursMs, rawMs;
    int i = 0;
    for (auto _ : state)
        timeOnceInTurn(i++, [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(raw, {kOrg})).size()); }, rawMs,
                       [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params)).size()); }, oursMs);
    state.counters["ours_median_ms"] = percentile(oursMs, 0.5);
    state.counters["raw_median_ms"] = percentile(rawMs, 0.5);
    state.counters["ratio"] = percentile(oursMs, 0.5) / std::max(0.001, percentile(rawMs, 0.5));
    reportAgainstRaw(QStringLiteral("all-time invoice rows statement"), oursMs, rawMs, 1.5);
}
BENCHMARK(BM_RowsAllTimeVsRaw)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(3))->UseRealTime();

// The report's figures written by hand over all time, each a statement of its own (parameters
// bound): for the sales the summary, the daily series, the employee chart and the method totals of
// pairs(), for the returns their total and the same series, chart and totals, and for both the bank
// slices (the wallet named by each bank payment's first live ledger row).
std::vector<std::pair<QString, QVariantList>> rawFiguresOfAllTime()
{
    const QString bankSlices = QStringLiteral(
        "SELECT (SELECT CASE WHEN le.organization_bank_id != '' THEN le.organization_bank_id ELSE le.bank_id END "
        "FROM ledger_entries le WHERE le.organization_id = o.organization_id AND le.source_type = 'Payment' "
        "AND le.source_id = p.id AND le.wallet_kind = 'bank' AND le.deleted_at IS NULL ORDER BY le.created_at, le.id LIMIT 1) AS k, "
        "SUM((CASE WHEN (o.type = 'return') = (p.direction = 'return') THEN 1 ELSE -1 END) * (p.amount - COALESCE(p.discount, 0))) "
        "FROM orders o JOIN payments p ON p.order_id = o.id AND p.deleted_at IS NULL AND p.payment_type IN ('bank', 'bank_transfer') "
        "WHERE ") + kRawReal + QStringLiteral(" GROUP BY k");
    // Every day of the file lies between these bounds.
    const QVariantList allTime{kOrg, QStringLiteral("0"), QStringLiteral("9")};
    std::vector<std::pair<QString, QVariantList>> statements;
    for (const QString &type : {QStringLiteral("purchase"), QStringLiteral("return")}) {
        const auto typed = [&type](QString sql) {
            return sql.replace(QStringLiteral("o.type = 'purchase'"), QStringLiteral("o.type = '") + type + QLatin1Char('\''));
        };
        for (const Pair &p : pairs()) {
            const QLatin1String name(p.name);
            if (name == QLatin1String("rows"))
                continue;
            if (name == QLatin1String("summary") && type == QLatin1String("return"))
                statements.emplace_back(typed(QStringLiteral("SELECT SUM(o.total) FROM orders o WHERE ") + kRawReal), allTime);
            else
                statements.emplace_back(typed(p.raw), allTime);
        }
        statements.emplace_back(typed(bankSlices), allTime);
    }
    return statements;
}

// The report of all time without lines beside its statements written by hand on the same file, all
// started at once as the report starts its own, so that they share the same readers: the invoice
// rows of rawInvoiceRows, then the figures of rawFiguresOfAllTime. The floor of the all-time report
// without lines; run in turn with the report, each first on every other run.
void BM_AllTimeWithoutLinesVsRaw(benchmark::State &state)
{
    std::vector<std::pair<QString, QVariantList>> statements{{rawInvoiceRows(QString()), {kOrg}}};
    for (auto &statement : rawFiguresOfAllTime())
        statements.push_back(std::move(statement));
    std::vector<double> oursMs, rawMs;
    int i = 0;
    int rawRows = 0, ourRows = 0;
    for (auto _ : state)
        timeOnceInTurn(i++, [&](int) { rawRows = rowCountsSideBySide(statements).front(); }, rawMs, [&](int) {
            ourRows = int(wait(ReportsService::getSalesMovementReport(std::nullopt, std::nullopt, std::nullopt, false)).rows.size());
        }, oursMs);
    benchCheckCount(QStringLiteral("invoice rows of all time, the report's against the hand-written"), ourRows, rawRows);
    state.counters["ours_median_ms"] = percentile(oursMs, 0.5);
    state.counters["raw_median_ms"] = percentile(rawMs, 0.5);
    reportAgainstRaw(QStringLiteral("movement report, all time without lines"), oursMs, rawMs, 1.5, 2000);
}
BENCHMARK(BM_AllTimeWithoutLinesVsRaw)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(3))->UseRealTime();

// Every line of the invoices with what the report reads of it (its product record, the quantities,
// the sale price and what came back of the product in later live, real returns of that sale);
// `orders` narrows the invoices (parameters: the pharmacy twice, then those of `orders`). The names,
// codes and unit costs come from rawLineProducts, once per product.
QString rawLines(const QString &orders)
{
    return QStringLiteral(
        "SELECT oi.order_id, oi.id, oi.created_at, oi.organization_product_id, oi.packs_quantity, "
        "oi.strips_quantity, oi.pills_quantity, oi.total_quantity, oi.total, rt.returned FROM orders o "
        "JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
        "LEFT JOIN (SELECT r.source_order_id AS sale, ri.organization_product_id AS product, SUM(ri.total) AS returned "
        "FROM orders r JOIN order_items ri ON ri.order_id = r.id AND ri.deleted_at IS NULL WHERE r.organization_id = ? "
        "AND r.type = 'return' "
        "AND r.deleted_at IS NULL AND LOWER(COALESCE(r.status, '')) != 'cancelled' "
        "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = r.parent_id) GROUP BY sale, product) rt "
        "ON rt.sale = oi.order_id AND rt.product = oi.organization_product_id "
        "WHERE o.deleted_at IS NULL AND o.organization_id = ? AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
        "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) AND o.type IN ('purchase', 'return') ") + orders;
}

// What the lines show of their products (name, barcode, today's unit cost), by hand: every live
// product record of the pharmacy with its product, which the lines name (parameters: the pharmacy).
const QString kRawLineProducts = QStringLiteral(
    "SELECT op.id, COALESCE(op.avg_cost_price, op.cost_price, 0), p.name, p.bar_code FROM organization_products op "
    "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL WHERE op.organization_id = ? AND op.deleted_at IS NULL");

// Every invoice of all time (rawInvoiceRows without item names and cost, which the report takes from
// the lines) and every line of them (rawLines), for each of six spans of days from the first order's
// day to the last (the oldest and newest open), as the report reads them: the invoices' statements
// first, then the lines', then the products the lines name (kRawLineProducts).
std::vector<std::pair<QString, QVariantList>> rawInvoicesAndLinesInSpans()
{
    const QString span = QStringLiteral("AND o.created_at >= ? AND o.created_at < ?");
    const syncdb::Rows ends = wait(PowerSyncManager::db().getAll(
        "SELECT MIN(created_at) AS first, MAX(created_at) AS last FROM orders WHERE organization_id = ?", {kOrg}));
    const QDate first = QDate::fromString(ends.first().value("first").toString().left(10), "yyyy-MM-dd");
    const QDate last = QDate::fromString(ends.first().value("last").toString().left(10), "yyyy-MM-dd");
    const qint64 days = first.daysTo(last) + 1;
    std::vector<std::pair<QString, QVariantList>> rows, lineReads;
    for (qint64 i = 0; i < 6; ++i) {
        const QString start = i == 0 ? QStringLiteral("0") : first.addDays(i * days / 6).toString("yyyy-MM-dd");
        const QString end = i == 5 ? QStringLiteral("9") : first.addDays((i + 1) * days / 6).toString("yyyy-MM-dd");
        rows.push_back({rawInvoiceRows(span, false), {kOrg, start, end}});
        lineReads.push_back({rawLines(span), {kOrg, kOrg, start, end}});
    }
    rows.insert(rows.end(), lineReads.begin(), lineReads.end());
    rows.push_back({kRawLineProducts, {kOrg}});
    return rows;
}

// The report of all time with its lines beside the same rows and lines written by hand on the same
// file (rawInvoicesAndLinesInSpans), with the same parallelism as the report: all started at once on
// the database's readers. Run in turn with the report, each first on every other run; the invoices
// and lines of both must be as many.
void BM_AllTimeWithLinesVsRaw(benchmark::State &state)
{
    const std::vector<std::pair<QString, QVariantList>> statements = rawInvoicesAndLinesInSpans();
    const size_t spans = statements.size() / 2;
    const size_t lineReads = statements.size() - 1;
    std::vector<double> oursMs, rawMs;
    long long rawRows = 0, handLines = 0, ourRows = 0, ourLines = 0;
    int i = 0;
    for (auto _ : state)
        timeOnceInTurn(i++, [&](int) {
            const std::vector<int> counts = rowCountsSideBySide(statements);
            rawRows = handLines = 0;
            for (size_t k = 0; k < lineReads; ++k)
                (k < spans ? rawRows : handLines) += counts[k];
        }, rawMs, [&](int) {
            const SalesMovementReportDataModel r = wait(ReportsService::getSalesMovementReport(std::nullopt, std::nullopt, std::nullopt, true));
            ourRows = r.rows.size();
            ourLines = r.lines.size();
        }, oursMs);
    benchCheckCount(QStringLiteral("invoices of all time with lines, the report's against the hand-written"), ourRows, rawRows);
    benchCheckCount(QStringLiteral("lines of all time, the report's against the hand-written"), ourLines, handLines);
    state.counters["ours_median_ms"] = percentile(oursMs, 0.5);
    state.counters["raw_median_ms"] = percentile(rawMs, 0.5);
    // The report also makes its records of every invoice and line, which the reads by hand leave as
    // grids: its floor is the target, with the statements' time beside it.
    const QString baseline = QStringLiteral("movement report, all time with lines (raw SQL)");
    reportFigure(figureOf(baseline, kSize, rawMs));
    reportFigure(figureOf(QStringLiteral("movement report, all time with lines"), kSize, oursMs, 5000, baseline));
}
BENCHMARK(BM_AllTimeWithLinesVsRaw)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(kBenchP95Runs))->UseRealTime();

// The movement report of all time as its screen loads it (the controller, with lines, from an empty
// screen): the time to its first rows (the newest invoices with their lines shown, the filling flag
// on), the time to every figure and invoice and the longest UI stall meanwhile. Beside them, by hand:
// the first rows as the newest invoices and their lines, both started at once on the lookup reader
// as the report reads them (the report reads its figures and every invoice beside them); the whole as
// the figures of rawFiguresOfAllTime and every invoice and line (rawInvoicesAndLinesInSpans), all
// started at once. The counts are the invoices, and the lines as the figure.
void BM_AllTimeFirstRowsThroughTheController(benchmark::State &state)
{
    const QString newest = QStringLiteral(
        " AND o.id IN (SELECT n.id FROM orders n WHERE n.organization_id = ? AND n.deleted_at IS NULL AND n.type IN ('purchase', 'return') "
        "AND LOWER(COALESCE(n.status, '')) != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = n.parent_id) "
        "ORDER BY n.created_at DESC, n.id DESC LIMIT %1)").arg(_SalesReportsService::kFirstInvoices);
    // The newest invoices' products, as the report reads them once their lines are in.
    const QString newestProducts = QStringLiteral(
        "SELECT op.id, COALESCE(op.avg_cost_price, op.cost_price, 0), p.name, p.bar_code FROM organization_products op "
        "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL WHERE op.deleted_at IS NULL AND op.id IN "
        "(SELECT oi.organization_product_id FROM orders o JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
        "WHERE o.organization_id = ?") + newest + QStringLiteral(")");
    const std::vector<std::pair<QString, QVariantList>> newestByHand{{rawInvoiceRows(newest, false), {kOrg, kOrg}},
                                                                    {rawLines(newest), {kOrg, kOrg, kOrg}},
                                                                    {newestProducts, {kOrg, kOrg}}};
    const std::vector<syncdb::ReadLane> lookup{syncdb::ReadLane::lookup, syncdb::ReadLane::lookup, syncdb::ReadLane::lookup};
    std::vector<std::pair<QString, QVariantList>> wholeByHand = rawFiguresOfAllTime();
    const size_t figures = wholeByHand.size();
    const std::vector<std::pair<QString, QVariantList>> spansByHand = rawInvoicesAndLinesInSpans();
    const size_t spans = spansByHand.size() / 2;
    wholeByHand.insert(wholeByHand.end(), spansByHand.begin(), spansByHand.end());
    SalesMovementReportController controller;
    controller.canViewSalesReports = [] { return true; };
    const auto counted = [](const std::vector<int> &counts, size_t invoices, size_t lines) {
        long long rows = 0, figure = 0;
        for (size_t k = 0; k < invoices; ++k)
            rows += counts[k];
        for (size_t k = invoices; k < invoices + lines; ++k)
            figure += counts[k];
        return std::pair<long long, double>(rows, double(figure));
    };
    for (auto _ : state) {
        firstRowsAgainstRaw(
            {QStringLiteral("Sales movement (all time, with lines)"), kSize, benchFirstLookRuns(),
             [&] {
                 controller.rows.set({});
                 controller.journalEntries.set({});
                 controller.lines.clear();
                 // What the last load let go on the pool is freed before the next one is timed.
                 QThreadPool::globalInstance()->waitForDone();
             },
             [&] { return controller.loadAll(); }, [&] { return controller.isFilling.get() || !controller.isLoading.get(); },
             [&] { return std::pair<long long, double>(controller.rows.get().size(), double(controller.lines.size())); },
             [&] { return counted(rowCountsSideBySide(newestByHand, lookup), 1, 1); },
             [&] { return std::pair<long long, double>(controller.rows.get().size(), double(controller.lines.size())); },
             [&] {
                 const std::vector<int> counts = rowCountsSideBySide(wholeByHand);
                 return counted(std::vector<int>(counts.begin() + long(figures), counts.end()), spans, spans);
             },
             1800});
    }
}
BENCHMARK(BM_AllTimeFirstRowsThroughTheController)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A report of all time whose statements are read side by side and whose rows are set at once with
// its figures (its first rows are its whole), as its screen loads it through the controller from an
// empty screen, beside its statements written by hand all started at once on the readers: the rows
// loaded and their `figure` summed against the rows of the statement at `rowsAt` and its `column`.
template <typename Controller, typename Row>
void wholeReportFirstRows(const QString &name, const std::vector<std::pair<QString, QVariantList>> &byHand, size_t rowsAt,
                          const QString &column, double Row::*figure)
{
    Controller controller;
    controller.canViewSalesReports = [] { return true; };
    firstRowsAgainstRaw({name, kSize, benchFirstLookRuns(), [&] { controller.rows.set({}); }, [&] { return controller.loadAll(); },
                         [&] { return !controller.rows.get().isEmpty(); },
                         [&] {
                             double sum = 0;
                             for (const Row &row : controller.rows.get())
                                 sum += row.*figure;
                             return std::pair<long long, double>(controller.rows.get().size(), sum);
                         },
                         [&] {
                             const std::vector<syncdb::RowGrid> grids = gridsSideBySide(byHand);
                             return std::pair<long long, double>(grids.at(rowsAt).rowCount(), columnSum(grids.at(rowsAt), column));
                         }});
}

// The sales of one type of all time by hand (kRawReal over every day): its rows per seller named, the
// five largest by `value`.
std::pair<QString, QVariantList> rawTopSellers(const QString &type, const QString &value)
{
    return {QStringLiteral("SELECT u.name AS n, SUM(") + value + QStringLiteral(") AS v FROM orders o LEFT JOIN employees e ON e.id = o.employee_id "
                                                        "LEFT JOIN users u ON u.id = e.user_id WHERE ") +
                QString(kRawReal).replace(QStringLiteral("'purchase'"), type) + QStringLiteral(" GROUP BY n ORDER BY v DESC LIMIT 5"),
            {kOrg, QStringLiteral("0"), QStringLiteral("9")}};
}

// The return report of all time: by hand its summary (value, quantity of the lines, customers,
// invoices), the return invoices with their item names, payment legs, seller and customer
// (rawInvoiceRows of the returns), the five products returned most and the five sellers by value.
void BM_ReturnAllTimeFirstRowsThroughTheController(benchmark::State &state)
{
    const QString returns = QString(kRawReal).replace(QStringLiteral("'purchase'"), QStringLiteral("'return'"));
    const QVariantList allTime{kOrg, QStringLiteral("0"), QStringLiteral("9")};
    const std::vector<std::pair<QString, QVariantList>> byHand{
        {QStringLiteral("SELECT SUM(o.total), SUM((SELECT SUM(i.total_quantity) FROM order_items i WHERE i.order_id = o.id "
                        "AND i.deleted_at IS NULL)), COUNT(DISTINCT o.customer_id), COUNT(*) FROM orders o WHERE ") + returns, allTime},
        {rawInvoiceRows(QStringLiteral("AND o.type = 'return'")), {kOrg}},
        {QStringLiteral("SELECT p.name AS n, SUM(oi.total_quantity) AS v FROM orders o JOIN order_items oi ON oi.order_id = o.id "
                        "AND oi.deleted_at IS NULL LEFT JOIN organization_products op ON op.id = oi.organization_product_id "
                        "LEFT JOIN products p ON p.id = op.product_id WHERE ") + returns + QStringLiteral(" GROUP BY n ORDER BY v DESC LIMIT 5"),
         allTime},
        rawTopSellers(QStringLiteral("'return'"), QStringLiteral("o.total"))};
    for (auto _ : state)
        wholeReportFirstRows<SalesReturnReportController>(QStringLiteral("Sales returns (all time)"), byHand, 1, QStringLiteral("total"),
                                                          &SalesReturnRowModel::returnValue);
}
BENCHMARK(BM_ReturnAllTimeFirstRowsThroughTheController)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The discount report of all time: by hand its summary (discount, average percentage, discounted
// sales, largest discount), the discounted sales with their item names, payment legs, seller and
// customer (rawInvoiceRows of the discounted sales) and the five sellers by discount.
void BM_DiscountAllTimeFirstRowsThroughTheController(benchmark::State &state)
{
    const std::vector<std::pair<QString, QVariantList>> byHand{
        {QStringLiteral("SELECT SUM(o.discount), AVG(CASE WHEN o.discount > 0 THEN CASE WHEN o.total <= 0 THEN 0 ELSE o.discount / o.total * 100 "
                        "END END), SUM(o.discount > 0), MAX(o.discount) FROM orders o WHERE ") + kRawReal,
         {kOrg, QStringLiteral("0"), QStringLiteral("9")}},
        {rawInvoiceRows(QStringLiteral("AND o.type = 'purchase' AND o.discount > 0")), {kOrg}},
        rawTopSellers(QStringLiteral("'purchase'"), QStringLiteral("o.discount"))};
    for (auto _ : state)
        wholeReportFirstRows<SalesDiscountReportController>(QStringLiteral("Sales discounts (all time)"), byHand, 1,
                                                            QStringLiteral("discount"), &SalesDiscountRowModel::discountValue);
}
BENCHMARK(BM_DiscountAllTimeFirstRowsThroughTheController)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    Registry registry;
    registerHubServices(registry);
    Registry::install(&registry);
    openBenchDatabase(home);
    publishBenchPharmacy(kOrg);
    const int code = runSeededBenchmarks(argc, argv, seed);
    Registry::install(nullptr);
    return code;
}

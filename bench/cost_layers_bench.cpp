// The cost of the units on hand and its provenance, on a local database of realistic size: 200,000
// movements of other products, a product with 50 movements, and one with 2,000 cost layers of all
// three kinds (1,400 receipts, 300 stocktakings with an "in" and an "out" row, 300 supplier-return
// lines). The p95 of single calls is reported as a counter, and the cost source sheet's time from
// creation to content.
#include "bench_database.h"
#include "services/organization_products/organization_products_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/categories/widgets/cost_provenance_sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/database.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Passed to runSeededBenchmarks by main. Ids and values are computed from the row number x, so
// each seeding writes the same rows, and the ranges checked after the timings can be worked out
// from the SQL.
void seed()
{
    syncdb::Database &db = PowerSyncManager::db();
    wait(db.execute("INSERT INTO products (id, name) VALUES ('p-small', 'Small'), ('p-big', 'Big')"));
    wait(db.execute("INSERT INTO organization_products (id, organization_id, product_id) VALUES "
                    "('op-small', 'org-1', 'p-small'), ('op-big', 'org-1', 'p-big')"));
    // The other products' 200,000 movements (10,000 in a quick run, KAVELO_BENCH_QUICK=1).
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < ? - 1) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                    "quantity, cost_price, created_at) SELECT 'bg-' || x, 'org-1', 'op-bg-' || (x % 5000), "
                    "CASE WHEN x % 3 = 0 THEN 'out' ELSE 'in' END, '2', '4.5', '2026-01-01T10:00:00' FROM s",
                    {benchSize(200000, 10000)}));
    // Even rows bring 3 units in and odd rows take 3 out. The cost joins a whole number from 4 to
    // 8 with '.25': x = 7 gives '6.25'. Hence the bounds 4.25 and 8.25 in the checks; change both
    // together.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 49) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                    "quantity, cost_price, created_at) SELECT 'sm-' || x, 'org-1', 'op-small', "
                    "CASE WHEN x % 2 = 0 THEN 'in' ELSE 'out' END, '3', (4 + x % 5) || '.25', "
                    "printf('2026-01-%02dT10:00:%02d', 1 + x % 28, x % 60) FROM s"));
    // Costs run from '3.5' to '9.5', as x = 8 gives '4.5'. Days stop at 28, so that each month has
    // them.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 1399) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                    "quantity, cost_price, created_at, description) SELECT 'bl-' || x, 'org-1', 'op-big', 'in', '5', "
                    "(3 + x % 7) || '.5', printf('2025-%02d-%02dT%02d:00:00', 1 + x % 12, 1 + x % 28, x % 24), "
                    "'Purchase invoice ' || x FROM s"));
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 299) "
                    "INSERT INTO stocktakings (id, organization_id, title) SELECT 'st-' || x, 'org-1', 'Count ' || x FROM s"));
    // Integer division pairs the rows: x = 14 and x = 15 both belong to 'st-7', an "in" of 6 and
    // an "out" of 1 at the same time. Their cost of 4.0 must stay within the bounds checked for
    // the big product.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 599) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                    "quantity, cost_price, created_at, stocktaking_id) SELECT 'bs-' || x, 'org-1', 'op-big', "
                    "CASE WHEN x % 2 = 0 THEN 'in' ELSE 'out' END, CASE WHEN x % 2 = 0 THEN '6' ELSE '1' END, '4.0', "
                    "printf('2025-06-%02dT12:00:00', 1 + (x / 2) % 28), 'st-' || (x / 2) FROM s"));
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 299) "
                    "INSERT INTO order_requests (id, organization_id, type, status, created_at, invoice_number) "
                    "SELECT 'ret-' || x, 'org-1', 'return', 'approved', printf('2025-%02d-15T09:00:00', 1 + x % 12), "
                    "'R-' || x FROM s"));
    // One line of one unit per return, tied to its request by the same x: 'ri-7' belongs to
    // 'ret-7'.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 299) "
                    "INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, "
                    "quantity, bonus) SELECT 'ri-' || x, 'org-1', 'ret-' || x, 'op-big', 1, 0 FROM s"));
}

// An average of the seed's costs lies between the least and the most of them.
void checkCostWithin(const QString &what, std::optional<double> cost, double least, double most)
{
    // A missing cost fails the check before it is dereferenced. The margin of 1e-9 lets an average
    // that equals a bound pass despite floating-point rounding.
    benchCheck(cost && *cost >= least - 1e-9 && *cost <= most + 1e-9,
               QStringLiteral("%1 is %2, outside %3 to %4").arg(what, cost ? QString::number(*cost) : QStringLiteral("none")).arg(least).arg(most));
}

void checkProvenance(const QString &what, const std::optional<CostProvenance> &p, double least, double most)
{
    benchCheck(p && !p->loadFailed && !p->layers.isEmpty(), what + QStringLiteral(" has no layers"));
    // p is tested again because a failed check above may still return here; an absent provenance
    // then counts as an absent average.
    checkCostWithin(what + QStringLiteral("'s average"), p ? p->averageCost : std::nullopt, least, most);
}

// Times each iteration's call by itself, since the library reports only the mean of the loop, and
// stores the p95 as a counter. The call must wait for its own result, or only its start is
// measured.
template <typename Call>
void withP95(benchmark::State &state, Call call)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        call();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // The sorted position is the count times 0.95, rounded down: 200 samples give index 190, and
    // 10 give index 9, the slowest one. The empty case is skipped because size() - 1 would wrap
    // around.
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
}

void BM_AvgCost50Movements(benchmark::State &state)
{
    OrganizationProductsService s;
    // Declared outside the call so that the last answer outlives the loop and is checked after the
    // timing, at no cost to the samples.
    std::optional<double> cost;
    withP95(state, [&] { cost = wait(s.getCurrentStockAvgCost("org-1", "p-small", 30)); });
    checkCostWithin(QStringLiteral("the 50 movements' average cost"), cost, 4.25, 8.25);
}
// A fixed iteration count sets how many samples the p95 rests on; otherwise the library would
// choose it from the running time.
BENCHMARK(BM_AvgCost50Movements)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(200));

void BM_AvgCost2000Layers(benchmark::State &state)
{
    OrganizationProductsService s;
    std::optional<double> cost;
    withP95(state, [&] { cost = wait(s.getCurrentStockAvgCost("org-1", "p-big", 4000)); });
    // The bounds are the least and greatest receipt costs in the seed, which also enclose the
    // stocktakings' 4.0.
    checkCostWithin(QStringLiteral("the 2,000 layers' average cost"), cost, 3.5, 9.5);
}
BENCHMARK(BM_AvgCost2000Layers)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(100));

void BM_Provenance50Movements(benchmark::State &state)
{
    OrganizationProductsService s;
    std::optional<CostProvenance> p;
    // Same product and quantity as the average-cost case, so that the two times can be set side by
    // side.
    withP95(state, [&] { p = wait(s.costProvenance("org-1", "p-small", 30)); });
    checkProvenance(QStringLiteral("the 50 movements' provenance"), p, 4.25, 8.25);
}
BENCHMARK(BM_Provenance50Movements)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(200));

void BM_Provenance2000Layers(benchmark::State &state)
{
    OrganizationProductsService s;
    std::optional<CostProvenance> p;
    withP95(state, [&] { p = wait(s.costProvenance("org-1", "p-big", 4000)); });
    checkProvenance(QStringLiteral("the 2,000 layers' provenance"), p, 3.5, 9.5);
}
BENCHMARK(BM_Provenance2000Layers)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(100));

// From creation to the cards on screen.
void BM_SheetOpenToContent2000Layers(benchmark::State &state)
{
    // The sheet is local to the call: each sample starts from a new one, and its destruction is
    // timed as well.
    withP95(state, [&] {
        CostProvenanceSheet sheet({"org-1", "p-big", "Big", 4000, {}, "average", std::nullopt, {}}, true);
        sheet.resize(620, 720);
        sheet.setVisible(true);
        // Events must be processed while waiting: a loop that only polled isLoading would block
        // the thread that serves the sheet.
        while (sheet.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // One more pass lets work queued as loading ended, such as layout and painting, run inside
        // the measured time.
        QCoreApplication::processEvents();
    });
}
BENCHMARK(BM_SheetOpenToContent2000Layers)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10));

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application so that it is destroyed after it, and the directory is still
    // there while the application shuts down.
    QTemporaryDir home;
    useBenchHome(home);
    // Must be set before QApplication is constructed, which picks the platform plugin then.
    // Offscreen needs no display; a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The sheet case creates widgets, which need a QApplication rather than a QCoreApplication.
    QApplication app(argc, argv);
    openBenchDatabase(home);
    return runSeededBenchmarks(argc, argv, seed);
}

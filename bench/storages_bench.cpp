// The per-storage stock of one product and the uncounted products of a storage, on a local database
// of realistic size: 500,000 movements over 20,000 products in 8 storages (the busiest product with
// 5,000 movements), and a pharmacy of 5,000 products in 3 storages.
#include "bench_database.h"
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <syncdb/database.h>

#include <cstdio>
#include <optional>

namespace {

// Row numbers decide everything here, so each id, storage and quantity is a formula of x and the
// benchmarks can check exact counts. A recursive query starting at 0 and stopping at x < n yields
// n + 1 rows. In the large branch the first rows all go to op-0 and the rest spread over op-1 to
// op-19999; changing a modulus or a limit changes the counts expected below.
void seed()
{
    syncdb::Database &db = PowerSyncManager::db();
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 7) "
                    "INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) "
                    "SELECT 'st-' || x, 'org-big', 'Storage ' || x, x = 0, 1 FROM s"));
    // A quick run (KAVELO_BENCH_QUICK=1): 20,000 movements, the busiest product with 1,000.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < ? - 1) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                    "storage_id, type, quantity, expire_date) SELECT 'm-' || x, 'org-big', "
                    "'op-' || (CASE WHEN x < ? THEN 0 ELSE 1 + x % 19999 END), 'st-' || (x % 8), "
                    "CASE WHEN x % 3 = 0 THEN 'out' ELSE 'in' END, '2', '2027-0' || (1 + x % 9) || '-01' FROM s",
                    {benchSize(500000, 20000), benchSize(5000, 1000)}));
    // The counting pharmacy: 5,000 products with stock in each of 3 storages.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 2) "
                    "INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) "
                    "SELECT 'cs-' || x, 'org-count', 'Storage ' || x, x = 0, 1 FROM s"));
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 4999) "
                    "INSERT INTO products (id, name, status) SELECT 'p-' || x, 'Product ' || x, 'approved' FROM s"));
    // Shares its numbering with the products above: cop-12 points at p-12, and the movements below
    // rely on the same numbers.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 4999) "
                    "INSERT INTO organization_products (id, organization_id, product_id, avg_cost_price) "
                    "SELECT 'cop-' || x, 'org-count', 'p-' || x, 1.5 FROM s"));
    // Six consecutive rows make one product, two for each storage, by integer division. Rows 8 and
    // 9 both give cop-1 (8 / 6) in cs-1 (4 % 3): 5 in, then 2 out, which leaves 3.
    wait(db.execute("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 29999) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                    "storage_id, type, quantity) SELECT 'cm-' || x, 'org-count', 'cop-' || (x / 6), "
                    "'cs-' || ((x / 2) % 3), CASE WHEN x % 2 = 0 THEN 'in' ELSE 'out' END, "
                    "CASE WHEN x % 2 = 0 THEN '5' ELSE '2' END FROM s"));
    // No counted items are added to this stocktaking, so all 5,000 products stay uncounted in it.
    wait(db.execute("INSERT INTO stocktakings (id, organization_id, title) VALUES ('stk', 'org-count', 'Bench')"));
}

// At full size op-7 has 25 movements, 19,999 rows apart. As 19,999 % 8 is 7, each one lands a
// storage before the last, which covers all 8. The check sits after the loop, outside the timing,
// and sees the last result.
void BM_ProductStockBreakdownTypical(benchmark::State &state)
{
    StoragesService service;
    QList<StorageStockRow> rows;
    for (auto _ : state)
        rows = wait(service.getProductStockBreakdown("org-big", "op-7"));
    // Its movements fall in every one of the 8 storages.
    benchCheckCount(QStringLiteral("storages of a typical product"), rows.size(), 8);
}
BENCHMARK(BM_ProductStockBreakdownTypical)->Unit(benchmark::kMillisecond);

// With 5,000 movements, op-0 has 625 in each storage, so the row count matches the typical
// product's while far more movements are summed.
void BM_ProductStockBreakdownBusiest(benchmark::State &state)
{
    StoragesService service;
    QList<StorageStockRow> rows;
    for (auto _ : state)
        rows = wait(service.getProductStockBreakdown("org-big", "op-0"));
    benchCheckCount(QStringLiteral("storages of the busiest product"), rows.size(), 8);
}
BENCHMARK(BM_ProductStockBreakdownBusiest)->Unit(benchmark::kMillisecond);

// Also reports the longest gap between ticks of a 5 ms timer on the calling thread while it runs.
void BM_UncountedProductsForStorage(benchmark::State &state)
{
    StocktakingService service;
    // Kept outside the loop, so it holds the worst gap of all iterations, not of the last one.
    qint64 worstGap = 0;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer gap;
        gap.start();
        QTimer ticker;
        ticker.setInterval(5);
        // Ticks arrive only when the event loop runs. A call that blocks this thread for 40 ms
        // delays the next tick, and restart() then returns at least 40 instead of about 5.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, gap.restart());
        });
        ticker.start();
        auto result = wait(service.getUncountedProductsForStorage("org-count", "stk", QString("cs-1")));
        // Adds the stretch after the last tick, which no timeout would report if the call ended by
        // blocking.
        worstGap = std::max(worstGap, gap.elapsed());
        // A failed result counts as 0 rows, so the check below does not match.
        rows = result.isRight() ? result.value().size() : 0;
    }
    // Every product holds 3 in each storage and none is counted yet.
    benchCheckCount(QStringLiteral("uncounted products of a storage"), qint64(rows), 5000);
    state.counters["rows"] = double(rows);
    state.counters["worst_ui_gap_ms"] = double(worstGap);
}
BENCHMARK(BM_UncountedProductsForStorage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application object, so the directory is removed after that object is
    // gone.
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    return runSeededBenchmarks(argc, argv, seed);
}

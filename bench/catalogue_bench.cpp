// The catalogue on a benchmark catalogue written straight into a local database file: 100,000
// products with about 300,000 codes, 5,000 ingredients with 150,000 links, 20,000 products carried
// by one pharmacy with 1,000,000 movements over 3 storages. Figures: the search index's full
// rebuild, a refresh with nothing changed, the longest UI stall and page write meanwhile; the first
// live list and its re-run after one movement; statistics; the ingredient match.
#include "core/cache/app_storage.h"
#include "bench_database.h"
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/product_search_index_service.h"
#include "ui_stall.h"

#include "catalogue_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/database.h>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;
const QString kOrg = QStringLiteral("org-bench");

QVariant toVariant(const Json &v)
{
    if (v.is_null())
        return QVariant();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QVariant(qlonglong(v.get<long long>()));
    if (v.is_number())
        return v.get<double>();
    return QString::fromStdString(v.dump());
}

// Writes every generated row with capture off, as a download would, in one transaction, on the
// batched statement path.
void writeCatalogue()
{
    standin::CatalogueSpec spec;
    spec.products = 100000;
    spec.ingredients = 5000;
    spec.ingredientLinks = 150000;
    spec.identifiers = 60000;
    spec.organizationId = kOrg.toStdString();
    spec.carried = 20000;
    std::vector<std::pair<std::string, Json>> rows;
    rows.reserve(1600000);
    const standin::RowSink sink = [&rows](const std::string &table, Json row) { rows.emplace_back(table, std::move(row)); };
    standin::generateCatalogue(spec, sink);
    const std::vector<std::string> storages{"st-main", "st-2", "st-3"};
    standin::generateMovements(spec, storages, 1000000, sink);
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&rows, &storages](syncdb::Connection &c) {
        c.setCapture(false);
        // The whole catalogue is one transaction of some 600 MB: a page cache that holds it spares
        // re-reading and decrypting every spilled page; the usual size comes back afterwards.
        const QVariant cacheSize = c.query(QStringLiteral("PRAGMA cache_size")).first().value(QStringLiteral("cache_size"));
        c.execScript(QStringLiteral("PRAGMA cache_size = -1048576"));
        c.exec(QStringLiteral("BEGIN"));
        int k = 0;
        for (const std::string &s : storages)
            c.exec(QStringLiteral("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) "
                                  "VALUES (?, ?, ?, ?, 1)"),
                   {QString::fromStdString(s), kOrg, QString::fromStdString(s), k++ == 0 ? 1 : 0});
        // Rows of one table and column set go out together as multi-row statements, a block at a
        // time.
        struct Pending {
            QString sql;
            QList<QVariantList> rows;
        };
        std::map<std::string, Pending> statements;
        constexpr qsizetype kBlock = 10000;
        for (const auto &[table, row] : rows) {
            std::string key = table;
            QStringList columns;
            QVariantList values;
            for (auto it = row.begin(); it != row.end(); ++it) {
                key += "," + it.key();
                columns << QString::fromStdString(it.key());
                values << toVariant(it.value());
            }
            Pending &p = statements[key];
            if (p.sql.isEmpty())
                p.sql = QStringLiteral("INSERT INTO ") + QString::fromStdString(table) + QStringLiteral(" (") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?)");
            p.rows.append(std::move(values));
            if (p.rows.size() == kBlock) {
                c.executeMany(p.sql, p.rows);
                p.rows.clear();
            }
        }
        for (auto &[key, p] : statements)
            c.executeMany(p.sql, p.rows);
        c.exec(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("PRAGMA cache_size = ") + cacheSize.toString());
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

void report(const char *what, double ms) { std::fprintf(stderr, "%-58s %9.1f ms\n", what, ms); }

void figures()
{
    QElapsedTimer t;
    // Search index: full rebuild, with the longest UI stall meanwhile.
    t.start();
    const double rebuildStall = longestStallMs([] { return ProductSearchIndexService::ensureFresh(true); });
    report("search index full rebuild (100,000 products)", double(t.elapsed()));
    report("  longest UI stall during it", rebuildStall);
    t.restart();
    const double noopStall = longestStallMs([] { return ProductSearchIndexService::ensureFresh(true); });
    report("search index refresh, nothing changed", double(t.elapsed()));
    report("  longest UI stall during it", noopStall);
    // One page write of 5,000 rows as the rebuild writes it: the time it holds the writer.
    QList<QStringList> page;
    for (int i = 0; i < ProductSearchIndexService::kPageSize; ++i)
        page.append({QStringLiteral("page-%1").arg(i), QStringLiteral("folded name %1 6290000%1").arg(i), QString()});
    t.restart();
    QCoro::waitFor(ProductSearchIndexService::_writePage({}, page));
    report("one page write (5,000 rows, writer held)", double(t.elapsed()));
    QStringList ids;
    for (const QStringList &r : page)
        ids << r[0];
    QCoro::waitFor(ProductSearchIndexService::_writePage(ids, {}));

    // The carried products' live list: first result, and the re-run after one movement.
    OrganizationProductsService service;
    QObject owner;
    int results = 0;
    qsizetype size = 0;
    t.restart();
    OrganizationProductsWatch *watch = service.watchOrganizationProducts(kOrg, true, QStringLiteral("name"), &owner);
    QObject::connect(watch, &OrganizationProductsWatch::results, &owner,
                     [&](const QList<OrganizationProductModel> &l) { ++results, size = l.size(); });
    while (results == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    report("live list first result (20,000 carried products)", double(t.elapsed()));
    std::fprintf(stderr, "  rows: %lld\n", static_cast<long long>(size));
    t.restart();
    const QVariantList params{kOrg};
    wait(PowerSyncManager::db().execute(
        QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                       "storage_id, type, quantity) SELECT 'one-more', ?, id, 'st-main', 'in', '1' FROM organization_products LIMIT 1"),
        params));
    while (results == 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    report("live list re-run after one movement write", double(t.elapsed()));
    t.restart();
    const Result<ProductStatistics> stats = wait(service.getProductStatistics(kOrg));
    report("statistics", double(t.elapsed()));
    if (stats.isRight())
        std::fprintf(stderr, "  total %lld, low %lld, out %lld, expiring %lld\n", static_cast<long long>(stats.value().totalCount),
                     static_cast<long long>(stats.value().lowStockCount), static_cast<long long>(stats.value().outOfStockCount),
                     static_cast<long long>(stats.value().expiringCount));
    t.restart();
    const IngredientMatch first = wait(ActiveIngredientSearchCache::matchFor(QStringLiteral("%para%")));
    report("ingredient match, first (loads 5,000 names)", double(t.elapsed()));
    std::fprintf(stderr, "  products: %lld\n", static_cast<long long>(first.productIds.size()));
}

void BM_IngredientMatchWarm(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(ActiveIngredientSearchCache::matchFor(QStringLiteral("%amlo%"))));
}
BENCHMARK(BM_IngredientMatchWarm)->Unit(benchmark::kMillisecond);

void BM_SearchIndexRefreshNothingChanged(benchmark::State &state)
{
    for (auto _ : state)
        QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
}
BENCHMARK(BM_SearchIndexRefreshNothingChanged)->Unit(benchmark::kMillisecond);

void BM_Statistics(benchmark::State &state)
{
    OrganizationProductsService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(service.getProductStatistics(kOrg)));
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

void BM_SearchCarriedProducts(benchmark::State &state)
{
    OrganizationProductsService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(service.searchOrganizationProducts(kOrg, QStringLiteral("panadol 500"))));
}
BENCHMARK(BM_SearchCarriedProducts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    QElapsedTimer t;
    t.start();
    writeCatalogue();
    std::fprintf(stderr, "benchmark catalogue written in %lld ms\n", static_cast<long long>(t.elapsed()));
#ifdef __GLIBC__
    // The generated rows leave millions of small freed blocks; the allocator would merge them on
    // the next large allocation, a stall of seconds that belongs to this program, not to the figures.
    malloc_trim(0);
#endif
    figures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return 0;
}

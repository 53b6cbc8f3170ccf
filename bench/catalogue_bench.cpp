// The catalogue on a benchmark catalogue written straight into a local database file: 100,000
// products with about 300,000 codes, 5,000 ingredients with 150,000 links, 20,000 products carried
// by one pharmacy with 1,000,000 movements over 3 storages. Figures: the search index's full
// rebuild, a refresh with nothing changed, the longest UI stall and page write meanwhile; the first
// live list and its re-run after one movement; statistics; the ingredient match.
#include "core/cache/app_storage.h"
#include "bench_catalogue.h"
#include "bench_database.h"
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"
#include "services/auth/auth_service.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/organization_products/organization_products_service.h"
#include "core/session/session_context.h"
#include "services/products/equivalence_service.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_code_ownership.h"
#include "services/products/scanned_code_lookup.h"
#include "services/products/products_service.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "catalogue_generator.h"
#include "../tests/catalogue/offline_api.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/database.h>

#include <chrono>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;
const QString kOrg = QStringLiteral("org-bench");

void writeCatalogue() { writeBenchCatalogue(kOrg); }

const QString kSize = benchQuick() ? QStringLiteral("2,000 products") : QStringLiteral("100,000 products");

void report(const char *what, double ms, std::optional<double> target = {})
{
    reportFigure({QString::fromUtf8(what), kSize, ms, std::nullopt, target, {}});
}

// KAVELO_BENCH_ONLY=search, list, code, scan or bm (or several, comma separated) runs those parts
// alone: the search index, the live list with statistics and the ingredient match, the code index,
// the lookups and searches after it, the registered benchmarks. Unset, every part runs.
bool wanted(const char *part)
{
    static const QStringList only = qEnvironmentVariable("KAVELO_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return only.isEmpty() || only.contains(QString::fromLatin1(part));
}

// The plan SQLite takes for a statement (KAVELO_BENCH_PLAN=1).
void printPlan(const char *what, const QString &sql, const QVariantList &params = {})
{
    if (qEnvironmentVariableIntValue("KAVELO_BENCH_PLAN") != 1)
        return;
    std::fprintf(stderr, "plan of %s:\n", what);
    for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params)))
        std::fprintf(stderr, "  %s\n", qPrintable(r.value(QStringLiteral("detail")).toString()));
}

void searchIndexFigures()
{
    printPlan("the rebuild's page", IndexSql::liveProductPage(QStringLiteral("id, name, bar_code, qr_code, alternative_barcodes, updated_at")),
              {QString(), 5000});
    QElapsedTimer t;
    // Search index: full rebuild, with the longest UI stall meanwhile.
    t.start();
    const double rebuildStall = longestStallMs([] { return ProductSearchIndexService::ensureFresh(true); });
    report("search index full rebuild", double(t.elapsed()), 5000);
    report("  longest UI stall during it", rebuildStall);
    t.restart();
    const double noopStall = longestStallMs([] { return ProductSearchIndexService::ensureFresh(true); });
    report("search index refresh, nothing changed", double(t.elapsed()));
    report("  longest UI stall during it", noopStall);
    // One page write of 5,000 new rows into the whole index: the time it holds the writer, beside
    // the same rows inserted by hand in one transaction.
    const auto newPage = [](const QString &prefix) {
        QList<QStringList> page;
        for (int i = 0; i < ProductSearchIndexService::kPageSize; ++i)
            page.append({prefix + QString::number(i), QStringLiteral("folded name %1 6290000%1").arg(i), QString()});
        return page;
    };
    QStringList written;
    timeAgainstRaw(
        QStringLiteral("search index one page write (5,000 rows, writer held)"), kSize, benchRuns(20),
        [&](int k) {
            QList<QVariantList> values;
            for (const QStringList &r : newPage(QStringLiteral("raw-%1-").arg(k))) {
                values.append(QVariantList{r[0], r[1], QVariant()});
                written << r[0];
            }
            QCoro::waitFor(PowerSyncManager::db().writeRaw([&values](syncdb::Connection &c) {
                c.exec(QStringLiteral("BEGIN"));
                c.executeMany(QStringLiteral("INSERT INTO product_search_index (id, folded, updated_at) VALUES (?, ?, ?)"), values);
                c.exec(QStringLiteral("COMMIT"));
            }));
        },
        [&](int k) {
            const QList<QStringList> page = newPage(QStringLiteral("page-%1-").arg(k));
            for (const QStringList &r : page)
                written << r[0];
            QCoro::waitFor(ProductSearchIndexService::_writePage({}, page));
        },
        100, 1.3);
    QCoro::waitFor(ProductSearchIndexService::_writePage(written, {}));
}

void liveListFigures()
{
    QElapsedTimer t;
    // The carried products' live list: first result, and the re-run after one movement.
    OrganizationProductsService service;
    QObject owner;
    int results = 0;
    qsizetype size = 0;
    UiStallProbe stall;
    stall.start();
    t.start();
    OrganizationProductsWatch *watch = service.watchOrganizationProducts(kOrg, true, QStringLiteral("name"), &owner);
    QObject::connect(watch, &OrganizationProductsWatch::results, &owner,
                     [&](const QList<OrganizationProductModel> &l) { ++results, size = l.size(); });
    runEventsUntil([&results] { return results > 0; });
    report("live list first result (a fifth of the products carried)", double(t.elapsed()));
    stall.stop();
    report("  longest UI stall during it", double(stall.longestStallMs()), 50);
    std::fprintf(stderr, "  rows: %lld\n", static_cast<long long>(size));
    stall.start();
    t.restart();
    const QVariantList params{kOrg};
    wait(PowerSyncManager::db().execute(
        QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                       "storage_id, type, quantity) SELECT 'one-more', ?, id, 'st-main', 'in', '1' FROM organization_products LIMIT 1"),
        params));
    while (results == 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    report("live list re-run after one movement write", double(t.elapsed()), 100);
    stall.stop();
    report("  longest UI stall during it", double(stall.longestStallMs()), 50);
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

// The catalogue screen's list as it opens: a controller of its own each run (one that has folded no
// names yet) starts watching; its first 50 of the 20,000 carried products show from a read of the
// first screen (the stock each record keeps), and the live list of them all replaces them once it is
// read, made into records and folded, filtered and sorted on workers. In turn with the same 50 rows
// read by hand (the kept stock of every record, the 50 of most stock by name, and the expiry of those
// 50 from their movements) and with the whole list read by hand, by name, the movements summed in one
// pass over the index that holds every column read. Checked: as many rows, the same summed stock, and
// the first rows shown are the whole list's first 50.
QCoro::Task<void> watchUntilWhole(OrganizationProductsController *controller)
{
    controller->startWatchingProducts();
    while ((controller->firstResultPending || controller->isApplyingLiveResult()) && controller->errorMessage.isEmpty())
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

QStringList shownIds(const OrganizationProductsController &controller)
{
    QStringList ids;
    for (const OrganizationProductModel &p : controller.displayedProducts)
        ids << p.id;
    return ids;
}

void catalogueListFirstRows()
{
    CacheController cache;
    cache.write(QStringLiteral("selectedRole"),
                JsonQt::Json{{"id", "role-1"}, {"type", "manager"}, {"organization", {{"id", kOrg.toStdString()}}}}, true);
    catalogue_test::NoApi api;
    catalogue_test::NoNetwork network;
    AuthService auth(api, cache, network);
    AuthController authController(auth);
    OrganizationProductsService service;
    std::unique_ptr<OrganizationProductsController> controller;
    const QString wholeByHand = QStringLiteral(
        "SELECT op.id, op.product_id, p.name, p.description, p.image, p.bar_code, p.qr_code, p.alternative_barcodes, p.category_id, "
        "p.dosage_form_id, p.product_strips_count, p.product_pills_count, op.cost_price, op.last_purchase_cost, op.avg_cost_price, "
        "op.sell_price, op.reorder_limit, COALESCE(t.exp, op.expire_date), op.created_at, op.updated_at, COALESCE(t.qty, 0) AS quantity "
        "FROM organization_products op "
        "JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
        "LEFT JOIN (SELECT organization_product_id AS id, SUM(CASE type WHEN 'in' THEN CAST(quantity AS REAL) "
        "WHEN 'out' THEN -CAST(quantity AS REAL) ELSE 0 END) AS qty, MAX(NULLIF(expire_date, '')) AS exp "
        "FROM organization_product_transactions INDEXED BY opt_op_type WHERE organization_id = ?1 AND deleted_at IS NULL "
        "GROUP BY organization_product_id) t "
        "ON t.id = op.id WHERE op.organization_id = ?1 AND op.deleted_at IS NULL ORDER BY p.name");
    const QString firstByHand = QStringLiteral(
        "SELECT f.*, COALESCE((SELECT MAX(NULLIF(t.expire_date, '')) FROM organization_product_transactions t INDEXED BY opt_op_type "
        "WHERE t.organization_product_id = f.id AND t.deleted_at IS NULL), f.own_expiry) AS expiry FROM ("
        "SELECT op.id, op.product_id, p.name, p.description, p.image, p.bar_code, p.qr_code, p.alternative_barcodes, p.category_id, "
        "p.dosage_form_id, p.product_strips_count, p.product_pills_count, op.cost_price, op.last_purchase_cost, op.avg_cost_price, "
        "op.sell_price, op.reorder_limit, op.expire_date AS own_expiry, op.created_at, op.updated_at, COALESCE(k.qty, 0) AS quantity "
        "FROM organization_products op "
        "JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
        "LEFT JOIN (SELECT organization_product_id AS id, SUM(balance) AS qty FROM product_movement_totals WHERE movements > 0 "
        "GROUP BY organization_product_id) k ON k.id = op.id "
        "WHERE op.organization_id = ?1 AND op.deleted_at IS NULL ORDER BY quantity DESC, p.name, op.id LIMIT 50) f "
        "ORDER BY f.quantity DESC, f.name, f.id");
    const auto rowsAndStock = [](const QList<OrganizationProductModel> &rows) {
        double stock = 0;
        for (const OrganizationProductModel &p : rows)
            stock += p.quantity.value_or(0);
        return std::pair<long long, double>(rows.size(), stock);
    };
    QStringList firstIds;
    bool sameFirstRows = true;
    FirstRowsLoad load{QStringLiteral("Catalogue list (first 50 shown)"), kSize, benchFirstLookRuns(),
                       [&] {
                           controller = std::make_unique<OrganizationProductsController>(authController, service);
                           // The last run's watch and its rows are let go before this run is timed.
                           QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                       },
                       [&] { return watchUntilWhole(controller.get()); }, [&] { return !controller->displayedProducts.isEmpty(); },
                       [&] {
                           sameFirstRows = sameFirstRows && shownIds(*controller) == firstIds;
                           return rowsAndStock(*controller->allProducts());
                       },
                       [&] { return gridRowsAndSum(wait(PowerSyncManager::db().getGrid(firstByHand, {kOrg})), QStringLiteral("quantity")); }};
    load.firstLoaded = [&] {
        firstIds = shownIds(*controller);
        return rowsAndStock(controller->displayedProducts);
    };
    load.wholeByHand = [&] { return gridRowsAndSum(wait(PowerSyncManager::db().getGrid(wholeByHand, {kOrg})), QStringLiteral("quantity")); };
    firstRowsAgainstRaw(load);
    benchCheck(controller->errorMessage.isEmpty(), QStringLiteral("the catalogue list failed: ") + controller->errorMessage);
    benchCheck(sameFirstRows, QStringLiteral("the catalogue list's first rows shown are not the whole list's first 50"));
    controller.reset();
}

void load(const char *when)
{
    double avg[3] = {0, 0, 0};
    if (getloadavg(avg, 3) == 3)
        std::fprintf(stderr, "machine load %s: %.2f %.2f %.2f\n", when, avg[0], avg[1], avg[2]);
}

// p50 and p95 of one operation over the inputs given, run round-robin `runs` times (a few in a
// quick run); against a target and a raw-SQL figure where given.
void percentiles(const char *what, int runs, const std::function<void(int)> &op, std::optional<double> target = {},
                 const char *baseline = nullptr)
{
    timeFigure(QString::fromUtf8(what), kSize, benchRuns(runs), op, target, QString::fromUtf8(baseline ? baseline : ""));
}

// Products for the lookups: 1,000 UPC-A barcodes rewritten as their GTIN-14 (scanned by the 12
// digits), and 2,001 products of one ingredient set, half carried with a batch in stock.
void writeScanFixtures()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("UPDATE products SET bar_code = '00' || bar_code WHERE id IN (SELECT id FROM products "
                              "WHERE length(bar_code) = 12 ORDER BY id LIMIT 1000)"));
        writeBenchEquivalents(c, kOrg);
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

void codeIndexFigures()
{
    load("before the code index figures");
    printPlan("the identifiers of a page",
              QStringLiteral("SELECT product_id, value FROM product_identifiers WHERE deleted_at IS NULL AND product_id >= ? AND product_id <= ?"),
              {QString(), QStringLiteral("z")});
    QElapsedTimer t;
    t.start();
    const double rebuildStall = longestStallMs([] { return ProductCodeIndexService::ensureFresh(true); });
    report("code index full rebuild", double(t.elapsed()), 10000);
    report("  longest UI stall during it", rebuildStall);
    std::fprintf(stderr, "  products %s, index rows %s\n",
                 qPrintable(benchColumn("SELECT COUNT(DISTINCT product_id) FROM product_code_index").value(0)),
                 qPrintable(benchColumn("SELECT COUNT(*) FROM product_code_index").value(0)));
    percentiles(
        "code index refresh, nothing changed", 20, [](int) { QCoro::waitFor(ProductCodeIndexService::ensureFresh(true)); }, 100);
    const double noopStall = longestStallMs([] { return ProductCodeIndexService::ensureFresh(true); });
    report("  longest UI stall during one", noopStall);
    // Where a refresh with nothing changed spends its time: each of its reads alone.
    const struct {
        const char *what;
        const char *sql;
    } reads[] = {
        {"  products: count and newest update time",
         "SELECT COUNT(*), MAX(REPLACE(updated_at, 'T', ' ')) FROM products WHERE deleted_at IS NULL"},
        {"  index: products and newest update time",
         "SELECT COUNT(*), MAX(REPLACE(updated_at, 'T', ' ')) FROM product_code_index_products"},
        {"  identifiers of live products: count and newest update time",
         "SELECT COUNT(*), MAX(REPLACE(i.updated_at, 'T', ' ')) FROM product_identifiers i WHERE i.deleted_at IS NULL "
         "AND i.product_id IN (SELECT id FROM products WHERE deleted_at IS NULL)"},
    };
    for (const auto &r : reads) {
        const QString sql = QString::fromLatin1(r.sql);
        percentiles(r.what, 5, [&sql](int) { wait(PowerSyncManager::db().getAll(sql)); });
    }

    // One page of 5,000 products as an update of them writes it: the products' codes as indexed, only
    // their update time new; beside the same change written by hand (the products' rows take the new
    // time, the code rows left as they are).
    const syncdb::Rows page = wait(PowerSyncManager::db().getAll(QStringLiteral(
        "SELECT id, bar_code, qr_code, alternative_barcodes, updated_at FROM products WHERE deleted_at IS NULL ORDER BY id LIMIT 5000")));
    QStringList ids;
    for (const syncdb::Row &r : page)
        ids << r.value("id").toString();
    const auto stamp = [](int k, bool raw) { return QStringLiteral("2026-12-%1T10:00:0%2").arg(k + 1, 2, 10, QChar('0')).arg(raw ? 1 : 2); };
    // The rows of each run, exploded beforehand as the refresh does on a worker, with the products'
    // identifiers.
    const QHash<QString, QStringList> identifiers =
        QCoro::waitFor(ProductCodeIndexService::_identifiersForPage(ids.constFirst(), ids.constLast()));
    std::vector<CodeIndexPage> runs;
    qsizetype codeRows = 0;
    for (int k = 0; k < benchRuns(20); ++k) {
        QList<QStringList> raw;
        for (const syncdb::Row &r : page) {
            const QString id = r.value("id").toString();
            raw.append(QStringList{id, r.value("bar_code").toString(), r.value("qr_code").toString(),
                                   r.value("alternative_barcodes").toString(), stamp(k, false)} +
                       identifiers.value(id));
        }
        const QList<CodeIndexRow> exploded = ProductCodeIndexService::_explodeRows(raw);
        codeRows = exploded.size();
        runs.push_back(ProductCodeIndexService::_pageOf(exploded));
    }
    timeAgainstRaw(
        QStringLiteral("code index one page write (5,000 products, writer held)"), kSize, benchRuns(20),
        [&](int k) {
            const QString at = stamp(k, true);
            QCoro::waitFor(PowerSyncManager::db().writeRaw([&ids, &at](syncdb::Connection &c) {
                c.exec(QStringLiteral("BEGIN"));
                for (qsizetype from = 0; from < ids.size(); from += 998) {
                    const QStringList chunk = ids.mid(from, 998);
                    QVariantList params{at};
                    for (const QString &id : chunk)
                        params << id;
                    c.exec(QStringLiteral("UPDATE product_code_index_products SET updated_at = ? WHERE id IN (") +
                               QStringLiteral("?, ").repeated(chunk.size() - 1) + QStringLiteral("?)"),
                           params);
                }
                c.exec(QStringLiteral("COMMIT"));
            }));
        },
        [&](int k) { QCoro::waitFor(ProductCodeIndexService::_writeIndexPage(ids, runs[size_t(k)])); },
        100, 1.3);
    std::fprintf(stderr, "  products %lld, their code rows %lld\n", static_cast<long long>(ids.size()), static_cast<long long>(codeRows));
}

void lookupFigures()
{
    if (!wanted("code"))
        QCoro::waitFor(ProductCodeIndexService::ensureFresh(true));
    const QStringList ean13 = benchColumn("SELECT bar_code FROM products WHERE length(bar_code) = 13 AND bar_code LIKE '629%' LIMIT 500");
    const QStringList gtin14 = benchColumn("SELECT bar_code FROM products WHERE length(bar_code) = 14 AND bar_code LIKE '00%' LIMIT 500");
    percentiles("rankedOwnersForCode, EAN-13 in the index", 500,
                [&](int k) { wait(ScannedCodeLookup::rankedOwnersForCode(ean13[k % ean13.size()])); });
    percentiles("rankedOwnersForCode, a miss (every fallback)", 50,
                [&](int k) { wait(ScannedCodeLookup::rankedOwnersForCode(QStringLiteral("NO-SUCH-%1").arg(k))); });

    OrganizationProductsService service;
    // The point of sale reads its copies of the catalogue on its first search; the figures below are
    // those of a counter whose copies are read (the first search and that read are pos_search_bench's).
    wait(service.searchAllProductsForPosDetailed(kOrg, QStringLiteral("vo")));
    awaitBenchPosCopies(kOrg);
    auto scan = [&service](const QString &code) { wait(service.resolveScannedCodeForPos(kOrg, code)); };
    percentiles("resolveScannedCodeForPos, EAN-13", 300, [&](int k) { scan(ean13[k % ean13.size()]); });
    percentiles("resolveScannedCodeForPos, UPC-A of a stored GTIN-14", 300,
                [&](int k) { scan(gtin14[k % gtin14.size()].mid(2)); });
    percentiles("resolveScannedCodeForPos, GS1 string", 300, [&](int k) {
        scan(QStringLiteral("(01)0") + ean13[k % ean13.size()] + QStringLiteral("(17)281231(10)LOT%1").arg(k));
    });
    percentiles("resolveScannedCodeForPos, a miss (typed search)", 100,
                [&](int k) { scan(QStringLiteral("5%1").arg(100000000000LL + k * 7919LL)); });

    const std::vector<BenchSearchTerm> terms = benchPosSearchTerms(ean13.value(7));
    for (const BenchSearchTerm &term : terms) {
        const Result<PosCatalogSearchResult> r = wait(service.searchAllProductsForPosDetailed(kOrg, term.term));
        const QString what = QStringLiteral("searchAllProductsForPosDetailed, ") + QString::fromLatin1(term.what);
        // Beside the folded index's LIKE alone: the database's own floor for the same match (the
        // search itself matches in memory; pos_search_bench sets it against a hand-written search).
        percentiles(qPrintable(what), 40, [&](int) { wait(service.searchAllProductsForPosDetailed(kOrg, term.term)); }, 16,
                    "  folded index LIKE '%pa%' alone");
        std::fprintf(stderr, "  rows: %lld\n", r.isRight() ? static_cast<long long>(r.value().products.size()) : -1LL);
    }
    // Where the typed search's time goes: the LIKE over the folded index, and the identifiers'
    // lower-cased values (lower() is a C++ call per row).
    percentiles("  folded index LIKE '%pa%' alone", 20, [](int) {
        const QVariantList p{QStringLiteral("%pa%")};
        wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT COUNT(*) FROM product_search_index WHERE folded LIKE ? ESCAPE '\\'"), p));
    });
    percentiles("  identifiers lower(value) LIKE alone", 20, [](int) {
        const QVariantList p{QStringLiteral("%pa%")};
        wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT COUNT(*) FROM product_identifiers WHERE deleted_at IS NULL AND lower(value) LIKE ? ESCAPE '\\'"), p));
    });
    percentiles("  identifiers value LIKE (no lower) alone", 20, [](int) {
        const QVariantList p{QStringLiteral("%pa%")};
        wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT COUNT(*) FROM product_identifiers WHERE deleted_at IS NULL AND value LIKE ? ESCAPE '\\'"), p));
    });
    percentiles("  alternative barcodes instr(lower(...)) alone", 20, [](int) {
        const QVariantList p{QStringLiteral("\"no-such\"")};
        wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT COUNT(*) FROM products WHERE instr(lower(alternative_barcodes), ?) > 0"), p));
    });

    // A scan right after a write of three movements, while the live list re-runs: the list by
    // quantity, which a movement makes read whole (by name it reads the touched rows alone).
    QObject owner;
    int results = 0;
    OrganizationProductsWatch *watch = service.watchOrganizationProducts(kOrg, true, QStringLiteral("quantity"), &owner);
    QObject::connect(watch, &OrganizationProductsWatch::results, &owner, [&results](const QList<OrganizationProductModel> &) { ++results; });
    while (results == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Each round: the write, most of the live list's throttle (250 ms), then the scans, timed alone,
    // from just before the re-run starts until it has delivered (at the smallest sizes a re-run ends
    // within a few scans).
    std::vector<double> during;
    for (int k = 0; k < benchRuns(10); ++k) {
        const QVariantList params{kOrg, QStringLiteral("bench-%1-").arg(k)};
        wait(PowerSyncManager::db().execute(
            QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                           "storage_id, type, quantity) SELECT ?2 || id, ?1, id, 'st-main', 'out', '1' FROM organization_products "
                           "WHERE organization_id = ?1 LIMIT 3"),
            params));
        const int seen = results;
        QElapsedTimer guard;
        guard.start();
        while (guard.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The scans stop once the re-run has delivered: one that never does fails the bench.
        int n = 0;
        stepEventsUntil([&results, seen] { return results != seen; }, [&] {
            QElapsedTimer one;
            one.start();
            scan(ean13[(k * 31 + n++) % ean13.size()]);
            during.push_back(double(one.nsecsElapsed()) / 1e6);
        });
    }
    reportFigure(figureOf(QStringLiteral("scan while the live list re-runs whole after 3 movements"), kSize, during, 16));
    watch->cancel();

    publishBenchPharmacy(kOrg);
    EquivalenceService equivalence;
    EquivalenceResult result;
    // The first call of the process reads the candidates' pages for the first time, after the live
    // list's reads above: reported on its own, the figure is of the calls after it.
    {
        QElapsedTimer first;
        first.start();
        result = wait(equivalence.getEquivalents(QStringLiteral("eq-0000")));
        reportFigure({QStringLiteral("getEquivalents, 2,000 candidates, the first call"), kSize, double(first.nsecsElapsed()) / 1e6,
                      std::nullopt, std::nullopt, {}, std::nullopt});
    }
    percentiles("getEquivalents, 2,000 candidates", 20,
                [&](int) { result = wait(equivalence.getEquivalents(QStringLiteral("eq-0000"))); }, 100);
    std::fprintf(stderr, "  exact %lld, alternatives %lld\n", static_cast<long long>(result.exact.size()),
                 static_cast<long long>(result.alternatives.size()));

    // The shared catalogue's checks and picker: a code nobody owns runs all four ownership queries
    // (inside the product-creating transaction), the picker search on the index and its fallback.
    percentiles("anyOwnerOf, a code nobody owns (four queries)", 200, [](int k) {
        wait(ProductCodeOwnership::anyOwnerOf(PowerSyncManager::db(), QStringLiteral("NOBODY-%1").arg(k)));
    });
    percentiles("anyOwnerOf, an owned EAN-13", 200, [&](int k) {
        wait(ProductCodeOwnership::anyOwnerOf(PowerSyncManager::db(), ean13[k % ean13.size()]));
    });
    ProductsService products;
    const QStringList pickerTerms{QStringLiteral("panadol"), QStringLiteral("amlo"), QStringLiteral("vitamin c"), QStringLiteral("629")};
    percentiles("searchProductsWithFallback, index path", 200,
                [&](int k) { wait(products.searchProductsWithFallback(pickerTerms[k % pickerTerms.size()])); });
    percentiles("searchProductsWithFallback, fallback path (folds to nothing)", 50,
                [&](int) { wait(products.searchProductsWithFallback(QString::fromUtf8("\u064E"))); });
    percentiles("resolveScannedCode, EAN-13", 300, [&](int k) { wait(products.resolveScannedCode(ean13[k % ean13.size()], kOrg)); });
    load("after the code index figures");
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
    if (wanted("search"))
        searchIndexFigures();
    else
        QCoro::waitFor(ProductSearchIndexService::ensureFresh(true)); // built as at every opening, before the other parts
    if (wanted("list")) {
        liveListFigures();
        catalogueListFirstRows();
    }
    writeScanFixtures();
    if (wanted("code"))
        codeIndexFigures();
    if (wanted("scan"))
        lookupFigures();
    if (!wanted("bm")) {
        QCoro::waitFor(PowerSyncManager::resetForTests());
        return benchExitCode();
    }
    return runBenchmarksAndClose(argc, argv);
}

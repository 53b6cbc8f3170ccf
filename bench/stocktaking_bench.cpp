// Stocktaking on the benchmark catalogue (100,000 products, 1,000,000 movements): 200 stocktakings
// with 100,000 count lines, the largest one 5,000 products in 3 storages (15,000 lines). Figures: a
// saved count (add and update, with the totals) to its commit; the live list's re-run after it; the
// product search for one- and two-letter Arabic terms and a 13-digit code; the lookup by code;
// dropping a storage of 5,000 lines (7 samples); the lines per storage; filtering 1,000 stocktakings.
#include "bench_catalogue.h"
#include "bench_database.h"
#include "bench_report.h"
#include "ui_stall.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/grid_row.h"
#include "core/utils/local_timestamp.h"
#include "services/auth/auth_service.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/database.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

const QString kOrg = QStringLiteral("org-bench");


const QString kBig = QStringLiteral("stk-big");
// The products of the big stocktaking (in each of the 3 storages), and the lines of all of them (a
// fiftieth in a quick run, whose catalogue carries 400 products).
const int kBigProducts = benchSize(5000, 100);
const int kAllLines = benchSize(100000, 2000);

syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

// 200 stocktakings and 100,000 lines: the big one with 5,000 products in each storage, the rest
// sharing the other 85,000 lines; and 1,000 small stocktakings of a second pharmacy for the filter.
void writeStocktakings()
{
    const syncdb::Rows products = rowsOf(
        QStringLiteral("SELECT id, product_id FROM organization_products WHERE organization_id = ? ORDER BY id"), {kOrg});
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&products](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        QList<QVariantList> stocktakings;
        for (int i = 0; i < 200; ++i)
            stocktakings.append({i == 0 ? kBig : QStringLiteral("stk-%1").arg(i), kOrg, QStringLiteral("Count %1").arg(i),
                                 i == 0 ? QStringLiteral("pending") : QStringLiteral("approved"), QStringLiteral("seasonal"),
                                 QStringLiteral("2025-01-01T08:00:00").replace(QStringLiteral("01T08"),
                                                                               QStringLiteral("01T%1").arg(i % 24, 2, 10, QChar('0')))});
        for (int i = 0; i < 1000; ++i)
            stocktakings.append({QStringLiteral("flt-%1").arg(i), QStringLiteral("org-filter"), QStringLiteral("Count %1").arg(i),
                                 i % 3 ? QStringLiteral("approved") : QStringLiteral("pending"), QStringLiteral("custom"),
                                 QStringLiteral("2025-02-01T08:00:00")});
        c.executeMany(QStringLiteral("INSERT INTO stocktakings (id, organization_id, title, status, type, created_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      stocktakings);
        const QString sql = QStringLiteral(
            "INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, organization_product_id, "
            "storage_id, cost_price, products_count, products_count_in_stock, difference, difference_cost, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, 2.5, 10, 9, -1, -2.5, '2025-03-01T10:00:00')");
        const QStringList storages{QStringLiteral("st-main"), QStringLiteral("st-2"), QStringLiteral("st-3")};
        QList<QVariantList> lines;
        const auto flush = [&] {
            c.executeMany(sql, lines);
            lines.clear();
        };
        int n = 0;
        for (int p = 0; p < kBigProducts; ++p)
            for (const QString &s : storages) {
                const syncdb::Row &row = products[p];
                lines.append({QStringLiteral("l-%1").arg(n++), kBig, kOrg, row.value(QStringLiteral("product_id")),
                              row.value(QStringLiteral("id")), s});
                if (lines.size() == 10000)
                    flush();
            }
        for (int k = 0; n < kAllLines; ++k, ++n) {
            const syncdb::Row &row = products[(kBigProducts + k) % products.size()];
            lines.append({QStringLiteral("l-%1").arg(n), QStringLiteral("stk-%1").arg(1 + k % 199), kOrg,
                          row.value(QStringLiteral("product_id")), row.value(QStringLiteral("id")), storages[k % 3]});
            if (lines.size() == 10000)
                flush();
        }
        flush();
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

const QString kSize = benchQuick() ? QStringLiteral("2,000 products") : QStringLiteral("100,000 products");

void report(const char *what, double ms, double limit)
{
    reportFigure({QString::fromUtf8(what), kSize, ms, std::nullopt, limit, {}});
}

// The median and p95 of an operation over `runs` runs (a few in a quick run).
void percentiles(const char *what, int runs, double limit, const std::function<void(int)> &op)
{
    timeFigure(QString::fromUtf8(what), kSize, benchRuns(runs), op, limit);
}

// Processes events until the live list delivered again after `before` (at most 10 s).
void awaitDelivery(const int &results, int before)
{
    QElapsedTimer t;
    t.start();
    while (results == before && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    benchCheck(results != before, QStringLiteral("the live list was not delivered again"));
}

// The stocktaking each drop sample edits: a fresh copy of the big one as the fixture wrote it (its
// 15,000 lines over the three storages, in their order), written as a download would, so that every
// sample drops 5,000 live lines that have no first-change image yet.
const QString kDropped = QStringLiteral("stk-drop");

// Writes with capture off in one transaction, moves the log whole (every sample starts on a log
// written from its beginning) and gives once the live list delivered again.
void writeUncaptured(const int &results, const std::function<void(syncdb::Connection &)> &work)
{
    const int before = results;
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&work](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        work(c);
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.query(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
    }));
    awaitDelivery(results, before);
}

void writeDropCopy(const int &results)
{
    writeUncaptured(results, [](syncdb::Connection &c) {
        c.exec(QStringLiteral("INSERT INTO stocktakings (id, organization_id, title, status, type, created_at) SELECT ?, "
                              "organization_id, title, status, type, created_at FROM stocktakings WHERE id = ?"),
               {kDropped, kBig});
        c.exec(QStringLiteral("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, organization_product_id, "
                              "storage_id, cost_price, products_count, products_count_in_stock, difference, difference_cost, created_at) "
                              "SELECT 'drop-' || id, ?, organization_id, product_id, organization_product_id, storage_id, cost_price, "
                              "products_count, products_count_in_stock, difference, difference_cost, created_at FROM stocktaking_products "
                              "WHERE stocktaking_id = ? AND id GLOB 'l-*' ORDER BY rowid"),
               {kDropped, kBig});
    });
}

struct QueueMarks {
    qint64 lastEntry = 0;
    qint64 lastImage = 0;
};

QueueMarks queueMarks()
{
    const syncdb::Row r = rowsOf(QStringLiteral("SELECT (SELECT COALESCE(MAX(id), 0) FROM ps_crud) AS crud, "
                                                "(SELECT COALESCE(MAX(rowid), 0) FROM ks_updated_rows) AS kept"))
                              .first();
    return {r.value(QStringLiteral("crud")).toLongLong(), r.value(QStringLiteral("kept")).toLongLong()};
}

// The queue entries and first-change images written since the marks.
std::pair<int, int> queuedSince(const QueueMarks &m)
{
    const syncdb::Row r = rowsOf(QStringLiteral("SELECT (SELECT count(*) FROM ps_crud WHERE id > ?) AS e, "
                                                "(SELECT count(*) FROM ks_updated_rows WHERE rowid > ?) AS i"),
                                 {m.lastEntry, m.lastImage})
                              .first();
    return {r.value(QStringLiteral("e")).toInt(), r.value(QStringLiteral("i")).toInt()};
}

// Takes the copy away with what its edit queued and kept since the marks.
void removeDropCopy(const QueueMarks &m, const int &results)
{
    writeUncaptured(results, [&m](syncdb::Connection &c) {
        c.exec(QStringLiteral("DELETE FROM stocktaking_products WHERE stocktaking_id = ?"), {kDropped});
        c.exec(QStringLiteral("DELETE FROM stocktakings WHERE id = ?"), {kDropped});
        c.exec(QStringLiteral("DELETE FROM ps_crud WHERE id > ?"), {m.lastEntry});
        c.exec(QStringLiteral("DELETE FROM ks_updated_rows WHERE rowid > ?"), {m.lastImage});
    });
}

// The edit's work written by hand in one transaction: the transaction id; the 5,000 lines' server
// images and PATCH entries, each one set-based statement in the lines' order, beside the UPDATE with
// capture off; the stocktaking's header, its employees read, and its totals summed and written
// (captured as the edit's are).
void dropByHand(const QString &now)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&now](syncdb::Connection &c) {
        QStringList members;
        for (const syncdb::Row &r : c.query(QStringLiteral("PRAGMA table_info(stocktaking_products)")))
            if (r.value(QStringLiteral("name")).toString() != QLatin1String("id"))
                members << QStringLiteral("'%1', %1").arg(r.value(QStringLiteral("name")).toString());
        const QString lines = QStringLiteral(" FROM stocktaking_products WHERE stocktaking_id = ? AND storage_id = ? AND deleted_at IS NULL");
        const QVariantList which{kDropped, QStringLiteral("st-3")};
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        c.exec(QStringLiteral("UPDATE ks_tx_counter SET value = value + 1 WHERE id = 1"));
        c.setTransactionId(c.query(QStringLiteral("SELECT value FROM ks_tx_counter WHERE id = 1")).first().value(QStringLiteral("value")).toLongLong());
        c.setCapture(false);
        c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_updated_rows(row_type, row_id, data) SELECT 'stocktaking_products', id, "
                              "ks_object(ks_members(%1))")
                       .arg(members.join(QStringLiteral(", "))) +
                   lines +
                   QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ks_updated_rows WHERE row_type = 'stocktaking_products' AND "
                                  "row_id = stocktaking_products.id)"),
               which);
        c.exec(QStringLiteral("INSERT INTO ps_crud(tx_id, data) SELECT ks_tx(), ks_entry('PATCH', 'stocktaking_products', id, "
                              "ks_changed_members('updated_at', updated_at, ?, 'deleted_at', deleted_at, ?))") +
                   lines + QStringLiteral(" ORDER BY rowid"),
               QVariantList{now, now} + which);
        c.exec(QStringLiteral("UPDATE stocktaking_products SET deleted_at = ?, updated_at = ?") +
                   lines.mid(lines.indexOf(QStringLiteral(" WHERE"))),
               QVariantList{now, now} + which);
        c.setCapture(true);
        c.exec(QStringLiteral("UPDATE stocktakings SET title = ?, type = ?, is_partial = 0, parent_stocktaking_id = NULL, image = NULL, "
                              "notes = NULL, storage_ids = ?, updated_at = ? WHERE id = ? AND organization_id = ?"),
               {QStringLiteral("Count 0"), QStringLiteral("seasonal"), QStringLiteral("[\"st-main\",\"st-2\"]"), now, kDropped, kOrg});
        c.query(QStringLiteral("SELECT organization_id FROM stocktakings WHERE id = ? LIMIT 1"), {kDropped});
        c.query(QStringLiteral("SELECT id, employee_id, status FROM stocktaking_employees WHERE stocktaking_id = ?"), {kDropped});
        const syncdb::Row sums = c.query(QStringLiteral("SELECT COALESCE(SUM(difference), 0) AS d, COALESCE(SUM(difference_cost), 0) AS "
                                                        "dc FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL"),
                                         {kDropped})
                                     .first();
        c.exec(QStringLiteral("UPDATE stocktakings SET difference = ?, difference_cost = ?, updated_at = ? WHERE id = ?"),
               {sums.value(QStringLiteral("d")), sums.value(QStringLiteral("dc")), now, kDropped});
        c.exec(QStringLiteral("COMMIT"));
    }));
}

// The edit dropping a storage that holds 5,000 of a 15,000-line stocktaking's lines, to its commit,
// with the stocktakings' live list open, beside the same work written by hand; in turn (by hand
// first), each sample on a fresh copy, the live list's re-run after it awaited untimed.
void dropFigure(StocktakingService &service, const int &results)
{
    StoragesService::invalidate(kOrg);
    StocktakingEdit edit;
    edit.organizationId = kOrg;
    edit.stocktakingId = kDropped;
    edit.title = QStringLiteral("Count 0");
    edit.type = QStringLiteral("seasonal");
    edit.mainStorageId = QStringLiteral("st-main");
    edit.storageIds = QStringList{QStringLiteral("st-main"), QStringLiteral("st-2")};
    edit.storageIdsToDrop = {QStringLiteral("st-3")};
    std::vector<double> rawMs, oursMs;
    std::pair<int, int> rawQueued, oursQueued;
    QElapsedTimer t;
    const auto sample = [&](std::vector<double> &ms, std::pair<int, int> &queued, const std::function<void()> &op) {
        writeDropCopy(results);
        const QueueMarks marks = queueMarks();
        const int before = results;
        t.restart();
        op();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        awaitDelivery(results, before);
        queued = queuedSince(marks);
        removeDropCopy(marks, results);
    };
    for (int k = 0; k < benchRuns(7); ++k) {
        sample(rawMs, rawQueued, [] { dropByHand(LocalTimestamp::now()); });
        sample(oursMs, oursQueued, [&] {
            const Result<Unit> dropped = wait(service.updateStocktaking(edit));
            if (dropped.isLeft())
                benchFail(QStringLiteral("drop failed: %1").arg(dropped.failure().message()));
        });
    }
    // Both write the same queue entries and images (counted).
    benchCheck(rawQueued == oursQueued, QStringLiteral("the edit queued %1 entries and %2 images, by hand %3 and %4")
                                            .arg(oursQueued.first)
                                            .arg(oursQueued.second)
                                            .arg(rawQueued.first)
                                            .arg(rawQueued.second));
    const QString measure = QStringLiteral("edit dropping a storage of 5,000 lines, with totals");
    reportFigure(figureOf(measure + QStringLiteral(" (raw SQL)"), kSize, rawMs));
    reportFigure(figureOf(measure, kSize, oursMs, 300, measure + QStringLiteral(" (raw SQL)")));
}

// KAVELO_BENCH_SECTIONS: any of counts, search, drop, list, filtering, details (comma separated; default all).
bool sectionAsked(const char *name)
{
    static const QStringList sections =
        qEnvironmentVariable("KAVELO_BENCH_SECTIONS", QStringLiteral("counts,search,drop,list,filtering,details")).split(QLatin1Char(','));
    return sections.contains(QLatin1String(name));
}

void figures()
{
    StocktakingService service;
    QElapsedTimer t;
    QObject owner;

    // The live list of the pharmacy's 200 stocktakings, and its re-run after each saved count.
    int results = 0;
    StocktakingsWatch *watch = service.watchOrganizationStocktakings(kOrg, &owner);
    QObject::connect(watch, &StocktakingsWatch::results, &owner, [&](const QList<StocktakingModel> &) { ++results; });
    t.start();
    while (results == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    report("stocktaking live list, first result (200, 100,000 lines)", double(t.elapsed()), 100);

    if (sectionAsked("counts")) {
        const syncdb::Rows fresh = rowsOf(QStringLiteral("SELECT id, product_id FROM organization_products WHERE organization_id = ? "
                                                         "ORDER BY id LIMIT 40 OFFSET ?"),
                                          {kOrg, kBigProducts + 100});
        std::vector<double> addMs, updateMs, rerunMs;
        for (int k = 0; k < benchRuns(20); ++k) {
            StocktakingProductCount count;
            count.organizationId = kOrg;
            count.stocktakingId = kBig;
            count.productId = fresh[k].value(QStringLiteral("product_id")).toString();
            count.organizationProductId = fresh[k].value(QStringLiteral("id")).toString();
            count.storageId = QStringLiteral("st-2");
            count.expireDate = QStringLiteral("2027-06-01");
            count.costPrice = 3;
            count.systemQuantity = 4;
            count.countedQuantity = 5;
            count.boxes = 5;
            const int before = results;
            t.restart();
            const Result<QString> added = wait(service.addStocktakingProduct(count));
            addMs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (added.isLeft())
                benchFail(QStringLiteral("add failed: %1").arg(added.failure().message()));
            t.restart();
            while (results == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
            rerunMs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (added.isRight()) {
                count.lineId = added.value();
                count.countedQuantity = 6;
                t.restart();
                wait(service.updateStocktakingProduct(count));
                updateMs.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            // The list settles before the next count. On a busy machine the re-run after the add can
            // already read the update, and the list then has nothing new to give: the wait is bounded.
            const int afterUpdate = results;
            QDeadlineTimer settle(2000);
            while (results == afterUpdate && !settle.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        reportFigure(figureOf(QStringLiteral("count added with totals, to commit"), kSize, addMs, 30));
        reportFigure(figureOf(QStringLiteral("count updated with totals, to commit"), kSize, updateMs, 30));
        reportFigure(figureOf(QStringLiteral("live list re-run after a saved count"), kSize, rerunMs, 100));
    }

    if (sectionAsked("search")) {
        // Product search: one- and two-letter Arabic terms and a 13-digit code.
        QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
        QCoro::waitFor(ProductCodeIndexService::ensureFresh(true));
        const QString code = rowsOf(QStringLiteral("SELECT bar_code FROM products WHERE length(bar_code) = 13 LIMIT 1 OFFSET ?"),
                                    {benchSize(777, 7)})
                                 .first()
                                 .value(QStringLiteral("bar_code"))
                                 .toString();
        const QStringList oneLetter{QStringLiteral("ب"), QStringLiteral("م"), QStringLiteral("س"), QStringLiteral("ا")};
        const QStringList twoLetters{QStringLiteral("با"), QStringLiteral("مو"), QStringLiteral("سي"), QStringLiteral("ال")};
        // The first search is answered by the database while the copies are read in the background.
        t.restart();
        benchmark::DoNotOptimize(wait(service.searchProductsForStocktaking(kOrg, oneLetter[0])));
        reportFigure({QStringLiteral("search, first (the database answers)"), kSize, double(t.nsecsElapsed()) / 1e6, std::nullopt, {}, {}});
        const QString mainStorage = wait(StoragesService::getMainStorageId(kOrg));
        while (!OrganizationProductsMirror::readyForPos(kOrg, mainStorage))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoro::waitFor(ProductSearchMirror::ensureRead());
        reportFigure({QStringLiteral("the copies read in the background, from the first search"), kSize,
                      double(t.nsecsElapsed()) / 1e6, std::nullopt, {}, {}});
        percentiles("search, one Arabic letter", 40, 50,
                    [&](int k) { benchmark::DoNotOptimize(wait(service.searchProductsForStocktaking(kOrg, oneLetter[k % 4]))); });
        percentiles("search, two Arabic letters", 40, 50,
                    [&](int k) { benchmark::DoNotOptimize(wait(service.searchProductsForStocktaking(kOrg, twoLetters[k % 4]))); });
        percentiles("search, a 13-digit code", 40, 50,
                    [&](int) { benchmark::DoNotOptimize(wait(service.searchProductsForStocktaking(kOrg, code))); });
        percentiles("context by code", 40, 10,
                    [&](int) { benchmark::DoNotOptimize(wait(service.getStocktakingProductContextByBarcode(code, kOrg))); });
        percentiles("lines per storage of the 15,000-line stocktaking", 40, 20,
                    [&](int) { benchmark::DoNotOptimize(wait(service.getCountedStorageCounts(kBig, QStringLiteral("st-main")))); });
    }

    if (sectionAsked("drop"))
        dropFigure(service, results);
}

// A signed-in user of the pharmacy and the stocktakings' controller over its live list, as the
// stocktaking screen holds it; offline.
struct ListScreen {
    explicit ListScreen(const QString &organizationId)
    {
        SessionState session;
        session.userId = QStringLiteral("bench-user");
        session.organizationId = organizationId;
        SessionContext::publish(session);
    }
    ~ListScreen()
    {
        controller.onClose();
        SessionContext::clear();
    }
    struct Offline : NetworkInfo {
        QCoro::Task<bool> isConnected() override { co_return false; }
    };
    HttpClient client;
    DioConsumer api{client};
    CacheController cache;
    Offline network;
    AuthService auth{api, cache, network};
    StocktakingService service;
    StocktakingController controller{auth, service};
};

// The live list watched from the start until its first slice of stocktakings is shown.
QCoro::Task<void> watchUntilShown(StocktakingController *controller)
{
    co_await controller->startWatchingStocktakings();
    while (controller->stocktakings.isEmpty() && controller->errorMessage.isEmpty())
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// The stocktaking screen's list as it opens: the controller starts watching and shows its first 50
// of the pharmacy's 200 stocktakings (one read of them all, so its first rows are every row), in
// turn with the same stocktakings and their counted values read by hand (checked: as many, the same
// summed counted value).
void liveListFirstRows()
{
    ListScreen screen(kOrg);
    StocktakingController &controller = screen.controller;
    const QString byHand = QStringLiteral(
        "SELECT s.id, s.title, s.status, s.created_at, (SELECT TOTAL(COALESCE(sp.products_count_in_stock, 0) * COALESCE(sp.cost_price, 0)) "
        "FROM stocktaking_products sp WHERE sp.stocktaking_id = s.id AND sp.deleted_at IS NULL) AS counted, "
        "(SELECT group_concat(se.employee_id) FROM stocktaking_employees se WHERE se.stocktaking_id = s.id "
        "AND LOWER(COALESCE(se.status, 'pending')) <> 'removed') FROM stocktakings s "
        "WHERE s.organization_id = ? AND s.deleted_at IS NULL ORDER BY s.created_at DESC");
    firstRowsAgainstRaw({QStringLiteral("Stocktaking live list (first 50 shown)"), QStringLiteral("200 stocktakings, %L1 lines").arg(kAllLines),
                         benchFirstLookRuns(), [&] { controller.reset(); }, [&] { return watchUntilShown(&controller); },
                         [&] { return !controller.stocktakings.isEmpty(); },
                         [&] {
                             double counted = 0;
                             for (const StocktakingModel &s : controller.allStocktakings())
                                 counted += s.countedValue;
                             return std::pair<long long, double>(controller.allStocktakings().size(), counted);
                         },
                         [&] {
                             return gridRowsAndSum(wait(PowerSyncManager::db().getGrid(byHand, {kOrg})), QStringLiteral("counted"));
                         }});
    benchCheck(controller.errorMessage.isEmpty(), QStringLiteral("the stocktaking list failed: ") + controller.errorMessage);
}

void filtering()
{
    ListScreen screen(QStringLiteral("org-filter"));
    StocktakingController &controller = screen.controller;
    controller.firstLoadHoldMs = 0;
    QCoro::waitFor(controller.startWatchingStocktakings());
    while (controller.allStocktakings().size() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const QStringList terms{QStringLiteral("count 5"), QStringLiteral("approved"), QStringLiteral("custom"), QString()};
    percentiles("filtering 1,000 stocktakings (search)", 200, 5,
                [&](int k) { controller.searchStocktakings(terms[k % 4]); });
    percentiles("filtering 1,000 stocktakings (employee filter)", 200, 5,
                [&](int k) { controller.setEmployeeFilter(k % 2 ? QStringLiteral("e-1") : QString()); });
}

// One stocktaking of 3,000 lines among the 100,000: its live lines delivered again after a line write,
// its line and row queries on a reader, and the UI thread's handling of one emission of its lines
// (both totals; the lines are made on a worker thread).
void details()
{
    // The live lines' default throttle (30 ms), and a little more.
    constexpr int kLiveThrottleMs = 40;
    const QString id = QStringLiteral("stk-1");
    const syncdb::Rows products = rowsOf(
        QStringLiteral("SELECT id, product_id FROM organization_products WHERE organization_id = ? ORDER BY id LIMIT 3000 OFFSET ?"),
        {kOrg, kBigProducts + 200});
    const int have = rowsOf(QStringLiteral("SELECT COUNT(*) AS n FROM stocktaking_products WHERE stocktaking_id = ?"), {id})
                         .first()
                         .value(QStringLiteral("n"))
                         .toInt();
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        QList<QVariantList> lines;
        for (int k = 0; k + have < 3000 && k < products.size(); ++k)
            lines.append({QStringLiteral("d-%1").arg(k), id, kOrg, products[k].value(QStringLiteral("product_id")),
                          products[k].value(QStringLiteral("id"))});
        c.executeMany(QStringLiteral("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, "
                                     "organization_product_id, storage_id, cost_price, products_count, products_count_in_stock, "
                                     "difference, difference_cost, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'st-main', 2.5, "
                                     "10, 9, -1, -2.5, '2025-03-01T10:00:00', '2025-03-01T10:00:00')"),
                      lines);
        c.exec(QStringLiteral("COMMIT"));
        c.dropChangedTables();
    }));
    const int total = rowsOf(QStringLiteral("SELECT COUNT(*) AS n FROM stocktaking_products WHERE stocktaking_id = ?"), {id})
                          .first()
                          .value(QStringLiteral("n"))
                          .toInt();
    std::fprintf(stderr, "details: stocktaking %s holds %d lines\n", qPrintable(id), total);
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList lineParams{id, kOrg};
    const QVariantList rowParams{id, id, id, kOrg};
    const QString write = QStringLiteral("UPDATE stocktaking_products SET products_count_in_stock = ? WHERE id = 'd-0'");
    int k = 0;

    // The screen's live lines: from a line write to the lines delivered again, beside the same write
    // and the same statement read by hand on a reader (the grid the screen's query reads).
    StocktakingService service;
    QObject owner;
    QList<StocktakingProductModel> lines;
    int deliveries = 0;
    StocktakingDetailsWatch *watch = service.watchStocktakingProducts(id, kOrg, &owner);
    QObject::connect(watch, &StocktakingDetailsWatch::products, &owner, [&](const QList<StocktakingProductModel> &l) {
        lines = l;
        ++deliveries;
    });
    const auto delivered = [&](int before) {
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    };
    delivered(0);
    const auto settle = [](int ms) {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    settle(kLiveThrottleMs);
    // By hand, the same narrower work: the line written read again on a reader with the screen's own
    // columns, made into a line and put in its place in a copy of the lines last delivered.
    QString keyed = StocktakingService::stocktakingProductsQuery();
    keyed.replace(QStringLiteral(" ORDER BY sp.created_at ASC"), QStringLiteral(" AND sp.id = ?"));
    const QVariantList keyedParams{id, kOrg, QStringLiteral("d-0")};
    const auto placeOf = [&lines] {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).id == QStringLiteral("d-0"))
                return i;
        return qsizetype(-1);
    };
    const qsizetype place = placeOf();
    benchCheck(place >= 0, QStringLiteral("details: the line written is not among the lines delivered"));
    std::vector<double> rawMs, oursMs;
    qsizetype handLines = 0;
    QElapsedTimer t;
    for (int r = 0; r < benchRuns(20) && place >= 0; ++r) {
        int before = deliveries;
        const QList<StocktakingProductModel> last = lines;
        t.restart();
        wait(db.execute(write, {++k}));
        const syncdb::Rows again = wait(db.getAll(keyed, keyedParams));
        QList<StocktakingProductModel> byHand = last;
        for (const syncdb::Row &row : again)
            byHand[place] = StocktakingProductModel::fromMap(row);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        handLines = byHand.size();
        delivered(before); // the watch's own delivery of that write, untimed
        // A count saved on its own, as a user saves one: the live lines' window that gathers a burst of
        // writes into one read (the live query's throttle) has passed since that delivery's read.
        settle(kLiveThrottleMs);
        before = deliveries;
        t.restart();
        wait(db.execute(write, {++k}));
        delivered(before);
        oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
        benchCheck(placeOf() == place && lines.at(place).productsCountInStock == k,
                   QStringLiteral("details: the lines delivered do not hold the count just written"));
        settle(kLiveThrottleMs);
    }
    const QString measure = QStringLiteral("details: lines delivered again after a line write (3,000 lines)");
    reportFigure(figureOf(measure + QStringLiteral(" (raw SQL)"), kSize, rawMs));
    reportFigure(figureOf(measure, kSize, oursMs, 30, measure + QStringLiteral(" (raw SQL)")));
    std::fprintf(stderr, "details: %lld lines delivered\n", static_cast<long long>(lines.size()));
    benchCheckCount(QStringLiteral("details: lines delivered against the lines made by hand"), lines.size(), handLines);
    percentiles("details: line query alone (reader)", 20, 30, [&](int) {
        benchmark::DoNotOptimize(wait(db.getGrid(StocktakingService::stocktakingProductsQuery(), lineParams)));
    });
    percentiles("details: row query (reader)", 20, 10, [&](int) {
        benchmark::DoNotOptimize(wait(db.getAll(StocktakingService::stocktakingByIdQuery(), rowParams)));
    });
    StocktakingDetailsController controller(nullptr, id, service);
    percentiles("details: one emission handled on the UI thread (3,000 lines)", 20, 16,
                [&](int) { controller._onProducts(lines); });
}

} // namespace

int main(int argc, char **argv)
{
    return runOnBenchCatalogue(argc, argv, kOrg, writeStocktakings, [] {
        figures();
        if (sectionAsked("list"))
            liveListFirstRows();
        if (sectionAsked("filtering"))
            filtering();
        if (sectionAsked("details"))
            details();
    });
}

// The purchase workspace's reads on a large catalogue: 100,000 products with about 300,000 codes,
// 1,000,000 stock movements and 1,000,000 purchase lines. Times the purchase search for a one-letter,
// a two-letter Arabic, a GTIN, a common-word and a many-product ingredient term; the by-id and
// by-code lookups with their latest purchase cost; the latest known expiry; and encoding 20 tabs of
// 200 lines each into the stored drafts document.
#include "bench_catalogue.h"
#include "bench_home.h"
#include "models/purchasing_items/purchase_draft.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/purchasing_items/purchasing_items_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fills the purchase history, then times the service's reads one after another on a single thread,
// blocking on each coroutine. The timing helpers turn a list of runs into a named figure, either
// for one operation or for two alternatives run in turn. Where two ways of doing the same work are
// compared, their results are also checked to be equal, so a faster figure cannot come from a
// different answer. The cases share in-memory copies and one static search setting, so their order
// matters and a case that changes the setting puts it back.
const QString kOrg = QStringLiteral("bench-org");
const int kPurchaseLines = benchSize(1000000, 20000); // 20,000 in a quick run (KAVELO_BENCH_QUICK=1)

// One million purchase lines over the pharmacy's products, 40 per order request, several per
// product and day, with their costs as text.
void writePurchaseLines()
{
    // Lines are dealt out to these products in rotation, so the list must not be empty: its size
    // is the divisor below.
    const QStringList ops = benchColumn(QStringLiteral("SELECT id FROM organization_products WHERE organization_id = 'bench-org'"));
    wait(PowerSyncManager::db().writeRaw([&ops](syncdb::Connection &c) {
        // Goes off before BEGIN and on again after COMMIT, so none of the bulk inserts runs with
        // capture on.
        c.setCapture(false);
        // One transaction spans all the batches, so SQLite commits once and not after every
        // statement.
        c.exec(QStringLiteral("BEGIN"));
        QList<QVariantList> rows;
        rows.reserve(10000);
        for (int i = 0; i < kPurchaseLines; ++i) {
            const QString created = QStringLiteral("2025-%1-%2T10:00:00.000")
                                        .arg(1 + (i / 40) % 12, 2, 10, QLatin1Char('0'))
                                        .arg(1 + (i / 480) % 28, 2, 10, QLatin1Char('0'));
            rows.append({QStringLiteral("ori-%1").arg(i, 7, 10, QLatin1Char('0')), kOrg,
                         QStringLiteral("or-%1").arg(i / 40), ops[i % ops.size()],
                         QString::number(2.5 + (i % 97) * 0.25), created});
            // Rows are written only when a batch is full and nothing is flushed after the loop, so
            // the line count has to be a multiple of 10,000, as both 1,000,000 and 20,000 are.
            if (rows.size() == 10000) {
                c.executeMany(QStringLiteral("INSERT INTO order_request_items (id, organization_id, order_request_id, "
                                             "organization_product_id, cost_price, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                              rows);
                rows.clear();
            }
        }
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

// The size every figure of this bench is read at, set once the catalogue stands.
QString figureSize;

// Times op, run after the untimed prepare when there is one.
void percentiles(const char *what, int runs, const std::function<void(int)> &op, const std::function<void(int)> &prepare = {})
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int k = 0; k < benchRuns(runs); ++k) {
        if (prepare)
            prepare(k);
        // Restarted after prepare, which keeps its work out of the sample; anything op does itself
        // is counted.
        t.restart();
        op(k);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportFigure(figureOf(QString::fromUtf8(what), figureSize, std::move(ms)));
}

// Two ways of one operation timed in turn, run by run, so that both see the same load.
void sideBySide(const char *what, const char *before, const char *after, int runs, const std::function<void(int)> &opBefore,
                const std::function<void(int)> &opAfter)
{
    std::vector<double> ms[2];
    QElapsedTimer t;
    for (int k = 0; k < benchRuns(runs); ++k) {
        // Both ways get the same k, so they work on the same input in a given run.
        for (int way = 0; way < 2; ++way) {
            t.restart();
            (way == 0 ? opBefore : opAfter)(k);
            ms[way].push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    for (int way = 0; way < 2; ++way)
        reportFigure(figureOf(QString::fromUtf8(what) + QStringLiteral(", ") + QString::fromUtf8(way == 0 ? before : after), figureSize,
                              std::move(ms[way])));
}

void figures()
{
    PurchasingItemsService service;
    // Both indexes are awaited before any search, so bringing them up to date does not fall into a
    // timed run.
    wait(ProductSearchIndexService::ensureFresh(true));
    wait(ProductCodeIndexService::ensureFresh(true));
    // The counts are read from the tables, so the figures carry the size that was really stored
    // and not the one asked for.
    figureSize = QStringLiteral("%1 products, %2 purchase lines")
                     .arg(benchColumn(QStringLiteral("SELECT COUNT(*) FROM organization_products WHERE organization_id = 'bench-org'")).value(0),
                          benchColumn(QStringLiteral("SELECT COUNT(*) FROM order_request_items")).value(0));
    // value(0) yields an empty string when the query finds no row, where indexing would fail.
    const QString gtin = benchColumn(QStringLiteral("SELECT value FROM product_identifiers WHERE type = 'gtin' LIMIT 1")).value(0);
    // Picks the ingredient linked to the most products, the heaviest ingredient term this
    // catalogue offers.
    const QString ingredient = benchColumn(QStringLiteral(
        "SELECT a.name FROM active_ingredients a JOIN product_active_ingredients l ON l.active_ingredient_id = a.id "
        "GROUP BY a.id ORDER BY COUNT(*) DESC LIMIT 1")).value(0);
    // The part before the first space, so the term is a whole word that at least one product name
    // begins with.
    const QString word = benchColumn(QStringLiteral("SELECT name FROM products LIMIT 1")).value(0).section(' ', 0, 0);
    // The size is cast because its type varies by platform while %lld needs long long.
    std::fprintf(stderr, "terms: gtin %s, ingredient %s (%lld products), word %s\n", qPrintable(gtin),
                 qPrintable(ingredient),
                 static_cast<long long>(wait(ActiveIngredientSearchCache::productIdsFor(
                                                 *ProductSearchIndexService::likePattern(ingredient)))
                                            .size()),
                 qPrintable(word));
    struct Term {
        const char *what;
        QString text;
    };
    for (const Term &term : {Term{"search, one letter", QStringLiteral("a")}, Term{"search, two Arabic letters", QStringLiteral("با")},
                             Term{"search, GTIN", gtin}, Term{"search, common word", word},
                             Term{"search, ingredient of many products", ingredient}}) {
        // An untimed first search, so that what only a first search has to load does not weigh on
        // the first sample.
        wait(service.searchPurchaseProducts(kOrg, term.text));
        // The setting is static and shared by every instance of the service. Its normal value is
        // kept here, passed for the in-memory way and restored after every search; 0 selects
        // matching by the database. Since wait blocks, the changed value holds for the whole
        // search.
        const int listed = PurchasingItemsService::listedCandidatesUpTo;
        const auto search = [&](int upTo) {
            PurchasingItemsService::listedCandidatesUpTo = upTo;
            benchmark::DoNotOptimize(wait(service.searchPurchaseProducts(kOrg, term.text)));
            PurchasingItemsService::listedCandidatesUpTo = listed;
        };
        sideBySide(term.what, "matched by the database", "matched in memory", 60, [&](int) { search(0); },
                   [&](int) { search(listed); });
        // Both paths find the same products in the same order.
        const auto ids = [&](int upTo) {
            PurchasingItemsService::listedCandidatesUpTo = upTo;
            QStringList out;
            for (const PurchaseSearchProductModel &m : wait(service.searchPurchaseProducts(kOrg, term.text)))
                out << m.productId;
            PurchasingItemsService::listedCandidatesUpTo = listed;
            return out;
        };
        // Comparing the lists checks order as well as membership: a, b against b, a fails. Two
        // empty lists would be equal without proving anything, so an empty result fails too.
        const QStringList byDatabase = ids(0), inMemory = ids(listed);
        benchCheck(!byDatabase.isEmpty() && byDatabase == inMemory,
                   QStringLiteral("%1: %2 products matched by the database, %3 in memory, or in another order")
                       .arg(QString::fromLatin1(term.what)).arg(byDatabase.size()).arg(inMemory.size()));
    }
    // The reset sits inside the timed operation on purpose: the sample is the cost of reading the
    // copy again plus the search.
    percentiles("search, GTIN, after the in-memory match is read again", 10, [&](int) {
        ProductSearchMirror::resetForTests();
        benchmark::DoNotOptimize(wait(service.searchPurchaseProducts(kOrg, gtin)));
    });
    percentiles("search, one letter, after the pharmacy's rows are read again", 10, [&](int) {
        OrganizationProductsMirror::resetForTests();
        benchmark::DoNotOptimize(wait(service.searchPurchaseProducts(kOrg, QStringLiteral("a"))));
    });
    // A purchase save updates the costs of its rows: the pharmacy's rows are then the same.
    const QStringList saved = benchColumn(QStringLiteral(
        "SELECT id FROM organization_products WHERE organization_id = 'bench-org' ORDER BY id LIMIT 20"));
    // Counter values before the next two cases. The differences printed after them show how often
    // those searches read the rows in full or only ordered them again in memory.
    const int loads = OrganizationProductsMirror::_loadCount();
    const int orders = OrganizationProductsMirror::_orderCount();
    percentiles(
        "search, one letter, after a cost update of the pharmacy's rows", 10,
        [&](int) { benchmark::DoNotOptimize(wait(service.searchPurchaseProducts(kOrg, QStringLiteral("a")))); },
        [&](int k) {
            // The order follows the placeholders: cost, sell price, time, then the ids. Values
            // change with k so that every run writes something new; run 3 sets 5.5, 7.0 and second
            // 03.
            QVariantList parameters{2.5 + k, 4.0 + k, QStringLiteral("2026-05-01T10:00:%1.000").arg(k, 2, 10, QLatin1Char('0'))};
            for (const QString &id : saved)
                parameters << id;
            // One question mark per id, so 20 rows give 20 marks and the values stay bound, not
            // pasted into the SQL.
            QStringList marks(saved.size(), QStringLiteral("?"));
            wait(PowerSyncManager::db().execute(
                QStringLiteral("UPDATE organization_products SET cost_price = ?, sell_price = ?, reorder_limit = 5, "
                               "updated_at = ? WHERE id IN (%1)")
                    .arg(marks.join(QLatin1Char(','))),
                parameters));
            // Events the write left in the queue are handled here, before the clock starts, and
            // not during the timed search.
            QCoreApplication::processEvents();
        });
    // The same search after a write the copy does not follow: what any commit costs the next reads.
    percentiles(
        "search, one letter, after a write to another table", 10,
        [&](int) { benchmark::DoNotOptimize(wait(service.searchPurchaseProducts(kOrg, QStringLiteral("a")))); },
        [&](int k) {
            const QVariantList parameters{QStringLiteral("2026-05-01T10:00:%1.000").arg(k, 2, 10, QLatin1Char('0'))};
            // Touches a single row from writePurchaseLines and none of the pharmacy's product
            // rows, which sets this case apart from the one before.
            wait(PowerSyncManager::db().execute(
                QStringLiteral("UPDATE order_request_items SET updated_at = ? WHERE id = 'ori-0000000'"), parameters));
            QCoreApplication::processEvents();
        });
    std::fprintf(stderr, "  (whole reads %d, orderings in memory %d)\n", OrganizationProductsMirror::_loadCount() - loads,
                 OrganizationProductsMirror::_orderCount() - orders);
    const QStringList products = benchColumn(QStringLiteral(
        "SELECT product_id FROM organization_products WHERE organization_id = 'bench-org' LIMIT 200"));
    const QStringList codes = benchColumn(QStringLiteral(
        "SELECT p.bar_code FROM organization_products op JOIN products p ON p.id = op.product_id "
        "WHERE op.organization_id = 'bench-org' AND p.bar_code IS NOT NULL LIMIT 200"));
    // The index wraps, so 400 runs over 200 products look each one up twice. The list must not be
    // empty, as its size is the divisor.
    percentiles("getPurchaseProductById (latest purchase cost)", 400, [&](int k) {
        benchmark::DoNotOptimize(wait(service.getPurchaseProductById(kOrg, products[k % products.size()])));
    });
    percentiles("getPurchaseProductByCode (latest purchase cost)", 400, [&](int k) {
        benchmark::DoNotOptimize(wait(service.getPurchaseProductByCode(codes[k % codes.size()], {}, kOrg)));
    });
    percentiles("getLatestKnownExpiry", 400, [&](int k) {
        benchmark::DoNotOptimize(wait(service.getLatestKnownExpiry(kOrg, products[k % products.size()])));
    });

    PurchaseDraftState state;
    // Taken by reference, so the lines go into the state's own slots and not into copies.
    for (PurchaseDraftSlot &slot : state.draftSlots) {
        slot.header.supplierId = QStringLiteral("sup-1");
        for (int i = 0; i < 200; ++i) {
            PurchaseDraftItem line;
            line.localItemId = QStringLiteral("line-%1").arg(i);
            line.productId = QStringLiteral("product-%1").arg(i);
            // Arabic text makes the encoders handle characters that take several bytes in UTF-8,
            // not just ASCII.
            line.productName = QStringLiteral("بانادول أقراص 500 ملغ %1").arg(i);
            // Quantities cycle from 3 to 9, so the amount passed to lineTotal below starts at 3 *
            // 12.75 = 38.25.
            line.quantity = line.totalQuantity = 3 + i % 7;
            line.unitPrice = 12.75;
            line.lineTotal = PurchaseMath::lineTotal(5, line.quantity * line.unitPrice);
            line.expireDate = QStringLiteral("2027-05-31");
            slot.items << line;
        }
    }
    // The two encodings must match character for character, key order included, before their times
    // are worth comparing.
    benchCheck(state.toJsonText() == state.toMap().dump(),
               QStringLiteral("the drafts written as text differ from their map"));
    // Building the map is part of the first way's time, as the second way needs no map.
    sideBySide("encode 20 tabs x 200 lines", "toMap + dump", "written as text", 40,
               [&](int) { benchmark::DoNotOptimize(state.toMap().dump()); },
               [&](int) { benchmark::DoNotOptimize(state.toJsonText()); });
}

} // namespace

// The two functions are passed on, not called here. figures relies on the lines writePurchaseLines
// stores, both for its size label and for the row it updates.
int main(int argc, char **argv)
{
    return runOnBenchCatalogue(argc, argv, kOrg, writePurchaseLines, figures);
}

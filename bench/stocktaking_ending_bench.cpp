// Ending a stocktaking on a pharmacy of 5,000 products in 3 storages with 500,000 movements: the
// uncounted products per storage and the uncounted list of one storage (reader connection), zeroing
// 2,000 uncounted products in one transaction with the longest UI-thread stall meanwhile, and
// finding and deleting the items of a 3,000-line stocktaking. Medians (and the worst run).
#include "bench_catalogue.h"
#include "bench_database.h"
#include "bench_report.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"
#include "ui_stall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/database.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fills a temporary database with one organization's catalogue and stocktakings, then times the
// stocktaking service on it and holds two of its results against hand-written SQL. The measured
// steps share that database and the ps_crud upload queue, so the steps that change rows put them
// back through writeQuietly, outside the timed span. Later runs depend on that, because they pick
// their rows by the id prefixes given in writeStocktakings. Timings go out as figures with limits,
// while equal counts are checked separately.
const QString kOrg = QStringLiteral("org-bench");
const QString kCounting = QStringLiteral("stk-counting");
constexpr int kCarried = 5000;
constexpr int kMovements = 500000;
constexpr int kCountedInMain = 3000; // the other 2,000 of the main storage are zeroed
// Run k deletes stk-del-(k % 5) through the service and stk-del-(5 + k % 5) by hand, so run 7
// takes stocktakings 2 and 7. With 20 runs each pair is deleted four times.
constexpr int kDeletionPairs = 5;
constexpr int kDeletionStocktakings = 2 * kDeletionPairs; // the second half deleted by hand
constexpr int kDeletionRuns = 20; // each deletion undone before the next, so every run meets the same data
constexpr int kDeletionLines = 3000;
constexpr int kCreatedPerDeletion = 200; // lines whose product the stocktaking itself added

// Blocks until the read has finished, so it serves for preparing data and for checks as well as
// inside a timed raw read.
syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

// Rows written as a download would (capture off, one transaction).
void writeQuietly(const std::function<void(syncdb::Connection &)> &body)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&body](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        body(c);
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

// The order must match the six placeholders of kLineSql. The product row has to carry both keys:
// "product_id" is the catalogue product and "id" the organization's own record of it.
QVariantList lineValues(const QString &id, const QString &stocktaking, const syncdb::Row &product, const QString &storage)
{
    return {id, stocktaking, kOrg, product.value(QStringLiteral("product_id")), product.value(QStringLiteral("id")), storage};
}

// Six columns are bound and the rest are fixed, with figures that agree: 9 - 10 gives the
// difference of -1, and -1 at a cost of 2.5 gives -2.5.
const QString kLineSql = QStringLiteral(
    "INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, organization_product_id, "
    "storage_id, cost_price, products_count, products_count_in_stock, difference, difference_cost, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, 2.5, 10, 9, -1, -2.5, '2026-03-01T10:00:00')");

// The pending stocktaking being counted (3,000 products of the main storage counted, every product of
// the other two), and the stocktakings to delete: 2,800 lines of carried products and 200 of products
// carried since the stocktaking began, with no movement yet.
void writeStocktakings()
{
    const syncdb::Rows carried = rowsOf(
        QStringLiteral("SELECT id, product_id FROM organization_products WHERE organization_id = ? ORDER BY id"), {kOrg});
    // Products that no organization carries yet, up to 10 x 200 = 2,000, to be shared out among
    // the stocktakings to delete.
    const syncdb::Rows uncarried = rowsOf(
        QStringLiteral("SELECT id FROM products WHERE id NOT IN (SELECT product_id FROM organization_products) ORDER BY id LIMIT ?"),
        {kDeletionStocktakings * kCreatedPerDeletion});
    writeQuietly([&](syncdb::Connection &c) {
        // The start time matters: the hand deletion retires only records created at or after it,
        // and the brought products below are dated the following day.
        QList<QVariantList> stocktakings{{kCounting, kOrg, QStringLiteral("Annual count"), QStringLiteral("pending"),
                                          QStringLiteral("2026-03-01T08:00:00")}};
        for (int r = 0; r < kDeletionStocktakings; ++r)
            stocktakings.append({QStringLiteral("stk-del-%1").arg(r), kOrg, QStringLiteral("Count %1").arg(r),
                                 QStringLiteral("pending"), QStringLiteral("2026-03-01T08:00:00")});
        c.executeMany(QStringLiteral("INSERT INTO stocktakings (id, organization_id, title, status, created_at) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      stocktakings);
        QList<QVariantList> lines;
        int n = 0;
        // With 5,000 carried products this gives 3,000 lines in the main storage and 10,000 in the
        // other two. The "c-" prefix is relied on later, since zeroing removes every line of this
        // stocktaking whose id does not start with it.
        for (int p = 0; p < carried.size(); ++p) {
            if (p < kCountedInMain)
                lines.append(lineValues(QStringLiteral("c-%1").arg(n++), kCounting, carried[p], QStringLiteral("st-main")));
            for (const char *storage : {"st-2", "st-3"})
                lines.append(lineValues(QStringLiteral("c-%1").arg(n++), kCounting, carried[p], QString::fromLatin1(storage)));
        }
        QList<QVariantList> created;
        // The quick run's catalogue has fewer products than the stocktakings would bring.
        const int brought = std::min(kCreatedPerDeletion, int(uncarried.size()) / kDeletionStocktakings);
        for (int r = 0; r < kDeletionStocktakings; ++r) {
            const QString id = QStringLiteral("stk-del-%1").arg(r);
            // Each stocktaking starts 500 products further on and wraps round: with 5,000
            // products, number 9 covers 4,500 to 4,999 and then 0 to 2,299. These products are
            // also counted in kCounting, which stays live, so the hand deletion never retires
            // them.
            for (int k = 0; k < kDeletionLines - kCreatedPerDeletion; ++k)
                lines.append(lineValues(QStringLiteral("d-%1-%2").arg(r).arg(k), id, carried[(r * 500 + k) % carried.size()],
                                        QStringLiteral("st-main")));
            for (int k = 0; k < brought; ++k) {
                // Each stocktaking takes its own slice: with 200 brought, r = 3 and k = 5 pick
                // index 605. Slices must not overlap, because a product counted by another live
                // stocktaking would not be retired.
                const QString product = uncarried[r * brought + k].value(QStringLiteral("id")).toString();
                // The stocktaking number sits in the id so that undo can find exactly the records
                // this one brought.
                const QString op = QStringLiteral("op-new-%1-%2").arg(r).arg(k);
                created.append({op, kOrg, product, QStringLiteral("2026-03-02T09:00:00")});
                // Built by hand because the record is inserted only further down and cannot be
                // read back yet; lineValues needs just these two keys.
                syncdb::Row row;
                row.insert(QStringLiteral("id"), op);
                row.insert(QStringLiteral("product_id"), product);
                lines.append(lineValues(QStringLiteral("n-%1-%2").arg(r).arg(k), id, row, QStringLiteral("st-main")));
            }
        }
        c.executeMany(QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, created_at) "
                                     "VALUES (?, ?, ?, ?)"),
                      created);
        // Bound in portions of 10,000 inside the one transaction. The full data has 13,000 + 10 x
        // 3,000 = 43,000 lines, so the fifth portion holds the last 3,000; mid() stops at the end
        // of the list.
        for (qsizetype from = 0; from < lines.size(); from += 10000)
            c.executeMany(kLineSql, lines.mid(from, 10000));
    });
}

// Milliseconds in the order the runs were made.
struct Figures {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// A figure of the table (a limit of 0: none), with the worst run beside it.
void report(const char *what, const Figures &f, double limit)
{
    reportFigure(figureOf(QString::fromUtf8(what), QStringLiteral("5,000 products, 500,000 movements"), f.ms,
                          limit > 0 ? std::optional<double>(limit) : std::nullopt));
    std::fprintf(stderr, "  worst run %.2f ms\n", f.worst());
}

// The operation gets the run number and must wait for its own work to end, since the clock is read
// as soon as it returns. The first run is printed apart because it may meet colder caches, but it
// still counts among the samples.
template <typename Op>
Figures timed(int runs, Op op)
{
    Figures f;
    QElapsedTimer t;
    for (int k = 0; k < runs; ++k) {
        t.restart();
        op(k);
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (k == 0)
            std::fprintf(stderr, "  first run %.2f ms\n", f.ms.back());
    }
    return f;
}

// By hand: each storage's stocked records (their kept stock per storage, the movements without a
// storage in the main storage's) that the stocktaking has no live line for in that storage.
const QString kUncountedByHand = QStringLiteral(
    "SELECT k.storage_id, COUNT(*) AS uncounted_count FROM (SELECT organization_product_id, COALESCE(storage_id, ?1) AS storage_id, "
    "SUM(balance) AS stock FROM product_storage_stock WHERE organization_id = ?2 GROUP BY 1, 2) k "
    "JOIN organization_products op ON op.id = k.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
    "WHERE op.organization_id = ?2 AND op.deleted_at IS NULL AND p.deleted_at IS NULL AND ABS(k.stock) > 0.000001 "
    "AND op.product_id || '/' || k.storage_id NOT IN (SELECT product_id || '/' || COALESCE(storage_id, ?1) FROM stocktaking_products "
    "WHERE stocktaking_id = ?3 AND deleted_at IS NULL AND product_id IS NOT NULL) GROUP BY k.storage_id");

// The timed lambdas leave their last result in perStorage and byHand, so the comparison costs
// nothing inside the measured time.
void uncounted(StocktakingService &service)
{
    QList<QVariantMap> perStorage;
    syncdb::Rows byHand;
    // Generic because the service and the raw read return different row types. Keying by storage
    // makes the order of the rows irrelevant. The hand read has no row for a storage with nothing
    // uncounted, so a row with 0 from the service would count as a difference.
    const auto counts = [](const auto &rows) {
        QMap<QString, int> out;
        for (const auto &row : rows)
            out[row.value(QStringLiteral("storage_id")).toString()] = row.value(QStringLiteral("uncounted_count")).toInt();
        return out;
    };
    const QString measure = QStringLiteral("uncounted products per storage (5,000 products, 500,000 movements)");
    // Nine runs of the raw read beside nine of the service, with a limit of 300 ms. The raw
    // parameters follow the numbered placeholders: main storage, organization, stocktaking.
    timeAgainstRaw(measure, QStringLiteral("5,000 products, 500,000 movements"), 9,
                   [&](int) { byHand = rowsOf(kUncountedByHand, {QStringLiteral("st-main"), kOrg, kCounting}); },
                   [&](int) { perStorage = wait(service.countUncountedByStorage(kOrg, kCounting)).value(); }, 300);
    benchCheck(counts(perStorage) == counts(byHand), QStringLiteral("the uncounted products per storage differ from the hand read's"));
    for (const QVariantMap &row : perStorage)
        std::fprintf(stderr, "  %s: %d uncounted\n", qPrintable(row.value(QStringLiteral("storage_id")).toString()),
                     row.value(QStringLiteral("uncounted_count")).toInt());
    int listed = 0;
    report("uncounted list of the main storage", timed(9, [&](int) {
               listed = int(wait(service.getUncountedProductsForStorage(kOrg, kCounting, QStringLiteral("st-main"))).value().size());
           }),
           300);
    std::fprintf(stderr, "  %d products listed\n", listed);
    // Ties the two service calls together: the list must be as long as the count given for the
    // same storage. A storage absent from the map reads as 0.
    benchCheckCount(QStringLiteral("uncounted products listed in the main storage"), listed, counts(perStorage).value(QStringLiteral("st-main")));
}

// Every run must start with the same uncounted products, otherwise the second would find nothing
// left to write. Both figures come from the same runs: the whole duration and the longest stall
// within it.
void zeroing(StocktakingService &service)
{
    Figures took, stalls;
    int written = 0;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        stalls.ms.push_back(longestStallMs([&]() -> QCoro::Task<void> {
            const Result<int> r = co_await service.addAllNonStocktakenWithZeroQuantity(kOrg, kCounting, QStringLiteral("st-main"),
                                                                                       QStringLiteral("bench-user"));
            // A failed run shows as -1, which cannot be mistaken for a run that wrote no lines.
            written = r.isRight() ? r.value() : -1;
        }));
        // Taken before the cleanup, so putting the data back is not part of the figure.
        took.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // Back to the uncounted state for the next run.
        writeQuietly([](syncdb::Connection &c) {
            // Lines from writeStocktakings have ids starting with "c-", so what goes is what the
            // service has just added.
            c.exec(QStringLiteral("DELETE FROM stocktaking_products WHERE stocktaking_id = ? AND id NOT LIKE 'c-%'"), {kCounting});
            // The service writes with capture on, so its queued operations are dropped too and the
            // queue does not grow from run to run.
            c.exec(QStringLiteral("DELETE FROM ps_crud"));
        });
    }
    std::fprintf(stderr, "zeroing: %d lines written per run\n", written);
    report("zeroing the uncounted products of a storage (one transaction)", took, 2000);
    report("zeroing: longest UI-thread stall", stalls, 50);
}

void deletion(StocktakingService &service)
{
    // firstRemoved starts at -1 so that a first result of 0 is still recorded as a result.
    int found = 0, removed = 0, firstRemoved = -1;
    // Only reads, so it can go over all ten stocktakings twice without any undo. The number found
    // is that of the last run.
    report("finding the items created by a 3,000-line stocktaking", timed(kDeletionRuns, [&](int k) {
               found = int(wait(service.findItemsCreatedByStocktaking(QStringLiteral("stk-del-%1").arg(k % kDeletionStocktakings))).size());
           }),
           300);
    // Beside ours, by hand in one write transaction with capture on (the same upload operations): the
    // records the stocktaking brought (created since it began, counted in it, with no movement or
    // order line, counted by no other live stocktaking), the stocktaking, its live lines and its
    // employees. Checked: as many records retired and operations queued.
    const auto queued = [] { return rowsOf(QStringLiteral("SELECT COUNT(*) AS c FROM ps_crud")).first().value(QStringLiteral("c")).toLongLong(); };
    long long oursQueued = 0, handQueued = 0;
    int handRemoved = 0;
    // Works on the second half of the stocktakings, so it never touches the one the service
    // deletes in the same run.
    const auto byHand = [&](int k) {
        const QString id = QStringLiteral("stk-del-%1").arg(kDeletionPairs + k % kDeletionPairs);
        const long long before = queued();
        const QString now = QStringLiteral("2026-03-05T10:00:00");
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(PowerSyncManager::db().writeBatch([&](syncdb::WriteScope &w) {
            // The carried products drop out because kCounting still counts them, which leaves
            // those the stocktaking brought, 200 on the full data. The IS NOT NULL in the last
            // subquery is needed: a single NULL in a NOT IN list keeps the condition from ever
            // being true, and no record would be retired.
            w.execute(QStringLiteral(
                          "UPDATE organization_products SET deleted_at = ?1, updated_at = ?1 WHERE organization_id = ?2 AND deleted_at IS NULL "
                          "AND created_at >= (SELECT created_at FROM stocktakings WHERE id = ?3) "
                          "AND product_id IN (SELECT product_id FROM stocktaking_products WHERE stocktaking_id = ?3) "
                          "AND NOT EXISTS (SELECT 1 FROM organization_product_transactions t WHERE t.organization_product_id = organization_products.id) "
                          "AND NOT EXISTS (SELECT 1 FROM order_request_items i WHERE i.organization_product_id = organization_products.id) "
                          "AND NOT EXISTS (SELECT 1 FROM order_items i WHERE i.organization_product_id = organization_products.id) "
                          "AND product_id NOT IN (SELECT product_id FROM stocktaking_products WHERE deleted_at IS NULL AND stocktaking_id <> ?3 "
                          "AND product_id IS NOT NULL)"),
                      {now, kOrg, id});
            // Read before the next statement, so that it counts the retired records and not the
            // stocktaking or its lines.
            handRemoved = w.changes();
            w.execute(QStringLiteral("UPDATE stocktakings SET deleted_at = ?, updated_at = ? WHERE id = ?"), {now, now, id});
            w.execute(QStringLiteral("UPDATE stocktaking_products SET deleted_at = ?, updated_at = ? WHERE stocktaking_id = ? AND deleted_at IS NULL"),
                      {now, now, id});
            w.execute(QStringLiteral("DELETE FROM stocktaking_employees WHERE stocktaking_id = ?"), {id});
        }));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        handQueued = queued() - before;
        return ms;
    };
    // Measured the same way as byHand, with the queue counted outside the timer. A failure leaves
    // -1, so a failed last run cannot pass the check against the hand count.
    const auto ours = [&](int k) {
        const long long before = queued();
        QElapsedTimer t;
        t.start();
        const Result<int> r = wait(service.deactivateStocktaking(QStringLiteral("stk-del-%1").arg(k % kDeletionPairs)));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        removed = r.isRight() ? r.value() : -1;
        if (firstRemoved < 0)
            firstRemoved = removed;
        oursQueued = queued() - before;
        return ms;
    };
    // Untimed, after each pair: both stocktakings, their lines and the items they brought live again as
    // they were written (no update time), and the queue emptied, so the next pair deletes the same data.
    const auto undo = [](int k) {
        writeQuietly([k](syncdb::Connection &c) {
            // For k = 7 this restores stocktakings 2 and 7, the two that run has just deleted.
            for (const int r : {k % kDeletionPairs, kDeletionPairs + k % kDeletionPairs}) {
                const QString id = QStringLiteral("stk-del-%1").arg(r);
                c.exec(QStringLiteral("UPDATE stocktakings SET deleted_at = NULL, updated_at = NULL WHERE id = ?"), {id});
                c.exec(QStringLiteral("UPDATE stocktaking_products SET deleted_at = NULL, updated_at = NULL WHERE stocktaking_id = ?"), {id});
                // Only %1 is replaced by arg(); the closing % stays as the LIKE wildcard, so r = 2
                // gives "op-new-2-%". The carried records have other ids and are left alone.
                c.exec(QStringLiteral("UPDATE organization_products SET deleted_at = NULL, updated_at = NULL WHERE id LIKE ?"),
                       {QStringLiteral("op-new-%1-%").arg(r)});
            }
            c.exec(QStringLiteral("DELETE FROM ps_crud"));
        });
    };
    std::vector<double> rawMs, oursMs;
    // Changing the order spreads any gain from pages already cached by the first deletion over
    // both sides. The undo waits until both are done, so each pair starts from an empty queue.
    for (int k = 0; k < kDeletionRuns; ++k) {
        // In turn: the hand deletion first on even runs, second on odd ones.
        if (k % 2 == 0)
            rawMs.push_back(byHand(k));
        oursMs.push_back(ours(k));
        if (k % 2 != 0)
            rawMs.push_back(byHand(k));
        undo(k);
    }
    const QString deleting = QStringLiteral("deleting a 3,000-line stocktaking with its created items");
    const QString size = QStringLiteral("5,000 products, 500,000 movements");
    reportFigure(figureOf(deleting + QStringLiteral(" (raw SQL)"), size, rawMs));
    // The last argument repeats the name of the raw figure reported just before, so the two names
    // must stay identical.
    reportFigure(figureOf(deleting, size, oursMs, 300, deleting + QStringLiteral(" (raw SQL)")));
    // These checks use the last run, where the service deleted stocktaking 4 and the hand SQL
    // stocktaking 9. They can be compared because every stocktaking was written with the same
    // number of lines and brought products.
    benchCheckCount(QStringLiteral("records retired by the deletion against the hand deletion"), removed, handRemoved);
    benchCheckCount(QStringLiteral("upload operations of the deletion against the hand deletion"), oursQueued, handQueued);
    // The first run deleted stocktaking 0 and the last one stocktaking 4 for the fourth time, so a
    // restore that left records retired would show here as a smaller count.
    benchCheckCount(QStringLiteral("records retired by the last deletion against the first (each one undone)"), removed, firstRemoved);
    std::fprintf(stderr, "deletion: %d created items found, %d removed (last run)\n", found, removed);
}

// What the movement indexes cost a download or a write: 20,000 movements of the carried products
// written with capture off in one transaction (then removed again).
void movementWrites()
{
    const syncdb::Rows carried = rowsOf(
        QStringLiteral("SELECT id FROM organization_products WHERE organization_id = ? ORDER BY id LIMIT 5000"), {kOrg});
    // An organization id of its own, so the cleanup can delete these movements by organization
    // without touching the 500,000 of the main data.
    const QString org = QStringLiteral("00000000-0000-4000-8000-00000000b0a1");
    QList<QVariantList> rows;
    // The number is padded to twelve digits to complete the id: 42 ends in 000000000042. The
    // remainder by 3 picks the storage and the type: 0 is 2 into st-main, 1 is 2 into st-2, and 2
    // is 1 out of st-3. Expiry days run from 1 to 28, so every date exists.
    for (int k = 0; k < 20000; ++k)
        rows.append({QStringLiteral("00000000-0000-4000-9000-%1").arg(k, 12, 10, QLatin1Char('0')), org,
                     carried[k % carried.size()].value(QStringLiteral("id")),
                     QStringLiteral("st-%1").arg(k % 3 == 0 ? QStringLiteral("main") : QString::number(k % 3 + 1)),
                     k % 3 == 2 ? QStringLiteral("out") : QStringLiteral("in"), k % 3 == 2 ? QStringLiteral("1") : QStringLiteral("2"),
                     QStringLiteral("2027-01-%1").arg(k % 28 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("2026-03-01T10:00:00")});
    Figures took;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        // The timed span covers the whole transaction, COMMIT included, with the rows bound in
        // twenty portions of 1,000.
        writeQuietly([&rows](syncdb::Connection &c) {
            for (qsizetype from = 0; from < rows.size(); from += 1000)
                c.executeMany(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                             "organization_product_id, storage_id, type, quantity, cost_price, "
                                             "expire_date, created_at) VALUES (?, ?, ?, ?, ?, ?, '4.50', ?, ?)"),
                              rows.mid(from, 1000));
        });
        took.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // Untimed. The same ids are written again in the next run, so these rows have to be gone
        // first, and each run then adds to a table of the same size.
        writeQuietly([&org](syncdb::Connection &c) {
            c.exec(QStringLiteral("DELETE FROM organization_product_transactions WHERE organization_id = ?"), {org});
        });
    }
    report("writing 20,000 movements as a download would (no target)", took, 0);
}

} // namespace

// The catalogue comes before writeStocktakings, which reads the carried products from it. The
// temporary directory is declared first and so removed last, after the database has been reset.
// The application object must exist before the blocking waits, which run an event loop, and the
// exit code is read once all checks have been made.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    QElapsedTimer t;
    t.start();
    writeBenchCatalogue(kOrg, kCarried, kMovements);
    writeStocktakings();
    std::fprintf(stderr, "benchmark data written in %lld ms\n", static_cast<long long>(t.elapsed()));
    StocktakingService service;
    uncounted(service);
    zeroing(service);
    deletion(service);
    movementWrites();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

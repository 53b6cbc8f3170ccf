// A change of user or of pharmacy while the counter sells: the checkpoint that follows drops the
// bucket no longer streamed. Two pharmacies on one file, each with 40,000 orders of three lines,
// 200,000 stock movements, 40,000 money-ledger rows and 20,000 customer-ledger rows, and the user's
// bucket of 2,000 notifications. Timed: the apply of a checkpoint dropping only the user's bucket
// (another user of the same pharmacy; one transaction), beside the same deletions by hand in one raw
// transaction; and of one dropping the pharmacy left (the user switching to the other), whose rows
// then go in short transactions, the kept triggers taking their figures away: the longest hold of
// the write lock (the apply's or a step's), how long a cash sale started just after the apply waits
// until it is committed, and how long until the last row is gone; beside the same steps by hand
// (the same chunks of rows deleted with the triggers in place, orders first, then what the kept
// tables hold of the pharmacy), with the same sale, in turn. Between runs the rows dropped are put
// back (untimed), as the server would stream them again.
#include "../syncdb/src/kept_tables.h"
#include "bench_database.h"
#include "bench_report.h"
#include "services/pos/pos_order_service.h"
#include "services/sync/power_sync_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <syncdb/connection.h>
#include <syncdb/bucket_drops.h>
#include <syncdb/database.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
// The pharmacy that stays (the one switched to, where the sale is made) and the one left.
const QString kOrg = QStringLiteral("bench-org");
const QString kLeft = QStringLiteral("left-org");
const QString kUser = QStringLiteral("u1");

struct Sizes {
    int orders = benchSize(40000, 800);
    int movements = benchSize(200000, 4000);
    int ledger = benchSize(40000, 800);
    int customerRows = benchSize(20000, 400);
    int notifications = benchSize(2000, 100);
    int products = benchSize(5000, 200);
    QString label() const
    {
        return QStringLiteral("2 pharmacies of %L1 orders, %L2 lines, %L3 movements").arg(orders).arg(orders * 3).arg(movements);
    }
};

QString bucketOf(const QString &org) { return QStringLiteral("org:") + org; }
const QString kUserBucket = QStringLiteral("user:u1");

// The synced tables each pharmacy's bucket holds rows of.
const QStringList kPharmacyTables{QStringLiteral("orders"), QStringLiteral("order_items"),
                                  QStringLiteral("organization_product_transactions"), QStringLiteral("ledger_entries"),
                                  QStringLiteral("customer_transactions")};

QString series(int n) { return benchSeries(n); }

// One pharmacy's rows (ids prefixed with the pharmacy), with the kept tables' triggers as they are.
void seedPharmacy(syncdb::Connection &c, const Sizes &s, const QString &org)
{
    const QString p = org + QLatin1Char('-');
    c.exec(series(s.orders) + QStringLiteral("INSERT INTO orders (id, organization_id, customer_id, employee_id, type, status, total, "
                                             "discount, created_at) SELECT ? || 'o' || i, ?, ? || 'c' || (i % 50), 'emp-1', "
                                             "CASE WHEN i % 11 = 10 THEN 'return' ELSE 'purchase' END, 'completed', 30, i % 3, "
                                             "strftime('%Y-%m-%dT%H:%M:%S.000', '2025-01-01', '+' || (i * 700) || ' seconds') FROM n"),
           {p, org, p});
    c.exec(series(s.orders * 3) + QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, "
                                                 "total_quantity, total, unit_cost, created_at) SELECT ? || 'li' || i, ? || 'o' || (i / 3), "
                                                 "?, 'op' || ((i * 7919) % ?), 1, 10, 6.5, '2025-01-01T10:00:00.000' FROM n"),
           {p, p, org, s.products});
    c.exec(series(s.movements) + QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                                "organization_product_id, storage_id, type, quantity, cost_price, expire_date, "
                                                "stocktaking_id, created_at) SELECT ? || 'm' || i, ?, 'op' || (i % ?), 'main', "
                                                "CASE WHEN i % 2 THEN 'out' ELSE 'in' END, '1', '6.5', '2027-0' || (1 + i % 9) || '-01', "
                                                "CASE WHEN i % 40 = 0 THEN 'st1' END, '2025-01-01T10:00:00.000' FROM n"),
           {p, org, s.products});
    c.exec(series(s.ledger) + QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, "
                                             "amount, user_id, source_type, is_reversal) SELECT ? || 'l' || i, ?, "
                                             "strftime('%Y-%m-%dT%H:%M:%S.000', '2025-01-01', '+' || (i * 700) || ' seconds'), 'sale', "
                                             "CASE WHEN i % 3 THEN 'cash' ELSE 'bank' END, 'in', 10 + i % 97, 'u1', 'Payment', 0 FROM n"),
           {p, org});
    c.exec(series(s.customerRows) + QStringLiteral("INSERT INTO customer_transactions (id, organization_id, employee_id, customer_id, "
                                                   "amount, transaction_type, created_at) SELECT ? || 't' || i, ?, 'emp-1', "
                                                   "? || 'c' || (i % 50), 10 + i % 20, CASE WHEN i % 2 THEN 'credit' ELSE 'debit' END, "
                                                   "strftime('%Y-%m-%dT%H:%M:%S.000', '2025-01-01', '+' || (i * 1400) || ' seconds') FROM n"),
           {p, org, p});
    for (const QString &table : kPharmacyTables)
        c.exec(QStringLiteral("INSERT INTO ks_rows (row_type, row_id, bucket) SELECT ?, id, ? FROM %1 WHERE organization_id = ?").arg(table),
               {table, bucketOf(org), org});
}

qint64 bucketRows(syncdb::Connection &c, const QString &bucket)
{
    return c.query(QStringLiteral("SELECT COUNT(*) AS n FROM ks_rows WHERE bucket = ?"), {bucket}).first().value(QStringLiteral("n")).toLongLong();
}

void listBucket(syncdb::Connection &c, const QString &bucket)
{
    c.exec(QStringLiteral("INSERT OR REPLACE INTO ks_buckets (name, priority, last_op_id, checksum, count) VALUES (?, 3, 0, 0, ?)"),
           {bucket, bucketRows(c, bucket)});
}

void seedNotifications(syncdb::Connection &c, const Sizes &s)
{
    c.exec(series(s.notifications) + QStringLiteral("INSERT INTO notifications (id, type, notifiable_type, notifiable_id, organization_id, "
                                                    "data, created_at) SELECT 'n' || i, 'stock', 'user', 'u1', ?, '{}', "
                                                    "'2025-06-01T10:00:00.000' FROM n"),
           {kOrg});
    c.exec(QStringLiteral("INSERT INTO ks_rows (row_type, row_id, bucket) SELECT 'notifications', id, ? FROM notifications"), {kUserBucket});
    listBucket(c, kUserBucket);
}

// The checkpoint the service sends next: every bucket still streamed, the one dropped not among them.
syncdb::Checkpoint checkpointWithout(const QString &dropped)
{
    syncdb::Checkpoint cp;
    for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT name, count FROM ks_buckets WHERE name <> ?"),
                                                                   {dropped})))
        cp.buckets.push_back({r.value(QStringLiteral("name")).toString(), 3, 0, r.value(QStringLiteral("count")).toLongLong()});
    return cp;
}

std::vector<std::string> keptFedBy(const QString &bucket)
{
    std::set<std::string> tables;
    if (bucket == kUserBucket)
        tables.insert("notifications");
    else
        for (const QString &t : kPharmacyTables)
            tables.insert(t.toStdString());
    return syncdb::keptFrom(tables);
}

// Runs `work` with the triggers of the kept tables named out of the way (dropped, and made again
// from their own text after it).
void withTriggersAside(syncdb::Connection &c, const std::vector<std::string> &kept, const std::function<void()> &work)
{
    QStringList triggers;
    for (const std::string &table : kept)
        for (const syncdb::Row &r : c.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND substr(name, 1, ?) = ?"),
                                            {int(table.size()) + 1, QString::fromStdString(table) + QLatin1Char('_')})) {
            triggers << r.value(QStringLiteral("sql")).toString();
            c.execScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(r.value(QStringLiteral("name")).toString()));
        }
    work();
    for (const QString &trigger : triggers)
        c.execScript(trigger);
}

// The kept tables named emptied and filled again by their rules' own statements, in that order.
void refillByRule(syncdb::Connection &c, const std::vector<std::string> &kept)
{
    for (const std::string &table : kept) {
        c.execScript(QStringLiteral("DELETE FROM ") + QString::fromStdString(table));
        c.execScript(QString::fromStdString(syncdb::keptTable(table)->fill));
    }
}

// The rows of the kind `ids` lists (?1 the bucket, ?2 the kind) deleted by hand as the database's drop
// deletes them: those another bucket holds too stay, and the server images of those that go with
// them where rows of the kind were written here.
void deleteRowsOfBucket(syncdb::Connection &c, const QString &table, const QString &ids, const QVariantList &params)
{
    const QString alone = QStringLiteral("NOT EXISTS (SELECT 1 FROM ks_rows o WHERE o.row_type = ?2 AND o.row_id = %1 AND o.bucket <> ?1)");
    c.exec(QStringLiteral("DELETE FROM %1 WHERE id IN (%2) AND %3").arg(table, ids, alone.arg(table + QStringLiteral(".id"))), params);
    if (!c.query(QStringLiteral("SELECT 1 FROM ks_updated_rows WHERE row_type = ? LIMIT 1"), {table}).isEmpty())
        c.exec(QStringLiteral("DELETE FROM ks_updated_rows WHERE row_type = ?2 AND row_id IN (%1) AND %2").arg(ids, alone.arg(QStringLiteral("ks_updated_rows.row_id"))),
               params);
}

// The drop by hand, in one transaction: the bucket's rows deleted from their tables a table at a
// time, its membership and state deleted, and the kept tables its rows fed filled again by their
// rules' own statements (those kept from kept tables last), their triggers out of the way meanwhile.
void dropByHand(syncdb::Connection &c, const QString &bucket)
{
    const std::vector<std::string> kept = keptFedBy(bucket);
    c.setCapture(false);
    c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
    withTriggersAside(c, kept, [&] {
        // Where the time goes, for the log: the rows' deletion, then the fill.
        QElapsedTimer phase;
        phase.start();
        for (const QString &table : bucket == kUserBucket ? QStringList{QStringLiteral("notifications")} : kPharmacyTables)
            deleteRowsOfBucket(c, table, QStringLiteral("SELECT row_id FROM ks_rows WHERE bucket = ?1 AND row_type = ?2"), {bucket, table});
        c.exec(QStringLiteral("DELETE FROM ks_rows WHERE bucket = ?"), {bucket});
        c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {bucket});
        c.exec(QStringLiteral("DELETE FROM ks_buckets WHERE name = ?"), {bucket});
        const qint64 deleted = phase.restart();
        refillByRule(c, kept);
        std::fprintf(stderr, "by hand: rows deleted in %lld ms, kept tables filled in %lld ms\n", static_cast<long long>(deleted),
                     static_cast<long long>(phase.elapsed()));
    });
    c.execScript(QStringLiteral("COMMIT"));
    c.setCapture(true);
}

// Both pharmacies, the user's bucket, what a cash sale needs, and a copy of the rows of the pharmacy
// left, from which they are put back between runs.
void seed(const Sizes &s)
{
    benchWriteAnalysed([s](syncdb::Connection &c) {
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench')"));
        c.exec(QStringLiteral("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-1', ?, 'u1')"), {kOrg});
        c.exec(QStringLiteral("INSERT INTO customers (id, organization_id, user_id) VALUES ('guest', ?, NULL)"), {kOrg});
        c.exec(QStringLiteral("INSERT INTO organization_storages (id, organization_id, is_main, is_active) VALUES ('main', ?, 1, 1)"), {kOrg});
        c.exec(series(s.products) + QStringLiteral("INSERT INTO products (id, name) SELECT 'p' || i, 'Product ' || i FROM n"));
        c.exec(series(s.products) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id) "
                                                   "SELECT 'op' || i, ?, 'p' || i FROM n"),
               {kOrg});
        c.exec(series(s.products) + QStringLiteral("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) "
                                                   "SELECT 'b' || i, 'op' || i, ?, '2027-06-01' FROM n"),
               {kOrg});
        c.exec(series(s.products) + QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                                   "organization_product_id, storage_id, type, quantity, batch_id, created_at) "
                                                   "SELECT 'stock' || i, ?, 'op' || i, 'main', 'in', '100000', 'b' || i, "
                                                   "'2024-12-01T10:00:00.000' FROM n"),
               {kOrg});
        // Both pharmacies written with the kept tables' triggers out of the way and the kept tables then
        // filled by their rules (row by row, the triggers take minutes at full size).
        const std::vector<std::string> kept = keptFedBy(bucketOf(kLeft));
        withTriggersAside(c, kept, [&] {
            seedPharmacy(c, s, kOrg);
            seedPharmacy(c, s, kLeft);
            refillByRule(c, kept);
        });
        listBucket(c, bucketOf(kOrg));
        listBucket(c, bucketOf(kLeft));
        seedNotifications(c, s);
        for (const QString &table : kPharmacyTables)
            c.exec(QStringLiteral("CREATE TABLE bench_left_%1 AS SELECT * FROM %1 WHERE organization_id = ?").arg(table), {kLeft});
        c.execScript(QStringLiteral("CREATE TABLE bench_left_rows AS SELECT * FROM ks_rows WHERE bucket = 'org:left-org'"));
    });
}

// The rows of a bucket dropped put back as the server would stream them again, their kept figures
// counted by the triggers; and the sale's queue taken by the server.
void putBack(const QString &bucket)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([bucket](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.execScript(QStringLiteral("DELETE FROM ps_crud; DELETE FROM ks_updated_rows"));
        if (bucket == kUserBucket) {
            if (bucketRows(c, bucket) == 0) {
                Sizes s;
                seedNotifications(c, s);
            }
        } else if (bucketRows(c, bucket) == 0) {
            // Put back with the kept tables' triggers out of the way (counted, a full-size pharmacy's
            // rows take a minute), then the kept tables filled again by their rules, so that they
            // hold both pharmacies, as the drop's triggers find them.
            const std::vector<std::string> kept = keptFedBy(bucket);
            withTriggersAside(c, kept, [&c, &kept] {
                for (const QString &table : kPharmacyTables)
                    c.execScript(QStringLiteral("INSERT INTO %1 SELECT * FROM bench_left_%1").arg(table));
                refillByRule(c, kept);
            });
            c.execScript(QStringLiteral("INSERT INTO ks_rows SELECT * FROM bench_left_rows"));
            listBucket(c, bucket);
        }
        c.execScript(QStringLiteral("COMMIT"));
        c.setCapture(true);
    }));
    // The log of the rows put back moved into the file before the drop, not by the writes timed.
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) { c.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
}

PosInvoiceSave cashSale(int n)
{
    PosInvoiceSave s;
    s.customerId = QStringLiteral("guest");
    s.employeeId = QStringLiteral("emp-1");
    s.organizationId = kOrg;
    s.paymentMethod = PosPaymentMethod::cash;
    for (int i = 0; i < 5; ++i) {
        PosInvoiceItem item;
        item.organizationProductId = QStringLiteral("op%1").arg((n * 37 + i * 101) % Sizes().products);
        item.boxes = item.totalQuantity = 1;
        item.unitPrice = 10;
        item.amount = 10;
        item.costPrice = 6.5;
        s.items << item;
        s.total += item.amount;
    }
    s.subTotal = s.paymentAmount = s.total;
    return s;
}

struct Timed {
    double holdMs = 0;
    double saleMs = 0;
    double doneMs = 0;
};

// The chunks of the drop by hand, sized by the same rule as the database's, kept from step to step
// and from run to run as the database keeps its own.
syncdb::DropChunks &handChunks()
{
    static syncdb::DropChunks chunks;
    return chunks;
}

// The pharmacy's drop by hand in short transactions, as the database's steps do it: chunks of rows
// of a kind (orders first; as many as the last chunk of the kind says fit, up to kChunkRows) deleted
// with the kept triggers in place, with their membership, for kStepMs a transaction; the first
// forgets the bucket's state; then the kept tables' rows of the pharmacy, kKeptRows of a table at a
// time. True while rows remain; the step's hold into `heldMs`.
bool handStep(syncdb::Connection &c, const QString &bucket, const QString &org, double *heldMs)
{
    QElapsedTimer held;
    held.start();
    // Its commit does not wait for the disk, as the database's steps' do not.
    c.execScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
    c.setCapture(false);
    c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
    c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {bucket});
    c.exec(QStringLiteral("DELETE FROM ks_buckets WHERE name = ?"), {bucket});
    bool more = true;
    while (more && held.elapsed() < syncdb::BucketDrops::kStepMs) {
        QString type = QStringLiteral("orders");
        if (c.query(QStringLiteral("SELECT 1 FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ? AND row_type = ? LIMIT 1"), {bucket, type}).isEmpty()) {
            const syncdb::Rows next = c.query(QStringLiteral("SELECT row_type FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ? ORDER BY row_type LIMIT 1"), {bucket});
            if (next.isEmpty()) {
                // Then the kept rows of the pharmacy, a chunk of one table at a time; none left ends it.
                more = false;
                for (const char *kept : {"product_movement_totals", "product_sale_totals", "product_last_sale_days", "ledger_day_totals",
                                         "customer_transaction_day_totals", "product_storage_stock", "product_expiry_dates",
                                         "product_capital_totals", "employee_customer_balances", "order_hour_totals"}) {
                    c.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE organization_id = ? LIMIT ?)").arg(QLatin1String(kept)),
                           {org, syncdb::BucketDrops::kKeptRows});
                    if (c.changes() > 0) {
                        more = true;
                        break;
                    }
                }
                if (!more)
                    c.exec(QStringLiteral("DELETE FROM ks_dropping_organizations WHERE bucket = ?"), {bucket});
                continue;
            }
            type = next.first().value(QStringLiteral("row_type")).toString();
        }
        const QString chunk = QStringLiteral("SELECT %1 FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ?1 AND row_type = ?2 LIMIT ?3");
        const QVariantList params{bucket, type, handChunks().rowsOf(type, syncdb::BucketDrops::kChunkRows)};
        QElapsedTimer took;
        took.start();
        c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_dropping_organizations(bucket, row_type, organization_id) SELECT DISTINCT ?1, ?2, "
                              "organization_id FROM %1 WHERE id IN (%2)")
                   .arg(type, chunk.arg(QStringLiteral("row_id"))),
               params);
        deleteRowsOfBucket(c, type, chunk.arg(QStringLiteral("row_id")), params);
        c.exec(QStringLiteral("DELETE FROM ks_rows WHERE rowid IN (%1)").arg(chunk.arg(QStringLiteral("rowid"))), params);
        handChunks().took(type, c.changes(), took.nsecsElapsed());
    }
    c.execScript(QStringLiteral("COMMIT"));
    c.setCapture(true);
    *heldMs = double(held.nsecsElapsed()) / 1e6;
    c.execScript(QStringLiteral("PRAGMA synchronous = FULL"));
    return more;
}

QCoro::Task<void> handSteps(QString bucket, double *longest)
{
    auto more = std::make_shared<bool>(true);
    while (*more) {
        auto held = std::make_shared<double>(0);
        const std::function<void(syncdb::Connection &)> step = [bucket, more, held](syncdb::Connection &c) {
            *more = handStep(c, bucket, kLeft, held.get());
        };
        co_await PowerSyncManager::db().writeRaw(step);
        *longest = std::max(*longest, *held);
    }
}

// Coroutines of plain functions, whose parameters live in their frames (a lambda's captures would
// not outlive its temporary).
QCoro::Task<void> timedDrop(std::function<QCoro::Task<void>()> drop, const QElapsedTimer *since, double *ms)
{
    co_await drop();
    *ms = double(since->nsecsElapsed()) / 1e6;
}

QCoro::Task<void> timedSale(int n, const QElapsedTimer *since, double *ms)
{
    co_await PosOrderService::saveInvoice(cashSale(n));
    *ms = double(since->nsecsElapsed()) / 1e6;
}

QCoro::Task<void> applyInto(syncdb::Checkpoint checkpoint, syncdb::ApplyResult *result)
{
    *result = co_await PowerSyncManager::db().applyCheckpoint(checkpoint);
}

// The drop started, then a cash sale: how long the drop's transaction took, and the sale until saved.
// With `steps`, the drop goes on in short transactions after it: their longest hold counts, and the
// time until the last is done.
Timed dropWithASale(const std::function<QCoro::Task<void>()> &drop, int n, bool steps = false)
{
    Timed out;
    double longestStep = 0;
    bool stepping = steps;
    syncdb::Database &db = PowerSyncManager::db();
    const QMetaObject::Connection stepped =
        QObject::connect(&syncdb::BucketDrops::of(db), &syncdb::BucketDrops::stepped, [&longestStep, &stepping](double heldMs, bool more) {
            longestStep = std::max(longestStep, heldMs);
            stepping = more;
        });
    QElapsedTimer since, saleSince;
    since.start();
    QCoro::Task<void> dropping = timedDrop(drop, &since, &out.holdMs);
    saleSince.start();
    QCoro::Task<void> selling = timedSale(n, &saleSince, &out.saleMs);
    QCoro::waitFor(std::move(dropping));
    QCoro::waitFor(std::move(selling));
    if (stepping && wait(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM ks_dropping"))).first().first().toLongLong() == 0)
        stepping = false;
    while (stepping)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QObject::disconnect(stepped);
    out.doneMs = double(since.nsecsElapsed()) / 1e6;
    if (steps)
        std::fprintf(stderr, "the apply held %.1f ms, the longest step %.1f ms\n", out.holdMs, longestStep);
    out.holdMs = std::max(out.holdMs, longestStep);
    return out;
}

qint64 count(const QString &sql, const QVariantList &params = {})
{
    return wait(PowerSyncManager::db().getAll(sql, params)).first().first().toLongLong();
}

// The kept figures a full scan of the rows gives, for the checks: the stock of the pharmacy that
// stays, its sales' revenue, and its ledger's sum; each against its kept table.
void checkKeptAgainstScan(const QString &when)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b)); };
    const auto value = [](const QString &sql) {
        return wait(PowerSyncManager::db().getAll(sql, {kOrg})).first().first().toDouble();
    };
    benchCheck(near(value(QStringLiteral("SELECT TOTAL(balance) FROM product_movement_totals WHERE organization_id = ?")),
                    value(QStringLiteral("SELECT TOTAL(CASE type WHEN 'in' THEN CAST(quantity AS REAL) WHEN 'out' THEN "
                                         "-CAST(quantity AS REAL) ELSE 0 END) FROM organization_product_transactions WHERE "
                                         "organization_id = ? AND deleted_at IS NULL"))),
               when + QStringLiteral(": the kept stock differs from the movements"));
    benchCheck(near(value(QStringLiteral("SELECT TOTAL(net_revenue) FROM product_sale_totals WHERE organization_id = ? AND level = 0")),
                    value(QStringLiteral("SELECT TOTAL(CASE WHEN o.type = 'return' THEN -oi.total ELSE oi.total END) FROM orders o "
                                         "JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL WHERE o.organization_id = ? "
                                         "AND o.deleted_at IS NULL AND o.type IN ('purchase', 'return')"))),
               when + QStringLiteral(": the kept sales differ from the orders"));
    benchCheck(near(value(QStringLiteral("SELECT TOTAL(sales) FROM ledger_day_totals WHERE organization_id = ?")),
                    value(QStringLiteral("SELECT TOTAL(amount) FROM ledger_entries WHERE organization_id = ? AND kind = 'sale' AND "
                                         "deleted_at IS NULL AND wallet_kind IN ('bank', 'cash')"))),
               when + QStringLiteral(": the kept ledger days differ from the ledger"));
    for (const QString &table : {QStringLiteral("product_movement_totals"), QStringLiteral("product_sale_totals"),
                                 QStringLiteral("product_last_sale_days"), QStringLiteral("ledger_day_totals"),
                                 QStringLiteral("customer_transaction_day_totals"), QStringLiteral("product_storage_stock")})
        benchCheckCount(when + QStringLiteral(": rows of the pharmacy left in ") + table,
                        count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE organization_id = ?").arg(table), {kLeft}), 0);
}

QString writeCounts()
{
    QStringList out;
    for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT id, writes FROM catalogue_write_counts ORDER BY id"))))
        out << r.value(QStringLiteral("id")).toString() + QLatin1Char('=') + r.value(QStringLiteral("writes")).toString();
    return out.join(QLatin1Char(' '));
}

// The drop of the bucket through the apply of the next checkpoint and by hand, in turn, each with a
// sale started meanwhile, the bucket's rows put back before each.
// Without a time to meet, a figure is asked to stay within 1.2 times its hand-written baseline.
void reportDrop(const QString &what, const QString &bucket, const QString &size, int runs, std::optional<double> holdTarget,
                std::optional<double> saleTarget)
{
    std::vector<double> holds, sales, rawHolds, rawSales, dones, rawDones;
    const bool pharmacy = bucket != kUserBucket;
    int n = 0;
    QElapsedTimer since;
    since.start();
    const auto ours = [&] {
        putBack(bucket);
        const QString countsBefore = writeCounts();
        const syncdb::Checkpoint cp = checkpointWithout(bucket);
        syncdb::ApplyResult result = syncdb::ApplyResult::Held;
        const Timed t = dropWithASale([cp, &result] { return applyInto(cp, &result); }, n++, pharmacy);
        benchCheck(result == syncdb::ApplyResult::Applied, what + QStringLiteral(": the checkpoint was not applied"));
        benchCheckCount(what + QStringLiteral(": rows left in the bucket dropped"),
                        count(QStringLiteral("SELECT COUNT(*) FROM ks_rows WHERE bucket = ?"), {bucket}), 0);
        if (bucket == kUserBucket)
            benchCheck(writeCounts() == countsBefore, what + QStringLiteral(": the catalogue's write counts started anew"));
        else
            checkKeptAgainstScan(what);
        holds.push_back(t.holdMs);
        sales.push_back(t.saleMs);
        dones.push_back(t.doneMs);
        std::fprintf(stderr, "%s, run %zu: held at most %.1f ms, the sale saved after %.1f ms, all gone after %.0f ms\n", qUtf8Printable(what),
                     holds.size(), t.holdMs, t.saleMs, t.doneMs);
    };
    const auto raw = [&] {
        putBack(bucket);
        auto longest = std::make_shared<double>(0);
        Timed t = pharmacy ? dropWithASale([bucket, longest] { return handSteps(bucket, longest.get()); }, n++)
                           : dropWithASale([bucket] { return PowerSyncManager::db().writeRaw([bucket](syncdb::Connection &c) {
                                               dropByHand(c, bucket);
                                           }); },
                                           n++);
        if (pharmacy) {
            t.doneMs = t.holdMs;
            t.holdMs = *longest;
            checkKeptAgainstScan(what + QStringLiteral(" by hand"));
        }
        rawHolds.push_back(t.holdMs);
        rawSales.push_back(t.saleMs);
        rawDones.push_back(t.doneMs);
    };
    // Every run taken, however long: a row of fewer than twenty runs would be judged by its ratio alone.
    for (int k = 0; benchAnotherRun(k, runs, since, runs); ++k) {
        if (k % 2 == 0) {
            raw();
            ours();
        } else {
            ours();
            raw();
        }
    }
    const QString hold = what + QStringLiteral(": the write lock's hold");
    const QString sale = what + QStringLiteral(": a cash sale started meanwhile, until saved");
    const auto report = [&size](const QString &measure, const std::vector<double> &ours, const std::vector<double> &byHand,
                                std::optional<double> target) {
        reportFigure(figureOf(measure + QStringLiteral(" (raw SQL)"), size, byHand));
        BenchFigure f = figureOf(measure, size, ours, target, measure + QStringLiteral(" (raw SQL)"));
        if (!target)
            f.targetRatio = 1.2;
        reportFigure(f);
    };
    report(hold, holds, rawHolds, holdTarget);
    report(sale, sales, rawSales, saleTarget);
    if (pharmacy)
        report(what + QStringLiteral(": every row gone (in the background)"), dones, rawDones, std::nullopt);
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    const Sizes s;
    seedTimed([&s] { seed(s); });
    // The user's bucket: the lock held under 50 ms, and the sale saved within 250 ms (a sale of five
    // lines alone takes some 70-90 ms on this file under load).
    reportDrop(QStringLiteral("A user's bucket dropped (another user)"), kUserBucket,
               QStringLiteral("%L1 notifications; ").arg(s.notifications) + s.label(), benchRuns(20), 50, 250);
    // A pharmacy's bucket: its rows go in steps of some 25 ms that commit without waiting for the
    // disk, so the counter's times hold here too: no hold over 100 ms, and the sale saved within
    // 250 ms; the time until every row is gone is judged against the same steps by hand.
    // Three runs a side (each some minutes of steps at full size on a loaded machine).
    reportDrop(QStringLiteral("A pharmacy's bucket dropped (another pharmacy)"), bucketOf(kLeft), s.label(), 3, 100, 250);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

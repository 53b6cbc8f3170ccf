// The movement totals each product record keeps per pharmacy (product_movement_totals) against the
// full scan of the movements they sum: after a random mix of local writes, updates, deletes and
// downloads, after a writer killed in the middle of its transactions, and after an opening that
// finds the rule that keeps them changed.
#include "support/await_task.h"
#include "support/killed_child.h"

#include <syncdb/database.h>
#include <syncdb/schema.h>

#include <nlohmann/json.hpp>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace {

const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");
using json = nlohmann::ordered_json;

struct Figures {
    double incoming = 0;
    double outgoing = 0;
    double balance = 0;
    qint64 movements = 0;
};
using FiguresByRecord = std::map<std::pair<QString, QString>, Figures>;

QString text(const QVariant &v) { return v.isNull() ? QStringLiteral("<none>") : v.toString(); }

// The figures as the movement reports sum them from the movements themselves.
FiguresByRecord scanned(syncdb::Database &db)
{
    FiguresByRecord out;
    const syncdb::Rows rows = awaitTask(db.getAll(
        "SELECT organization_id, organization_product_id, "
        "TOTAL(CASE WHEN type = 'in' THEN CAST(COALESCE(quantity, '0') AS REAL) ELSE 0 END) AS incoming, "
        "TOTAL(CASE WHEN type = 'out' THEN CAST(COALESCE(quantity, '0') AS REAL) ELSE 0 END) AS outgoing, "
        "TOTAL(CASE type WHEN 'in' THEN CAST(COALESCE(quantity, '0') AS REAL) WHEN 'out' THEN -CAST(COALESCE(quantity, '0') AS REAL) "
        "ELSE 0 END) AS balance, COUNT(*) AS movements FROM organization_product_transactions "
        "WHERE deleted_at IS NULL AND organization_id IS NOT NULL GROUP BY organization_id, organization_product_id"));
    for (const syncdb::Row &r : rows)
        out[{text(r.value("organization_id")), text(r.value("organization_product_id"))}] =
            Figures{r.value("incoming").toDouble(), r.value("outgoing").toDouble(), r.value("balance").toDouble(),
                    r.value("movements").toLongLong()};
    return out;
}

// The kept rows that hold any movement (a record whose movements all went keeps a row of zeros).
FiguresByRecord kept(syncdb::Database &db)
{
    FiguresByRecord out;
    const syncdb::Rows rows = awaitTask(db.getAll("SELECT organization_id, organization_product_id, incoming, outgoing, balance, movements "
                                                  "FROM product_movement_totals"));
    for (const syncdb::Row &r : rows) {
        const Figures f{r.value("incoming").toDouble(), r.value("outgoing").toDouble(), r.value("balance").toDouble(),
                        r.value("movements").toLongLong()};
        if (f.movements == 0) {
            EXPECT_NEAR(f.incoming, 0, 1e-6);
            EXPECT_NEAR(f.outgoing, 0, 1e-6);
            EXPECT_NEAR(f.balance, 0, 1e-6);
            continue;
        }
        out[{text(r.value("organization_id")), text(r.value("organization_product_id"))}] = f;
    }
    return out;
}

void expectKeptEqualsScan(syncdb::Database &db, const char *when)
{
    const FiguresByRecord want = scanned(db);
    const FiguresByRecord have = kept(db);
    ASSERT_EQ(have.size(), want.size()) << when;
    for (const auto &[key, w] : want) {
        const auto found = have.find(key);
        ASSERT_NE(found, have.end()) << when << ": " << key.first.toStdString() << " " << key.second.toStdString();
        const Figures &h = found->second;
        EXPECT_EQ(h.movements, w.movements) << when;
        EXPECT_NEAR(h.incoming, w.incoming, 1e-6) << when;
        EXPECT_NEAR(h.outgoing, w.outgoing, 1e-6) << when;
        EXPECT_NEAR(h.balance, w.balance, 1e-6) << when;
    }
}

// A movement as the app and the server write them: a few pharmacies and records, the three types
// and an odd one, quantities as text (one in ten blank or not a number), now and then without a
// record or already deleted.
QVariantList randomMovement(QRandomGenerator &rng, const QString &id)
{
    static const QStringList types{"in", "out", "out", "in", "adjust"};
    const QString org = QStringLiteral("org%1").arg(rng.bounded(2));
    const QVariant record = rng.bounded(20) == 0 ? QVariant() : QVariant(QStringLiteral("rec%1").arg(rng.bounded(12)));
    QVariant quantity = QString::number(rng.bounded(1, 500) / 4.0);
    if (rng.bounded(10) == 0)
        quantity = rng.bounded(2) ? QVariant() : QVariant(QStringLiteral("x"));
    const QVariant deleted = rng.bounded(15) == 0 ? QVariant(QStringLiteral("2026-01-01T00:00:00.000")) : QVariant();
    return {id, org, record, types.at(rng.bounded(types.size())), quantity, deleted};
}

const char *kInsert = "INSERT INTO organization_product_transactions(id, organization_id, organization_product_id, type, quantity, "
                      "deleted_at, created_at) VALUES (?, ?, ?, ?, ?, ?, '2026-01-01T10:00:00.000')";

// One local write transaction of a few inserts, updates of each column the totals read, and deletes.
void localWrites(syncdb::Database &db, QRandomGenerator &rng, int &next)
{
    const syncdb::Rows ids = awaitTask(db.getAll("SELECT id FROM organization_product_transactions ORDER BY id"));
    QList<QVariantList> inserts;
    for (int k = 0, n = rng.bounded(1, 6); k < n; ++k)
        inserts.append(randomMovement(rng, QStringLiteral("m%1").arg(next++)));
    QStringList picked;
    for (int k = 0; k < 4 && !ids.isEmpty(); ++k)
        picked << ids.at(rng.bounded(ids.size())).value("id").toString();
    const int change = rng.bounded(6);
    awaitTask(db.writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        for (const QVariantList &row : inserts)
            co_await tx.execute(kInsert, row);
        for (int k = 0; k < picked.size(); ++k) {
            const QVariantList id{picked.at(k)};
            switch ((change + k) % 6) {
            case 0:
                co_await tx.execute("UPDATE organization_product_transactions SET quantity = CAST(CAST(COALESCE(quantity, '1') AS REAL) + 1.5 "
                                    "AS TEXT) WHERE id = ?",
                                    id);
                break;
            case 1:
                co_await tx.execute("UPDATE organization_product_transactions SET type = CASE type WHEN 'in' THEN 'out' ELSE 'in' END "
                                    "WHERE id = ?",
                                    id);
                break;
            case 2:
                co_await tx.execute("UPDATE organization_product_transactions SET deleted_at = CASE WHEN deleted_at IS NULL "
                                    "THEN '2026-02-01T00:00:00.000' END WHERE id = ?",
                                    id);
                break;
            case 3:
                co_await tx.execute("UPDATE organization_product_transactions SET organization_product_id = 'rec99', "
                                    "organization_id = 'org1' WHERE id = ?",
                                    id);
                break;
            case 4:
                co_await tx.execute("DELETE FROM organization_product_transactions WHERE id = ?", id);
                break;
            default:
                co_await tx.execute("UPDATE organization_product_transactions SET description = 'seen' WHERE id = ?", id);
            }
        }
    }));
}

// The server's answer: the upload queue taken, then one checkpoint that puts some movements (new
// ones and changes of rows there) and removes others; what was written locally and not answered
// goes back to the server's state.
struct Server {
    qint64 opId = 0;
    qint64 count = 0;

    void sync(syncdb::Database &db, QRandomGenerator &rng, int &next)
    {
        awaitTask(db.writeRaw([](syncdb::Connection &c) { c.execScript(QStringLiteral("DELETE FROM ps_crud")); }));
        const syncdb::Rows ids = awaitTask(db.getAll("SELECT id FROM organization_product_transactions ORDER BY id"));
        json ops = json::array();
        for (int k = 0, n = rng.bounded(1, 8); k < n; ++k) {
            const bool fresh = ids.isEmpty() || rng.bounded(2) == 0;
            const QString id = fresh ? QStringLiteral("s%1").arg(next++) : ids.at(rng.bounded(ids.size())).value("id").toString();
            if (!fresh && rng.bounded(4) == 0) {
                ops.push_back({{"op_id", std::to_string(++opId)}, {"op", "REMOVE"}, {"object_type", "organization_product_transactions"},
                               {"object_id", id.toStdString()}, {"checksum", 0}});
                continue;
            }
            const QVariantList m = randomMovement(rng, id);
            const auto value = [](const QVariant &v) { return v.isNull() ? json(nullptr) : json(v.toString().toStdString()); };
            ops.push_back({{"op_id", std::to_string(++opId)},
                           {"op", "PUT"},
                           {"object_type", "organization_product_transactions"},
                           {"object_id", id.toStdString()},
                           {"data",
                            {{"organization_id", value(m.at(1))},
                             {"organization_product_id", value(m.at(2))},
                             {"type", value(m.at(3))},
                             {"quantity", value(m.at(4))},
                             {"deleted_at", value(m.at(5))},
                             {"created_at", "2026-01-02T10:00:00.000"}}},
                           {"checksum", 0}});
        }
        count += qint64(ops.size());
        awaitTask(db.stageData(json{{"bucket", "org:1"}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", ops}}));
        syncdb::Checkpoint cp;
        cp.lastOpId = opId;
        cp.buckets.push_back({"org:1", 2, 0, count});
        ASSERT_EQ(awaitTask(db.applyCheckpoint(cp)), syncdb::ApplyResult::Applied);
    }
};

} // namespace

TEST(ProductMovementTotals, EqualTheFullScanAfterRandomWritesDeletesAndDownloads)
{
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("totals.db"), kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(139);
    Server server;
    int next = 0;
    for (int round = 0; round < 60; ++round) {
        if (round % 5 == 4)
            server.sync(db, rng, next);
        else
            localWrites(db, rng, next);
    }
    expectKeptEqualsScan(db, "after the writes and downloads");
    EXPECT_GT(awaitTask(db.get("SELECT count(*) AS n FROM organization_product_transactions")).value("n").toInt(), 20);
    awaitTask(db.close());
}

// Run in a child process by the test below: random write transactions until it is killed.
TEST(ProductMovementTotalsChild, DISABLED_WritesUntilKilled)
{
    const QString path = qEnvironmentVariable("KAVELO_TOTALS_DB");
    ASSERT_FALSE(path.isEmpty());
    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(7);
    int next = 0;
    for (int n = 1;; ++n) {
        localWrites(db, rng, next);
        std::printf("committed %d\n", n);
        std::fflush(stdout);
    }
}

TEST(ProductMovementTotals, EqualTheFullScanAfterAWriterIsKilledMidTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("killed.db");
    const KilledChild child = runChildUntilKilled("ProductMovementTotalsChild.DISABLED_WritesUntilKilled", {{"KAVELO_TOTALS_DB", path}}, 30);
    ASSERT_TRUE(child.started);
    ASSERT_GE(child.reported, 30) << child.output.toStdString();

    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    EXPECT_GT(awaitTask(db.get("SELECT count(*) AS n FROM organization_product_transactions")).value("n").toInt(), 0);
    expectKeptEqualsScan(db, "after the kill");
    awaitTask(db.close());
}

// A file last opened by a build that kept the totals by another rule (here: a trigger of it missing
// while movements were written, and the kept figures off) has them made again from the movements.
TEST(ProductMovementTotals, AreMadeAgainWhenTheFileWasKeptByAnotherRule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rule.db");
    QRandomGenerator rng(11);
    int next = 0;
    {
        syncdb::Database db;
        awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
        for (int k = 0; k < 5; ++k)
            localWrites(db, rng, next);
        awaitTask(db.execute("DROP TRIGGER product_movement_totals_insert"));
        awaitTask(db.execute("UPDATE product_movement_totals SET balance = balance + 7"));
        for (int k = 0; k < 5; ++k)
            localWrites(db, rng, next);
        awaitTask(db.close());
    }
    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    expectKeptEqualsScan(db, "after the reopening");
    awaitTask(db.close());
}

#include "syncdb_fixture.h"
#include "support/eventually.h"

#include <syncdb/bucket_drops.h>

#include <QSignalSpy>
#include <QTest>

using namespace syncdb_test;
using json = nlohmann::ordered_json;
using syncdb::ApplyResult;

namespace {

json put(int opId, const char *id, json data, quint32 checksum)
{
    return json{{"op_id", std::to_string(opId)}, {"op", "PUT"}, {"object_type", "items"}, {"object_id", id},
                {"data", std::move(data)}, {"checksum", checksum}};
}

json dataLine(const char *bucket, std::vector<json> ops)
{
    return json{{"bucket", bucket}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", ops}};
}

syncdb::Checkpoint checkpoint(quint32 checksum, qint64 count)
{
    syncdb::Checkpoint cp;
    cp.lastOpId = 10;
    cp.buckets.push_back({"org:1", 2, checksum, count});
    return cp;
}

// Runs one data line of a checkpoint that may be applied straight into the tables; notes its end.
QCoro::Task<void> downloadLine(syncdb::Database *db, QByteArray line, bool *ended, bool *failed)
{
    try {
        co_await db->downloadDataLine(line, 10);
    } catch (const std::exception &) {
        *failed = true;
    }
    *ended = true;
}

QCoro::Task<void> closeDatabase(syncdb::Database *db, bool *closed)
{
    co_await db->close();
    *closed = true;
}

} // namespace

TEST_F(DatabaseTest, CheckpointAppliesAtomicallyWithoutUploadLoop)
{
    QSet<QString> seen;
    int notifications = 0;
    QObject::connect(db.get(), &syncdb::Database::tablesChanged, [&](const QSet<QString> &t) {
        if (t.contains("items"))
            ++notifications;
        seen += t;
    });
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}, {"qty", 1}, {"price", 2.5}}, 3),
                                           put(2, "b", {{"name", "B"}, {"qty", 2}, {"extra", "ignored"}}, 4)})));
    EXPECT_EQ(count("items"), 0); // staging changes no user table
    EXPECT_EQ(notifications, 0);

    EXPECT_EQ(await(db->applyCheckpoint(checkpoint(7, 2))), ApplyResult::Applied);
    EXPECT_EQ(count("items"), 2);
    EXPECT_EQ(count("ps_crud"), 0);
    EXPECT_EQ(notifications, 1);
    EXPECT_DOUBLE_EQ(await(db->get("SELECT price FROM items WHERE id = 'a'")).value("price").toDouble(), 2.5);
    EXPECT_EQ(db->status().hasSynced, std::optional<bool>(true));

    // One local edit is one PATCH.
    await(db->execute("UPDATE items SET qty = 5 WHERE id = 'a'"));
    EXPECT_EQ(crudData(), QStringList({R"({"op":"PATCH","type":"items","id":"a","data":{"qty":5}})"}));
}

TEST_F(DatabaseTest, CheckpointIsHeldWhileTheQueueIsNotEmptyThenResetsLocalRows)
{
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}, {"qty", 1}}, 1)})));
    ASSERT_EQ(await(db->applyCheckpoint(checkpoint(1, 1))), ApplyResult::Applied);

    // Local changes the server never takes back: an edit and a new row.
    await(db->execute("UPDATE items SET qty = 9 WHERE id = 'a'"));
    await(db->execute("INSERT INTO items(id, name) VALUES ('parked', 'P')"));
    await(db->stageData(dataLine("org:1", {put(2, "c", {{"name", "C"}}, 2)})));
    EXPECT_EQ(await(db->applyCheckpoint(checkpoint(3, 2))), ApplyResult::Held);
    EXPECT_EQ(count("items"), 2); // nothing applied

    for (auto t = await(db->getNextCrudTransaction()); t; t = await(db->getNextCrudTransaction()))
        await(t->complete());
    EXPECT_EQ(await(db->applyCheckpoint(checkpoint(3, 2))), ApplyResult::Applied);
    EXPECT_EQ(await(db->get("SELECT qty FROM items WHERE id = 'a'")).value("qty").toInt(), 1);
    EXPECT_FALSE(await(db->getOptional("SELECT id FROM items WHERE id = 'parked'")).has_value());
    EXPECT_TRUE(await(db->getOptional("SELECT id FROM items WHERE id = 'c'")).has_value());
    EXPECT_EQ(count("ps_crud"), 0);
}

TEST_F(DatabaseTest, ChecksumMismatchAppliesNothingAndRemoveDropsRows)
{
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}}, 5)})));
    EXPECT_EQ(await(db->applyCheckpoint(checkpoint(6, 1))), ApplyResult::ChecksumFailed);
    EXPECT_EQ(count("items"), 0);
    EXPECT_EQ(count("ks_oplog"), 0);
    EXPECT_EQ(count("ks_buckets"), 0);

    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}}, 5)})));
    ASSERT_EQ(await(db->applyCheckpoint(checkpoint(5, 1))), ApplyResult::Applied);
    json remove{{"op_id", "2"}, {"op", "REMOVE"}, {"object_type", "items"}, {"object_id", "a"}, {"checksum", 1}};
    await(db->stageData(dataLine("org:1", {remove})));
    EXPECT_EQ(await(db->applyCheckpoint(checkpoint(6, 2))), ApplyResult::Applied);
    EXPECT_EQ(count("items"), 0);
    EXPECT_EQ(count("ps_crud"), 0);
}

TEST_F(DatabaseTest, CheckpointIsHeldUntilItCoversTheWriteCheckpointOfTheLastUpload)
{
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}}, 3)})));
    const QVariantList target{qint64(12)};
    await(db->writeRaw([target](syncdb::Connection &c) { c.exec("UPDATE ks_local SET target_op = ? WHERE id = 1", target); }));
    syncdb::Checkpoint cp = checkpoint(3, 1);
    cp.writeCheckpoint = 11;
    EXPECT_EQ(await(db->applyCheckpoint(cp)), ApplyResult::Held);
    EXPECT_EQ(count("items"), 0);
    cp.writeCheckpoint.reset();
    cp.lastOpId = 11; // without a write checkpoint the op head counts
    EXPECT_EQ(await(db->applyCheckpoint(cp)), ApplyResult::Held);
    cp.writeCheckpoint = 12;
    EXPECT_EQ(await(db->applyCheckpoint(cp)), ApplyResult::Applied);
    EXPECT_EQ(count("items"), 1);
}

TEST_F(DatabaseTest, BucketsNoLongerStreamedGoWithTheirRowsAtAFullCheckpoint)
{
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}}, 3), put(2, "shared", {{"name", "S"}}, 4)})));
    await(db->stageData(dataLine("global", {put(3, "shared", {{"name", "S"}}, 5), put(4, "g", {{"name", "G"}}, 6)})));
    syncdb::Checkpoint first = checkpoint(7, 2);
    first.buckets.push_back({"global", 3, 11, 2});
    ASSERT_EQ(await(db->applyCheckpoint(first)), ApplyResult::Applied);
    ASSERT_EQ(count("items"), 3);

    // Another pharmacy: its own bucket, the global one unchanged.
    await(db->stageData(dataLine("org:2", {put(5, "b", {{"name", "B"}}, 8)})));
    syncdb::Checkpoint second;
    second.lastOpId = 20;
    second.buckets = {{"org:2", 2, 8, 1}, {"global", 3, 11, 2}};
    EXPECT_EQ(await(db->applyCheckpoint(second, 2)), ApplyResult::Applied); // a partial one drops nothing
    EXPECT_EQ(count("items"), 4);
    EXPECT_EQ(await(db->applyCheckpoint(second)), ApplyResult::Applied);
    QStringList ids;
    for (const auto &r : await(db->getAll("SELECT id FROM items ORDER BY id")))
        ids << r.value("id").toString();
    EXPECT_EQ(ids, QStringList({"b", "g", "shared"}));
    EXPECT_EQ(count("ks_buckets WHERE name = 'org:1'"), 0);
    EXPECT_EQ(count("ks_rows WHERE bucket = 'org:1'"), 0);
}

// The stream's client goes away, or the database closes, while a data line is still opening the
// download transaction: the transaction is rolled back and the write lock freed, not left open for
// nobody to finish.
TEST_F(DatabaseTest, AnAbortWhileALineOpensTheDownloadLeavesNothingOpen)
{
    const QByteArray line =
        QByteArray::fromStdString(json{{"data", dataLine("org:1", {put(1, "a", {{"name", "A"}}, 3)})}}.dump());
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "abort");
        bool ended = false, failed = false, closed = false; // failed: depends on the timing
        QCoro::Task<void> opening = downloadLine(db.get(), line, &ended, &failed); // (usually waits for the writer)
        QCoro::Task<void> closeTask = closing ? closeDatabase(db.get(), &closed) : db->abortDownload();
        ASSERT_EVENTUALLY_WITHIN(ended && (!closing || closed), 5000);
        // Either the line fails, or (when its first hop ended before the abort came) the abort rolls
        // back what it opened; a transaction left open would hold every later write.
        ASSERT_FALSE(db->downloadOpen());
        if (closing)
            break;
        EXPECT_EQ(count("items"), 0);
        // The write lock is free and capture is on again.
        await(db->execute("INSERT INTO items (id, name) VALUES ('x', 'X')"));
        EXPECT_EQ(count("ps_crud"), 1);
        // Without an abort the same line opens the transaction, which the checkpoint commits.
        await(db->execute("DELETE FROM ps_crud"));
        bool plainEnded = false, plainFailed = false;
        await(downloadLine(db.get(), line, &plainEnded, &plainFailed));
        EXPECT_FALSE(plainFailed);
        EXPECT_TRUE(db->downloadOpen());
        await(db->abortDownload());
    }
}

// A bucket too large to go inside the apply is only marked by it; its rows then go in short steps in
// the background, and the tables are heard of once, when the last of them is gone.
TEST_F(DatabaseTest, ADroppedBucketGoesInStepsInTheBackgroundAndItsTablesAreHeardOfOnce)
{
    syncdb::BucketDrops &drops = syncdb::BucketDrops::of(*db);
    drops.setAtOnceRows(0);
    drops.setStepMs(0);
    // More rows than a step deletes at once.
    std::vector<json> ops;
    std::vector<std::string> ids;
    for (int k = 0; k < 2 * syncdb::BucketDrops::kChunkRows + 1; ++k)
        ids.push_back("r" + std::to_string(k));
    for (const std::string &id : ids)
        ops.push_back(put(int(ops.size()) + 1, id.c_str(), {{"name", id}}, 1));
    await(db->stageData(dataLine("org:1", ops)));
    ASSERT_EQ(await(db->applyCheckpoint(checkpoint(quint32(ops.size()), qint64(ops.size())))), ApplyResult::Applied);
    int heard = 0, steps = 0;
    bool more = true;
    QObject::connect(db.get(), &syncdb::Database::tablesChanged, [&](const QSet<QString> &t) { heard += t.contains("items"); });
    QObject::connect(&drops, &syncdb::BucketDrops::stepped, [&](double, bool stillMore) {
        ++steps;
        more = stillMore;
    });
    syncdb::Checkpoint none;
    none.lastOpId = 10;
    ASSERT_EQ(await(db->applyCheckpoint(none)), ApplyResult::Applied);
    // The apply only marks the drop: its rows are there, unless the steps (run by the event loop the
    // wait turns) have begun already; the steps' count below says they deleted them.
    const qint64 afterApply = count("items");
    EXPECT_TRUE(afterApply == qint64(ops.size()) || steps > 0) << "the apply only marks the drop: " << afterApply;
    ASSERT_EVENTUALLY(!more);
    EXPECT_EQ(count("items"), 0);
    EXPECT_EQ(count("ks_rows"), 0);
    EXPECT_EQ(count("ks_dropping"), 0);
    EXPECT_GE(steps, 4);
    EXPECT_EQ(heard, 1);
    // The steps' commits do not wait for the disk; every write after them does again.
    int synchronous = -1;
    await(db->writeRaw([&synchronous](syncdb::Connection &c) { synchronous = c.query("PRAGMA synchronous").first().first().toInt(); }));
    EXPECT_EQ(synchronous, 2) << "FULL";
}

// A row of a bucket whose drop is under way written here before the step that deletes it: its
// server image goes with it, so that the next checkpoint, the write uploaded, does not bring it back.
TEST_F(DatabaseTest, ARowWrittenHereWhileItsBucketIsDroppedStaysGoneAfterTheNextCheckpoint)
{
    syncdb::BucketDrops &drops = syncdb::BucketDrops::of(*db);
    drops.setAtOnceRows(0);
    drops.setStepMs(0);
    drops.setInBackground(false);
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}}, 1), put(2, "b", {{"name", "B"}}, 2)})));
    await(db->stageData(dataLine("global", {put(3, "g", {{"name", "G"}}, 4)})));
    syncdb::Checkpoint both = checkpoint(3, 2);
    both.buckets.push_back({"global", 3, 4, 1});
    ASSERT_EQ(await(db->applyCheckpoint(both)), ApplyResult::Applied);
    syncdb::Checkpoint global;
    global.lastOpId = 20;
    global.buckets = {{"global", 3, 4, 1}};
    ASSERT_EQ(await(db->applyCheckpoint(global)), ApplyResult::Applied);
    ASSERT_EQ(count("items"), 3) << "the apply only marks the drop";
    await(db->execute("UPDATE items SET name = 'B here' WHERE id = 'b'"));
    while (await(drops.step())) {
    }
    EXPECT_EQ(count("items"), 1);
    for (auto t = await(db->getNextCrudTransaction()); t; t = await(db->getNextCrudTransaction()))
        await(t->complete());
    ASSERT_EQ(await(db->applyCheckpoint(global)), ApplyResult::Applied);
    QStringList ids;
    for (const auto &r : await(db->getAll("SELECT id FROM items ORDER BY id")))
        ids << r.value("id").toString();
    EXPECT_EQ(ids, QStringList({"g"}));
}

// The same bucket streamed again, straight into the tables, before its drop ended: the rest of the
// drop is done in the transaction that brings its rows back, and the rows it brings stay.
TEST_F(DatabaseTest, ABucketStreamedStraightIntoTheTablesWhileItsDropIsUnderWayKeepsWhatItBrings)
{
    syncdb::BucketDrops &drops = syncdb::BucketDrops::of(*db);
    drops.setAtOnceRows(0);
    drops.setInBackground(false);
    await(db->stageData(dataLine("org:1", {put(1, "a", {{"name", "A"}}, 1), put(2, "b", {{"name", "B"}}, 2)})));
    ASSERT_EQ(await(db->applyCheckpoint(checkpoint(3, 2))), ApplyResult::Applied);
    syncdb::Checkpoint none;
    none.lastOpId = 10;
    ASSERT_EQ(await(db->applyCheckpoint(none)), ApplyResult::Applied);
    ASSERT_EQ(count("ks_dropping"), 1);
    const QByteArray line = QByteArray::fromStdString(
        json{{"data", dataLine("org:1", {put(3, "a", {{"name", "A again"}}, 4), put(4, "c", {{"name", "C"}}, 5)})}}.dump());
    bool ended = false, failed = false;
    await(downloadLine(db.get(), line, &ended, &failed));
    ASSERT_FALSE(failed);
    ASSERT_TRUE(db->downloadOpen());
    ASSERT_EQ(await(db->completeCheckpoint(checkpoint(9, 2))), ApplyResult::Applied);
    EXPECT_EQ(await(db->getAll("SELECT id, name FROM items ORDER BY id")).size(), 2);
    EXPECT_EQ(await(db->get("SELECT name FROM items WHERE id = 'a'")).value("name").toString(), QStringLiteral("A again"));
    EXPECT_EQ(count("ks_dropping"), 0);
    EXPECT_FALSE(await(drops.step()));
    EXPECT_EQ(count("items"), 2);
}

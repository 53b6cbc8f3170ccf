#include "support/eventually.h"
#include "support/slow_query.h"
#include "syncdb_fixture.h"

#include <syncdb/heap_tidy.h>

#include <QElapsedTimer>

using namespace syncdb_test;
using syncdb::ReadLane;
using syncdb::Rows;

// A point lookup has a reader of its own: it answers at once while a long live query re-runs on
// another reader, and with a single reader it waits behind it.
TEST_F(DatabaseTest, ALookupIsAnsweredWhileALongLiveQueryRuns)
{
    struct Case {
        int readers;
        ReadLane lane;
        bool answersAtOnce;
    };
    const std::vector<Case> cases = {
        {3, ReadLane::lookup, true},
        {2, ReadLane::lookup, true},
        {4, ReadLane::lookup, true},
        // A general read beside the live query: the second general reader serves it.
        {3, ReadLane::general, true},
        // Everything shares the one reader.
        {1, ReadLane::lookup, false},
    };
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('p1', 'Panadol', 5)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.readers << " readers, lane " << int(c.lane));
        await(db->close());
        db->setReaderCount(c.readers);
        await(db->open(path, kKey, smallSchema()));
        ASSERT_EQ(db->readerCount(), c.readers);
        const QString slow = slowQuery(*db, 2000);

        QObject owner;
        bool delivered = false;
        syncdb::Watch *live = db->watch(slow, {}, {QStringList{QStringLiteral("items")}, 0}, &owner);
        QObject::connect(live, &syncdb::Watch::results, &owner, [&delivered](const Rows &) { delivered = true; });
        // The live query's first run is under way once the event loop has started it.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        ASSERT_FALSE(delivered);

        const Rows rows = await(db->getAll("SELECT name, qty FROM items WHERE id = ?", {"p1"}, c.lane));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value("qty").toInt(), 5);
        if (c.answersAtOnce) {
            EXPECT_FALSE(delivered) << "the lookup waited for the live query";
        } else {
            EXPECT_TRUE(delivered);
        }
        ASSERT_EVENTUALLY(delivered);
    }
}

namespace {

QCoro::Task<void> readNoting(syncdb::Database &db, QString sql, ReadLane lane, QString name, QStringList *order)
{
    const QVariantList noParams;
    co_await db.getAll(sql, noParams, lane);
    order->append(name);
}

} // namespace

// A read of the later lane gives way on its reader to the reads asked after it while it waited
// (with one reader, and with one beside the lookups' own); with nothing else queued it runs at once.
TEST_F(DatabaseTest, ALaterReadGivesWayToTheReadsAskedAfterIt)
{
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('p1', 'Panadol', 5)"));
    const QString one = QStringLiteral("SELECT name FROM items WHERE id = 'p1'");
    for (const int readers : {1, 2}) {
        SCOPED_TRACE(testing::Message() << readers << " readers");
        await(db->close());
        db->setReaderCount(readers);
        await(db->open(path, kKey, smallSchema()));
        QStringList order;
        QCoro::Task<void> busy = readNoting(*db, slowQuery(*db, 300), ReadLane::general, "busy", &order);
        QCoro::Task<void> later = readNoting(*db, one, ReadLane::later, "later", &order);
        QCoro::Task<void> first = readNoting(*db, one, ReadLane::general, "general", &order);
        QCoro::Task<void> second = readNoting(*db, one, ReadLane::general, "general again", &order);
        awaitTask(std::move(busy));
        awaitTask(std::move(later));
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        EXPECT_EQ(order, (QStringList{"busy", "general", "general again", "later"}));
        order.clear();
        awaitTask(readNoting(*db, one, ReadLane::later, "alone", &order));
        EXPECT_EQ(order, QStringList{"alone"});
    }
}

TEST_F(DatabaseTest, TheReaderCountIsKeptWithinItsBounds)
{
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}};
    for (const auto &[asked, kept] : cases) {
        db->setReaderCount(asked);
        EXPECT_EQ(db->readerCount(), kept) << asked;
    }
}

namespace {

// How a read started in the background ended.
struct Ending {
    bool done = false;
    bool cancelled = false;
    qsizetype rows = -1;
};

QCoro::Task<void> readInBackground(syncdb::Database &db, QString sql, syncdb::ReadCancel cancel, Ending *out)
{
    const QVariantList noParams;
    try {
        const Rows rows = co_await db.getAll(sql, noParams, cancel);
        out->rows = rows.size();
    } catch (const syncdb::ReadCancelled &) {
        out->cancelled = true;
    }
    out->done = true;
}

} // namespace

// A read its owner no longer wants stops: the running one at its next progress check, the one
// queued behind it without running at all. The reader then serves the next reads whole: the hook
// went with its read.
TEST_F(DatabaseTest, ACancelledReadStopsWhereItIsAndTheReaderGoesOn)
{
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('p1', 'Panadol', 5)"));
    await(db->close());
    db->setReaderCount(1);
    await(db->open(path, kKey, smallSchema()));
    const int slowMs = 3000 * kaveloTimeScale();
    const QString slow = slowQuery(*db, slowMs);

    syncdb::ReadCancel first, second;
    Ending running, queued;
    QElapsedTimer t;
    t.start();
    QCoro::Task<void> a = readInBackground(*db, slow, first, &running);
    QCoro::Task<void> b = readInBackground(*db, slow, second, &queued);
    // The first read is under way on the only reader; the second waits behind it.
    QTest::qWait(100);
    ASSERT_FALSE(running.done);
    second.cancel();
    first.cancel();
    ASSERT_EVENTUALLY(running.done && queued.done);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    EXPECT_TRUE(running.cancelled);
    EXPECT_TRUE(queued.cancelled);
    // Had either run to its end, the two would have taken twice the slow read's time.
    EXPECT_LT(ms, slowMs / 2.0);

    // The same reader answers whole reads afterwards, a long one with a hook of its own among them.
    const Rows rows = await(db->getAll("SELECT name FROM items WHERE id = ?", {"p1"}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("name").toString(), "Panadol");
    Ending whole;
    awaitTask(readInBackground(*db, slowQuery(*db, 100), syncdb::ReadCancel(), &whole));
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.rows, 1);

    // A hook cancelled before the read is asked for ends it at once.
    syncdb::ReadCancel early;
    early.cancel();
    EXPECT_THROW(await(db->getAll("SELECT 1", {}, early)), syncdb::ReadCancelled);
    awaitTask(std::move(a));
    awaitTask(std::move(b));
}

// Each read has its own hook: cancelling one stops it alone, not another running beside it on
// another reader.
TEST_F(DatabaseTest, ACancelStopsItsOwnReadAlone)
{
    await(db->close());
    db->setReaderCount(3);
    await(db->open(path, kKey, smallSchema()));
    const QString slow = slowQuery(*db, 3000 * kaveloTimeScale());
    const QString shorter = slowQuery(*db, 400);
    syncdb::ReadCancel stopped, kept;
    Ending stoppedEnd, keptEnd;
    QCoro::Task<void> a = readInBackground(*db, slow, stopped, &stoppedEnd);
    QCoro::Task<void> b = readInBackground(*db, shorter, kept, &keptEnd);
    QTest::qWait(50);
    stopped.cancel();
    ASSERT_EVENTUALLY(stoppedEnd.done && keptEnd.done);
    EXPECT_TRUE(stoppedEnd.cancelled);
    EXPECT_FALSE(keptEnd.cancelled);
    EXPECT_EQ(keptEnd.rows, 1);
    awaitTask(std::move(a));
    awaitTask(std::move(b));
}

// A grid read gives the cells of getAll's rows in the statement's column order; a short text that
// repeats down a column is one shared string, a long one is shared only with the same text right
// above it and read afresh further down, nulls stay null.
TEST_F(DatabaseTest, AGridReadHoldsTheRowsCellsInColumnOrder)
{
    const QString longName = QString(40, QLatin1Char('x'));
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('p1', 'Panadol', 5), ('p2', 'Panadol', 2.5), ('p3', ?, NULL), "
                      "('p4', ?, 7), ('p5', 'Aspirin', 1), ('p6', ?, 3)",
                      {longName, longName, longName}));
    const QString sql = QStringLiteral("SELECT qty, name, id FROM items ORDER BY id");
    const syncdb::RowGrid grid = await(db->getGrid(sql));
    const Rows rows = await(db->getAll(sql));
    ASSERT_EQ(grid.columns, (QStringList{"qty", "name", "id"}));
    ASSERT_EQ(grid.rowCount(), rows.size());
    for (qsizetype r = 0; r < grid.rowCount(); ++r)
        for (const QString &name : grid.columns) {
            const QVariant &cell = grid.at(r, grid.column(name));
            EXPECT_EQ(cell, rows.at(r).value(name)) << r << " " << qPrintable(name);
            EXPECT_EQ(cell.typeId(), rows.at(r).value(name).typeId()) << r << " " << qPrintable(name);
        }
    EXPECT_TRUE(grid.at(2, grid.column("qty")).isNull());
    EXPECT_EQ(grid.at(1, grid.column("qty")).toDouble(), 2.5);
    const int name = grid.column("name");
    EXPECT_TRUE(grid.at(0, name).toString().isSharedWith(grid.at(1, name).toString()));
    EXPECT_TRUE(grid.at(2, name).toString().isSharedWith(grid.at(3, name).toString()));
    EXPECT_EQ(grid.at(5, name).toString(), longName);
    EXPECT_FALSE(grid.at(3, name).toString().isSharedWith(grid.at(5, name).toString()));
    EXPECT_EQ(grid.column("missing"), -1);
    EXPECT_FALSE(grid.at(0, -1).isValid());

    const syncdb::RowGrid none = await(db->getGrid("SELECT id, name FROM items WHERE id = ?", {"absent"}));
    EXPECT_EQ(none.columns, (QStringList{"id", "name"}));
    EXPECT_EQ(none.rowCount(), 0);
}

// A reader that read a large grid tidies its heap once it is freed, between reads: the reads after
// it are answered as before, a second call finds nothing due, and a database destroyed after its
// large read is left out.
TEST_F(DatabaseTest, AReaderTidiesItsHeapAfterALargeGridBetweenReads)
{
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                           "SELECT i, 'row ' || i AS label FROM n");
    const int large = 1 << 17; // two cells a row
    syncdb::RowGrid grid = await(db->getGrid(numbers, {large}));
    ASSERT_EQ(grid.rowCount(), large);
    EXPECT_EQ(grid.at(large - 1, 1).toString(), QStringLiteral("row %1").arg(large));
    grid = {};
    syncdb::tidyReadersAfterLargeGrids();
    syncdb::tidyReadersAfterLargeGrids();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(await(db->getGrid(numbers, {3})).rowCount(), 3);

    EXPECT_EQ(await(db->getGrid(numbers, {large})).rowCount(), large);
    await(db->close());
    db.reset();
    syncdb::tidyReadersAfterLargeGrids();
}

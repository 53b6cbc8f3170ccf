#include "support/eventually.h"
#include "support/slow_query.h"
#include "syncdb_fixture.h"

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

        QElapsedTimer t;
        t.start();
        const Rows rows = await(db->getAll("SELECT name, qty FROM items WHERE id = ?", {"p1"}, c.lane));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value("qty").toInt(), 5);
        if (c.answersAtOnce) {
            EXPECT_FALSE(delivered) << "the lookup waited for the live query";
            EXPECT_LT(ms, 16.0 * kaveloTimeScale());
        } else {
            EXPECT_TRUE(delivered);
        }
        ASSERT_EVENTUALLY(delivered);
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

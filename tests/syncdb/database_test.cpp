/*
 * Runs SQL through the database and checks what it leaves behind: rows, entries of the upload
 * queue in ps_crud, results sent to watches and bytes on disk. Writes made with execute and
 * writeTransaction are followed into the queue, which is read back as text or through
 * getNextCrudTransaction. The tests on the log use writeRaw instead, where the body has the
 * connection itself and issues its own BEGIN and COMMIT. Several tests close the database and open
 * the same path again to show what lasts.
 */
#include "support/eventually.h"
#include "syncdb_fixture.h"
#include <QFileInfo>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace syncdb_test;
using syncdb::Rows;
using syncdb::SqliteException;
using syncdb::WriteContext;

// The cases run on one database in the order listed, and the later ones need the rows of the
// earlier: the updates work on a1 and the delete on a2. A case put between them must leave those
// two rows as they are.
TEST_F(DatabaseTest, CaptureTable)
{
    struct Case {
        const char *sql;
        QVariantList params;
        QStringList expected; // ps_crud data added by the statement
    };
    // An insert queues every column, with null for those it was not given. An update queues the
    // columns whose value differs: setting qty from 2 to 3 and name to itself sends qty alone. An
    // update that changes nothing still queues an entry, with empty data. A row put into
    // powersync_crud goes straight to the queue with the op and type it names.
    const std::vector<Case> cases = {
        {"INSERT INTO items(id, name, qty, price) VALUES (?, ?, ?, ?)", {"a1", QString::fromUtf8("باراسيتامول"), 2, 2.0},
         {QString::fromUtf8(R"({"op":"PUT","type":"items","id":"a1","data":{"name":"باراسيتامول","qty":2,"price":2.0}})")}},
        {"INSERT INTO items(id, name) VALUES ('a2', 'x')", {},
         {R"({"op":"PUT","type":"items","id":"a2","data":{"name":"x","qty":null,"price":null}})"}},
        {"UPDATE items SET qty = 3, name = name WHERE id = 'a1'", {},
         {R"({"op":"PATCH","type":"items","id":"a1","data":{"qty":3}})"}},
        {"UPDATE items SET qty = qty WHERE id = 'a1'", {}, {R"({"op":"PATCH","type":"items","id":"a1","data":{}})"}},
        {"UPDATE items SET price = 1.5 WHERE id = 'a1'", {}, {R"({"op":"PATCH","type":"items","id":"a1","data":{"price":1.5}})"}},
        {"DELETE FROM items WHERE id = 'a2'", {}, {R"({"op":"DELETE","type":"items","id":"a2"})"}},
        {"INSERT INTO local_cache(id, value) VALUES ('l1', 'v')", {}, {}},
        {"INSERT INTO powersync_crud(op, id, type, data) VALUES ('PATCH', 'n9', 'notes', json_object('body', 'b'))", {},
         {R"({"op":"PATCH","type":"notes","id":"n9","data":{"body":"b"}})"}},
        {"INSERT INTO powersync_crud(op, id, type) VALUES ('DELETE', 'n8', 'notes')", {},
         {R"({"op":"DELETE","type":"notes","id":"n8"})"}},
    };
    for (const Case &c : cases) {
        const QStringList before = crudData();
        await(db->execute(QString::fromUtf8(c.sql), c.params));
        const QStringList after = crudData();
        // The queue only grows here, so the entries past its old length are those of this
        // statement. After two earlier entries mid(2) starts at the third; for local_cache nothing
        // is past the old length and the list is empty.
        EXPECT_EQ(after.mid(before.size()), c.expected) << c.sql;
    }
    // The queue entry never touched a row.
    EXPECT_EQ(count("notes"), 0);
    // The local row was written although its insert queued nothing.
    EXPECT_EQ(count("local_cache"), 1);
}

// The refusal goes by the value and not by the column being named: 'a' to 'b' throws, 'a' to 'a'
// passes. The second refused update also sets name, and the name is still x afterwards, so a
// refused statement changes none of its columns.
TEST_F(DatabaseTest, ChangingTheIdIsRefused)
{
    await(db->execute("INSERT INTO items(id, name) VALUES ('a', 'x')"));
    EXPECT_THROW(await(db->execute("UPDATE items SET id = 'b' WHERE id = 'a'")), SqliteException);
    EXPECT_THROW(await(db->execute("UPDATE items SET name = 'y', id = 'b' WHERE id = 'a'")), SqliteException);
    EXPECT_EQ(await(db->get("SELECT id, name FROM items")).value("name").toString(), "x");
    // Setting the id it has, or other columns only, passes.
    await(db->execute("UPDATE items SET id = 'a', name = 'z' WHERE id = 'a'"));
    EXPECT_EQ(await(db->get("SELECT id, name FROM items")).value("name").toString(), "z");
    EXPECT_EQ(await(db->get("SELECT id FROM items")).value("id").toString(), "a");
}

// Two statements in one transaction come back as one upload transaction with its entries in the
// order they were written, while the later update by execute forms one of its own. Two tables are
// used to show that the grouping goes by transaction and not by table.
TEST_F(DatabaseTest, WriteTransactionIsOneUploadTransaction)
{
    await(db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute("INSERT INTO items(id, name) VALUES ('a', 'x')");
        co_await tx.execute("INSERT INTO notes(id, body) VALUES ('n', 'y')");
        // Reads inside the transaction see its own writes.
        auto row = co_await tx.get("SELECT count(*) AS n FROM items");
        EXPECT_EQ(row.value("n").toInt(), 1);
    }));
    await(db->execute("UPDATE items SET name = 'z'"));

    auto first = await(db->getNextCrudTransaction());
    ASSERT_TRUE(first.has_value());
    // Stops the test on a wrong size, because the next lines index the first two entries.
    ASSERT_EQ(first->crud.size(), 2u);
    EXPECT_EQ(first->crud[0].op, "PUT");
    EXPECT_EQ(first->crud[0].table, "items");
    EXPECT_EQ(first->crud[1].table, "notes");
    EXPECT_EQ(first->crud[1].id, "n");
    EXPECT_EQ(first->crud[1].opData->dump(), R"({"body":"y"})");
    // The next call gives no position to read from, so it starts at the oldest entry still queued.
    // Without this step it would return the same transaction again.
    await(first->complete());

    auto second = await(db->getNextCrudTransaction());
    ASSERT_TRUE(second.has_value());
    EXPECT_GT(second->transactionId, first->transactionId);
    ASSERT_EQ(second->crud.size(), 1u);
    EXPECT_EQ(second->crud[0].op, "PATCH");
    await(second->complete());
    EXPECT_FALSE(await(db->getNextCrudTransaction()).has_value());

    // The queue keeps its sequence after it empties: ids are never reused.
    await(db->execute("INSERT INTO notes(id, body) VALUES ('m', 'q')"));
    auto third = await(db->getNextCrudTransaction());
    ASSERT_TRUE(third.has_value());
    // SQLite keeps the highest id of an AUTOINCREMENT table in sqlite_sequence, and deleting the
    // rows leaves that record in place. In a new queue the first transaction takes client ids 1
    // and 2, the update 3, and this insert 4, though the first three entries are gone by then.
    EXPECT_GT(third->crud[0].clientId, second->crud[0].clientId);
    EXPECT_GT(third->transactionId, second->transactionId);
    EXPECT_EQ(await(db->get("SELECT seq FROM sqlite_sequence WHERE name = 'ps_crud'")).value("seq").toLongLong(),
              third->crud[0].clientId);
}

// Each failure comes after an insert that succeeded, so the empty tables prove a rollback and not
// just that nothing was written. The queue entry belongs to the same transaction as its row, and
// both must vanish together. The exception has to arrive with its own type and text, as a caller
// may tell failures apart by them.
TEST_F(DatabaseTest, ThrowingBodyRollsBackAndReachesTheCaller)
{
    try {
        await(db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
            co_await tx.execute("INSERT INTO items(id, name) VALUES ('a', 'x')");
            throw std::runtime_error("stop");
        }));
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "stop");
    }
    EXPECT_EQ(count("items"), 0);
    EXPECT_EQ(count("ps_crud"), 0);
    // A failing statement rolls back too, and the next transaction works.
    EXPECT_THROW(await(db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
                     co_await tx.execute("INSERT INTO items(id, name) VALUES ('b', 'x')");
                     co_await tx.execute("INSERT INTO missing_table VALUES (1)");
                 })),
                 SqliteException);
    EXPECT_EQ(count("items"), 0);
    await(db->execute("INSERT INTO items(id, name) VALUES ('c', 'x')"));
    // Counts the entry of 'c' alone; an entry left over from 'a' or 'b' would make it more.
    EXPECT_EQ(count("ps_crud"), 1);
}

// All three transactions are started before the first is awaited, so they compete for the writer.
// Each body can be suspended at its two inserts, between its "+" and "-" marks. If another could
// start in that gap, the list would begin with "a+", "b+" and the queue groups might no longer
// hold two entries each.
TEST_F(DatabaseTest, WriteTransactionsRunOneAfterAnother)
{
    QStringList order;
    auto body = [&order](QString tag) {
        return [&order, tag](WriteContext &tx) -> QCoro::Task<void> {
            order << tag + "+";
            const QVariantList params{tag};
            co_await tx.execute("INSERT INTO notes(id, body) VALUES (uuid(), ?)", params);
            co_await tx.execute("INSERT INTO notes(id, body) VALUES (uuid(), ?)", params);
            order << tag + "-";
        };
    };
    auto a = db->writeTransaction(body("a"));
    auto b = db->writeTransaction(body("b"));
    auto c = db->writeTransaction(body("c"));
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    EXPECT_EQ(order, QStringList({"a+", "a-", "b+", "b-", "c+", "c-"}));
    const Rows groups = await(db->getAll("SELECT tx_id, count(*) AS n FROM ps_crud GROUP BY tx_id"));
    ASSERT_EQ(groups.size(), 3);
    for (const auto &g : groups)
        EXPECT_EQ(g.value("n").toInt(), 2);
}

// A write that waits for the lock while the database closes fails with the database closed, and the
// close ends after it: a database destroyed the moment its close ends leaves no write waiting for ever.
TEST_F(DatabaseTest, AWriteWaitingWhileTheDatabaseClosesFailsBeforeTheCloseEnds)
{
    // A QCoro task runs at once up to its first suspension, so the order of the calls sets the
    // scene: this transaction takes the writer, the close is asked for next, and the write comes
    // last, while the close is under way. Starting the write earlier would test an ordinary queued
    // write instead.
    auto holding = db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute("INSERT INTO notes(id, body) VALUES (uuid(), 'a')");
        co_await tx.execute("INSERT INTO notes(id, body) VALUES (uuid(), 'b')");
    });
    // Destroys the database in the step right after close() ends, the earliest a caller can. The
    // lambda is kept in a variable because its captures live in the lambda object and not in the
    // coroutine frame; called as a temporary, it would leave the suspended task with a dangling
    // capture.
    auto closeAndDestroy = [this]() -> QCoro::Task<void> {
        co_await db->close();
        db.reset();
    };
    auto closing = closeAndDestroy();
    bool ended = false;
    QString error;
    auto waiting = [&]() -> QCoro::Task<void> {
        try {
            co_await db->execute("INSERT INTO notes(id, body) VALUES (uuid(), 'c')");
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        ended = true;
    };
    auto write = waiting();
    await(std::move(holding));
    await(std::move(closing));
    // The write's own task is not awaited before this check, so the flag can only be set if the
    // write ended by the time the close and the destruction did. Awaiting it here would hide a
    // late end, or hang the test on a write that never ends.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DatabaseTest, ReadsGetOptionalAndParameters)
{
    await(db->execute("INSERT INTO items(id, name, qty, price) VALUES (?, ?, ?, ?)", {"a", "it's", 7, 1.25}));
    const auto row = await(db->get("SELECT * FROM items WHERE name = ?", {"it's"}));
    EXPECT_EQ(row.value("qty").toLongLong(), 7);
    EXPECT_DOUBLE_EQ(row.value("price").toDouble(), 1.25);
    // The two reads differ on an empty result: getOptional gives an empty optional, get throws.
    EXPECT_FALSE(await(db->getOptional("SELECT * FROM items WHERE id = ?", {"zz"})).has_value());
    EXPECT_THROW(await(db->get("SELECT * FROM items WHERE id = ?", {"zz"})), SqliteException);
    // A placeholder without a value is an error. SQLite by itself would treat it as NULL, and the
    // query would quietly find nothing.
    EXPECT_THROW(await(db->getAll("SELECT * FROM items WHERE id = ?")), SqliteException);
    // The reader connection cannot write.
    EXPECT_THROW(await(db->getAll("DELETE FROM items")), SqliteException);
    // The json() argument is embedded as an array and not as a quoted string, and 2.5 keeps its
    // form. A uuid in text has 32 hex digits and 4 hyphens, which makes 36 characters.
    const auto fn = await(db->get("SELECT json_object('a', 1, 'b', json('[1,2.5]'), 'c', 'x') AS j, length(uuid()) AS u"));
    EXPECT_EQ(fn.value("j").toString(), R"({"a":1,"b":[1,2.5],"c":"x"})");
    EXPECT_EQ(fn.value("u").toInt(), 36);
}

// An id list bound as one text: each entry between two unit separators, tested per row.
TEST_F(DatabaseTest, InListMatchesWholeEntriesOnly)
{
    for (const char *id : {"a", "ab", "b", "c"})
        await(db->execute("INSERT INTO items(id, name, qty, price) VALUES (?, 'x', 1, 1)", {QString(id)}));
    const QChar sep(0x1F);
    struct Case {
        QString list;
        QStringList ids;
    };
    // The first list names ab and c while rows a and b exist too, so a plain substring test would
    // wrongly return all four. Two separators in a row add no match, an empty list matches no row,
    // and a text without separators is one whole entry.
    for (const Case &c : {Case{sep + QStringLiteral("ab") + sep + QStringLiteral("c") + sep, {"ab", "c"}},
                          Case{sep + QStringLiteral("a") + sep + sep, {"a"}}, Case{QString(), {}},
                          Case{QStringLiteral("b"), {"b"}}}) {
        QStringList got;
        for (const auto &r : await(db->getAll("SELECT id FROM items WHERE ks_in_list(?, id) ORDER BY id", {c.list})))
            got << r.value("id").toString();
        EXPECT_EQ(got, c.ids) << c.list.toStdString();
    }
    EXPECT_EQ(await(db->get("SELECT ks_in_list('x', NULL) AS n")).value("n").toInt(), 0);
}

// The byte matches the searches use in place of LIKE agree with LIKE on folded text, and
// ks_contains_lower with lower() over mixed-case and non-ASCII codes; '%' and '_' are plain bytes.
TEST_F(DatabaseTest, ContainsAndStartsWithMatchBytesAsLikeDoes)
{
    struct Case {
        QString text;
        QString term;
        int contains;
        int startsWith;
        int containsLower;
    };
    // The term "اكس" begins the second word of its text, so it is contained but does not start it,
    // while "بان" does both. "abc" is found in "ABC-12" only by the variant that folds the text.
    // An empty term matches every way, and an empty text does not contain "a".
    for (const Case &c : {Case{"بانادول اكسترا", "اكس", 1, 0, 1}, Case{"بانادول", "بان", 1, 1, 1},
                          Case{"panadol 50%", "50%", 1, 0, 1}, Case{"panadol 500", "5_0", 0, 0, 0},
                          Case{"ABC-12", "abc", 0, 0, 1}, Case{"ÖZEL-7", "özel", 0, 0, 1},
                          Case{"x", "", 1, 1, 1}, Case{"", "a", 0, 0, 0}}) {
        const auto r = await(db->get("SELECT ks_contains(?1, ?2) AS c, ks_starts_with(?1, ?2) AS s, "
                                     "ks_contains_lower(?1, ?2) AS l, (lower(?1) LIKE '%' || ?2 || '%') AS k",
                                     {c.text, c.term}));
        EXPECT_EQ(r.value("c").toInt(), c.contains) << c.text.toStdString() << " / " << c.term.toStdString();
        EXPECT_EQ(r.value("s").toInt(), c.startsWith) << c.text.toStdString() << " / " << c.term.toStdString();
        EXPECT_EQ(r.value("l").toInt(), c.containsLower) << c.text.toStdString() << " / " << c.term.toStdString();
        // Terms with a wildcard are kept out of the comparison with LIKE, where they mean
        // something else: '5_0' matches "panadol 500" there, since '_' takes any character, and
        // would give 1 against the 0 expected of a byte match.
        if (!c.term.contains('%') && !c.term.contains('_')) {
            EXPECT_EQ(r.value("k").toInt(), c.containsLower) << c.text.toStdString();
        }
    }
    // NULL is tested inside the SQL because toInt() turns a null value into 0, which would look
    // the same as "no match". Each test gives 1, so the sum is 3 only if all three functions pass
    // NULL on.
    const auto nulls = await(db->get("SELECT ks_contains(NULL, 'a') IS NULL AS c, ks_starts_with(NULL, 'a') IS NULL AS s, "
                                     "ks_contains_lower(NULL, 'a') IS NULL AS l"));
    EXPECT_EQ(nulls.value("c").toInt() + nulls.value("s").toInt() + nulls.value("l").toInt(), 3);
}

// lower() folds ASCII and other text alike, keeps NULL and gives numbers as text; a row read back
// keeps every column by name, the last of a name given twice.
TEST_F(DatabaseTest, LowerFoldsEveryTextAndRowsKeepTheirColumnsByName)
{
    // The built-in lower() of SQLite folds ASCII letters only, so 'ÖZEL Ab' tells whether the
    // wider folding is in force on this connection.
    const auto r = await(db->get("SELECT lower('Cancelled') AS a, lower('return') AS b, lower('ÖZEL Ab') AS c, lower(12) AS d, "
                                 "typeof(lower(12)) AS e, lower(NULL) IS NULL AS f, lower('') AS g, "
                                 "1 AS z, 2 AS y, 3 AS y"));
    EXPECT_EQ(r.value("a").toString(), "cancelled");
    EXPECT_EQ(r.value("b").toString(), "return");
    EXPECT_EQ(r.value("c").toString(), QString::fromUtf8("özel ab"));
    EXPECT_EQ(r.value("d").toString(), "12");
    EXPECT_EQ(r.value("e").toString(), "text");
    EXPECT_EQ(r.value("f").toInt(), 1);
    EXPECT_EQ(r.value("g").toString(), "");
    EXPECT_EQ(r.value("z").toInt(), 1);
    EXPECT_EQ(r.value("y").toInt(), 3);
    // Ten columns are selected under nine names: a to g, z, and y twice. The second y replaces the
    // first, which leaves nine entries and the value 3.
    EXPECT_EQ(r.size(), 9);
}

// A write that fills the log past the checkpoint size returns before the log is moved; the pages
// reach the database file right after it, off the commit.
TEST_F(DatabaseTest, AWriteThatFillsTheLogIsMovedIntoTheFileAfterItsCommit)
{
    // In write-ahead mode a commit goes to the "-wal" file, and the database file grows when the
    // pages are moved over. Its size before the write is the base for seeing that move.
    const qint64 before = QFileInfo(path).size();
    await(db->writeRaw([](syncdb::Connection &c) {
        c.exec(QStringLiteral("BEGIN"));
        QList<QVariantList> rows;
        for (int i = 0; i < 6000; ++i)
            rows.append({QStringLiteral("row-%1").arg(i), QString(600, QChar('x' + i % 3)), i, 1.0});
        c.executeMany(QStringLiteral("INSERT INTO items(id, name, qty, price) VALUES (?, ?, ?, ?)"), rows);
        c.exec(QStringLiteral("COMMIT"));
    }));
    const qint64 logged = QFileInfo(path + QStringLiteral("-wal")).size();
    EXPECT_GT(logged, qint64(syncdb::Connection::kCheckpointPages) * 1024);
    // The move happens after the awaited write has returned, so the size is polled and not read
    // once. The names alone take 6000 x 600 = 3,600,000 bytes, more than the 3,145,728 asked for.
    ASSERT_EVENTUALLY(QFileInfo(path).size() >= before + 3 * 1024 * 1024);
    EXPECT_EQ(count(QStringLiteral("items")), 6000);
}

// The log's writes are gathered before they reach the file. A transaction far larger than the
// writer's cache reads its own pages back from the log before it commits; one rolled back leaves
// nothing; each commit is read whole by the other connection right after it and after a reopen.
TEST_F(DatabaseTest, TransactionsLargerThanTheCacheReadBackTheirOwnLoggedPages)
{
    constexpr int kRows = 3000;
    // Each value depends on the round, so rows left from another round would change the sums. In
    // round 1 row 0 gets qty 1 and a name of 600 times "b"; in round 2 the same row gets 2 and
    // "c". The ids are the same in every round, so the rows are replaced and the count stays at
    // 3000.
    const auto fill = [](syncdb::Connection &c, int round) {
        QList<QVariantList> rows;
        for (int i = 0; i < kRows; ++i)
            rows.append({QStringLiteral("row-%1").arg(i), QString(600, QChar('a' + (round + i) % 26)), i + round, 1.0});
        c.executeMany(QStringLiteral("INSERT OR REPLACE INTO items(id, name, qty, price) VALUES (?, ?, ?, ?)"), rows);
    };
    // total() gives 0.0 on an empty table where sum() would give NULL, so the read after the
    // rollback needs no special case. unicode() takes the code of the first character, which
    // stands for the whole name as all its characters are equal.
    const QString sums = QStringLiteral("SELECT count(*) AS n, total(qty) AS q, total(unicode(name)) AS u FROM items");
    const auto expected = [](int round) {
        double q = 0, u = 0;
        for (int i = 0; i < kRows; ++i) {
            q += i + round;
            u += 'a' + (round + i) % 26;
        }
        // Comparing these doubles with == is exact: they are sums of whole numbers far below 2^53.
        // For round 1 the quantities add up to 4,498,500 + 3,000 = 4,501,500.
        return std::make_pair(q, u);
    };
    struct Seen {
        qint64 n = 0;
        double q = 0, u = 0;
    };
    const auto seen = [](const syncdb::Row &r) {
        return Seen{r.value("n").toLongLong(), r.value("q").toDouble(), r.value("u").toDouble()};
    };
    Seen inside, afterRollback;
    await(db->writeRaw([&](syncdb::Connection &c) {
        // Twenty pages cannot hold the 1.8 million bytes of names, even at SQLite's largest page
        // size of 64 KiB. Changed pages must therefore spill to the log before the commit, and the
        // sums taken inside the transaction read them back from there.
        c.exec(QStringLiteral("PRAGMA cache_size = 20"));
        c.exec(QStringLiteral("BEGIN"));
        fill(c, 1);
        inside = seen(c.query(sums).value(0));
        c.exec(QStringLiteral("ROLLBACK"));
        afterRollback = seen(c.query(sums).value(0));
    }));
    EXPECT_EQ(inside.n, kRows);
    EXPECT_EQ(std::make_pair(inside.q, inside.u), expected(1));
    EXPECT_EQ(afterRollback.n, 0);
    EXPECT_EQ(count(QStringLiteral("items")), 0);

    for (int round = 2; round <= 3; ++round) {
        await(db->writeRaw([&](syncdb::Connection &c) {
            c.exec(QStringLiteral("BEGIN"));
            fill(c, round);
            c.exec(QStringLiteral("COMMIT"));
        }));
        const Seen read = seen(await(db->get(sums)));
        EXPECT_EQ(read.n, kRows) << round;
        EXPECT_EQ(std::make_pair(read.q, read.u), expected(round)) << round;
    }
    // A negative cache_size counts KiB and not pages, so this is 32 MiB. The setting belongs to
    // the connection and is not undone by the rollback above.
    await(db->writeRaw([](syncdb::Connection &c) { c.exec(QStringLiteral("PRAGMA cache_size = -32768")); }));
    await(db->close());
    await(db->open(path, kKey, smallSchema()));
    const Seen reopened = seen(await(db->get(sums)));
    EXPECT_EQ(reopened.n, kRows);
    // Round 3 was the last one committed, so its sums must come back and not those of round 2.
    EXPECT_EQ(std::make_pair(reopened.q, reopened.u), expected(3));
}

// Log-filling writes back to back: the log is moved beside the writer and starts again from its
// beginning instead of growing with every write; closed right after the last one, the database
// opens again with every row.
TEST_F(DatabaseTest, BackToBackWritesKeepTheLogBounded)
{
    constexpr int kWrites = 48;
    constexpr int kRows = 1500;
    for (int w = 0; w < kWrites; ++w) {
        // The ids carry the number of the write as well as that of the row, so no two writes share
        // one and the table must end with 48 x 1500 = 72,000 rows.
        await(db->writeRaw([w](syncdb::Connection &c) {
            c.exec(QStringLiteral("BEGIN"));
            QList<QVariantList> rows;
            for (int i = 0; i < kRows; ++i)
                rows.append({QStringLiteral("row-%1-%2").arg(w).arg(i), QString(600, QChar('a' + (w + i) % 26)), i, 1.0});
            c.executeMany(QStringLiteral("INSERT INTO items(id, name, qty, price) VALUES (?, ?, ?, ?)"), rows);
            c.exec(QStringLiteral("COMMIT"));
        }));
    }
    // Never restarted, the log would hold every write: some 72,000 pages.
    const qint64 pageBytes = await(db->get(QStringLiteral("PRAGMA page_size"))).value("page_size").toLongLong();
    // A frame of the log is one page and a 24-byte header. The limit of 40,000 frames lies well
    // under the 72,000 of a log that never starts again, and leaves room for writes that arrive
    // while pages are being moved.
    EXPECT_LT(QFileInfo(path + QStringLiteral("-wal")).size(), 40000 * (pageBytes + 24));
    await(db->close());
    await(db->open(path, kKey, smallSchema()));
    EXPECT_EQ(count(QStringLiteral("items")), kWrites * kRows);
}

TEST_F(DatabaseTest, FileIsEncryptedAndWrongKeyFails)
{
    await(db->execute("INSERT INTO items(id, name) VALUES ('a', 'secret-name')"));
    // While the database is open the row may lie in the log alone, and not finding its text in
    // this file would prove nothing.
    await(db->close());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    // An unencrypted SQLite file starts with these 16 bytes. The length is given because the last
    // one is a zero, at which a plain C string would end.
    EXPECT_NE(content.left(16), QByteArray("SQLite format 3\0", 16));
    EXPECT_FALSE(content.contains("secret-name"));

    syncdb::Database other;
    try {
        await(other.open(path, "ffffffffffffffffffffffffffffffff", smallSchema()));
        FAIL() << "opened with a wrong key";
    } catch (const SqliteException &e) {
        EXPECT_EQ(e.message(), "file is encrypted or is not a database");
    }
    // The right key still opens the file, so the failed attempt has not damaged it.
    await(db->open(path, kKey, smallSchema()));
    EXPECT_EQ(count("items"), 1);
}

TEST_F(DatabaseTest, SchemaRulesAndMigration)
{
    auto withId = smallSchema();
    withId[1].columns.push_back({"id", syncdb::ColumnType::Text});
    syncdb::Database other;
    try {
        // The refused schema is tried on a path of its own, which leaves the database of the
        // fixture out of it.
        await(other.open(dir.filePath("other.db"), kKey, withId));
        FAIL();
    } catch (const SqliteException &e) {
        EXPECT_EQ(e.message(), "id column is automatically added, custom id columns are not supported");
    }

    // Written under the old schema, so that the reopen with a wider one has a row to keep and the
    // later update has a row to change.
    await(db->execute("INSERT INTO notes(id, body) VALUES ('n', 'b')"));
    const auto indexSql = await(db->get("SELECT sql FROM sqlite_master WHERE name = 'items_name'")).value("sql").toString();
    // The index covers both columns, but the direction is set for each: qty is descending and name
    // is not.
    EXPECT_TRUE(indexSql.contains("\"qty\" DESC")) << indexSql.toStdString();
    EXPECT_FALSE(indexSql.contains("\"name\" DESC"));
    await(db->close());

    auto wider = smallSchema();
    wider[1].columns.push_back({"title", syncdb::ColumnType::Text});
    wider[1].indexes.push_back({"notes_title", {{"title", false}}});
    await(db->open(path, kKey, wider));
    // One query reads the old column and the added one, so it fails if title is missing and gives
    // the wrong body if the table was made anew without its rows.
    EXPECT_EQ(await(db->get("SELECT body, title FROM notes")).value("body").toString(), "b");
    EXPECT_TRUE(await(db->getOptional("SELECT name FROM sqlite_master WHERE name = 'notes_title'")).has_value());
    // The rebuilt triggers capture the new column.
    await(db->execute("UPDATE notes SET title = 't'"));
    EXPECT_EQ(crudData().last(), R"({"op":"PATCH","type":"notes","id":"n","data":{"title":"t"}})");
    EXPECT_EQ(await(db->get("SELECT full_download FROM ks_local")).value("full_download").toInt(), 1);
}

TEST_F(DatabaseTest, WatchFiresOncePerCommitOfItsTables)
{
    syncdb::WatchOptions opts;
    // Without throttling, results are not held back to be merged, which the exact counts below
    // rely on.
    opts.throttleMs = 0;
    auto *w = db->watch("SELECT count(*) AS n FROM items", {}, opts);
    QSignalSpy spy(w, &syncdb::Watch::results);
    // The first result comes without a write: a watch runs its query once at the start. Waiting
    // for it here keeps it apart from the result of the transaction that follows.
    ASSERT_EVENTUALLY((spy.count()) == (1));
    EXPECT_EQ(w->tables(), QSet<QString>({"items"}));
    EXPECT_EQ(spy.last().first().value<Rows>().first().value("n").toInt(), 0);

    await(db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute("INSERT INTO items(id, name) VALUES ('a', 'x')");
        co_await tx.execute("INSERT INTO items(id, name) VALUES ('b', 'x')");
    }));
    ASSERT_EVENTUALLY((spy.count()) == (2));
    EXPECT_EQ(spy.last().first().value<Rows>().first().value("n").toInt(), 2);

    // Unrelated tables and rolled-back transactions do not re-run it.
    await(db->execute("INSERT INTO notes(id, body) VALUES ('n', 'b')"));
    EXPECT_THROW(await(db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
                     co_await tx.execute("INSERT INTO items(id, name) VALUES ('c', 'x')");
                     throw std::runtime_error("no");
                 })),
                 std::runtime_error);
    // A DELETE without WHERE is seen as a change too.
    await(db->execute("DELETE FROM items"));
    ASSERT_EVENTUALLY((spy.count()) == (3));
    // The wait above ends as soon as the count reaches 3. These 50 ms give a surplus run, such as
    // one caused by the notes insert or the rolled-back transaction, time to show up as a fourth
    // result.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last().first().value<Rows>().first().value("n").toInt(), 0);
}

TEST_F(DatabaseTest, WatchWithGivenTablesAndErrors)
{
    syncdb::WatchOptions opts;
    opts.throttleMs = 0;
    // The query reads items, yet the write to notes below runs it again: the tables given here
    // decide what the watch listens to.
    opts.tables = {"notes"};
    auto *w = db->watch("SELECT count(*) AS n FROM items", {}, opts);
    QSignalSpy spy(w, &syncdb::Watch::results);
    ASSERT_EVENTUALLY((spy.count()) == (1));
    await(db->execute("INSERT INTO notes(id, body) VALUES ('n', 'b')"));
    ASSERT_EVENTUALLY((spy.count()) == (2));

    auto *bad = db->watch("SELECT * FROM no_such_table");
    // The spy is attached after watch() has returned, so the error has to come later, from the
    // event loop. Emitted inside watch(), it would reach nobody.
    QSignalSpy errors(bad, &syncdb::Watch::error);
    ASSERT_EVENTUALLY((errors.count()) == (1));
}

TEST_F(DatabaseTest, AWatchDeletedByItsOwnSlotEndsQuietly)
{
    // A screen closed by what its watch emits deletes the watch inside the slot; nothing of the watch
    // is touched afterwards (the sanitizer build catches a use of freed memory).
    const struct {
        const char *what;
        const char *sql;
        QStringList tables;
        // In the second case the watch outlives its first result and goes with the one the insert
        // below brings. The last two cases share a failing query and differ in where it fails:
        // with tables given the error comes from the run itself, without them from the search for
        // its tables.
        int resultsBeforeDelete; // 0: deleted by its error slot
    } cases[] = {
        {"its first result", "SELECT count(*) AS n FROM items", {}, 1},
        {"the result after a change", "SELECT count(*) AS n FROM items", {}, 2},
        {"an error of a run", "SELECT * FROM no_such_table", {"items"}, 0},
        {"an error finding its tables", "SELECT * FROM no_such_table", {}, 0},
    };
    int row = 0;
    for (const auto &c : cases) {
        syncdb::WatchOptions opts;
        opts.throttleMs = 0;
        opts.tables = c.tables;
        // A QPointer becomes null when its object is destroyed, so the test can ask whether the
        // watch is gone without touching its memory.
        QPointer<syncdb::Watch> w = db->watch(c.sql, {}, opts);
        int seen = 0;
        QObject::connect(w, &syncdb::Watch::results, w, [&w, &seen, &c](const Rows &) {
            if (++seen == c.resultsBeforeDelete)
                delete w.data();
        });
        QObject::connect(w, &syncdb::Watch::error, w, [&w, &c](const QString &) {
            if (c.resultsBeforeDelete == 0)
                delete w.data();
        });
        syncdb::WatchOptions plain;
        plain.throttleMs = 0;
        auto *other = db->watch("SELECT count(*) AS n FROM items", {}, plain);
        QSignalSpy spy(other, &syncdb::Watch::results);
        ASSERT_EVENTUALLY(spy.count() == 1);
        // The rows stay in the table from case to case and the counter goes on, which keeps the
        // ids apart: item-0 to item-3 over the four cases.
        const QVariantList id{QStringLiteral("item-%1").arg(row++)};
        await(db->execute("INSERT INTO items(id, name) VALUES (?, 'x')", id));
        ASSERT_EVENTUALLY(w.isNull());
        // Another commit on the same table once the watch is gone: an announcement still sent to
        // it would use freed memory here.
        await(db->execute("UPDATE items SET name = 'y'"));
        // The second watch gets its first result, one for the insert and one for the update. It
        // shows that deleting a watch from its own slot does not stop the others on that table.
        ASSERT_EVENTUALLY(spy.count() == 3);
        EXPECT_TRUE(w.isNull()) << c.what;
        delete other;
    }
}

TEST_F(DatabaseTest, AnIndexKeptWithOtherColumnsIsRebuiltAtOpen)
{
    await(db->close());
    syncdb::Schema wider = smallSchema();
    // The index keeps its name and only its columns change, so a check by name alone would take
    // the old one as up to date.
    wider[0].indexes[0].columns.push_back({"price", false});
    db = std::make_unique<syncdb::Database>();
    await(db->open(path, kKey, wider));
    QStringList columns;
    // index_info gives one row for each column in index order, so the comparison covers the order
    // too.
    for (const auto &r : await(db->getAll(QStringLiteral("PRAGMA index_info(items_name)"))))
        columns << r.value("name").toString();
    EXPECT_EQ(columns, (QStringList{"name", "qty", "price"}));
    await(db->execute(QStringLiteral("INSERT INTO items (id, name, qty, price) VALUES ('a', 'x', 1, 2)")));
    EXPECT_EQ(count(QStringLiteral("items")), 1);
}

// Reading several transactions at once gives the same transactions, entry for entry, as reading
// them one by one: small ones, one larger than a read of rows takes, and an entry queued without
// a transaction id between them.
TEST_F(DatabaseTest, SeveralTransactionsReadAtOnceMatchOneByOne)
{
    int row = 0;
    const auto write = [&](int entries) {
        await(db->writeTransaction([&](WriteContext &tx) -> QCoro::Task<void> {
            for (int i = 0; i < entries; ++i) {
                const QVariantList args{QStringLiteral("r%1").arg(row++)};
                co_await tx.execute("INSERT INTO items(id, name) VALUES (?, 'x')", args);
            }
        }));
    };
    write(50);
    for (int t = 0; t < 12; ++t)
        write(t % 4 + 1);
    // Goes into ps_crud directly, as an ordinary write gives its entries a transaction id. It is
    // expected to come back as a transaction of its own.
    await(db->execute("INSERT INTO ps_crud(tx_id, data) VALUES (NULL, '{\"op\":\"DELETE\",\"type\":\"items\",\"id\":\"r0\"}')"));
    for (int t = 0; t < 5; ++t)
        write(t % 3 + 1);

    using Shape = std::vector<std::pair<qint64, std::vector<qint64>>>;
    // Reduces a transaction to its id and the client ids in order, so comparing two shapes checks
    // the grouping, the order and that no entry is missing or doubled.
    const auto shape = [](const syncdb::CrudTransaction &t) {
        std::vector<qint64> ids;
        for (const syncdb::CrudEntry &e : t.crud)
            ids.push_back(e.clientId);
        return std::make_pair(t.transactionId, ids);
    };
    Shape single;
    std::optional<qint64> after;
    // Nothing is completed, so the position after the last entry is what moves the reading on. The
    // queue stays as it was for the batched passes below.
    while (auto next = await(db->getNextCrudTransaction(after))) {
        single.push_back(shape(*next));
        after = next->crud.back().clientId;
    }
    // One transaction of 50 entries, twelve small ones, the entry without an id and five more make
    // 19.
    ASSERT_EQ(single.size(), 19u);
    EXPECT_EQ(single.front().second.size(), 50u);
    // The limits go from one at a time to more than there are. With 7, full batches would come as
    // 7, 7 and 5.
    for (int limit : {1, 2, 3, 7, 100}) {
        Shape batched;
        std::optional<qint64> from;
        for (;;) {
            const std::vector<syncdb::CrudTransaction> next = await(db->getNextCrudTransactions(from, limit));
            // Only an empty answer ends the loop. A batch shorter than the limit is allowed, so it
            // must not be taken for the end of the queue.
            if (next.empty())
                break;
            EXPECT_LE(int(next.size()), limit);
            for (const syncdb::CrudTransaction &t : next)
                batched.push_back(shape(t));
            // The next batch starts after the last entry of the last transaction read, which never
            // splits a transaction between two batches.
            from = next.back().crud.back().clientId;
        }
        EXPECT_EQ(batched, single) << "at most " << limit << " at once";
    }
}

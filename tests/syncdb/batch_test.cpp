#include "syncdb_fixture.h"

#include <QCoreApplication>
#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using namespace syncdb_test;
using syncdb::BatchStatement;
using syncdb::SqliteException;
using syncdb::WriteContext;
using syncdb::WriteScope;

namespace {

// Every byte a write leaves behind: the rows with their rowids and value types, the queue, the
// server images, the transaction counter and the queue's sequence.
QStringList snapshot(syncdb::Database &db)
{
    const QStringList queries = {
        "SELECT rowid || '|' || quote(id) || '|' || quote(name) || '|' || quote(qty) || '|' || quote(price) AS r FROM items ORDER BY rowid",
        "SELECT rowid || '|' || quote(id) || '|' || quote(body) AS r FROM notes ORDER BY rowid",
        "SELECT rowid || '|' || quote(id) || '|' || quote(value) AS r FROM local_cache ORDER BY rowid",
        "SELECT id || '|' || tx_id || '|' || data AS r FROM ps_crud ORDER BY id",
        "SELECT row_type || '|' || row_id || '|' || quote(data) AS r FROM ks_updated_rows ORDER BY row_type, row_id",
        "SELECT 'tx ' || value AS r FROM ks_tx_counter",
        "SELECT 'seq ' || seq AS r FROM sqlite_sequence WHERE name = 'ps_crud'",
    };
    QStringList out;
    for (const QString &q : queries)
        for (const auto &row : await(db.getAll(q)))
            out << row.value("r").toString();
    return out;
}

// One write transaction given as statements over parameter rows.
using Block = QList<BatchStatement>;

void oneByOne(syncdb::Database &db, const Block &block)
{
    await(db.writeTransaction([block](WriteContext &tx) -> QCoro::Task<void> {
        for (const BatchStatement &s : block)
            for (const QVariantList &params : s.rows)
                co_await tx.execute(s.sql, params);
    }));
}

QList<QVariantList> noteRows(int n, const QString &prefix)
{
    QList<QVariantList> rows;
    for (int i = 0; i < n; ++i)
        rows.append(QVariantList{prefix + QString::number(i), QStringLiteral("body %1").arg(i)});
    return rows;
}

} // namespace

// The batched path and the one-by-one path leave the same bytes for the same writes.
TEST(BatchedWrites, LeaveTheSameRowsAndQueueAsOneByOne)
{
    const QString arabic = QString::fromUtf8("باراسيتامول \"500\"\n");
    const QList<Block> transactions = {
        // Multi-row inserts with number forms, nulls and Arabic text; 1,200 rows of two
        // parameters each cross the 999-parameter chunk limit twice.
        {{"INSERT INTO items(id, name, qty, price) VALUES (?, ?, ?, ?)",
          {{"a1", arabic, 2, 2.0}, {"a2", "x", QVariant(), 1.5}, {"a3", QVariant(), 7, QVariant()}}},
         {"INSERT INTO notes(id, body) VALUES (?, ?);", noteRows(1200, "n")},
         {"INSERT INTO local_cache(id, value) VALUES (?, 'v')", {{"l1"}, {"l2"}}}},
        // Updates with unchanged columns, a no-op update, deletes.
        {{"UPDATE items SET name = name, qty = ? WHERE id = ?", {{3, "a1"}, {QVariant(), "a2"}, {7, "a3"}}},
         {"UPDATE items SET price = price", {}},
         BatchStatement::one("DELETE FROM notes WHERE id = ?", {"n5"}),
         {"DELETE FROM notes WHERE id = ?", {{"n7"}, {"n1199"}, {"missing"}}},
         {"INSERT INTO powersync_crud(op, id, type, data) VALUES (?, ?, 'notes', json_object('body', ?))",
          {{"PATCH", "n9", "b"}, {"PUT", "n10", "c"}}}},
        // A refused id change rolls the whole transaction back, the inserts before it too.
        {{"INSERT INTO notes(id, body) VALUES (?, ?)", noteRows(3, "r")},
         {"UPDATE items SET id = ? WHERE id = ?", {{"b1", "a1"}}}},
        {{"INSERT OR REPLACE INTO items(id, name) VALUES (?, ?)", {{"a2", "again"}, {"a4", "new"}}}},
    };

    QTemporaryDir dir;
    syncdb::Database single, batched;
    await(single.open(dir.filePath("single.db"), kKey, smallSchema()));
    await(batched.open(dir.filePath("batched.db"), kKey, smallSchema()));
    for (const Block &block : transactions) {
        Block runs = block;
        for (BatchStatement &s : runs)
            if (s.rows.isEmpty())
                s.rows = {QVariantList()};
        bool singleFailed = false, batchedFailed = false;
        try {
            oneByOne(single, runs);
        } catch (const SqliteException &) {
            singleFailed = true;
        }
        try {
            await(batched.writeStatements(block));
        } catch (const SqliteException &e) {
            batchedFailed = true;
            EXPECT_NE(e.message().indexOf("Cannot update id"), -1) << e.message().toStdString();
        }
        EXPECT_EQ(singleFailed, batchedFailed);
        ASSERT_EQ(snapshot(single), snapshot(batched)) << block.first().sql.toStdString();
    }
    EXPECT_EQ(await(batched.get("SELECT count(*) AS n FROM notes")).value("n").toInt(), 1197);
    await(single.close());
    await(batched.close());
}

TEST_F(DatabaseTest, BatchReadsItsOwnWritesAndReturnsAValue)
{
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('b', 'batch', 10)"));
    const int left = await(db->writeBatch([](WriteScope &w) {
        w.execute("UPDATE items SET qty = qty - ? WHERE id = ?", {3, "b"});
        return w.get("SELECT qty FROM items WHERE id = ?", {"b"}).value("qty").toInt();
    }));
    EXPECT_EQ(left, 7);
    // The work's own exception reaches the caller as it was thrown, and nothing stays.
    EXPECT_THROW(await(db->writeBatch([](WriteScope &w) {
                     w.execute("UPDATE items SET qty = 0 WHERE id = 'b'");
                     if (!w.getOptional("SELECT 1 FROM items WHERE qty > 0"))
                         throw std::invalid_argument("out of stock");
                 })),
                 std::invalid_argument);
    EXPECT_EQ(await(db->get("SELECT qty FROM items")).value("qty").toInt(), 7);
    // A hop inside a coroutine transaction belongs to that transaction.
    await(db->writeTransaction([](WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute("INSERT INTO notes(id, body) VALUES ('x', 'first')");
        const qint64 n = co_await tx.batch([](WriteScope &w) {
            w.executeMany("INSERT INTO notes(id, body) VALUES (?, ?)", {{"y", "b"}, {"z", "c"}});
            return w.get("SELECT count(*) AS n FROM notes").value("n").toLongLong();
        });
        EXPECT_EQ(n, 3);
    }));
    const auto txs = await(db->getAll("SELECT DISTINCT tx_id FROM ps_crud WHERE data LIKE '%notes%'"));
    EXPECT_EQ(txs.size(), 1);
}

// executeMany gives back the rows its statements changed. Statements with OR IGNORE (they keep no
// statement journal) are captured as plain ones, also when a row is changed again after its first
// image was kept.
TEST_F(DatabaseTest, ExecuteManyCountsChangedRowsAndCapturesIgnoreStatements)
{
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('a', 'first', 1)"));
    const auto counts = await(db->writeBatch([](WriteScope &w) {
        const qsizetype inserted = w.executeMany("INSERT OR IGNORE INTO items(id, name, qty) VALUES (?, ?, ?)",
                                                 {{"a", "again", 2}, {"b", "new", 3}, {"c", "new", 4}});
        const qsizetype updated =
            w.executeMany("UPDATE OR IGNORE items SET qty = qty + 1 WHERE id = ?", {{"a"}, {"b"}, {"missing"}});
        return std::make_pair(inserted, updated);
    }));
    EXPECT_EQ(counts.first, 2);
    EXPECT_EQ(counts.second, 2);
    await(db->writeBatch([](WriteScope &w) { w.executeMany("UPDATE OR IGNORE items SET qty = 9 WHERE id = ?", {{"a"}}); }));
    EXPECT_EQ(await(db->get("SELECT group_concat(id || ':' || qty) AS r FROM (SELECT * FROM items ORDER BY id)"))
                  .value("r")
                  .toString(),
              "a:9,b:4,c:4");
    QStringList queued;
    for (const syncdb::Row &r : await(db->getAll("SELECT data FROM ps_crud WHERE data LIKE '%\"items\"%' ORDER BY id"))) {
        const auto op = nlohmann::json::parse(r.value("data").toString().toStdString());
        queued << QString::fromStdString(op["op"].get<std::string>() + " " + op["id"].get<std::string>());
    }
    EXPECT_EQ(queued, QStringList({"PUT a", "PUT b", "PUT c", "PATCH a", "PATCH b", "PATCH a"}));
}

// Capture writes the queue text the JSON library would write, for tables wider than one
// function call and for texts that need escaping or are not valid UTF-8.
TEST(CaptureText, MatchesTheJsonLibraryForWideRowsAndOddTexts)
{
    using Json = nlohmann::ordered_json;
    syncdb::Table wide{"wide", {}, {}, false};
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 70; ++i)
        names.push_back("c" + std::to_string(i));
    for (int i = 0; i < 70; ++i)
        wide.columns.push_back({names[size_t(i)].c_str(), i % 3 == 0 ? syncdb::ColumnType::Integer
                                                     : i % 3 == 1 ? syncdb::ColumnType::Real
                                                                  : syncdb::ColumnType::Text});
    QTemporaryDir dir;
    syncdb::Database db;
    await(db.open(dir.filePath("wide.db"), kKey, syncdb::Schema{wide}));

    const QStringList texts = {QString::fromUtf8("تركيا \"Türkiye\" \\ /"), QStringLiteral("tab\there\nline\x01\x1f\x7f"),
                               QString::fromUtf8("😀 emoji"), QString()};
    QVariantList values{QStringLiteral("w1")};
    Json data = Json::object();
    for (int i = 0; i < 70; ++i) {
        QVariant v;
        Json j;
        if (i % 3 == 0) {
            v = qlonglong(i) * 1000000007LL;
            j = qint64(i) * 1000000007LL;
        } else if (i % 3 == 1) {
            const double d = i % 2 ? 0.1 * i : 2.0;
            v = d;
            j = d;
        } else if (i % 5 == 0) {
            j = nullptr;
        } else {
            const QString t = texts[i % texts.size()];
            v = t;
            j = t.toStdString();
        }
        values << v;
        data[names[size_t(i)]] = j;
    }
    QStringList marks(71, QStringLiteral("?"));
    QStringList cols{QStringLiteral("id")};
    for (const auto &n : names)
        cols << QString::fromStdString(n);
    await(db.execute(QStringLiteral("INSERT INTO wide(%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), values));
    // Bytes that are not UTF-8, written as a blob, and an integer set to the same value as a real.
    await(db.execute("UPDATE wide SET c2 = x'ff41c3', c3 = 3000000021.0, c65 = 'changed', c4 = NULL WHERE id = 'w1'"));

    const Json put{{"op", "PUT"}, {"type", "wide"}, {"id", "w1"}, {"data", data}};
    Json changed = Json::object();
    changed["c2"] = std::string("\xff" "A\xc3");
    changed["c4"] = nullptr;
    changed["c65"] = "changed";
    const Json patch{{"op", "PATCH"}, {"type", "wide"}, {"id", "w1"}, {"data", changed}};
    const auto dump = [](const Json &j) { return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace)); };
    QStringList queued;
    for (const auto &r : await(db.getAll("SELECT data FROM ps_crud ORDER BY id")))
        queued << r.value("data").toString();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0], dump(put));
    EXPECT_EQ(queued[1], dump(patch));
    // The server image kept at the first change holds the row as it was.
    const auto image = await(db.get("SELECT data FROM ks_updated_rows WHERE row_id = 'w1'")).value("data");
    EXPECT_TRUE(image.isNull()); // a local insert has no server image
    await(db.close());
}

// The uploader reads committed queue entries only: a write transaction still open (its body
// waiting between statements) queues nothing yet.
TEST_F(DatabaseTest, UploaderNeverSeesTheQueueOfAnOpenTransaction)
{
    bool insideOpen = false;
    bool release = false;
    auto writing = db->writeTransaction([&](WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute("INSERT INTO notes(id, body) VALUES ('open', 'x')");
        insideOpen = true;
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    });
    while (!insideOpen)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(await(db->getNextCrudTransaction()).has_value());
    release = true;
    await(std::move(writing));
    const auto next = await(db->getNextCrudTransaction());
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->crud.size(), 1u);
}

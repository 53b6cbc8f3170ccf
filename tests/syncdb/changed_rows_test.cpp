#include "syncdb_fixture.h"

using namespace syncdb_test;
using syncdb::ChangedRows;
using syncdb::WriteScope;

namespace {
QSet<qint64> rowidsOf(syncdb::Database &db, const QString &where)
{
    QSet<qint64> out;
    for (const syncdb::Row &r : await(db.getAll(QStringLiteral("SELECT rowid AS r FROM items WHERE ") + where)))
        out.insert(r.value("r").toLongLong());
    return out;
}
} // namespace

// The rows each local write changed are at hand while its tables are announced; a write whose rows
// cannot be followed names the table wide.
TEST_F(DatabaseTest, ALocalWriteAnnouncesTheRowsItChanged)
{
    std::optional<ChangedRows> seen;
    int announced = 0;
    QObject owner;
    QObject::connect(db.get(), &syncdb::Database::tablesChanged, &owner, [&](const QSet<QString> &) {
        ++announced;
        seen = db->committedRows();
    });
    await(db->execute("INSERT INTO items(id, name, qty) VALUES ('a', 'A', 1), ('b', 'B', 2), ('c', 'C', 3)"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->rowids.value("items"), rowidsOf(*db, "1"));
    EXPECT_TRUE(seen->followed("items"));
    // The upload queue's own rows are written too, but nothing of the counter.
    EXPECT_FALSE(seen->rowids.contains("ks_tx_counter"));

    struct Case {
        const char *what;
        std::function<void()> write;
        const char *rows;  // the items rows expected, or nullptr when the table is wide
    };
    const std::vector<Case> cases = {
        {"one update", [&] { await(db->execute("UPDATE items SET qty = 5 WHERE id = 'b'")); }, "id = 'b'"},
        {"a batch of two statements",
         [&] {
             await(db->writeBatch([](WriteScope &w) {
                 w.execute("UPDATE items SET qty = 6 WHERE id = 'a'");
                 w.execute("UPDATE items SET qty = 7 WHERE id = 'c'");
             }));
         },
         "id IN ('a', 'c')"},
        {"a transaction of one statement",
         [&] {
             await(db->writeTransaction([](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                 co_await tx.execute("UPDATE items SET name = 'Z' WHERE id = 'c'");
             }));
         },
         "id = 'c'"},
        {"a delete", [&] { await(db->execute("DELETE FROM items WHERE id = 'a'")); }, nullptr},
        {"more rows than are followed",
         [&] {
             QList<QVariantList> rows;
             for (int i = 0; i <= ChangedRows::kMaxFollowedRows; ++i)
                 rows.append({QStringLiteral("m%1").arg(i)});
             await(db->writeBatch([rows](WriteScope &w) { w.executeMany("INSERT INTO items(id) VALUES (?)", rows); }));
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seen.reset();
        c.write();
        ASSERT_TRUE(seen);
        if (c.rows) {
            EXPECT_TRUE(seen->followed("items"));
            EXPECT_EQ(seen->rowids.value("items"), rowidsOf(*db, QString::fromUtf8(c.rows)));
        } else {
            EXPECT_FALSE(seen->followed("items"));
            EXPECT_FALSE(seen->rowids.contains("items"));
        }
        // Outside the announcement there are none.
        EXPECT_FALSE(db->committedRows());
    }

    // A raw write's changes are followed by table only.
    const int before = announced;
    seen = ChangedRows{};
    await(db->writeRaw([](syncdb::Connection &c) { c.exec("INSERT INTO local_cache(id, value) VALUES ('l', 'v')"); }));
    EXPECT_EQ(announced, before + 1);
    EXPECT_FALSE(seen);
}

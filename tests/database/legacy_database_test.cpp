/*
 * Checks which schema LegacyDatabase::openAt leaves behind, for a path with no file yet and for
 * files at version 1 or 2. The older files are made by replaying the current table list without
 * what those versions lacked. The upgrade test then reads sqlite_master through separate plain
 * connections before and after, so it compares what is stored in the file.
 */
#include "core/database/legacy_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The key joins type and name, as in "table:products", so entries of different types stay apart.
// Automatic indexes have null sql and are filtered out.
QMap<QString, QString> schemaOf(const QString &path)
{
    syncdb::Connection c;
    c.openPlain(path);
    QMap<QString, QString> out;
    for (const auto &r : c.query("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL"))
        out.insert(r.value("type").toString() + ":" + r.value("name").toString(), r.value("sql").toString());
    return out;
}

qint64 scalar(syncdb::Connection &c, const QString &sql) { return c.query(sql).first().values().first().toLongLong(); }

// A file as an older version left it: every table of that version, the version number set.
void writeOlderFile(const QString &path, int version)
{
    syncdb::Connection c;
    c.openPlain(path, true);
    for (const auto &t : LegacyDatabase::tables()) {
        const QString table = QString::fromUtf8(t.table);
        // Version 1 also lacks this table, so its upgrade must add a table and a column, that of
        // version 2 only the column.
        if (version < 2 && table == "stocktaking_employees")
            continue;
        for (const char *statement : t.statements) {
            QString sql = QString::fromUtf8(statement);
            // The text must match the declaration to the last comma and space. If it did not,
            // replace would change nothing and the file would already have the column that the
            // upgrade should add.
            if (table == "products")
                sql.replace("\"alternative_barcodes\" TEXT, ", "");
            c.execScript(sql);
        }
    }
    c.execScript(QString("PRAGMA user_version = %1").arg(version));
}

bool hasColumn(syncdb::Connection &c, const QString &table, const QString &column)
{
    for (const auto &r : c.query("PRAGMA table_info(\"" + table + "\")"))
        if (r.value("name").toString() == column)
            return true;
    return false;
}

} // namespace

TEST(LegacyDatabaseTest, FirstStartCreatesEveryTableAtTheCurrentVersion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("databases/kavelo.db");
    auto db = LegacyDatabase::openAt(path);
    syncdb::Connection &c = db->connection();
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 57);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%'"), 36);
    EXPECT_EQ(scalar(c, "PRAGMA user_version"), 3);
    EXPECT_TRUE(hasColumn(c, "products", "alternative_barcodes"));
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM sqlite_master WHERE name = 'stocktaking_prodcuts'"), 1);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM sqlite_master WHERE name = 'stocktaking_products'"), 0);
    // foreign_keys belongs to a connection, not to the file, so it is read through the handle
    // openAt returned. At 0 the delete actions checked below are declared but not enforced.
    EXPECT_EQ(scalar(c, "PRAGMA foreign_keys"), 0);
    // Declared forms as written: quoted defaults, the one CURRENT_TIMESTAMP default, delete actions.
    c.exec("INSERT INTO failed_jobs(uuid, connection, queue, payload, exception) VALUES ('u', 'c', 'q', 'p', 'e')");
    EXPECT_FALSE(c.query("SELECT failed_at FROM failed_jobs").first().value("failed_at").isNull());
    const QString customers = c.query("SELECT sql FROM sqlite_master WHERE name = 'customers'").first().value("sql").toString();
    EXPECT_TRUE(customers.contains("\"max_balance_limit\" float NOT NULL DEFAULT '0'"));
    EXPECT_TRUE(customers.contains("REFERENCES \"users\" (\"id\") ON DELETE SET NULL"));
    const QString tags = c.query("SELECT sql FROM sqlite_master WHERE name = 'telescope_entries_tags'").first().value("sql").toString();
    EXPECT_TRUE(tags.contains("PRIMARY KEY (\"entry_uuid\", \"tag\")"));
    // The file is plain.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(16), QByteArray("SQLite format 3\0", 16));
}

TEST(LegacyDatabaseTest, OlderFilesAreUpgradedAndACurrentFileIsLeftAlone)
{
    for (int version : {1, 2}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("kavelo.db");
        writeOlderFile(path, version);
        const auto before = schemaOf(path);
        {
            auto db = LegacyDatabase::openAt(path);
            EXPECT_TRUE(hasColumn(db->connection(), "products", "alternative_barcodes")) << version;
            EXPECT_EQ(scalar(db->connection(), "PRAGMA user_version"), 3);
        }
        const auto after = schemaOf(path);
        // Walks only what existed before, so a table the upgrade adds is no mismatch. products is
        // left out because its stored statement changes with the new column.
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key() != "table:products")
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(after.contains("table:stocktaking_employees"), true);
        EXPECT_EQ(after.size(), schemaOf(path).size());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("kavelo.db");
    LegacyDatabase::openAt(path);
    const auto current = schemaOf(path);
    LegacyDatabase::openAt(path);
    EXPECT_EQ(schemaOf(path), current);
}

/*
 * Gives each database test a fresh encrypted-by-key database on disk and turns the coroutine API
 * into blocking calls. SetUp opens a file in a temporary directory with the small schema, test
 * bodies run queries through await, and TearDown closes what SetUp opened.
 */
#pragma once

#include "support/await_task.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>

namespace syncdb_test {

inline syncdb::Schema smallSchema()
{
    using syncdb::ColumnType;
    syncdb::Schema s;
    s.push_back({"items",
                 {{"name", ColumnType::Text}, {"qty", ColumnType::Integer}, {"price", ColumnType::Real}},
                 {{"items_name", {{"name", false}, {"qty", true}}}},
                 false});
    s.push_back({"notes", {{"body", ColumnType::Text}}, {}, false});
    s.push_back({"local_cache", {{"value", ColumnType::Text}}, {}, true});
    return s;
}

inline const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// Waits for a task in a nested event loop (tests only) and rethrows what it threw.
template <typename T>
T await(QCoro::Task<T> &&task)
{
    return awaitTask(std::move(task));
}
// A Task<void> matches the template too, but overload resolution prefers this plain function.
inline void await(QCoro::Task<void> &&task) { awaitTask(std::move(task)); }

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.db"));
        db = std::make_unique<syncdb::Database>();
        const syncdb::Schema schema = smallSchema();
        await(db->open(path, kKey, schema));
    }
    // A failed assertion in SetUp skips the test body but not TearDown, so db may still be null
    // here.
    void TearDown() override
    {
        if (db)
            await(db->close());
    }
    // The table name is pasted into the SQL text, so pass a plain table name.
    qint64 count(const QString &table)
    {
        return await(db->get(QStringLiteral("SELECT count(*) AS n FROM ") + table)).value("n").toLongLong();
    }
    QStringList crudData()
    {
        QStringList out;
        for (const auto &r : await(db->getAll(QStringLiteral("SELECT data FROM ps_crud ORDER BY id"))))
            out << r.value("data").toString();
        return out;
    }

    // Members are destroyed in reverse order, so db goes before the directory that holds its file.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<syncdb::Database> db;
};

} // namespace syncdb_test

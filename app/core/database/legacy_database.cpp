#include "core/database/legacy_database.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

QString LegacyDatabase::path()
{
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("databases"));
    return QDir(folder).filePath(QStringLiteral("kavelo.db"));
}

void LegacyDatabase::createTable(syncdb::Connection &db, const QString &table)
{
    for (const TableStatements &t : tables()) {
        if (table != QLatin1String(t.table))
            continue;
        for (const char *statement : t.statements)
            db.execScript(QString::fromUtf8(statement));
        return;
    }
    throw syncdb::SqliteException(QStringLiteral("no such legacy table: ") + table);
}

// Builds the current schema at once, so a new file does not pass through onUpgrade.
void LegacyDatabase::onCreate(syncdb::Connection &db)
{
    for (const TableStatements &t : tables())
        createTable(db, QString::fromUtf8(t.table));
    QStringList names;
    for (const syncdb::Row &r : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        names << r.value(QStringLiteral("name")).toString();
    qInfo().noquote() << QStringLiteral("Current tables: ") + names.join(QStringLiteral(", "));
}

void LegacyDatabase::onUpgrade(syncdb::Connection &db, int oldVersion)
{
    if (oldVersion < 2)
        createStocktakingEmployeesTable(db);
    // A new file already has this column from its CREATE statement; running this there would fail
    // on a duplicate column.
    if (oldVersion < 3)
        db.execScript(QStringLiteral("ALTER TABLE \"products\" ADD COLUMN \"alternative_barcodes\" TEXT"));
}

std::shared_ptr<LegacyDatabase> LegacyDatabase::openAt(const QString &file)
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto connection = std::make_unique<syncdb::Connection>();
    connection->openPlain(file, true);
    const int version = connection->query(QStringLiteral("PRAGMA user_version")).first().value(QStringLiteral("user_version")).toInt();
    if (version != kVersion) {
        // Creation or upgrade and the new version commit together.
        connection->execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (version == 0)
                onCreate(*connection);
            else if (version < kVersion)
                onUpgrade(*connection, version);
            // A file with a version above kVersion keeps its number and its tables through this
            // block.
            if (version < kVersion)
                connection->execScript(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
            connection->execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            connection->execScript(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    // Runs at every open, whatever the version; with IF NOT EXISTS it changes nothing when the
    // table is there.
    createStocktakingEmployeesTable(*connection);
    return std::make_shared<LegacyDatabase>(std::move(connection));
}

QCoro::Task<std::shared_ptr<LegacyDatabase>> LegacyDatabase::initDatabase()
{
    const QString file = path();
    // An exception is carried back as text beside a null handle and thrown again after the await,
    // on the caller's side.
    auto future = QtConcurrent::run([file]() -> std::pair<std::shared_ptr<LegacyDatabase>, QString> {
        try {
            return {openAt(file), QString()};
        } catch (const std::exception &e) {
            return {nullptr, QString::fromUtf8(e.what())};
        }
    });
    auto result = co_await future;
    if (!result.first)
        throw std::runtime_error(result.second.toStdString());
    std::shared_ptr<LegacyDatabase> handle = result.first;
    co_return handle;
}

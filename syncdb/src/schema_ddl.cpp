#include "schema_ddl.h"

#include "kept_tables.h"

#include "syncdb/connection.h"

#include <QHash>
#include <QSet>

#include <set>

namespace syncdb {

QString columnTypeSql(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Text:
    default:
        return QStringLiteral("TEXT");
    }
}

namespace {

QString q(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString q(const char *name) { return q(QString::fromUtf8(name)); }

// One term of an index as declared: a column ("name"), a column in a collation ("name COLLATE
// NOCASE"), or an expression over the columns in parentheses; with the column name the index's
// description gives for it (none for an expression).
struct IndexTerm {
    QString sql;
    QString column;
};

IndexTerm indexTerm(const char *declared)
{
    const QString text = QString::fromUtf8(declared);
    if (text.startsWith(QLatin1Char('(')))
        return {text, QString()};
    const qsizetype collate = text.indexOf(QLatin1String(" COLLATE "));
    if (collate < 0)
        return {q(text), text.toLower()};
    const QString column = text.left(collate);
    return {q(column) + text.mid(collate), column.toLower()};
}

QString lit(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString lit(const char *text) { return lit(QString::fromUtf8(text)); }

// Arguments of the capture functions over the row's columns, in calls of at most 120 arguments
// (SQLite's limit is 127): ks_members(name, NEW.col, …) or ks_changed_members(name, OLD.col,
// NEW.col, …), the calls separated by commas.
QString memberCalls(const Table &t, const QString &function, const QStringList &prefixes)
{
    const int perCall = 120 / int(prefixes.size() + 1);
    QStringList calls;
    QStringList args;
    auto flush = [&] {
        calls << function + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        args.clear();
    };
    int inCall = 0;
    for (const Column &c : t.columns) {
        args << lit(c.name);
        for (const QString &prefix : prefixes)
            args << prefix + QLatin1Char('.') + q(c.name);
        if (++inCall == perCall) {
            flush();
            inCall = 0;
        }
    }
    if (!args.isEmpty() || calls.isEmpty())
        flush();
    return calls.join(QLatin1Char(','));
}

QString triggersSql(const Table &t)
{
    const QString name = q(t.name);
    const QString type = lit(t.name);
    const QString oldRow = memberCalls(t, QStringLiteral("ks_members"), {QStringLiteral("OLD")});
    const QString newRow = memberCalls(t, QStringLiteral("ks_members"), {QStringLiteral("NEW")});
    const QString changed = memberCalls(t, QStringLiteral("ks_changed_members"), {QStringLiteral("OLD"), QStringLiteral("NEW")});
    // The server image is built only for the first local change of a row.
    const QString keepImage = QStringLiteral(
        "INSERT OR IGNORE INTO ks_updated_rows(row_type, row_id, data) SELECT %1, OLD.id, ks_object(%2) "
        "WHERE NOT EXISTS (SELECT 1 FROM ks_updated_rows WHERE row_type = %1 AND row_id = OLD.id);")
                                  .arg(type, oldRow);
    const QString prefix = QStringLiteral("ks_") + QString::fromUtf8(t.name);
    QString sql;
    // Only an update that sets the id can change it: no other update runs this trigger per row.
    sql += QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF id ON %2 FOR EACH ROW WHEN OLD.id IS NOT NEW.id BEGIN "
                          "SELECT RAISE(FAIL, 'Cannot update id'); END;\n")
               .arg(q(prefix + QStringLiteral("_id")), name);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN ks_capture() BEGIN "
                          "INSERT INTO ps_crud(tx_id, data) VALUES (ks_tx(), ks_entry('PUT', %3, NEW.id, %4)); "
                          "INSERT OR IGNORE INTO ks_updated_rows(row_type, row_id, data) VALUES (%3, NEW.id, NULL); END;\n")
               .arg(q(prefix + QStringLiteral("_insert")), name, type, newRow);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 FOR EACH ROW WHEN ks_capture() BEGIN "
                          "INSERT INTO ps_crud(tx_id, data) VALUES (ks_tx(), ks_entry('PATCH', %3, NEW.id, %4)); %5 END;\n")
               .arg(q(prefix + QStringLiteral("_update")), name, type, changed, keepImage);
    sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW WHEN ks_capture() BEGIN "
                          "INSERT INTO ps_crud(tx_id, data) VALUES (ks_tx(), ks_entry('DELETE', %3, OLD.id)); %4 END;\n")
               .arg(q(prefix + QStringLiteral("_delete")), name, type, keepImage);
    return sql;
}

QHash<QString, QString> keptTriggersPresent(Connection &c, const std::string &table)
{
    const QString name = QString::fromStdString(table);
    QHash<QString, QString> present;
    for (const Row &r : c.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND substr(name, 1, ?) = ?"),
                                {name.size() + 1, name + QLatin1Char('_')}))
        present.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("sql")).toString() + QLatin1Char(';'));
    return present;
}

// Whether the kept table's triggers are all there as its rule makes them: rows written while one
// was missing or different were not counted.
bool keptAsRuled(Connection &c, const std::string &table, const KeptTable &kept)
{
    const QHash<QString, QString> present = keptTriggersPresent(c, table);
    const QStringList statements = QString::fromStdString(kept.triggers).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool same = present.size() == statements.size();
    for (const QString &statement : statements)
        same = same && present.values().contains(statement);
    return same;
}

} // namespace

void refillKept(Connection &c, const std::vector<std::string> &tables, const std::function<void()> &meanwhile)
{
    std::vector<std::pair<std::string, const KeptTable *>> ordered;
    for (const bool fromKept : {false, true})
        for (const std::string &table : tables)
            if (const KeptTable *kept = keptTable(table); kept && kept->fromKept == fromKept)
                ordered.emplace_back(table, kept);
    for (const auto &entry : ordered)
        for (const QString &trigger : keptTriggersPresent(c, entry.first).keys())
            c.execScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + q(trigger));
    if (meanwhile)
        meanwhile();
    for (const auto &[table, kept] : ordered) {
        c.execScript(QStringLiteral("DELETE FROM ") + q(QString::fromStdString(table)));
        c.execScript(QString::fromStdString(kept->fill));
    }
    for (const auto &entry : ordered)
        for (const QString &statement : QString::fromStdString(entry.second->triggers).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            c.execScript(statement);
}

void validateSchema(const Schema &schema)
{
    for (const Table &t : schema)
        for (const Column &c : t.columns)
            if (QString::fromUtf8(c.name).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                throw SqliteException(
                    QStringLiteral("id column is automatically added, custom id columns are not supported"));
}

void migrateSchema(Connection &c, const Schema &schema)
{
    c.execScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ps_crud(id INTEGER PRIMARY KEY AUTOINCREMENT, tx_id INTEGER, data TEXT);\n"
        // The uploader reads the queue one transaction at a time.
        "CREATE INDEX IF NOT EXISTS ks_crud_tx ON ps_crud(tx_id);\n"
        "CREATE TABLE IF NOT EXISTS ks_tx_counter(id INTEGER PRIMARY KEY CHECK (id = 1), value INTEGER NOT NULL);\n"
        "INSERT OR IGNORE INTO ks_tx_counter(id, value) VALUES (1, 0);\n"
        "CREATE TABLE IF NOT EXISTS ks_buckets(name TEXT PRIMARY KEY NOT NULL, priority INTEGER NOT NULL DEFAULT 3, "
        "last_op_id INTEGER NOT NULL DEFAULT 0, checksum INTEGER NOT NULL DEFAULT 0, count INTEGER NOT NULL DEFAULT 0);\n"
        "CREATE TABLE IF NOT EXISTS ks_oplog(bucket TEXT NOT NULL, op_id INTEGER NOT NULL, op TEXT NOT NULL, "
        "row_type TEXT, row_id TEXT, data TEXT, checksum INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (bucket, row_type, row_id));\n"
        "CREATE TABLE IF NOT EXISTS ks_rows(row_type TEXT NOT NULL, row_id TEXT NOT NULL, bucket TEXT NOT NULL, "
        "PRIMARY KEY (row_type, row_id, bucket));\n"
        // A bucket dropped (a change of user or of pharmacy) finds its rows without reading every
        // bucket's, a kind of row at a time (a drop takes the parents first).
        "DROP INDEX IF EXISTS ks_rows_bucket;\n"
        "CREATE INDEX IF NOT EXISTS ks_rows_bucket_type ON ks_rows(bucket, row_type);\n"
        // The buckets whose drop is under way, and the kinds of rows and pharmacies ('' none) of
        // the rows their drop has deleted so far.
        "CREATE TABLE IF NOT EXISTS ks_dropping(name TEXT PRIMARY KEY NOT NULL);\n"
        "CREATE TABLE IF NOT EXISTS ks_dropping_organizations(bucket TEXT NOT NULL, row_type TEXT NOT NULL, organization_id TEXT NOT NULL, "
        "PRIMARY KEY (bucket, row_type, organization_id));\n"
        "CREATE TABLE IF NOT EXISTS ks_updated_rows(row_type TEXT NOT NULL, row_id TEXT NOT NULL, data TEXT, "
        "PRIMARY KEY (row_type, row_id));\n"
        "CREATE TABLE IF NOT EXISTS ks_sync_state(priority INTEGER PRIMARY KEY NOT NULL, last_synced_at TEXT);\n"
        "CREATE TABLE IF NOT EXISTS ks_local(id INTEGER PRIMARY KEY CHECK (id = 1), target_op INTEGER, "
        "client_id TEXT, full_download INTEGER NOT NULL DEFAULT 0, target_owner TEXT);\n"
        "INSERT OR IGNORE INTO ks_local(id, target_op, client_id) VALUES (1, NULL, lower(hex(randomblob(16))));\n"
        "CREATE VIEW IF NOT EXISTS powersync_crud(op, id, type, data) AS SELECT NULL, NULL, NULL, NULL WHERE 0;\n"));

    // The account a write-checkpoint mark counts for; a file of an earlier version has no such column.
    bool hasOwner = false;
    for (const Row &r : c.query(QStringLiteral("PRAGMA table_info(ks_local)")))
        hasOwner = hasOwner || r.value(QStringLiteral("name")).toString() == QLatin1String("target_owner");
    if (!hasOwner)
        c.execScript(QStringLiteral("ALTER TABLE ks_local ADD COLUMN target_owner TEXT"));

    // The capture triggers are always rebuilt from the current schema.
    const Rows triggers = c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'ks\\_%' ESCAPE '\\'"));
    for (const Row &r : triggers)
        c.execScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + q(r.value(QStringLiteral("name")).toString()));
    c.execScript(QStringLiteral(
        "CREATE TRIGGER ks_powersync_crud_insert INSTEAD OF INSERT ON powersync_crud FOR EACH ROW BEGIN "
        "INSERT INTO ps_crud(tx_id, data) VALUES (ks_tx(), ks_crud_op(NEW.op, NEW.type, NEW.id, NEW.data)); END;"));

    bool changedSynced = false;
    // The kept tables to fill again from the rows already there: new ones, and those whose triggers
    // were missing or different.
    std::set<std::string> keptAgain;
    for (const Table &t : schema) {
        const Rows info = c.query(QStringLiteral("PRAGMA table_info(") + q(t.name) + QLatin1Char(')'));
        if (info.isEmpty()) {
            QStringList cols{QStringLiteral("id TEXT PRIMARY KEY NOT NULL")};
            for (const Column &col : t.columns)
                cols << q(col.name) + QLatin1Char(' ') + columnTypeSql(col.type);
            c.execScript(QStringLiteral("CREATE TABLE ") + q(t.name) + QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
        } else {
            QSet<QString> existing;
            for (const Row &r : info)
                existing.insert(r.value(QStringLiteral("name")).toString().toLower());
            for (const Column &col : t.columns) {
                if (existing.contains(QString::fromUtf8(col.name).toLower()))
                    continue;
                c.execScript(QStringLiteral("ALTER TABLE ") + q(t.name) + QStringLiteral(" ADD COLUMN ") + q(col.name) +
                             QLatin1Char(' ') + columnTypeSql(col.type));
                if (!t.localOnly)
                    changedSynced = true;
            }
        }
        for (const Index &idx : t.indexes) {
            QStringList cols, names;
            for (const IndexColumn &ic : idx.columns) {
                const IndexTerm term = indexTerm(ic.name);
                cols << term.sql + (ic.descending ? QStringLiteral(" DESC") : QString());
                names << term.column;
            }
            // An index kept from an earlier schema with other columns is rebuilt.
            const Rows present = c.query(QStringLiteral("PRAGMA index_info(") + q(idx.name) + QLatin1Char(')'));
            if (!present.isEmpty()) {
                QStringList had;
                for (const Row &r : present)
                    had << r.value(QStringLiteral("name")).toString().toLower();
                if (had != names)
                    c.execScript(QStringLiteral("DROP INDEX IF EXISTS ") + q(idx.name));
            }
            c.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + q(idx.name) + QStringLiteral(" ON ") + q(t.name) +
                         QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        if (!t.localOnly)
            c.execScript(triggersSql(t));
        if (const KeptTable *kept = keptTable(t.name); kept && (info.isEmpty() || !keptAsRuled(c, t.name, *kept)))
            keptAgain.insert(t.name);
    }
    if (!keptAgain.empty()) {
        std::vector<std::string> refilled(keptAgain.begin(), keptAgain.end());
        for (const std::string &table : keptFrom(keptAgain))
            refilled.push_back(table);
        refillKept(c, refilled);
    }
    if (changedSynced)
        c.execScript(QStringLiteral("UPDATE ks_local SET full_download = 1 WHERE id = 1"));
}

} // namespace syncdb

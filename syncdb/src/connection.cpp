#include "syncdb/connection.h"

#include "sql_functions.h"

#include <QFile>

#include <sqlcipher/sqlite3.h>

namespace syncdb {

namespace {

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        throw SqliteException(QStringLiteral("Expected %1 parameters, got %2").arg(expected).arg(params.size()),
                              SQLITE_RANGE);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const int idx = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, idx, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(stmt, idx, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, idx, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, idx, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw SqliteException(QString::fromUtf8(sqlite3_errmsg(db)), rc);
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(stmt, i);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

} // namespace

Connection::~Connection() { close(); }

QString Connection::quoteKey(const QString &key)
{
    QString k = key;
    k.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + k + QLatin1Char('\'');
}

namespace {
// The database holds the pharmacy's records: its file is created owner-only and an existing one is
// narrowed (SQLite gives its journal files the database file's mode).
void restrictToOwner(const QString &path, bool create)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("file:")))
        return;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (create && !QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
    }
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (QFile::exists(file))
            QFile::setPermissions(file, ownerOnly);
}
} // namespace

void Connection::check(int rc, const char *what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteException(what ? QString::fromUtf8(what) + QLatin1String(": ") + msg : msg, rc);
}

void Connection::open(const QString &path, const QString &key, bool readOnly)
{
    close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    restrictToOwner(path, !readOnly);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        close();
        throw SqliteException(msg, rc);
    }
    try {
        sqlite3_busy_timeout(db_, 10000);
        execScript(QStringLiteral("PRAGMA key = ") + quoteKey(key));
        // The first read fails here with "file is encrypted or is not a database" on a wrong key.
        query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        registerSqlFunctions(db_, this);
        if (readOnly) {
            execScript(QStringLiteral("PRAGMA query_only = 1"));
        } else {
            query(QStringLiteral("PRAGMA journal_mode = WAL"));
            execScript(QStringLiteral("PRAGMA synchronous = FULL"));
            // Every page read is decrypted and checked: a larger cache spares the writer most of
            // that during downloads (32 MB).
            execScript(QStringLiteral("PRAGMA cache_size = -32768"));
            sqlite3_update_hook(db_, &Connection::updateHook, this);
            sqlite3_set_authorizer(db_, &Connection::authorizer, this);
        }
    } catch (...) {
        close();
        throw;
    }
}

void Connection::openPlain(const QString &path, bool create)
{
    close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    restrictToOwner(path, create);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        close();
        throw SqliteException(msg, rc);
    }
    sqlite3_busy_timeout(db_, 10000);
    registerSqlFunctions(db_, this);
}

void Connection::close()
{
    for (auto &entry : statements_)
        sqlite3_finalize(entry.second.stmt);
    statements_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Rows Connection::query(const QString &sql, const QVariantList &params)
{
    if (!db_)
        throw SqliteException(QStringLiteral("The database is closed"), SQLITE_MISUSE);
    const QByteArray text = sql.toUtf8();
    Statement st;
    CachedStatement *cached = nullptr;
    std::string key(text.constData(), size_t(text.size()));
    auto found = statements_.find(key);
    if (found != statements_.end() && !found->second.inUse) {
        cached = &found->second;
        st.stmt = cached->stmt;
    } else {
        const char *tail = nullptr;
        check(sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st.stmt, &tail));
        if (!st.stmt)
            return {};
        const bool single = !tail || QByteArray(tail).trimmed().isEmpty();
        if (single && found == statements_.end() && statements_.size() < 256)
            cached = &(statements_[std::move(key)] = CachedStatement{st.stmt, false});
    }
    struct Release {
        CachedStatement *cached;
        Statement &st;
        ~Release()
        {
            if (!cached)
                return;
            sqlite3_reset(st.stmt);
            sqlite3_clear_bindings(st.stmt);
            cached->inUse = false;
            st.stmt = nullptr; // kept for the next use
        }
    } release{cached, st};
    if (cached)
        cached->inUse = true;
    bindAll(db_, st.stmt, params);
    Rows rows;
    const int n = sqlite3_column_count(st.stmt);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(st.stmt, i));
    for (;;) {
        const int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            check(rc);
        Row row;
        for (int i = 0; i < n; ++i)
            row.insert(names[i], columnValue(st.stmt, i));
        rows.append(std::move(row));
    }
    return rows;
}

void Connection::exec(const QString &sql, const QVariantList &params) { query(sql, params); }

void Connection::execScript(const QString &sql)
{
    if (!db_)
        throw SqliteException(QStringLiteral("The database is closed"), SQLITE_MISUSE);
    char *err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw SqliteException(msg, rc);
    }
}

qint64 Connection::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

QSet<QString> Connection::takeChangedTables()
{
    QSet<QString> out;
    out.swap(changed_);
    return out;
}

void Connection::updateHook(void *self, int, const char *, const char *table, qint64)
{
    static_cast<Connection *>(self)->changed_.insert(QString::fromUtf8(table));
}

int Connection::authorizer(void *self, int action, const char *a, const char *, const char *, const char *)
{
    // A DELETE without WHERE empties the table without calling the update hook.
    if (action == SQLITE_DELETE && a && qstrncmp(a, "sqlite_", 7) != 0)
        static_cast<Connection *>(self)->changed_.insert(QString::fromUtf8(a));
    return SQLITE_OK;
}

QSet<QString> Connection::tablesRead(const QString &sql)
{
    QSet<QString> pages;
    const Rows program = query(QStringLiteral("EXPLAIN ") + sql, QVariantList(
        [&] {
            // EXPLAIN needs the same number of parameters; nulls are enough to compile it.
            const QByteArray text = sql.toUtf8();
            Statement st;
            if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st.stmt, nullptr) != SQLITE_OK)
                return QVariantList();
            return QVariantList(sqlite3_bind_parameter_count(st.stmt));
        }()));
    QSet<QString> tables;
    for (const Row &op : program) {
        if (op.value(QStringLiteral("opcode")).toString() != QLatin1String("OpenRead"))
            continue;
        const Rows names = query(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE rootpage = ?"),
                                 {op.value(QStringLiteral("p2"))});
        for (const Row &r : names)
            tables.insert(r.value(QStringLiteral("tbl_name")).toString());
    }
    return tables;
}

} // namespace syncdb

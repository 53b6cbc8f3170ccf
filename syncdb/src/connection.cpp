#include "syncdb/connection.h"

#include "log_write_vfs.h"
#include "sql_functions.h"

#include <QFile>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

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

// Before the library's first use: no count of the memory in use. The library counts it under one
// lock of the whole process, held around every allocation and free of every connection, and the
// build it is linked against has no per-connection lookaside, so each read allocates through that
// lock: reads on several readers at once took turns there rather than running side by side. Nothing
// here reads the count. Without effect (and harmless) once the library is in use.
void configureLibrary()
{
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

void Connection::check(int rc, const char *what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteException(what ? QString::fromUtf8(what) + QLatin1String(": ") + msg : msg, rc);
}

void Connection::openKeyed(const QString &path, const QString &key, bool create)
{
    close();
    configureLibrary();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    restrictToOwner(path, create);
    // The log's writes of a transaction reach the file in a few large writes (see log_write_vfs.h).
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, logWriteVfsName());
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
    } catch (...) {
        close();
        throw;
    }
}

void Connection::openForCheckpoints(const QString &path, const QString &key)
{
    openKeyed(path, key, false);
    try {
        // A checkpoint syncs the log before it copies it and the database file after.
        execScript(QStringLiteral("PRAGMA synchronous = FULL"));
        execScript(QStringLiteral("PRAGMA query_only = 1"));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::open(const QString &path, const QString &key, bool readOnly)
{
    openKeyed(path, key, !readOnly);
    try {
        registerSqlFunctions(db_, this);
        if (readOnly) {
            execScript(QStringLiteral("PRAGMA query_only = 1"));
            // The catalogue reads walk the whole stock movement index (some 70 MB at a million
            // movements); a cache that holds it spares decrypting every page on each re-run (128 MB).
            execScript(QStringLiteral("PRAGMA cache_size = -131072"));
        } else {
            query(QStringLiteral("PRAGMA journal_mode = WAL"));
            execScript(QStringLiteral("PRAGMA synchronous = FULL"));
            // Every page read is decrypted and checked: a larger cache spares the writer most of
            // that during downloads (32 MB).
            execScript(QStringLiteral("PRAGMA cache_size = -32768"));
            // A row an "INSERT OR REPLACE" puts in place of another is taken away through the delete
            // triggers, as a delete would, so that the totals they keep lose the old row's figures.
            execScript(QStringLiteral("PRAGMA recursive_triggers = ON"));
            // This hook takes the place of SQLite's own checkpoint at commit (see checkpointIfDue).
            sqlite3_wal_hook(db_, &Connection::walHook, this);
            sqlite3_update_hook(db_, &Connection::updateHook, this);
            sqlite3_set_authorizer(db_, &Connection::authorizer, this);
        }
    } catch (...) {
        close();
        throw;
    }
}

int Connection::walHook(void *self, sqlite3 *, const char *, int pages)
{
    static_cast<Connection *>(self)->walPages_ = pages;
    return SQLITE_OK;
}

void Connection::checkpointIfDue()
{
    if (!db_ || walPages_ < kCheckpointPages || !sqlite3_get_autocommit(db_))
        return;
    // A log a reader still holds is tried again after the next write.
    if (checkpointPassive())
        walPages_ = 0;
}

bool Connection::checkpointPassive()
{
    if (!db_)
        return false;
    int logPages = 0;
    int moved = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &moved);
    return rc == SQLITE_OK && moved >= logPages;
}

void Connection::openPlain(const QString &path, bool create)
{
    close();
    configureLibrary();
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

// A statement taken from the cache for one use (reset and handed back afterwards), or prepared for
// this use alone when the cached one is busy or the text holds several statements.
class Connection::Prepared {
public:
    ~Prepared()
    {
        if (!stmt)
            return;
        if (cached) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            cached->inUse = false;
        } else {
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_stmt *stmt = nullptr;
    CachedStatement *cached = nullptr;
};

void Connection::prepare(Prepared &out, const QByteArray &text, bool keep)
{
    if (!db_)
        throw SqliteException(QStringLiteral("The database is closed"), SQLITE_MISUSE);
    std::string key(text.constData(), size_t(text.size()));
    auto found = statements_.find(key);
    if (found != statements_.end() && !found->second.inUse) {
        out.cached = &found->second;
        out.stmt = out.cached->stmt;
        out.cached->inUse = true;
        return;
    }
    const char *tail = nullptr;
    check(sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &out.stmt, &tail));
    if (!out.stmt)
        return;
    const bool single = !tail || QByteArray(tail).trimmed().isEmpty();
    if (keep && single && found == statements_.end() && statements_.size() < 256) {
        out.cached = &(statements_[std::move(key)] = CachedStatement{out.stmt, true});
    }
}

template <typename OnRow>
void Connection::stepRows(Prepared &st, const QVariantList &params, OnRow row)
{
    sqlite3_reset(st.stmt);
    bindAll(db_, st.stmt, params);
    for (;;) {
        const int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            check(rc);
        row();
    }
}

namespace {

QStringList columnNames(sqlite3_stmt *stmt)
{
    QStringList names;
    const int n = sqlite3_column_count(stmt);
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    return names;
}

} // namespace

Rows Connection::run(Prepared &st, const QVariantList &params, bool collect)
{
    if (!st.stmt)
        return {};
    Rows rows;
    if (!collect) {
        stepRows(st, params, [] {});
        return rows;
    }
    const QStringList names = columnNames(st.stmt);
    const int n = int(names.size());
    // The columns in key order, so that each row's map is built by appending at its end (a column
    // named twice keeps its last value, as before).
    std::vector<int> byName(static_cast<std::size_t>(n));
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&names](int a, int b) { return names[a] < names[b]; });
    stepRows(st, params, [&] {
        Row row;
        for (const int i : byName)
            row.insert(row.cend(), names[i], columnValue(st.stmt, i));
        rows.append(std::move(row));
    });
    return rows;
}

RowGrid Connection::queryGrid(const QString &sql, const QVariantList &params)
{
    Prepared st;
    prepare(st, sql.toUtf8());
    RowGrid table;
    if (!st.stmt)
        return table;
    table.columns = columnNames(st.stmt);
    const int n = int(table.columns.size());
    // A text equal to the one above it in its column (a statement ordered by that column, or by what
    // it follows) is the same shared string: a read of a million rows then makes one string per run
    // of equal texts, not one per cell. Short texts that repeat down a column (a type, a status, a
    // fixed description) are made once and shared by the rows that hold them; a column whose short
    // texts do not repeat (times, numbers as text) is no longer looked up once its kept texts are full.
    constexpr int kShortText = 32;
    constexpr int kKeptPerColumn = 64;
    struct Kept {
        QHash<QByteArray, QVariant> texts;
        qsizetype hits = 0, misses = 0;
        bool on = true;
        std::string aboveText; // the UTF-8 of the text cell above, when `above` holds one
        QVariant above;
    };
    std::vector<Kept> kept(size_t(std::max(n, 0)));
    stepRows(st, params, [&] {
        for (int i = 0; i < n; ++i) {
            Kept &column = kept[size_t(i)];
            if (sqlite3_column_type(st.stmt, i) != SQLITE_TEXT) {
                column.above = QVariant();
                table.cells.append(columnValue(st.stmt, i));
                continue;
            }
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, i));
            const int bytes = sqlite3_column_bytes(st.stmt, i);
            if (column.above.isValid() && column.aboveText.size() == size_t(bytes) &&
                std::memcmp(column.aboveText.data(), text, size_t(bytes)) == 0) {
                table.cells.append(column.above);
                continue;
            }
            column.aboveText.assign(text, size_t(bytes));
            if (column.on) {
                if (bytes <= kShortText) {
                    const auto found = column.texts.constFind(QByteArray::fromRawData(text, bytes));
                    if (found != column.texts.constEnd()) {
                        ++column.hits;
                        column.above = *found;
                        table.cells.append(*found);
                        continue;
                    }
                    ++column.misses;
                    QVariant value(QString::fromUtf8(text, bytes));
                    if (column.texts.size() < kKeptPerColumn)
                        column.texts.insert(QByteArray(text, bytes), value);
                    else if (column.misses > column.hits)
                        column.on = false;
                    column.above = value;
                    table.cells.append(std::move(value));
                    continue;
                }
            }
            column.above = QVariant(QString::fromUtf8(text, bytes));
            table.cells.append(column.above);
        }
    });
    return table;
}

Rows Connection::query(const QString &sql, const QVariantList &params)
{
    Prepared st;
    prepare(st, sql.toUtf8());
    return run(st, params, true);
}

Rows Connection::query(const QString &sql, const QVariantList &params, const std::atomic<bool> &stop)
{
    if (stop.load())
        throw ReadCancelled();
    if (!db_)
        throw SqliteException(QStringLiteral("The database is closed"), SQLITE_MISUSE);
    // The handler is this read's alone: it is removed before the connection serves another.
    const auto stopped = [](void *flag) -> int { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; };
    sqlite3_progress_handler(db_, kStopCheckSteps, stopped, const_cast<std::atomic<bool> *>(&stop));
    struct Unhook {
        sqlite3 *db;
        ~Unhook() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } unhook{db_};
    try {
        return query(sql, params);
    } catch (const SqliteException &e) {
        if (e.code() == SQLITE_INTERRUPT && stop.load())
            throw ReadCancelled();
        throw;
    }
}

void Connection::exec(const QString &sql, const QVariantList &params)
{
    Prepared st;
    prepare(st, sql.toUtf8());
    run(st, params, false);
}

namespace {

// The position of the row tuple of a single-row "INSERT … VALUES (…)" (the "(" after VALUES, the
// tuple reaching to the end of the text), or -1.
qsizetype valuesTuple(const QByteArray &text)
{
    const QByteArray upper = text.toUpper();
    const QByteArray head = upper.trimmed();
    if (!head.startsWith("INSERT") && !head.startsWith("REPLACE"))
        return -1;
    // The first VALUES outside quotes.
    char quote = 0;
    qsizetype open = -1;
    for (qsizetype i = 0; i + 6 <= upper.size(); ++i) {
        const char ch = upper[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
            continue;
        }
        if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
            quote = ch == '[' ? ']' : ch;
            continue;
        }
        const bool boundary = i == 0 || !(std::isalnum(static_cast<unsigned char>(upper[i - 1])) || upper[i - 1] == '_');
        if (boundary && upper.mid(i, 6) == "VALUES") {
            qsizetype j = i + 6;
            while (j < upper.size() && std::isspace(static_cast<unsigned char>(upper[j])))
                ++j;
            if (j < upper.size() && upper[j] == '(')
                open = j;
            break;
        }
    }
    if (open < 0)
        return -1;
    int depth = 0;
    quote = 0;
    qsizetype close = -1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const char ch = text[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
            continue;
        }
        if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close < 0)
        return -1;
    const QByteArray rest = text.mid(close + 1).trimmed();
    if (!rest.isEmpty() && rest != ";")
        return -1;
    return open;
}

} // namespace

qsizetype Connection::executeMany(const QString &sql, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return 0;
    QByteArray text = sql.toUtf8();
    Prepared single;
    prepare(single, text);
    if (!single.stmt)
        return 0;
    qsizetype changed = 0;
    const int perRow = sqlite3_bind_parameter_count(single.stmt);
    bool anonymous = perRow > 0;
    for (int i = 1; i <= perRow && anonymous; ++i) {
        const char *name = sqlite3_bind_parameter_name(single.stmt, i);
        anonymous = !name;
    }
    const qsizetype open = rows.size() > 1 && anonymous ? valuesTuple(text) : -1;
    const int chunk = open >= 0 ? std::max(1, kMaxParameters / perRow) : 1;
    if (chunk <= 1) {
        for (const QVariantList &row : rows) {
            run(single, row, false);
            changed += changes();
        }
        return changed;
    }
    while (text.endsWith(';') || text.endsWith(' ') || text.endsWith('\n'))
        text.chop(1);
    const QByteArray head = text.left(open);
    const QByteArray tuple = text.mid(open);
    qsizetype done = 0;
    while (done < rows.size()) {
        // Full chunks, then the rest in power-of-two parts: every size recurs, so each stays prepared.
        const qsizetype left = rows.size() - done;
        const int n = left >= chunk ? chunk : int(std::bit_floor(quint64(left)));
        if (n == 1) {
            run(single, rows[done], false);
            changed += changes();
            ++done;
            continue;
        }
        QByteArray multi = head;
        multi.reserve(head.size() + n * (tuple.size() + 1));
        QVariantList params;
        params.reserve(n * perRow);
        for (int r = 0; r < n; ++r) {
            if (r)
                multi += ',';
            multi += tuple;
            const QVariantList &row = rows[done + r];
            if (row.size() != perRow)
                throw SqliteException(QStringLiteral("Expected %1 parameters, got %2").arg(perRow).arg(row.size()),
                                      SQLITE_RANGE);
            params += row;
        }
        Prepared st;
        prepare(st, multi);
        run(st, params, false);
        changed += changes();
        done += n;
    }
    return changed;
}

sqlite3_stmt *Connection::prepared(const QByteArray &text)
{
    if (!db_)
        throw SqliteException(QStringLiteral("The database is closed"), SQLITE_MISUSE);
    std::string key(text.constData(), size_t(text.size()));
    auto found = statements_.find(key);
    if (found == statements_.end()) {
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr));
        if (!stmt)
            throw SqliteException(QStringLiteral("An empty statement cannot be run"), SQLITE_MISUSE);
        found = statements_.emplace(std::move(key), CachedStatement{stmt, false}).first;
    }
    if (found->second.inUse)
        throw SqliteException(QStringLiteral("The statement is in use"), SQLITE_MISUSE);
    sqlite3_reset(found->second.stmt);
    sqlite3_clear_bindings(found->second.stmt);
    return found->second.stmt;
}

void Connection::step(sqlite3_stmt *stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    check(rc);
}

int Connection::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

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

bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

QSet<QString> Connection::takeChangedTables()
{
    QSet<QString> out;
    out.swap(changed_);
    rows_ = {};
    return out;
}

ChangedRows Connection::takeChangedRows()
{
    ChangedRows out;
    std::swap(out, rows_);
    return out;
}

void Connection::updateHook(void *self, int op, const char *, const char *tableName, qint64 rowid)
{
    auto *c = static_cast<Connection *>(self);
    const QString table = QString::fromUtf8(tableName);
    c->changed_.insert(table);
    if (c->rows_.wide.contains(table))
        return;
    // A deleted row can no longer be read back by its rowid.
    if (op == SQLITE_DELETE) {
        c->rows_.wide.insert(table);
        c->rows_.rowids.remove(table);
        return;
    }
    QSet<qint64> &rows = c->rows_.rowids[table];
    rows.insert(rowid);
    if (rows.size() > ChangedRows::kMaxFollowedRows) {
        c->rows_.wide.insert(table);
        c->rows_.rowids.remove(table);
    }
}

int Connection::authorizer(void *self, int action, const char *a, const char *, const char *, const char *)
{
    // A DELETE without WHERE empties the table without calling the update hook.
    if (action == SQLITE_DELETE && a && qstrncmp(a, "sqlite_", 7) != 0) {
        auto *c = static_cast<Connection *>(self);
        const QString table = QString::fromUtf8(a);
        c->changed_.insert(table);
        c->rows_.wide.insert(table);
        c->rows_.rowids.remove(table);
    }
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

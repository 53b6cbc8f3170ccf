#pragma once

#include "syncdb/schema.h"

#include <QHash>
#include <QSet>

#include <string>
#include <unordered_map>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace syncdb {

// Sets the database library up before its first use in the process (see connection.cpp); every
// opening calls it, and so must any other first use of the library. Later calls do nothing.
void configureLibrary();

using Row = QVariantMap;
using Rows = QList<Row>;

// The rows of a read as one list of cells, row after row in the statement's column order, with the
// column names once: the cheap form of a read of many rows (no map, and no list, per row).
struct RowGrid {
    QStringList columns;
    QVariantList cells;

    qsizetype rowCount() const { return columns.isEmpty() ? 0 : cells.size() / columns.size(); }
    // The index of the first column of that name; -1 when the statement has none.
    int column(const QString &name) const { return int(columns.indexOf(name)); }
    // A cell; an absent column (-1) reads as null.
    const QVariant &at(qsizetype row, int column) const
    {
        static const QVariant null;
        return column < 0 ? null : cells.at(row * columns.size() + column);
    }
};

// An error reported by SQLite (or by this layer), with SQLite's result code where there is one.
class SqliteException : public std::runtime_error {
public:
    explicit SqliteException(const QString &message, int code = 1)
        : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int code_;
};

// A read stopped by its cancel hook, before it began or while it ran (SQLITE_INTERRUPT).
class ReadCancelled : public SqliteException {
public:
    ReadCancelled() : SqliteException(QStringLiteral("The read was cancelled"), 9) {}
};

// The hook that stops a read its owner no longer wants (a list reloaded while the last load still
// reads): after cancel(), the read handed this hook does not run if it still waits for its reader,
// and ends at its next progress check if it runs; it throws ReadCancelled either way. Copies share
// one hook; a new read takes a new one.
class ReadCancel {
public:
    void cancel() const { stop_->store(true); }
    bool cancelled() const { return stop_->load(); }
    const std::atomic<bool> &flag() const { return *stop_; }

private:
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

// The rows a write transaction changed, by table, as far as they can be followed: the rowids of the
// rows inserted or updated, and the tables that cannot be followed row by row (rows deleted, emptied
// whole, or more than kMaxFollowedRows rows changed).
struct ChangedRows {
    QHash<QString, QSet<qint64>> rowids;
    QSet<QString> wide;
    static constexpr int kMaxFollowedRows = 5000;
    // Whether the table's changes are followed row by row.
    bool followed(const QString &table) const { return !wide.contains(table); }
};

// One SQLCipher connection. Not thread-safe: each connection is used by one thread at a time
// (the writer's or the reader's executor).
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (creating when missing) and applies the key; throws when the file cannot be read with it.
    void open(const QString &path, const QString &key, bool readOnly);
    // Opens a connection that only moves the writer's log into the database file (Database runs
    // its checkpoints on a thread of their own): it writes no rows.
    void openForCheckpoints(const QString &path, const QString &key);
    // Opens an unencrypted file (earlier versions kept the database plain).
    void openPlain(const QString &path, bool create = false);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    Rows query(const QString &sql, const QVariantList &params = {});
    // The same for a read that can be stopped from another thread: once `stop` is set, a statement
    // not yet begun is not run and a running one ends at SQLite's next progress check (every
    // kStopCheckSteps steps of its program); either throws ReadCancelled.
    Rows query(const QString &sql, const QVariantList &params, const std::atomic<bool> &stop);
    static constexpr int kStopCheckSteps = 1000;
    // The rows of a read as one grid of cells (see RowGrid).
    RowGrid queryGrid(const QString &sql, const QVariantList &params = {});
    void exec(const QString &sql, const QVariantList &params = {});
    // One statement over many parameter rows, in the order given. A single-row
    // "INSERT … VALUES (…)" with plain "?" parameters runs as multi-row inserts of at most
    // kMaxParameters parameters each; any other statement runs once per row. Either way the
    // prepared statements are reused, and triggers fire row by row exactly as for one-by-one
    // statements. Returns the rows the statements changed (triggers not counted).
    qsizetype executeMany(const QString &sql, const QList<QVariantList> &rows);
    // SQLite's default limit of parameters in one statement: multi-row chunks stay within it.
    static constexpr int kMaxParameters = 999;
    // A statement kept prepared for callers that bind and step it themselves with SQLite's own
    // calls (the download binds JSON values straight to it): reset, bindings cleared. Run it
    // with step(); it stays in the cache, so it must not be used by two callers at once.
    sqlite3_stmt *prepared(const QByteArray &text);
    // Steps a statement from prepared() to its end, then resets it; throws on failure.
    void step(sqlite3_stmt *stmt);
    // Rows changed by the last statement (triggers not counted).
    int changes() const;
    // Runs several statements without parameters.
    void execScript(const QString &sql);
    qint64 lastInsertRowId() const;
    // Whether a transaction is open (SQLite ends one by itself after some failures: a full disk,
    // an I/O error, a trigger's RAISE(ROLLBACK)).
    bool inTransaction() const;

    // Capture of local writes by the triggers (off while downloaded data is applied).
    void setCapture(bool on) { capture_ = on; }
    bool capture() const { return capture_; }
    void setTransactionId(qint64 id) { txId_ = id; }
    qint64 transactionId() const { return txId_; }

    // Tables written since the last call (collected by the update hook and the authorizer); the
    // rows written since then are dropped with them.
    QSet<QString> takeChangedTables();
    void dropChangedTables()
    {
        changed_.clear();
        rows_ = {};
    }
    // The rows written since the last call or takeChangedTables (take them first).
    ChangedRows takeChangedRows();

    // The tables a statement reads, found from its program.
    QSet<QString> tablesRead(const QString &sql);

    sqlite3 *handle() const { return db_; }

    // The writer moves its log into the database file between writes, not inside the commit that
    // fills it: after a write, when the log holds kCheckpointPages or more and no transaction is
    // open, a passive checkpoint (readers are never waited for; what they still need stays).
    void checkpointIfDue();
    static constexpr int kCheckpointPages = 1000;
    // A passive checkpoint on this connection; true when the whole log reached the database file.
    bool checkpointPassive();
    // Pages in the log after the last commit on this connection.
    int walPages() const { return walPages_; }

    static QString quoteKey(const QString &key);

private:
    void check(int rc, const char *what = nullptr);
    // Opens the file and applies the key; throws when it cannot be read with it.
    void openKeyed(const QString &path, const QString &key, bool create);
    static void updateHook(void *self, int op, const char *dbName, const char *table, qint64 rowid);
    static int walHook(void *self, sqlite3 *db, const char *dbName, int pages);
    static int authorizer(void *self, int action, const char *a, const char *b, const char *c, const char *d);

    struct CachedStatement {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    class Prepared;
    friend class Prepared;
    // The statement from the cache (prepared and kept on first use when keep is set); a null
    // statement for an empty text.
    void prepare(Prepared &out, const QByteArray &text, bool keep = true);
    Rows run(Prepared &st, const QVariantList &params, bool collect);
    // Binds the parameters and steps the statement to its end, calling `row` at each row.
    template <typename OnRow>
    void stepRows(Prepared &st, const QVariantList &params, OnRow row);
    // Prepared statements by SQL text, reset after each use (so none keeps a read open).
    std::unordered_map<std::string, CachedStatement> statements_;

    sqlite3 *db_ = nullptr;
    bool capture_ = true;
    qint64 txId_ = 0;
    QSet<QString> changed_;
    ChangedRows rows_;
    int walPages_ = 0;
};

} // namespace syncdb

#pragma once

#include "syncdb/connection.h"
#include "syncdb/schema.h"
#include "syncdb/sync_status.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace syncdb {

class Database;

// Writing to the local database. Every way below is one write transaction and one upload
// transaction (BEGIN IMMEDIATE, the next transaction id, the statements, COMMIT), captured by the
// same triggers into ps_crud, serialised by one first-in first-out lock:
//   - execute(sql, params): one statement.
//   - writeBatch(work): the work runs on the writer thread in one hop, with a WriteScope for
//     statements, multi-row statements (executeMany) and reads of the transaction's own writes.
//     Saves of many rows (a sale, a purchase, a transfer, an index rebuild) are written this way.
//   - writeStatements(block): a block of statements given at once, run in one hop.
//   - writeTransaction(body): a coroutine body on the UI thread; each statement hops to the
//     writer. WriteContext::batch(work) runs a part of it in one hop.
// The rows and the queue entries they leave are the same whichever way the same statements run.

// The writer connection inside one write transaction, for work that runs on the writer thread
// (Database::writeBatch, WriteContext::batch). Reads see the transaction's own writes. Use it only
// inside the callable it is handed to.
class WriteScope {
public:
    explicit WriteScope(Connection &connection) : c_(connection) {}
    Rows execute(const QString &sql, const QVariantList &params = {}) { return live().query(sql, params); }
    // One statement over many parameter rows (see Connection::executeMany); returns the rows it changed.
    qsizetype executeMany(const QString &sql, const QList<QVariantList> &rows) { return live().executeMany(sql, rows); }
    Rows getAll(const QString &sql, const QVariantList &params = {}) { return live().query(sql, params); }
    // The same rows as one grid of cells (see RowGrid).
    RowGrid getGrid(const QString &sql, const QVariantList &params = {}) { return live().queryGrid(sql, params); }
    // Exactly one row, else throws "Result set is empty".
    Row get(const QString &sql, const QVariantList &params = {});
    std::optional<Row> getOptional(const QString &sql, const QVariantList &params = {});
    // Rows changed by the last statement.
    int changes() const { return c_.changes(); }
    // False once SQLite has ended the transaction after a failed statement. No statement runs
    // after that (each would commit on its own): they throw instead, so the write fails whole
    // even when a callee swallowed the first failure.
    bool transactionActive() const { return c_.inTransaction(); }

private:
    Connection &live();
    Connection &c_;
};

// One statement of a block given at once: run once per parameter row, or once without
// parameters when rows is empty.
struct BatchStatement {
    QString sql;
    QList<QVariantList> rows;
    static BatchStatement one(QString sql, QVariantList params = {}) { return {std::move(sql), {std::move(params)}}; }
};

namespace detail {
// What a batched work returns.
template <typename F>
using BatchResult = std::invoke_result_t<F &, WriteScope &>;
} // namespace detail

// A first-in first-out lock for coroutines on one thread.
class AsyncLock {
public:
    struct Awaiter {
        AsyncLock *lock;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> h) { lock->waiters_.push_back(h); }
        void await_resume() {}
    };
    Awaiter lock() { return Awaiter{this}; }
    void unlock();
    bool isLocked() const { return locked_; }
    // The object whose life the hand-over is tied to: once it is gone, no waiter is resumed.
    void setContext(QObject *context) { context_ = context; }

private:
    bool locked_ = false;
    QObject *context_ = nullptr;
    std::deque<std::coroutine_handle<>> waiters_;
};

// The statements of one write transaction; each runs on the writer connection. A context made over
// a WriteScope runs them at once on the writer thread, inside that batch: feature code written
// against WriteContext then runs in the batch's single hop (its awaits complete without
// suspending). Such a body must await nothing but this context; runInline checks that.
class WriteContext {
public:
    explicit WriteContext(Database *db) : db_(db) {}
    explicit WriteContext(WriteScope &scope) : scope_(&scope) {}
    // Runs work on the writer thread in one hop, inside this transaction, and returns its value.
    template <typename F>
    QCoro::Task<detail::BatchResult<F>> batch(F work);
    QCoro::Task<Rows> execute(const QString &sql, const QVariantList &params = {});
    QCoro::Task<Rows> getAll(const QString &sql, const QVariantList &params = {});
    QCoro::Task<Row> get(const QString &sql, const QVariantList &params = {});
    QCoro::Task<std::optional<Row>> getOptional(const QString &sql, const QVariantList &params = {});
    // False once SQLite has ended the transaction (see WriteScope::transactionActive).
    QCoro::Task<bool> transactionActive();

    // Runs a body over a context made from the scope to its end, on the calling (writer) thread,
    // and returns its value or throws its failure. Throws std::logic_error when the body
    // suspended (it awaited something other than this context).
    static void runInline(WriteScope &scope, const std::function<QCoro::Task<void>(WriteContext &)> &body);

private:
    QCoro::Task<void> runBatch(const std::function<void(WriteScope &)> &work);
    QCoro::Task<Rows> query(const QString &sql, const QVariantList &params);
    Database *db_ = nullptr;
    WriteScope *scope_ = nullptr;
};

// One queued operation of the upload queue.
struct CrudEntry {
    qint64 clientId = 0;
    qint64 transactionId = 0;
    QString op; // PUT, PATCH or DELETE
    QString table;
    QString id;
    std::optional<nlohmann::ordered_json> opData;
};

// All queued operations of the oldest upload transaction.
struct CrudTransaction {
    qint64 transactionId = 0;
    std::vector<CrudEntry> crud;
    QPointer<Database> db;
    // Removes exactly these operations from the queue.
    QCoro::Task<void> complete() const;
};

struct WatchOptions {
    QStringList tables;   // empty: found from the query
    int throttleMs = 30;
};

// A live query: emits its rows at once and again after each committed change of a table it reads.
class Watch : public QObject {
    Q_OBJECT
public:
    Watch(Database *db, QString sql, QVariantList params, WatchOptions options, QObject *parent);
    const QSet<QString> &tables() const { return tables_; }

signals:
    void results(const syncdb::Rows &rows);
    void error(const QString &message);

private:
    void onTablesChanged(const QSet<QString> &changed);
    void schedule();
    QCoro::Task<void> start();
    QCoro::Task<void> run();

    QPointer<Database> db_;
    QString sql_;
    QVariantList params_;
    WatchOptions options_;
    QSet<QString> tables_;
    bool ready_ = false;
    bool running_ = false;
    bool dirty_ = false;
    qint64 lastRunMs_ = 0;
    QTimer timer_;
};

// One bucket of a checkpoint of the sync stream.
struct CheckpointBucket {
    QString bucket;
    int priority = 3;
    quint32 checksum = 0;
    qint64 count = 0;
};

struct Checkpoint {
    qint64 lastOpId = 0;
    std::optional<qint64> writeCheckpoint;
    std::vector<CheckpointBucket> buckets;
};

enum class ApplyResult { Applied, Held, ChecksumFailed };

// Which read connection serves a read. The database keeps a few readers beside the writer (WAL lets
// any number read while one writes):
//   - lookup: point lookups a person waits for at the counter (a scanned code, the owner of a code,
//     one product by id, the stock of one product). They have a reader of their own that no other
//     read uses, so a long re-run of a live list never holds it; when it is busy with another
//     lookup, an idle reader serves instead.
//   - general: every other read (live queries and their re-runs among them), on the least busy of
//     the other readers.
//   - later: a general read that gives way on its reader to every general read asked after it
//     while it waits (a report's totals, which its rows need not wait for): it runs once its reader
//     has nothing else queued, so the rows' reads go first and the totals are read while the rows
//     are being made.
// With a single reader every kind shares it.
enum class ReadLane { general, lookup, later };

// A line of the sync stream parsed ahead of its turn.
using ParsedLine = std::shared_ptr<const nlohmann::ordered_json>;

// The encrypted local database: a writer and a few reader connections in WAL mode, each on a thread
// of its own (see ReadLane). Callers await on the UI thread.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    QCoro::Task<void> open(const QString &path, const QString &key, const Schema &schema);
    QCoro::Task<void> close();
    bool isOpen() const { return open_; }
    QString path() const { return path_; }
    const Schema &schema() const { return schema_; }

    // Reads a person waits for at once (see ReadLane) pass ReadLane::lookup.
    QCoro::Task<Rows> getAll(const QString &sql, const QVariantList &params = {}, ReadLane lane = ReadLane::general);
    // A read that the hook can stop (see ReadCancel).
    QCoro::Task<Rows> getAll(const QString &sql, const QVariantList &params, ReadCancel cancel,
                             ReadLane lane = ReadLane::general);
    // The same rows as one grid of cells (see RowGrid): the cheap form of a read of many rows.
    QCoro::Task<RowGrid> getGrid(const QString &sql, const QVariantList &params = {}, ReadLane lane = ReadLane::general);
    QCoro::Task<Row> get(const QString &sql, const QVariantList &params = {}, ReadLane lane = ReadLane::general);
    QCoro::Task<std::optional<Row>> getOptional(const QString &sql, const QVariantList &params = {},
                                                ReadLane lane = ReadLane::general);
    // The number of read connections, from kMinReaders to kMaxReaders (others are brought within);
    // takes effect at the next open.
    void setReaderCount(int count);
    int readerCount() const { return readerCount_; }
    static constexpr int kMinReaders = 1;
    static constexpr int kMaxReaders = 4;
    static constexpr int kDefaultReaders = 3;
    // One statement as its own write transaction.
    QCoro::Task<Rows> execute(const QString &sql, const QVariantList &params = {});
    // Runs the body as one write transaction (one upload transaction); an exception rolls it back and
    // reaches the caller.
    QCoro::Task<void> writeTransaction(const std::function<QCoro::Task<void>(WriteContext &)> &body);

    // The batched write path: one write transaction whose work runs on the writer thread in one
    // hop (BEGIN IMMEDIATE, the next transaction id, the work, COMMIT), with the connection's
    // prepared statements reused. Capture, upload grouping (all writes of one call are one upload
    // transaction), the transaction counter and the change notification are exactly those of
    // writeTransaction with the same statements. An exception thrown by the work rolls everything
    // back and reaches the caller as it was thrown. The work must not wait for the UI thread.
    //
    //   const int left = co_await db.writeBatch([&](syncdb::WriteScope &w) {
    //       w.executeMany("INSERT INTO sale_items(id, sale_id, qty) VALUES (?, ?, ?)", lines);
    //       w.execute("UPDATE batches SET qty = qty - ? WHERE id = ?", {qty, batchId});
    //       return w.get("SELECT qty FROM batches WHERE id = ?", {batchId}).value("qty").toInt();
    //   });
    //
    // The work is copied to the writer thread: capture by value what it uses, or by reference
    // what outlives the co_await. A callable that captures by value is named before the co_await
    // (GCC 12 destroys a lambda temporary inside a co_await expression twice).
    template <typename F>
    QCoro::Task<detail::BatchResult<F>> writeBatch(F work);
    // The same for a block of statements given at once, run in order.
    QCoro::Task<void> writeStatements(const QList<BatchStatement> &statements);

    Watch *watch(QString sql, QVariantList params = {}, WatchOptions options = {}, QObject *parent = nullptr);
    QCoro::Task<QSet<QString>> tablesRead(const QString &sql);

    // The oldest upload transaction, read in one query; with afterClientId, the oldest one after
    // that queue entry (an uploader that completes several sent transactions together reads on
    // past the ones not yet completed).
    QCoro::Task<std::optional<CrudTransaction>> getNextCrudTransaction(std::optional<qint64> afterClientId = {});
    // The next transactions after that entry, oldest first, at most maxTransactions of them, read
    // in one query: each as getNextCrudTransaction would give it in turn (an entry queued without
    // a transaction id comes alone, as its own transaction).
    QCoro::Task<std::vector<CrudTransaction>> getNextCrudTransactions(std::optional<qint64> afterClientId, int maxTransactions);
    QCoro::Task<void> completeCrud(const std::vector<qint64> &clientIds);
    // Removes the operations of all these transactions in one commit.
    QCoro::Task<void> completeCrudTransactions(const std::vector<CrudTransaction> &transactions);

    // Runs work on the writer thread with the write lock held (sync client: staging and applying).
    QCoro::Task<void> writeRaw(const std::function<void(Connection &)> &work);

    // Downloads: stages the operations of one "data" line of the stream (no user table changes).
    QCoro::Task<void> stageData(const nlohmann::ordered_json &data);
    // The same from the raw text of a whole {"data":…} line, read off the UI thread; returns the
    // number of operations staged.
    QCoro::Task<qint64> stageDataLine(const QByteArray &line);
    // Applies the staged operations of the checkpoint's buckets (up to maxPriority) in one
    // transaction with capture off; held while the upload queue is not empty.
    QCoro::Task<ApplyResult> applyCheckpoint(const Checkpoint &checkpoint, std::optional<int> maxPriority = {});
    // The account of the stream client's session. The write-checkpoint mark that holds checkpoints
    // back names the account that set it; a mark of another account holds none.
    void setMarkOwner(QString owner) { markOwner_ = std::move(owner); }
    const QString &markOwner() const { return markOwner_; }

    // The stream client's path: one data line of the checkpoint that covers op `covered`. While
    // the upload queue is empty, nothing is staged and the last upload's write checkpoint is
    // covered, the lines of a checkpoint are applied straight into their tables in one
    // transaction that completeCheckpoint commits (after checking counts and checksums) and
    // abortDownload rolls back; the write lock is held meanwhile. Otherwise (or without
    // `covered`) the line is staged as by stageDataLine. Returns the number of operations.
    // `parsed`, when given, is the line already parsed (or being parsed) on another thread.
    QCoro::Task<qint64> downloadDataLine(const QByteArray &line, std::optional<qint64> covered, QFuture<ParsedLine> parsed = {});
    // Completes the checkpoint: commits the open download transaction, or applies what was staged
    // (applyCheckpoint). A partial checkpoint commits an open transaction only when every bucket
    // written in it is within the priority; otherwise it answers Held and the full checkpoint
    // commits.
    QCoro::Task<ApplyResult> completeCheckpoint(const Checkpoint &checkpoint, std::optional<int> maxPriority = {});
    // Rolls back an open download transaction (the stream ended before the checkpoint did).
    QCoro::Task<void> abortDownload();
    bool downloadOpen() const { return direct_ != nullptr; }

    const SyncStatus &status() const { return status_; }
    void setStatus(const SyncStatus &status);

    // While tablesChanged is emitted for a local write (execute, writeTransaction, writeBatch,
    // writeStatements): the rows that write changed, for slots that follow changes row by row. None
    // for downloads and raw writes, whose changes are followed table by table.
    const std::optional<ChangedRows> &committedRows() const { return committedRows_; }

signals:
    void tablesChanged(const QSet<QString> &tables);
    void statusChanged(const syncdb::SyncStatus &status);

private:
    friend class WriteContext;
    friend class Watch;
    template <typename F>
    auto onWriter(F fn);
    template <typename F>
    auto onReader(F fn, ReadLane lane = ReadLane::general);
    struct Reader;
    // The reader that serves the next read of the lane.
    Reader &readerFor(ReadLane lane);
    void ensureOpen() const;
    QCoro::Task<Rows> writerQuery(const QString &sql, const QVariantList &params);
    QCoro::Task<void> runBatch(const std::function<void(WriteScope &)> &work);
    template <typename F, typename Runner>
    static QCoro::Task<detail::BatchResult<F>> withResult(F work, Runner run);
    QCoro::Task<void> stageParsed(std::shared_ptr<const nlohmann::ordered_json> data);

    void noteApplied(std::optional<int> maxPriority);
    // Emits tablesChanged for a local write, with its rows at hand (committedRows).
    void emitCommitted(const QSet<QString> &tables, ChangedRows rows);
    std::optional<ChangedRows> committedRows_;
    // One hop to the writer without taking the write lock (the caller holds it).
    QCoro::Task<void> writerHop(const std::function<void(Connection &)> &work);
    struct DirectDownload;
    std::shared_ptr<DirectDownload> direct_;
    QString markOwner_;

    QThreadPool writerPool_;
    std::unique_ptr<Connection> writer_;
    // The first reader serves lookups only (while there is more than one).
    std::vector<std::unique_ptr<Reader>> readers_;
    int readerCount_ = kDefaultReaders;
    // Moves the log into the database file beside the writer, so that the next write does not
    // wait for it (see moveLogIfDue).
    QThreadPool checkpointPool_;
    std::unique_ptr<Connection> checkpointer_;
    std::atomic<bool> checkpointerOpen_{false};
    std::atomic<bool> checkpointQueued_{false};
    void moveLogIfDue();
    AsyncLock writeLock_;
    bool open_ = false;
    QString path_;
    Schema schema_;
    SyncStatus status_;
};

template <typename F, typename Runner>
QCoro::Task<detail::BatchResult<F>> Database::withResult(F work, Runner run)
{
    // Every callable is named before it is awaited: GCC 12 destroys a lambda temporary inside a
    // co_await expression twice.
    using R = detail::BatchResult<F>;
    if constexpr (std::is_void_v<R>) {
        const std::function<void(WriteScope &)> fn = std::move(work);
        auto task = run(fn);
        co_await task;
    } else {
        auto slot = std::make_shared<std::optional<R>>();
        const std::function<void(WriteScope &)> fn = [slot, work = std::move(work)](WriteScope &w) mutable {
            slot->emplace(work(w));
        };
        auto task = run(fn);
        co_await task;
        co_return std::move(**slot);
    }
}

template <typename F>
QCoro::Task<detail::BatchResult<F>> Database::writeBatch(F work)
{
    const auto run = [this](const std::function<void(WriteScope &)> &w) { return runBatch(w); };
    return withResult(std::move(work), run);
}

template <typename F>
QCoro::Task<detail::BatchResult<F>> WriteContext::batch(F work)
{
    const auto run = [this](const std::function<void(WriteScope &)> &w) { return runBatch(w); };
    return Database::withResult(std::move(work), run);
}

} // namespace syncdb

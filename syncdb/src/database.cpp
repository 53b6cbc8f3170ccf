#include "syncdb/database.h"
#include "syncdb/bucket_drops.h"
#include "syncdb/heap_tidy.h"
#include "syncdb/live_query_steps.h"

#include "schema_ddl.h"
#include "syncdb/json_text.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QDateTime>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <type_traits>
#include <utility>

namespace syncdb {

namespace {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

// Work handed to a connection's thread; awaiting it resumes on the awaiting thread with the value,
// or throws the exception the work threw.
template <typename T>
class Hop {
public:
    explicit Hop(QFuture<Outcome<T>> future) : future_(std::move(future)) {}
    bool await_ready() const { return future_.isFinished(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        auto *watcher = new QFutureWatcher<Outcome<T>>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, h] {
            watcher->deleteLater();
            h.resume();
        });
        watcher->setFuture(future_);
    }
    T await_resume()
    {
        // Taken, not copied: a copy left in the future's store would be the last to let go of the
        // rows, and free a whole result set on the awaiting (UI) thread whenever the future is dropped.
        Outcome<T> o = future_.takeResult();
        if (o.failure)
            std::rethrow_exception(o.failure);
        return std::move(*o.value);
    }

private:
    QFuture<Outcome<T>> future_;
};

// The work on the connection's thread; of the work queued there, that of a higher priority first.
template <typename F>
auto runOn(QThreadPool &pool, Connection *conn, F fn, int priority = 0) -> Hop<decltype(fn(*conn))>
{
    using T = decltype(fn(*conn));
    auto work = [conn, fn = std::move(fn)]() mutable {
        Outcome<T> o;
        try {
            o.value = fn(*conn);
        } catch (...) {
            o.failure = std::current_exception();
        }
        return o;
    };
    return Hop<T>(QtConcurrent::task(std::move(work)).onThreadPool(pool).withPriority(priority).spawn());
}

class LockGuard {
public:
    explicit LockGuard(AsyncLock &lock) : lock_(&lock) {}
    ~LockGuard() { lock_->unlock(); }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;

private:
    AsyncLock *lock_;
};

} // namespace

// ---- AsyncLock ----

bool AsyncLock::Awaiter::await_ready()
{
    if (!lock->locked_) {
        lock->locked_ = true;
        return true;
    }
    return false;
}

void AsyncLock::unlock()
{
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    auto next = waiters_.front();
    waiters_.pop_front();
    // The lock passes straight to the next waiter, resumed from the event loop; a database closed
    // and destroyed in between takes its queued hand-over with it.
    QObject *context = context_ ? context_ : QCoreApplication::instance();
    QMetaObject::invokeMethod(context, [next] { next.resume(); }, Qt::QueuedConnection);
}

// ---- Database ----

namespace {

// A reader's side of tidyReadersAfterLargeGrids: its pool while the reader lives, and whether it
// read a large grid since it last tidied.
struct HeapTidy {
    QThreadPool *pool = nullptr;
    std::atomic<int> *inFlight = nullptr;
    bool due = false;
};

// The readers of every database, under their lock; never destroyed, as a database held until the
// program ends may outlive any static made after it.
std::mutex &tidiesLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}
std::vector<HeapTidy *> &tidies()
{
    static auto *all = new std::vector<HeapTidy *>;
    return *all;
}

// A grid of a million rows holds millions of small blocks of its reader's heap; freed, they wait
// in the allocator's fast lists, and the reader's next request of a large block merges them all
// first (a good part of a second for a million-row read), inside a read someone waits for. On glibc
// a request of the large-block range merges the calling thread's heap's freed small blocks before
// it is served: the reader makes one while idle instead.
void tidyHeap()
{
#ifdef __GLIBC__
    constexpr std::size_t kLargeRequest = 64 * 1024; // below the size the allocator maps on its own
    void *volatile block = std::malloc(kLargeRequest);
    std::free(block);
#endif
}

// Grids of at least this many cells leave their reader due to tidy its heap.
constexpr qsizetype kTidiedGridCells = qsizetype(1) << 18;

} // namespace

void tidyReadersAfterLargeGrids()
{
    const std::lock_guard<std::mutex> lock(tidiesLock());
    for (HeapTidy *tidy : tidies()) {
        if (!tidy->due)
            continue;
        tidy->due = false;
        // Counted as a read, so that the next read goes to a reader that is not busy with it.
        std::atomic<int> *inFlight = tidy->inFlight;
        inFlight->fetch_add(1);
        tidy->pool->start([inFlight] {
            tidyHeap();
            inFlight->fetch_sub(1);
        });
    }
}

// One read connection on a thread of its own, with the number of reads handed to it and not yet
// finished (counted up where a read is handed over, down on its thread when it ends).
struct Database::Reader {
    Reader()
    {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        const std::lock_guard<std::mutex> lock(tidiesLock());
        tidies().push_back(&tidy);
    }
    ~Reader()
    {
        {
            const std::lock_guard<std::mutex> lock(tidiesLock());
            std::erase(tidies(), &tidy);
        }
        pool.waitForDone();
    }
    // After a read of a large grid on this reader's thread.
    void noteLargeGrid()
    {
        const std::lock_guard<std::mutex> lock(tidiesLock());
        tidy.due = true;
    }
    QThreadPool pool;
    Connection connection;
    std::atomic<int> inFlight{0};
    HeapTidy tidy{&pool, &inFlight};
};

Database::Database(QObject *parent) : QObject(parent)
{
    writeLock_.setContext(this);
    writerPool_.setMaxThreadCount(1);
    writerPool_.setExpiryTimeout(-1);
    checkpointPool_.setMaxThreadCount(1);
    checkpointPool_.setExpiryTimeout(-1);
}

Database::~Database()
{
    writerPool_.waitForDone();
    readers_.clear();
    checkpointPool_.waitForDone();
    writer_.reset();
    checkpointer_.reset();
}

void Database::setReaderCount(int count) { readerCount_ = std::clamp(count, kMinReaders, kMaxReaders); }

Database::Reader &Database::readerFor(ReadLane lane)
{
    if (readers_.empty())
        throw SqliteException(QStringLiteral("The database is not open"), 21);
    const std::size_t n = readers_.size();
    if (n == 1)
        return *readers_.front();
    if (lane == ReadLane::lookup) {
        // Its own reader, or any idle one while another lookup holds it.
        for (const auto &reader : readers_)
            if (reader->inFlight.load() == 0)
                return *reader;
        return *readers_.front();
    }
    Reader *best = readers_[1].get();
    for (std::size_t i = 2; i < n; ++i)
        if (readers_[i]->inFlight.load() < best->inFlight.load())
            best = readers_[i].get();
    return *best;
}

template <typename F>
auto Database::onWriter(F fn)
{
    auto hop = runOn(writerPool_, writer_.get(), std::move(fn));
    // Queued behind the work, so the caller has its answer before the log is moved.
    writerPool_.start([this] { moveLogIfDue(); });
    return hop;
}

// On the writer thread, between writes. A log of kCheckpointPages or more is moved by the
// checkpoint connection on its own thread while the writer goes on (SQLite lets a checkpoint run
// beside a write); the log starts again from its beginning at the first write that finds it all
// moved. Writes that follow each other without a pause can keep it from ever being all moved: a log
// grown to kCatchUpPages (32 MB of 1 KB pages) is then finished by the writer itself between two
// writes, as when there is no checkpoint connection.
void Database::moveLogIfDue()
{
    constexpr int kCatchUpPages = 32 * Connection::kCheckpointPages;
    Connection *writer = writer_.get();
    if (!writer || !writer->isOpen() || writer->walPages() < Connection::kCheckpointPages)
        return;
    Connection *checkpointer = checkpointer_.get();
    if (!checkpointerOpen_ || writer->walPages() >= kCatchUpPages) {
        // A move still running on the checkpoint thread holds SQLite's checkpoint lock, and the
        // writer's own would find it busy and let the log grow by another write: it ends first.
        if (checkpointQueued_.load())
            checkpointPool_.waitForDone();
        writer->checkpointIfDue();
        return;
    }
    if (checkpointQueued_.exchange(true))
        return;
    std::atomic<bool> *queued = &checkpointQueued_;
    checkpointPool_.start([checkpointer, queued] {
        checkpointer->checkpointPassive();
        *queued = false;
    });
}

template <typename F>
auto Database::onReader(F fn, ReadLane lane)
{
    Reader &reader = readerFor(lane);
    std::atomic<int> *inFlight = &reader.inFlight;
    inFlight->fetch_add(1);
    // A read of the later lane gives way to the reads queued after it.
    const int priority = lane == ReadLane::later ? -1 : 0;
    return runOn(reader.pool, &reader.connection, [inFlight, r = &reader, fn = std::move(fn)](Connection &c) mutable {
        struct Done {
            std::atomic<int> *count;
            ~Done() { count->fetch_sub(1); }
        } done{inFlight};
        auto result = fn(c);
        if constexpr (std::is_same_v<decltype(result), RowGrid>)
            if (result.cells.size() >= kTidiedGridCells)
                r->noteLargeGrid();
        return result;
    }, priority);
}

void Database::ensureOpen() const
{
    if (!open_)
        throw SqliteException(QStringLiteral("The database is not open"), 21);
}

QCoro::Task<void> Database::open(const QString &pathArg, const QString &keyArg, const Schema &schemaArg)
{
    const QString path = pathArg;
    const QString key = keyArg;
    Schema schema = schemaArg;
    validateSchema(schema);
    if (open_)
        co_await close();
    // The checkpoint queued behind the last write may still hold the old connection.
    writerPool_.waitForDone();
    checkpointPool_.waitForDone();
    writer_ = std::make_unique<Connection>();
    readers_.clear();
    checkpointerOpen_ = false;
    checkpointer_ = std::make_unique<Connection>();
    auto dropPending = std::make_shared<bool>(false);
    auto openWriter = [path, key, schema, dropPending](Connection &c) {
        c.open(path, key, false);
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            migrateSchema(c, schema);
            *dropPending = !c.query(QStringLiteral("SELECT 1 FROM ks_dropping LIMIT 1")).isEmpty();
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            c.execScript(QStringLiteral("ROLLBACK"));
            c.close();
            throw;
        }
        c.dropChangedTables();
        return true;
    };
    auto hop1 = onWriter(std::move(openWriter));
    co_await hop1;
    // The readers open side by side, each on its own thread.
    try {
        std::vector<std::unique_ptr<Reader>> readers;
        std::vector<Hop<bool>> openings;
        for (int i = 0; i < readerCount_; ++i) {
            readers.push_back(std::make_unique<Reader>());
            Reader &reader = *readers.back();
            openings.push_back(runOn(reader.pool, &reader.connection, [path, key](Connection &c) {
                c.open(path, key, true);
                return true;
            }));
        }
        std::exception_ptr failure;
        for (Hop<bool> &opening : openings) {
            try {
                co_await opening;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        readers_ = std::move(readers);
    } catch (...) {
        writerPool_.waitForDone();
        writer_->close();
        throw;
    }
    // Without it the writer moves the log itself.
    auto hopCheckpointer = runOn(checkpointPool_, checkpointer_.get(), [path, key](Connection &c) {
        try {
            c.openForCheckpoints(path, key);
        } catch (const SqliteException &) {
        }
        return c.isOpen();
    });
    checkpointerOpen_ = co_await hopCheckpointer;
    path_ = path;
    schema_ = std::move(schema);
    open_ = true;
    // A drop a crash or a close left under way goes on.
    if (*dropPending)
        BucketDrops::of(*this).start();
}

QCoro::Task<void> Database::close()
{
    if (!open_)
        co_return;
    co_await abortDownload();
    {
        co_await writeLock_.lock();
        LockGuard guard(writeLock_);
        open_ = false;
        auto hop3 = onWriter([](Connection &c) { c.close(); return true; });
        co_await hop3;
        for (const auto &reader : readers_) {
            auto hop4 = runOn(reader->pool, &reader->connection, [](Connection &c) { c.close(); return true; });
            co_await hop4;
        }
        // After any checkpoint still queued; with the writer closed no other is queued.
        if (checkpointerOpen_.exchange(false)) {
            auto hopCheckpointer = runOn(checkpointPool_, checkpointer_.get(), [](Connection &c) { c.close(); return true; });
            co_await hopCheckpointer;
        }
    }
    // The writes that were waiting for the lock while it closed take it in turn, find the database
    // closed and fail; the close ends after the last of them. A database destroyed once its close
    // has ended then leaves no write waiting for ever (the lock's hand-over goes with the database).
    co_await writeLock_.lock();
    writeLock_.unlock();
}

QCoro::Task<Rows> Database::getAll(const QString &sqlArg, const QVariantList &paramsArg, ReadLane lane)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    ensureOpen();
    auto hop5 = onReader([sql, params](Connection &c) { return c.query(sql, params); }, lane);
    auto result = co_await hop5;
    co_return result;
}

QCoro::Task<Rows> Database::getAll(const QString &sqlArg, const QVariantList &paramsArg, ReadCancel cancel, ReadLane lane)
{
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    ensureOpen();
    if (cancel.cancelled())
        throw ReadCancelled();
    // The hook travels with the work, so the flag lives as long as the read, whoever lets go of it.
    auto hop = onReader([sql, params, cancel](Connection &c) { return c.query(sql, params, cancel.flag()); }, lane);
    auto result = co_await hop;
    co_return result;
}

QCoro::Task<RowGrid> Database::getGrid(const QString &sqlArg, const QVariantList &paramsArg, ReadLane lane)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    ensureOpen();
    auto hop = onReader([sql, params](Connection &c) { return c.queryGrid(sql, params); }, lane);
    auto result = co_await hop;
    co_return result;
}

QCoro::Task<Row> Database::get(const QString &sqlArg, const QVariantList &paramsArg, ReadLane lane)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    Rows rows = co_await getAll(sql, params, lane);
    if (rows.isEmpty())
        throw SqliteException(QStringLiteral("Result set is empty"));
    co_return rows.first();
}

QCoro::Task<std::optional<Row>> Database::getOptional(const QString &sqlArg, const QVariantList &paramsArg, ReadLane lane)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    Rows rows = co_await getAll(sql, params, lane);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

namespace {
// BEGIN IMMEDIATE and the next transaction id; the counter row commits with the queue rows.
void beginWrite(Connection &c)
{
    c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        c.exec(QStringLiteral("UPDATE ks_tx_counter SET value = value + 1 WHERE id = 1"));
        c.setTransactionId(c.query(QStringLiteral("SELECT value FROM ks_tx_counter WHERE id = 1"))
                               .first()
                               .value(QStringLiteral("value"))
                               .toLongLong());
    } catch (...) {
        c.execScript(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// What a local write transaction changed.
struct Committed {
    QSet<QString> tables;
    ChangedRows rows;
};

Committed commitWrite(Connection &c)
{
    try {
        c.execScript(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            c.execScript(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        c.dropChangedTables();
        throw;
    }
    Committed out;
    out.rows = c.takeChangedRows();
    out.tables = c.takeChangedTables();
    for (const QString &own : {QStringLiteral("ks_tx_counter"), QStringLiteral("ks_updated_rows")}) {
        out.tables.remove(own);
        out.rows.rowids.remove(own);
        out.rows.wide.remove(own);
    }
    return out;
}

struct ExecuteOutcome {
    Rows rows;
    Committed committed;
};

void rollbackWrite(Connection &c)
{
    try {
        c.execScript(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    c.dropChangedTables();
}
} // namespace

QCoro::Task<Rows> Database::execute(const QString &sqlArg, const QVariantList &paramsArg)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    ensureOpen();
    co_await writeLock_.lock();
    LockGuard guard(writeLock_);
    ensureOpen();
    auto work = [sql, params](Connection &c) {
        beginWrite(c);
        ExecuteOutcome o;
        try {
            o.rows = c.query(sql, params);
        } catch (...) {
            rollbackWrite(c);
            throw;
        }
        o.committed = commitWrite(c);
        return o;
    };
    auto hop6 = onWriter(std::move(work));
    ExecuteOutcome out = co_await hop6;
    emitCommitted(out.committed.tables, std::move(out.committed.rows));
    co_return out.rows;
}

QCoro::Task<void> Database::writeTransaction(const std::function<QCoro::Task<void>(WriteContext &)> &bodyArg)
{
    const auto body = bodyArg;
    ensureOpen();
    co_await writeLock_.lock();
    LockGuard guard(writeLock_);
    ensureOpen();
    auto hop7 = onWriter([](Connection &c) { beginWrite(c); return true; });
    co_await hop7;
    std::exception_ptr failure;
    try {
        WriteContext ctx(this);
        co_await body(ctx);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto hop8 = onWriter([](Connection &c) { rollbackWrite(c); return true; });
        co_await hop8;
        std::rethrow_exception(failure);
    }
    auto hop9 = onWriter([](Connection &c) { return commitWrite(c); });
    Committed committed = co_await hop9;
    emitCommitted(committed.tables, std::move(committed.rows));
}

QCoro::Task<void> Database::runBatch(const std::function<void(WriteScope &)> &workArg)
{
    const auto work = workArg;
    ensureOpen();
    co_await writeLock_.lock();
    LockGuard guard(writeLock_);
    ensureOpen();
    auto hop = onWriter([work](Connection &c) {
        beginWrite(c);
        try {
            WriteScope scope(c);
            work(scope);
        } catch (...) {
            rollbackWrite(c);
            throw;
        }
        return commitWrite(c);
    });
    Committed committed = co_await hop;
    emitCommitted(committed.tables, std::move(committed.rows));
}

void Database::emitCommitted(const QSet<QString> &tables, ChangedRows rows)
{
    if (tables.isEmpty())
        return;
    // A slot may write and wait in turn: the rows of the outer commit come back after it.
    std::optional<ChangedRows> outer = std::exchange(committedRows_, std::move(rows));
    QPointer<Database> self(this);
    emit tablesChanged(tables);
    if (self)
        committedRows_ = std::move(outer);
}

QCoro::Task<void> Database::writeStatements(const QList<BatchStatement> &statementsArg)
{
    const QList<BatchStatement> statements = statementsArg;
    const auto work = [statements](WriteScope &w) {
        for (const BatchStatement &s : statements) {
            if (s.rows.isEmpty())
                w.execute(s.sql);
            else
                w.executeMany(s.sql, s.rows);
        }
    };
    auto task = writeBatch(work);
    co_await task;
}

QCoro::Task<void> WriteContext::runBatch(const std::function<void(WriteScope &)> &workArg)
{
    const auto work = workArg;
    if (scope_) {
        work(*scope_);
        co_return;
    }
    auto hop = db_->onWriter([work](Connection &c) {
        WriteScope scope(c);
        work(scope);
        return true;
    });
    co_await hop;
}

namespace {
// Runs the body and records its end; a coroutine of its own, so that the body's failure is caught
// here rather than kept in a task nobody awaits.
QCoro::Task<void> runRecorded(const std::function<QCoro::Task<void>(WriteContext &)> &body, WriteContext &ctx,
                              bool &done, std::exception_ptr &failure)
{
    try {
        auto task = body(ctx);
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
}
} // namespace

void WriteContext::runInline(WriteScope &scope, const std::function<QCoro::Task<void>(WriteContext &)> &body)
{
    WriteContext ctx(scope);
    bool done = false;
    std::exception_ptr failure;
    {
        auto task = runRecorded(body, ctx, done, failure);
        if (!done)
            throw std::logic_error("WriteContext::runInline: the body waited for something outside its transaction");
    }
    if (failure)
        std::rethrow_exception(failure);
}

Connection &WriteScope::live()
{
    if (!c_.inTransaction())
        throw SqliteException(QStringLiteral("The write transaction was ended by the database after a failed statement"));
    return c_;
}

Row WriteScope::get(const QString &sql, const QVariantList &params)
{
    Rows rows = live().query(sql, params);
    if (rows.isEmpty())
        throw SqliteException(QStringLiteral("Result set is empty"));
    return rows.first();
}

std::optional<Row> WriteScope::getOptional(const QString &sql, const QVariantList &params)
{
    Rows rows = live().query(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QCoro::Task<void> Database::writerHop(const std::function<void(Connection &)> &workArg)
{
    const auto work = workArg;
    auto hop = onWriter([work](Connection &c) {
        work(c);
        return true;
    });
    co_await hop;
}

QCoro::Task<void> Database::writeRaw(const std::function<void(Connection &)> &workArg)
{
    const auto work = workArg;
    ensureOpen();
    co_await writeLock_.lock();
    LockGuard guard(writeLock_);
    ensureOpen();
    auto hop10 = onWriter([work](Connection &c) {
        c.dropChangedTables();
        work(c);
        return c.takeChangedTables();
    });
    QSet<QString> tables = co_await hop10;
    tables.remove(QStringLiteral("ks_tx_counter"));
    if (!tables.isEmpty())
        emit tablesChanged(tables);
}

QCoro::Task<Rows> Database::writerQuery(const QString &sqlArg, const QVariantList &paramsArg)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    auto hop11 = onWriter([sql, params](Connection &c) {
        WriteScope scope(c);
        return scope.execute(sql, params);
    });
    auto result = co_await hop11;
    co_return result;
}

QCoro::Task<Rows> WriteContext::query(const QString &sqlArg, const QVariantList &paramsArg)
{
    if (scope_)
        co_return scope_->execute(sqlArg, paramsArg);
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    auto hop = db_->writerQuery(sql, params);
    auto result = co_await hop;
    co_return result;
}

QCoro::Task<bool> WriteContext::transactionActive()
{
    if (scope_)
        co_return scope_->transactionActive();
    auto hop = db_->onWriter([](Connection &c) { return c.inTransaction(); });
    const bool active = co_await hop;
    co_return active;
}

QCoro::Task<Rows> WriteContext::execute(const QString &sqlArg, const QVariantList &paramsArg)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    auto hop12 = query(sql, params);
    auto result = co_await hop12;
    co_return result;
}

QCoro::Task<Rows> WriteContext::getAll(const QString &sqlArg, const QVariantList &paramsArg)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    auto hop13 = query(sql, params);
    auto result = co_await hop13;
    co_return result;
}

QCoro::Task<Row> WriteContext::get(const QString &sqlArg, const QVariantList &paramsArg)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    auto hop14 = query(sql, params);
    Rows rows = co_await hop14;
    if (rows.isEmpty())
        throw SqliteException(QStringLiteral("Result set is empty"));
    co_return rows.first();
}

QCoro::Task<std::optional<Row>> WriteContext::getOptional(const QString &sqlArg, const QVariantList &paramsArg)
{
    // Copied before the first suspension: the caller's arguments may not outlive it.
    const QString sql = sqlArg;
    const QVariantList params = paramsArg;
    auto hop15 = query(sql, params);
    Rows rows = co_await hop15;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

namespace {

CrudEntry crudEntryOf(const Row &r, qint64 transactionId)
{
    CrudEntry e;
    e.clientId = r.value(QStringLiteral("id")).toLongLong();
    e.transactionId = transactionId;
    nlohmann::ordered_json data = parseJson(r.value(QStringLiteral("data")).toString().toUtf8()).value_or(nlohmann::ordered_json());
    if (data.is_object()) {
        e.op = QString::fromStdString(data.value("op", std::string()));
        e.table = QString::fromStdString(data.value("type", std::string()));
        if (data.contains("id"))
            e.id = data["id"].is_string() ? QString::fromStdString(data["id"].get<std::string>())
                                           : QString::fromStdString(data["id"].dump());
        if (const auto it = data.find("data"); it != data.end())
            e.opData = std::move(*it);
    }
    return e;
}

} // namespace

QCoro::Task<std::optional<CrudTransaction>> Database::getNextCrudTransaction(std::optional<qint64> afterClientId)
{
    std::vector<CrudTransaction> next = co_await getNextCrudTransactions(afterClientId, 1);
    if (next.empty())
        co_return std::nullopt;
    co_return std::move(next.front());
}

QCoro::Task<std::vector<CrudTransaction>> Database::getNextCrudTransactions(std::optional<qint64> afterClientId, int maxTransactions)
{
    ensureOpen();
    const qint64 after = afterClientId.value_or(0);
    const qint64 limit = std::max(1, maxTransactions);
    // The queue is committed data: the reader serves it and leaves the writer to the writes.
    // A transaction's entries are contiguous (writes are serialised): the next entries in order,
    // grouped by transaction; a group the row limit may have cut is read again next time, unless
    // it is the only one, which is then read whole through the tx_id index.
    auto hop16 = onReader([after, limit](Connection &c) {
        const qint64 rowLimit = limit == 1 ? 1 : limit * 20;
        Rows rows = c.query(QStringLiteral("SELECT id, tx_id, data FROM ps_crud WHERE id > ? ORDER BY id LIMIT ?"), {after, rowLimit});
        if (rows.isEmpty())
            return rows;
        const QVariant last = rows.last().value(QStringLiteral("tx_id"));
        if (rows.size() < rowLimit || last.isNull())
            return rows; // all there is, or ending on an entry that stands alone
        qsizetype cut = rows.size();
        while (cut > 0 && rows[cut - 1].value(QStringLiteral("tx_id")) == last)
            --cut;
        if (cut > 0)
            return rows.mid(0, cut);
        return c.query(QStringLiteral("SELECT id, tx_id, data FROM ps_crud WHERE tx_id = ? AND id > ? ORDER BY id"), {last, after});
    });
    const Rows rows = co_await hop16;
    std::vector<CrudTransaction> out;
    bool alone = false; // the last entry had no transaction id
    for (const Row &r : rows) {
        const QVariant tx = r.value(QStringLiteral("tx_id"));
        if (out.empty() || alone || tx.isNull() || out.back().transactionId != tx.toLongLong()) {
            if (qsizetype(out.size()) >= limit)
                break;
            CrudTransaction t;
            t.db = this;
            t.transactionId = tx.toLongLong();
            out.push_back(std::move(t));
        }
        alone = tx.isNull();
        out.back().crud.push_back(crudEntryOf(r, out.back().transactionId));
    }
    co_return out;
}

QCoro::Task<void> Database::completeCrud(const std::vector<qint64> &clientIdsArg)
{
    const std::vector<qint64> clientIds = clientIdsArg;
    const std::function<void(Connection &)> work = [clientIds](Connection &c) {
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            QList<QVariantList> rows;
            rows.reserve(qsizetype(clientIds.size()));
            for (qint64 id : clientIds)
                rows.append(QVariantList{id});
            c.executeMany(QStringLiteral("DELETE FROM ps_crud WHERE id = ?"), rows);
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackWrite(c);
            throw;
        }
    };
    co_await writeRaw(work);
}

QCoro::Task<void> Database::completeCrudTransactions(const std::vector<CrudTransaction> &transactions)
{
    std::vector<qint64> ids;
    for (const CrudTransaction &t : transactions)
        for (const CrudEntry &e : t.crud)
            ids.push_back(e.clientId);
    if (!ids.empty())
        co_await completeCrud(ids);
}

QCoro::Task<void> CrudTransaction::complete() const
{
    if (!db)
        throw SqliteException(QStringLiteral("The database is closed"));
    std::vector<qint64> ids;
    for (const auto &e : crud)
        ids.push_back(e.clientId);
    co_await db->completeCrud(ids);
}

void Database::setStatus(const SyncStatus &status)
{
    if (status_ == status)
        return;
    status_ = status;
    emit statusChanged(status_);
}

QCoro::Task<QSet<QString>> Database::tablesRead(const QString &sqlArg)
{
    const QString sql = sqlArg;
    ensureOpen();
    auto hop17 = onReader([sql](Connection &c) { return c.tablesRead(sql); });
    auto result = co_await hop17;
    co_return result;
}

Watch *Database::watch(QString sql, QVariantList params, WatchOptions options, QObject *parent)
{
    ensureOpen();
    return new Watch(this, std::move(sql), std::move(params), std::move(options), parent ? parent : this);
}

// ---- Watch ----

Watch::Watch(Database *db, QString sql, QVariantList params, WatchOptions options, QObject *parent)
    : QObject(parent), db_(db), sql_(std::move(sql)), params_(std::move(params)), options_(std::move(options))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { run(); });
    connect(db, &Database::tablesChanged, this, &Watch::onTablesChanged);
    // Started from the event loop, so that callers can connect to the signals first.
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

QCoro::Task<void> Watch::start()
{
    QPointer<Watch> self(this);
    if (!options_.tables.isEmpty()) {
        tables_ = QSet<QString>(options_.tables.begin(), options_.tables.end());
    } else {
        const std::optional<QSet<QString>> found = co_await liveQueryTables(self, db_, sql_);
        if (!found)
            co_return;
        tables_ = *found;
    }
    ready_ = true;
    dirty_ = true;
    co_await run();
}

void Watch::onTablesChanged(const QSet<QString> &changed)
{
    if (!ready_ || !tables_.intersects(changed))
        return;
    dirty_ = true;
    schedule();
}

void Watch::schedule()
{
    if (running_ || timer_.isActive())
        return;
    const qint64 wait = lastRunMs_ + options_.throttleMs - QDateTime::currentMSecsSinceEpoch();
    if (wait <= 0)
        run();
    else
        timer_.start(int(wait));
}

QCoro::Task<void> Watch::run()
{
    if (running_ || !db_ || !dirty_)
        co_return;
    QPointer<Watch> self(this);
    running_ = true;
    dirty_ = false;
    lastRunMs_ = QDateTime::currentMSecsSinceEpoch();
    const auto read = [this] { return db_->getAll(sql_, params_); };
    const bool stands = co_await deliverLiveResult(self, read);
    if (!stands)
        co_return;
    running_ = false;
    if (dirty_)
        schedule();
}

} // namespace syncdb

/*
 * Owns the app's one local sync database, opens and encrypts it, and starts, bounds and restarts
 * the sync connection for the selected pharmacy. Opening runs under a lock and goes key, plaintext
 * migration, open, upload summary, then connect; with no pharmacy chosen it stops at the open
 * database, and a later call connects it. Full connects go through connectSequence, which checks
 * after its waits that the session still matches. Database status signals feed a watcher that can
 * recheck the service address or reconnect after it changed. The database, client and watcher are
 * shared statics, and the client must go before the database it points to.
 */
#include "services/sync/power_sync_manager.h"
#include "core/session/session_context.h"

#include "services/terminal/terminal_operator_service.h"

#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "core/database/sync_checkpoint_tracker.h"
#include "core/database/sync_endpoint_recheck_gate.h"
#include "core/utils/app_flags.h"
#include "core/utils/clock.h"
#include "core/utils/session_teardown.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "services/upload/headless_upload_core.h"
#include "services/upload/pending_uploads_service.h"

#include <syncdb/sync_client.h>

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <vector>

namespace {

// Empty until an open has fully succeeded, so a non-null handle means a usable database. Code that
// resumes after a wait must test it again, because a quarantine or a test reset can empty it
// meanwhile.
std::unique_ptr<syncdb::Database> &handle()
{
    static std::unique_ptr<syncdb::Database> db;
    return db;
}

// Created by the first connect and reused by later ones. It is built on the raw database pointer,
// so it has to be reset before handle() is closed or replaced.
std::unique_ptr<syncdb::SyncClient> &syncClient()
{
    static std::unique_ptr<syncdb::SyncClient> client;
    return client;
}

syncdb::AsyncLock &initializeLock()
{
    static syncdb::AsyncLock lock;
    return lock;
}

void log(const QString &line) { qInfo().noquote() << line; }

// Turns a stored exception into text for logs and for the cipher check. Something thrown that is
// not a std::exception carries no message and becomes "unknown error".
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Releases the initialize lock however the owning coroutine ends, by return or by exception.
// Create it only after the lock has been obtained, since the destructor unlocks unconditionally; a
// copy would unlock twice, hence the deleted copy operations.
class InitializeGuard {
public:
    InitializeGuard() = default;
    ~InitializeGuard() { initializeLock().unlock(); }
    InitializeGuard(const InitializeGuard &) = delete;
    InitializeGuard &operator=(const InitializeGuard &) = delete;
};

std::optional<QString> organizationIdOfSelectedRole() { return currentOrganizationIdFromCache(); }

// The status watcher of the open handle and the owed address change.
struct Watcher {
    QMetaObject::Connection subscription;
    // A QPointer clears itself when the database is destroyed, so a new database that happens to
    // get the same address is not mistaken for the one already watched.
    QPointer<syncdb::Database> watched;
    // Set when the service address changed and cleared when the reconnect for it starts. It stays
    // set while a session is ending, so the change is not lost.
    bool endpointChangePending = false;
    SyncEndpointRecheckGate gate;
    SyncCheckpointTracker tracker;
};

Watcher &watcher()
{
    static Watcher w;
    return w;
}

// Folds three cases into nullopt: no provider function set, no pharmacy chosen, and an empty id.
// Callers then need a single test.
std::optional<QString> currentOrg()
{
    const std::optional<QString> org = PowerSyncManager::currentOrganizationId ? PowerSyncManager::currentOrganizationId()
                                                                               : std::nullopt;
    if (!org || org->isEmpty())
        return std::nullopt;
    return org;
}

// Whether a connect for the pharmacy that resumes after a wait still serves the session: someone is
// signed in with that pharmacy chosen. A sign-out or a switch meanwhile ends it there, before it
// fetches a token or opens a stream.
bool stillFor(const QString &organizationId, const QString &reason)
{
    // An empty optional never equals a QString, so a missing pharmacy fails this test as well.
    // Example: a connect for "A" that resumes after a switch to "B" compares "B" with "A" and is
    // dropped.
    if (!sessionInvalidatingObs().get() && currentOrg() == organizationId)
        return true;
    log(QStringLiteral("PowerSync connect (") + reason + QStringLiteral(") dropped: its session ended while it waited (org=") +
        organizationId + QStringLiteral(")"));
    return false;
}

// Runs a step; its failure is logged with the prefix, recorded as the last sync error of the place
// and rethrown.
QCoro::Task<void> reportingFailure(std::function<QCoro::Task<void>()> step, QString logPrefix, QString place)
{
    const auto run = step;
    const QString prefix = logPrefix;
    const QString where = place;
    std::exception_ptr error;
    try {
        co_await run();
    } catch (...) {
        error = std::current_exception();
    }
    // The failure is reported outside the catch block and then rethrown unchanged, so the caller
    // still sees the original exception type while lastSyncError already holds its text.
    if (error) {
        const QString text = errorText(error);
        log(prefix + text);
        PowerSyncManager::setLastSyncError(text, where);
        std::rethrow_exception(error);
    }
}

// The outcome of a connect that passed its time limit.
void connectEndedLate(const std::optional<QString> &error, const QString &organizationId, const QString &reason)
{
    if (error) {
        PowerSyncManager::setLastSyncError(*error, reason);
        return;
    }
    PowerSyncManager::clearLastSyncError();
    log(QStringLiteral("PowerSync connect completed late (org=") + organizationId + QStringLiteral(")"));
}

// Started without being awaited, so a std::exception is caught and logged here because no caller
// would receive it. reconnectWithCurrentRole has already recorded failures of its reconnect steps.
QCoro::Task<void> reconnectForEndpointChange()
{
    try {
        co_await PowerSyncManager::reconnectWithCurrentRole();
    } catch (const std::exception &e) {
        log(QStringLiteral("PowerSync service switch did not complete: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

std::optional<QString> PowerSyncManager::lastSyncError;
std::optional<QDateTime> PowerSyncManager::lastCredentialsAt;
std::shared_ptr<KaveloPowerSyncConnector> PowerSyncManager::connector;
std::function<std::optional<QString>()> PowerSyncManager::currentOrganizationId = organizationIdOfSelectedRole;
// The connect functions are replaceable std::function members. connectSequence calls this one, and
// the default behind it calls _clientConnect, so either the bounded wait or just the client call
// can be swapped.
std::function<QCoro::Task<void>(QString, QString)> PowerSyncManager::_connectBounded =
    [](QString organizationId, QString reason) { return PowerSyncManager::connectBoundedDefault(organizationId, reason); };
std::function<QCoro::Task<void>(QVariantMap)> PowerSyncManager::_clientConnect = [](QVariantMap params) -> QCoro::Task<void> {
    // Without a database or connector this ends as a success with nothing connected; it does not
    // throw.
    if (!handle() || !PowerSyncManager::connector)
        co_return;
    if (!syncClient())
        syncClient() = std::make_unique<syncdb::SyncClient>(handle().get());
    const QVariantMap parameters = params;
    // The local shared_ptr keeps the connector alive during the connect even if the static member
    // is replaced or reset in the meantime.
    std::shared_ptr<syncdb::SyncConnector> connector = PowerSyncManager::connector;
    co_await syncClient()->connect(connector, parameters);
};
// Stops the stream but keeps the client object, so the next connect reuses it. With no client yet
// there is nothing to stop and the call succeeds.
std::function<QCoro::Task<void>()> PowerSyncManager::_clientDisconnect = []() -> QCoro::Task<void> {
    if (syncClient())
        syncClient()->disconnect();
    co_return;
};
// Both limits are in milliseconds. A connect that passes 15 s keeps running while its caller goes
// on; a disconnect that passes 5 s no longer holds up the reconnect.
int PowerSyncManager::connectLimitMs = 15000;
int PowerSyncManager::disconnectLimitMs = 5000;

Observable<bool> &PowerSyncManager::isInitializedNotifier()
{
    static Observable<bool> notifier(false);
    return notifier;
}

Observable<bool> &PowerSyncManager::databaseOpenNotifier()
{
    static Observable<bool> notifier(false);
    return notifier;
}

// Throws when the database is not open. The reference is valid only while handle() keeps this
// database, so do not hold it across a point where the database may be closed.
syncdb::Database &PowerSyncManager::db()
{
    if (!handle())
        throw std::runtime_error(kNotInitialized.toStdString());
    return *handle();
}

QCoro::Task<void> PowerSyncManager::writeTransaction(std::function<QCoro::Task<void>(syncdb::WriteContext &)> body)
{
    if (!handle())
        throw std::runtime_error(kNotInitializedShort.toStdString());
    const auto work = body;
    co_await handle()->writeTransaction(work);
}

QCoro::Task<syncdb::Rows> PowerSyncManager::execute(QString sql, QVariantList params)
{
    // Logs the statement text without its bound values, so values belong in params and should not
    // be written into the SQL.
    log(QStringLiteral("=>>>>> excecute sql: ") + sql + QStringLiteral(" on powerSync now!!"));
    if (!handle())
        throw std::runtime_error(kNotInitializedShort.toStdString());
    const QString statement = sql;
    const QVariantList values = params;
    syncdb::Rows rows = co_await handle()->execute(statement, values);
    co_return rows;
}

// Counts the rows of ps_crud, the local upload queue. It also gives 0 when the database is closed
// or the query fails, so 0 alone does not prove that the queue is empty.
QCoro::Task<int> PowerSyncManager::getPendingUploads()
{
    if (!handle())
        co_return 0;
    try {
        const QString sql = QStringLiteral("SELECT COUNT(*) as count FROM ps_crud");
        const syncdb::Row row = co_await handle()->get(sql);
        co_return row.value(QStringLiteral("count")).toInt();
    } catch (const std::exception &e) {
        log(QStringLiteral("Error getting pending uploads: ") + QString::fromUtf8(e.what()));
    }
    co_return 0;
}

QCoro::Task<void> PowerSyncManager::whenInitialized()
{
    // An open database is enough here, connected or not. A caller that comes earlier waits for the
    // notifier instead, and the loop rechecks its value after each change because a change to
    // false must not end the wait.
    if (handle())
        co_return;
    auto &notifier = isInitializedNotifier();
    ObservableBase *source = &notifier;
    while (!notifier.get()) {
        // Waits for the next change; the connection ends with this wait.
        co_await qCoro(source, &ObservableBase::changed);
    }
}

std::optional<syncdb::SyncStatus> PowerSyncManager::syncStatus()
{
    if (!handle())
        return std::nullopt;
    return handle()->status();
}

// Gives a non-owning pointer, null while no database is open. The caller must not delete it or
// keep it beyond the life of the handle.
syncdb::Database *PowerSyncManager::watchSyncStatus() { return handle().get(); }

// Keeps just the latest message; the place goes to the log and is not stored.
void PowerSyncManager::setLastSyncError(const QString &message, const QString &place)
{
    lastSyncError = message;
    log(QStringLiteral("[PowerSync][Error][") + place + QStringLiteral("] ") + message);
}

void PowerSyncManager::clearLastSyncError() { lastSyncError.reset(); }

QString PowerSyncManager::_getDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(EnvConfig::databaseName());
}

const syncdb::Schema &PowerSyncManager::_loadSchema() { return syncdb::kaveloSchema(); }

bool PowerSyncManager::_isPlaintextSqlite(const QString &path)
{
    QFile f(path);
    // The SQLite header is 16 bytes, so a missing or shorter file cannot be recognised as
    // plaintext and counts as not plaintext.
    if (!f.exists() || f.size() < 16)
        return false;
    // Throws instead of returning false, because false would let a file that could not be read
    // pass as an encrypted one.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    const QByteArray head = f.read(16);
    // The explicit length 16 matters: the text has 15 characters and the header ends with a zero
    // byte, which a plain C string conversion would drop. An encrypted SQLCipher file does not
    // normally start with this text.
    return head == QByteArray("SQLite format 3\0", 16);
}

void PowerSyncManager::_sqlcipherExport(const QString &plainPath, const QString &encryptedPath, const QString &key)
{
    // Path and key are bound as parameters, so quotes in them cannot break the statement.
    // sqlcipher_export then copies schema and data of the plaintext database into the attached
    // encrypted one.
    syncdb::Connection c;
    c.openPlain(plainPath, true); // ATTACH creates the encrypted file with the flags of this connection
    // The connection closes when it goes out of scope, also when a statement fails.
    c.exec(QStringLiteral("ATTACH DATABASE ? AS encrypted KEY ?"), {encryptedPath, key});
    c.query(QStringLiteral("SELECT sqlcipher_export('encrypted')"));
    c.exec(QStringLiteral("DETACH DATABASE encrypted"));
}

// Encrypts a plaintext database by way of a temporary copy, so the original stays in place until
// the copy is complete. For "x.db" the copy is "x.db.enc-tmp". An already encrypted file is left
// alone, and with neither file present there is nothing to do.
QCoro::Task<void> PowerSyncManager::_migrateLegacyPlaintextDatabase(QString pathArg, QString keyArg)
{
    const QString path = pathArg;
    const QString key = keyArg;
    const QString tmp = path + QStringLiteral(".enc-tmp");
    if (QFile::exists(path)) {
        if (!_isPlaintextSqlite(path))
            co_return;
        log(QStringLiteral("Migrating plaintext PowerSync DB to SQLCipher…"));
        // While the original exists, a leftover copy may be half written, so it is thrown away and
        // the export starts again.
        QFile::remove(tmp);
        // The export runs on a worker thread so that a large database does not block the caller's
        // event loop. The result is an error text, where empty means success.
        auto future = QtConcurrent::run([path, tmp, key]() -> QString {
            try {
                _sqlcipherExport(path, tmp, key);
                return QString();
            } catch (const std::exception &e) {
                // An exception with an empty message must not look like success, so it gets a
                // substitute text.
                return QString::fromUtf8(e.what()).isEmpty() ? QStringLiteral("export failed") : QString::fromUtf8(e.what());
            }
        });
        const QString failure = co_await future;
        if (!failure.isEmpty()) {
            // The original has not been touched at this point, so dropping the copy and throwing
            // leaves the data as it was for the next attempt.
            QFile::remove(tmp);
            throw std::runtime_error(failure.toStdString());
        }
        // QFile::rename does not overwrite an existing file, so the original has to go first. The
        // -wal and -shm files belong to the plaintext database and must not be found beside the
        // encrypted one.
        QFile::remove(path);
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        if (!QFile::rename(tmp, path))
            throw std::runtime_error("cannot move the encrypted copy into place");
        // The copy was made from the whole database, so changes still queued for upload in ps_crud
        // move along with it.
        log(QStringLiteral("Plaintext DB migrated to SQLCipher (ps_crud preserved)"));
    } else if (QFile::exists(tmp)) {
        // A copy without an original means an earlier run stopped between the removal and the
        // rename. The original is removed only after a successful export, so the copy is complete
        // and just needs its final name.
        log(QStringLiteral("Finishing interrupted encryption swap"));
        if (!QFile::rename(tmp, path))
            throw std::runtime_error("cannot move the encrypted copy into place");
    }
}

// SQLite reports a file it cannot decrypt with the key as "file is not a database", the same as a
// file of another format. Lowercasing first makes "File is NOT a database" match too.
bool PowerSyncManager::_looksLikeCipherFailure(const QString &error)
{
    const QString text = error.toLower();
    return text.contains(QLatin1String("not a database")) || text.contains(QLatin1String("notadb"));
}

// Moves the file aside instead of deleting it, so its content is kept. With the stamp
// 1700000000000, "x.db" becomes "x.db.locked-1700000000000" and "x.db-wal" becomes
// "x.db-wal.locked-1700000000000". False tells the caller to report the original error instead of
// retrying.
bool PowerSyncManager::_quarantineUnreadableDatabase(const QString &path)
{
    // The path is empty when initialization failed before it was worked out. A plaintext file is
    // not moved, because the key cannot be what makes it unreadable.
    if (path.isEmpty() || !QFile::exists(path) || _isPlaintextSqlite(path))
        return false;
    const QString stamp = QString::number(Clock::nowMs());
    QFile::rename(path, path + QStringLiteral(".locked-") + stamp);
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion))
            QFile::rename(companion, companion + QStringLiteral(".locked-") + stamp);
    }
    return true;
}

QCoro::Task<void> PowerSyncManager::connectSequence(QString organizationIdArg, QString reasonArg)
{
    const QString organizationId = organizationIdArg;
    const QString reason = reasonArg;
    // This step and the terminal heal both suspend, and the user may sign out or switch pharmacy
    // meanwhile, so the session is checked after each. Both come before the connect, as queued
    // changes can start uploading once the stream is open.
    co_await discardForeignPreservedQueue();
    if (!stillFor(organizationId, reason))
        co_return;
    co_await _prepareTerminalForConnect();
    if (!stillFor(organizationId, reason))
        co_return;
    // Credentials can sit in two places, in the connector and in the cache. Both are cleared
    // before connecting, so that the connect has to obtain a token for the current pharmacy.
    if (connector) {
        connector->invalidateCredentials();
        connector->dropPrefetched();
    }
    // A token of another pharmacy must never be reused.
    CacheController().write(cacheKeyName(CacheKeys::powerSyncToken), std::nullopt);
    co_await _connectBounded(organizationId, reason);
}

QCoro::Task<void> PowerSyncManager::initialize(bool retryAfterQuarantine)
{
    // A second call waits until the first has finished, so the file is never opened twice.
    co_await initializeLock().lock();
    InitializeGuard guard;
    co_await initializeLocked(retryAfterQuarantine);
}

// Expects the caller to hold the initialize lock. It is separate from initialize so that the retry
// after a quarantine can call it again without asking for the lock a second time.
QCoro::Task<void> PowerSyncManager::initializeLocked(bool retryAfterQuarantine)
{
    if (handle()) {
        const std::optional<QString> org = currentOrganizationId ? currentOrganizationId() : std::nullopt;
        // With a live connection, or with no pharmacy to connect for, the open database needs no
        // further work.
        if (handle()->status().connected || !org || org->isEmpty()) {
            log(QStringLiteral("PowerSync already initialized"));
            isInitializedNotifier().set(true);
            co_return;
        }
        log(QStringLiteral("PowerSync DB exists but not connected — connecting now"));
        const QString organizationId = *org;
        const std::function<QCoro::Task<void>()> lateConnect = [organizationId] {
            return connectSequence(organizationId, QStringLiteral("initialize:late-connect"));
        };
        co_await reportingFailure(lateConnect, QStringLiteral("Error connecting existing PowerSync DB: "),
                                  QStringLiteral("initialize:late-connect"));
        isInitializedNotifier().set(true);
        log(QStringLiteral("PowerSync connected (late) for org=") + *org);
        co_return;
    }

    log(QStringLiteral("database is null"));
    QString path;
    // C++ does not allow co_await inside a catch handler. The exception is stored and handled
    // after the try block, where the database can be closed and the initialization repeated.
    std::exception_ptr error;
    try {
        clearLastSyncError();
        log(QStringLiteral("Initializing PowerSync..."));
        connector = std::make_shared<KaveloPowerSyncConnector>();
        log(QStringLiteral("Connector created"));
        const syncdb::Schema &schema = _loadSchema();
        log(QStringLiteral("_loadSchema done. Schema table count: %1").arg(schema.size()));
        log(QStringLiteral("Creating PowerSyncDatabase instance..."));
        std::exception_ptr openError;
        try {
            path = _getDatabasePath();
            log(QStringLiteral("Database path: ") + path);
            // writableLocation only names the directory and does not promise that it exists, so it
            // is created before the database file.
            QDir().mkpath(QFileInfo(path).absolutePath());
            const QString key = co_await DatabaseKeyManager::getOrCreateKey();
            // Must run before the open: a plaintext file opened with a key fails as "not a
            // database", although its data is intact.
            co_await _migrateLegacyPlaintextDatabase(path, key);
            auto db = std::make_unique<syncdb::Database>();
            co_await db->open(path, key, schema);
            // The database becomes shared only after open succeeded. If open throws, the local
            // object is destroyed and handle() stays empty, so the next initialize starts from the
            // beginning.
            handle() = std::move(db);
            log(QStringLiteral("PowerSyncDatabase instance created."));
            // What waits in the upload queue is known before any connect, also one that fails offline.
            co_await PendingUploadsService::refreshSummary();
            databaseOpenNotifier().set(true);
        } catch (...) {
            openError = std::current_exception();
        }
        if (openError) {
            log(QStringLiteral("Error creating PowerSyncDatabase: ") + errorText(openError));
            std::rethrow_exception(openError);
        }
        const std::optional<QString> org = currentOrganizationId ? currentOrganizationId() : std::nullopt;
        if (!org || org->isEmpty()) {
            log(QStringLiteral("PowerSync connect aborted: no organization selected yet. Will connect after pharmacy selection."));
            // The database stays open and usable offline, but initialization is not announced.
            // Once a pharmacy is chosen, the next initialize finds the handle and takes the
            // late-connect branch above.
            isInitializedNotifier().set(false);
            co_return;
        }
        co_await connectSequence(*org, QStringLiteral("initialize"));
        log(QStringLiteral("database connect of the powerSync DONE (org=") + *org + QStringLiteral(")"));
        isInitializedNotifier().set(true);
        log(QStringLiteral("PowerSync initialized successfully"));
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    const QString text = errorText(error);
    // The flag allows one retry per call. If the fresh database fails in the same way, the second
    // pass goes straight to the report below, so files are not quarantined in a loop.
    if (!retryAfterQuarantine && _looksLikeCipherFailure(text)) {
        // The client goes first because it points into the database. The database is then closed
        // before its file is renamed, and the open notifier is turned off so that listeners do not
        // count on it.
        syncClient().reset();
        if (handle()) {
            co_await handle()->close();
            handle().reset();
            databaseOpenNotifier().set(false);
        }
        if (_quarantineUnreadableDatabase(path)) {
            log(QStringLiteral("Unreadable encrypted DB quarantined — reinitializing fresh"));
            co_await initializeLocked(true);
            co_return;
        }
    }
    log(QStringLiteral("Error initializing PowerSync: ") + text);
    setLastSyncError(text, QStringLiteral("initialize"));
    std::rethrow_exception(error);
}

QCoro::Task<void> PowerSyncManager::resetForTests()
{
    // An opening under way ends first, however long a slow machine takes: closing the database or
    // dropping the client under it would leave it running on freed memory. Holding the lock also
    // keeps another opening from starting while the reset runs.
    co_await initializeLock().lock();
    InitializeGuard guard;
    // Cut the subscription before the close, so that status changes during the shutdown cannot
    // start a recheck or a reconnect.
    QObject::disconnect(watcher().subscription);
    watcher() = Watcher{};
    syncClient().reset();
    // An upload that a test began holds the database until it ends: it ends first (within bounds).
    QDeadlineTimer drains(10000);
    while (drainsInFlight() > 0 && !drains.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (handle()) {
        co_await handle()->close();
        if (drainsInFlight() > 0) {
            // One still runs: closed, its calls fail, and the database is kept to the end of the
            // process so that it never touches freed memory.
            static std::vector<std::unique_ptr<syncdb::Database>> retired;
            retired.push_back(std::move(handle()));
        }
        handle().reset();
    }
    databaseOpenNotifier().set(false);
    PendingUploadsService::summaryNotifier().set({});
    connector.reset();
    lastSyncError.reset();
    isInitializedNotifier().set(false);
}

// ---------------------------------------------------------------------------------------------
// Connection

QCoro::Task<void> PowerSyncManager::connectBoundedDefault(QString organizationIdArg, QString reasonArg)
{
    const QString organizationId = organizationIdArg;
    const QString reason = reasonArg;
    // Runs before the stream is opened, so the watcher also sees the first status changes of this
    // connection.
    _watchEndpoint();
    QVariantMap params;
    params.insert(QStringLiteral("organization_id"), organizationId);
    // Shared by the connect action and the function waiting for it. It is held by shared_ptr
    // because the action can outlive this function once the limit has passed.
    struct Flight {
        bool finished = false;
        bool late = false;
        std::optional<QString> error;
    };
    auto flight = std::make_shared<Flight>();
    const auto connectNow = _clientConnect;
    const SessionTeardown::Action action = [flight, params, connectNow, organizationId, reason]() -> QCoro::Task<void> {
        // Captures live in the lambda object and not in the coroutine frame. These local copies,
        // made before the first suspension, stay valid even if the lambda is destroyed while the
        // connect still runs.
        const auto state = flight;
        const QString org = organizationId;
        const QString why = reason;
        std::optional<QString> error;
        try {
            co_await connectNow(params);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        state->finished = true;
        state->error = error;
        // After the limit the result goes to connectEndedLate and nothing is thrown, since no one
        // is waiting. Within the limit the error is thrown so that the step reports it as failed.
        if (state->late) {
            connectEndedLate(error, org, why);
            co_return;
        }
        if (error)
            throw std::runtime_error(error->toStdString());
    };
    const TeardownStepResult result = co_await SessionTeardown::step(QStringLiteral("connect"), action, connectLimitMs);
    if (result.status == TeardownStepStatus::ok) {
        clearLastSyncError();
        co_return;
    }
    if (result.status == TeardownStepStatus::failed)
        throw std::runtime_error(result.error.value_or(QStringLiteral("connect failed")).toStdString());
    // Passing the limit is not a failure for the caller: this function returns normally and
    // start-up goes on. With a limit of 15000 the log says 15 s, and a connect that ends after 20
    // s then clears the "connect stalled" error set here.
    log(QStringLiteral("PowerSync connect still waiting after %1s (org=").arg(connectLimitMs / 1000) + organizationId +
        QStringLiteral(") — continuing; it completes in the background"));
    setLastSyncError(QStringLiteral("connect stalled"), reason);
    flight->late = true;
    if (flight->finished) // ended between the time limit and this line
        connectEndedLate(flight->error, organizationId, reason);
}

// Reads the pharmacy at the time of the call. If the database or connector is missing, a full
// initialize does the connecting instead, and its errors reach the caller in the same way.
QCoro::Task<void> PowerSyncManager::reconnectWithCurrentRole()
{
    const std::optional<QString> org = currentOrg();
    if (!org) {
        log(QStringLiteral("reconnectWithCurrentRole aborted: no organization selected"));
        co_return;
    }
    if (!handle() || !connector) {
        co_await initialize();
        co_return;
    }
    const QString organizationId = *org;
    const std::function<QCoro::Task<void>()> steps = [organizationId] { return reconnectSteps(organizationId); };
    co_await reportingFailure(steps, QStringLiteral("Error reconnecting PowerSync: "), QStringLiteral("reconnect"));
}

QCoro::Task<void> PowerSyncManager::reconnectSteps(QString organizationIdArg)
{
    const QString organizationId = organizationIdArg;
    log(QStringLiteral("Reconnecting PowerSync with organization_id=") + organizationId);
    // The running upload is cancelled before the disconnect, so that it does not carry on for the
    // old connection during the switch.
    cancelActiveUpload(QStringLiteral("pharmacy switch / reconnect"));
    const TeardownStepResult stopped =
        co_await SessionTeardown::step(QStringLiteral("disconnect"), _clientDisconnect, disconnectLimitMs);
    // A stalled disconnect is tolerated, since waiting longer would block the pharmacy switch; one
    // that reports an error ends the reconnect.
    if (stopped.status == TeardownStepStatus::timedOut)
        log(QStringLiteral("PowerSync disconnect stalled during reconnect, continuing"));
    else if (stopped.status == TeardownStepStatus::failed)
        throw std::runtime_error(stopped.error.value_or(QStringLiteral("disconnect failed")).toStdString());
    if (!stillFor(organizationId, QStringLiteral("reconnect")))
        co_return;
    co_await connectSequence(organizationId, QStringLiteral("reconnect"));
    // connectSequence also returns normally when it drops the connect. This check keeps an ended
    // session from being announced as initialized.
    if (!stillFor(organizationId, QStringLiteral("reconnect")))
        co_return;
    isInitializedNotifier().set(true);
    log(QStringLiteral("PowerSync reconnected successfully with new organization"));
}

// A lighter path than connectSequence: it keeps the connector's credentials and the cached token,
// and it has no time limit. A std::exception is only logged, so callers cannot tell from the
// return whether sync resumed.
QCoro::Task<void> PowerSyncManager::resumeConnection()
{
    const std::optional<QString> org = currentOrg();
    if (!handle() || !connector || handle()->status().connected || !org)
        co_return;
    const QString organizationId = *org;
    try {
        co_await _prepareTerminalForConnect();
        // The heal suspends, so everything tested at the top may have changed: the session, the
        // database, or a connection made by someone else in the meantime.
        if (!stillFor(organizationId, QStringLiteral("resume")) || !handle() || handle()->status().connected)
            co_return;
        QVariantMap params;
        params.insert(QStringLiteral("organization_id"), organizationId);
        co_await _clientConnect(params);
        clearLastSyncError();
        log(QStringLiteral("PowerSync sync resumed (org=") + organizationId + QStringLiteral(")"));
    } catch (const std::exception &e) {
        log(QStringLiteral("Error resuming PowerSync connection: ") + QString::fromUtf8(e.what()));
    }
}

// Stops syncing but leaves the database open and the notifiers unchanged, so local reads and
// writes go on.
QCoro::Task<void> PowerSyncManager::disconnect()
{
    if (!handle())
        co_return;
    try {
        log(QStringLiteral("Disconnecting from PowerSync..."));
        co_await _clientDisconnect();
        log(QStringLiteral("Disconnected from PowerSync"));
    } catch (const std::exception &e) {
        log(QStringLiteral("Error disconnecting from PowerSync: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> PowerSyncManager::_prepareTerminalForConnect()
{
    // A window that still names an operator of an account that is no longer an activated terminal
    // gets a no-operator window after it before anything is uploaded. A failed heal is logged and the
    // connection goes ahead.
    if (!handle())
        co_return;
    try {
        const TerminalOperatorService::Dependencies deps = TerminalOperatorService::defaultDependencies();
        const std::optional<QString> userId = deps.currentUserId();
        const std::optional<QString> organizationId = deps.organizationId();
        co_await healStaleOperatorWindow(*handle(), userId, organizationId);
    } catch (const std::exception &e) {
        log(QStringLiteral("Terminal operator window heal failed: ") + QString::fromUtf8(e.what()));
    }
}

void PowerSyncManager::_watchEndpoint()
{
    Watcher &w = watcher();
    // Connecting again on the same database keeps the subscription, gate and tracker; a new
    // database gets fresh ones. endpointChangePending is not reset, so an owed reconnect carries
    // over.
    if (!handle() || w.watched == handle().get())
        return;
    QObject::disconnect(w.subscription);
    w.watched = handle().get();
    w.gate = SyncEndpointRecheckGate{};
    w.tracker = SyncCheckpointTracker{};
    // The database is also the context object, so Qt drops the connection when the database is
    // destroyed.
    w.subscription = QObject::connect(handle().get(), &syncdb::Database::statusChanged, handle().get(),
                                      [](const syncdb::SyncStatus &status) { onStatus(status); });
}

void PowerSyncManager::onStatus(const syncdb::SyncStatus &status)
{
    Watcher &w = watcher();
    // The tracker is updated even while the session is ending, so it misses no checkpoint. The
    // steps after it could open connections or fetch credentials and are skipped then.
    w.tracker.update(status.connected, status.lastSyncedAt);
    if (sessionInvalidatingObs().get())
        return;
    _applyEndpointChange();
    if (w.gate.shouldCheck(status.connected, status.downloadError.has_value(), Clock::now()))
        _recheckEndpoint();
}

void PowerSyncManager::noteEndpointChanged(const QString &previous)
{
    log(QStringLiteral("PowerSync service changed: ") + previous + QStringLiteral(" -> ") + EnvConfig::powerSyncUrl());
    // The change is noted first and applied second. If the session is just ending, the flag waits,
    // and a later status change on a valid session triggers the reconnect.
    watcher().endpointChangePending = true;
    _applyEndpointChange();
}

void PowerSyncManager::_applyEndpointChange()
{
    Watcher &w = watcher();
    if (!w.endpointChangePending || sessionInvalidatingObs().get())
        return;
    // Cleared before the reconnect starts, because the reconnect causes status changes that come
    // back here through onStatus and would otherwise start another one.
    w.endpointChangePending = false;
    reconnectForEndpointChange();
}

QCoro::Task<void> PowerSyncManager::_recheckEndpoint()
{
    // Holds its own reference, so the connector survives the request even if it is replaced or
    // reset while the request runs.
    const std::shared_ptr<KaveloPowerSyncConnector> current = connector;
    if (!current)
        co_return;
    try {
        co_await current->prefetchCredentials();
    } catch (const std::exception &e) {
        log(QStringLiteral("PowerSync service check did not complete: ") + QString::fromUtf8(e.what()));
    }
}

// Refers to the database being watched: the tracker starts afresh when _watchEndpoint takes on a
// new one, and reconnects on the same database do not reset it.
bool PowerSyncManager::checkpointSinceOpen() { return watcher().tracker.checkpointSinceOpen; }
SyncEndpointRecheckGate &PowerSyncManager::_endpointGate() { return watcher().gate; }
SyncCheckpointTracker &PowerSyncManager::_checkpointTracker() { return watcher().tracker; }
bool PowerSyncManager::endpointChangePending() { return watcher().endpointChangePending; }

/*
 * Runs one upload pass without UI and reduces the outcome to a bool that tells the task runner
 * whether to come back. Control narrows step by step: a recent foreground heartbeat ends the run,
 * then the flavour's configuration and storage are loaded, the drain lock is taken, and only then
 * are session, network, key and database looked at. Conditions that a retry would not change
 * return true, while a missing network, an error or leftover queue entries return false. The lock
 * is held around all database work and released on success and failure alike.
 */
#include "services/upload/background_upload_drain.h"

#include "core/session/session_context.h"

#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/config/api_config.h"
#include "core/config/env_config.h"
#include "core/config/flavor_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/platform/connectivity.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "models/auth/roles.h"
#include "services/upload/drain_lock_file.h"
#include "services/upload/headless_upload_core.h"
#include "services/upload/upload_failure_classifier.h"

#include <QDebug>

#include <memory>

namespace {

// The handler a background task runner calls; the desktop build registers none with a runner.
std::function<QCoro::Task<bool>()> &taskHandler()
{
    // A function-local static is built on first use, so registration does not depend on the order
    // in which other globals are initialised.
    static std::function<QCoro::Task<bool>()> handler;
    return handler;
}

struct BackgroundSession {
    QString token;
    QString organizationId;
};

// Steps 4 and 5: the signed-in session of the flavour, or nothing.
std::optional<BackgroundSession> readSession()
{
    // The cache is read after runBackgroundUploadDrain has initialised storage for the flavour. An
    // empty token or organisation id counts as signed out.
    CacheController cache;
    const std::optional<QString> token = cache.getString(CacheKeys::token);
    if (!token || token->isEmpty())
        return std::nullopt;
    const std::optional<QString> org = currentOrganizationIdFromCache();
    if (!org || org->isEmpty())
        return std::nullopt;
    return BackgroundSession{*token, *org};
}

// Steps 8 to 12 on an opened database.
QCoro::Task<bool> drainOpened(syncdb::Database *db, BackgroundSession session)
{
    // The ledger is initialised before anything can be uploaded, and an empty queue returns before
    // an HTTP client is created.
    co_await TransactionFailureLedger::init();
    if (co_await _pendingCount(db) == 0)
        co_return true;
    HttpClient client;
    DrainOptions options;
    options.allowSideline = false;
    const DrainResult result = co_await drainCrudQueue(db, &client, ApiConfig::uploadToPowerSync(), nullptr, nullptr,
                                                       session.organizationId, false, session.token, options);
    // Both conditions are needed: a pass that reports no failure but leaves, say, 3 entries
    // pending still returns false, so that the runner tries again.
    co_return !result.failed && result.pending == 0;
}

// The caller keeps ownership of the release; the parameter only keeps the handle alive while this
// coroutine is suspended.
QCoro::Task<bool> drainWithLock(std::shared_ptr<DrainLockHandle> lock)
{
    Q_UNUSED(lock);
    const std::optional<BackgroundSession> session = readSession();
    if (!session)
        co_return true;
    const QStringList links = co_await Connectivity::instance().check();
    // all_of is true for an empty list, so the emptiness test is what lets the drain go on when no
    // link information is reported. Only a list made up of "none" entries postpones the work.
    if (!links.isEmpty() && std::all_of(links.begin(), links.end(), [](const QString &k) { return k == QLatin1String("none"); }))
        co_return false;
    const QString path = PowerSyncManager::_getDatabasePath();
    const std::optional<QString> key = co_await DatabaseKeyManager::readKey();
    if (!key)
        co_return true;
    // A plaintext file is left alone instead of being opened with the key; true means no retry is
    // requested for it.
    if (PowerSyncManager::_isPlaintextSqlite(path))
        co_return true;

    auto db = std::make_unique<syncdb::Database>();
    // C++ does not allow co_await inside a catch block, so the exception is stored, the database
    // is closed, and the exception is rethrown afterwards.
    std::exception_ptr failure;
    bool done = false;
    try {
        co_await db->open(path, *key, PowerSyncManager::_loadSchema());
        done = co_await drainOpened(db.get(), *session);
    } catch (...) {
        failure = std::current_exception();
    }
    // An error from close is dropped so that it neither hides a stored drain failure nor changes
    // the result of a finished drain.
    try {
        co_await db->close();
    } catch (...) {
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return done;
}

} // namespace

void callbackDispatcher()
{
    taskHandler() = [] { return runBackgroundUploadDrain(); };
}

void BackgroundUploadScheduler::markForeground()
{
    Q_UNUSED(Clock::nowMs());
    persistActiveFlavor();
}

QCoro::Task<bool> runBackgroundUploadDrain()
{
    std::shared_ptr<DrainLockHandle> lock;
    try {
        StorageBox defaults = AppStorage::defaultBox();
        const std::optional<nlohmann::ordered_json> heartbeat = defaults.read(QStringLiteral("fg_heartbeat_ms"));
        if (heartbeat && heartbeat->is_number_integer()) {
            const qint64 beat = heartbeat->get<qint64>();
            // A beat 30,000 ms old ends the run, one 120,000 ms old does not. A beat ahead of the
            // clock gives a negative age and also counts as recent.
            if (beat > 0 && Clock::nowMs() - beat < 120000)
                co_return true;
        }
        const std::optional<nlohmann::ordered_json> active = defaults.read(QStringLiteral("active_flavor"));
        QString flavour;
        if (active && active->is_string() && !active->get<std::string>().empty())
            flavour = QString::fromStdString(active->get<std::string>());
        else
            flavour = co_await FlavorConfig::resolveFlavor();
        // The flavour must be known first, because both the configuration and the storage that
        // readSession relies on are chosen by it.
        co_await EnvConfig::load(flavour);
        co_await AppStorage::init(flavour);

        const QString lockPath = co_await DrainLockFile::defaultPath();
        lock = co_await DrainLockFile::tryAcquire(lockPath, QStringLiteral("bg"), Clock::nowMs());
        if (!lock)
            co_return true;
        // Refreshing starts before the drain so that a long upload does not let the lock's
        // heartbeat grow stale.
        lock->startRefreshing();
        const bool done = co_await drainWithLock(lock);
        co_await lock->release();
        co_return done;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Upload] Background drain failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached only after an exception. The release waits until here because a catch block cannot
    // co_await, and its own errors are swallowed so the function still ends with false.
    if (lock) {
        try {
            co_await lock->release();
        } catch (...) {
        }
    }
    co_return false;
}

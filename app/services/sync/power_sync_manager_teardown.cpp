// Teardown of a pharmacy's sync session, the upload queue preserved across a forced session end, and
// the owned drains before sign-out, pharmacy switch and backup.
#include "services/sync/power_sync_manager.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/api_helper/cancel_token.h"
#include "core/cache/cache_controller.h"
#include "core/utils/clock.h"
#include "core/utils/session_teardown.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "services/terminal/terminal_operator_service.h"
#include "services/upload/background_upload_drain.h"
#include "services/upload/headless_upload_core.h"
#include "services/upload/pending_upload_watchdog.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/upload_session.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDebug>
#include <QTimer>

#include <limits>

// A held token means that an upload is in flight. drainPendingUploadsOnce refuses to start while
// it is set, and drainForBackup waits for it to go. Cancelling it leaves the pointer in place, so
// code here tests the pointer itself, not isCancelled, to learn whether the upload has ended.
std::shared_ptr<CancelToken> PowerSyncManager::activeUploadCancelToken;
std::function<QCoro::Task<void>()> PowerSyncManager::disconnectForTeardown = []() -> QCoro::Task<void> {
    co_await PowerSyncManager::disconnect();
};
int PowerSyncManager::teardownStepLimitMs = 5000;
int PowerSyncManager::backupSampleMs = 1000;
int PowerSyncManager::backupNoProgressMs = 20000;
int PowerSyncManager::backupHardCapMs = 600000;

namespace {

void say(const QString &line)
{
    qInfo().noquote() << line;
}

QCoro::Task<void> clearQueueTransaction(syncdb::Database *db, bool preserve)
{
    // A plain lambda, not a coroutine: it hands back the task of clearUploadQueueInTx, which takes
    // preserve by value. So nothing in that task depends on the lambda's own captures.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [preserve](syncdb::WriteContext &context) {
        return PowerSyncManager::clearUploadQueueInTx(context, preserve);
    };
    co_await db->writeTransaction(body);
}

QCoro::Task<void> deleteQueueTransaction(syncdb::Database *db)
{
    co_await db->execute(QStringLiteral("DELETE FROM ps_crud"));
}

// Takes its shared pointers by value, so the coroutine frame keeps the connector, the result slot
// and the token alive. A drain that runs on after the caller's time limit still writes *out into
// live memory.
QCoro::Task<void> ownedDrain(std::shared_ptr<KaveloPowerSyncConnector> connector, syncdb::Database *db,
                             std::shared_ptr<std::optional<DrainResult>> out, std::shared_ptr<CancelToken> token,
                             bool ownedByTeardown)
{
    *out = co_await connector->drainOnce(db, false, token, ownedByTeardown);
}

// The owner of the parked batches at a teardown: the given owner, else the signed-in user.
std::optional<QString> sidelinedOwner(bool sidelinedRegistered, const std::optional<QString> &given)
{
    // Without the registered sidelined service no owner is named, even if the caller gave one.
    if (!sidelinedRegistered)
        return std::nullopt;
    // An empty id counts as no id in both places: a given owner of "" falls back to the signed-in
    // user, and a signed-in user of "" gives no owner.
    std::optional<QString> owner = given && !given->isEmpty() ? given : UploadSession::currentUserId();
    if (!owner || owner->isEmpty())
        return std::nullopt;
    return owner;
}

// A missing owner leaves the cached one as it was; erasing it is the separate job of clearOwner.
QCoro::Task<void> storeOwner(std::optional<QString> owner)
{
    if (!owner)
        co_return;
    CacheController cache;
    co_await cache.setter(CacheKeys::preservedQueueOwnerId, owner->toStdString());
}

QCoro::Task<void> clearOwner()
{
    CacheController cache;
    co_await cache.setter(CacheKeys::preservedQueueOwnerId, std::nullopt);
}

// Empties the foreign queue; throws when the clear failed or stalled.
QCoro::Task<void> discardQueue(syncdb::Database *db, int pending, QString owner, QString current)
{
    if (pending <= 0)
        co_return;
    const SessionTeardown::Action discard = [db] { return deleteQueueTransaction(db); };
    const TeardownStepResult deleted =
        co_await SessionTeardown::step(QStringLiteral("ps_crud discard"), discard, PowerSyncManager::teardownStepLimitMs);
    // A failed or timed-out delete is thrown, not just logged, so that
    // discardForeignPreservedQueue skips its later steps. The stored owner then stays in the cache
    // and the next call decides about the queue again.
    if (deleted.status != TeardownStepStatus::ok)
        throw std::runtime_error(deleted.error.value_or(QStringLiteral("unknown error")).toStdString());
    qInfo().noquote() << QStringLiteral("Discarded %1 preserved upload(s): owner=%2 != current=%3").arg(pending).arg(owner, current);
}

QCoro::Task<void> discardParkedIf(bool wanted, QString owner)
{
    if (!wanted)
        co_return;
    auto *sidelined = registered<SidelinedUploadsService>();
    if (!sidelined)
        co_return;
    co_await sidelined->init();
    // Read before clearAll, because the log line reports how many operations were there to
    // discard.
    const int parked = sidelined->opCountNotifier.get();
    co_await sidelined->clearAll();
    qInfo().noquote() << QStringLiteral("Discarded %1 parked upload operation(s) of owner=%2").arg(parked).arg(owner);
}

QString stepError(const TeardownStepResult &r)
{
    return r.error.value_or(QStringLiteral("unknown error"));
}

} // namespace

// Pure decision, tested in this order: no stored owner gives nothingPreserved whoever is signed
// in; an owner with no known user gives keepUndecided; then the ids are compared. With owner "u1",
// user "u1" gives keepOwn, user "u2" gives discardForeign and an empty user gives keepUndecided,
// so nothing is deleted on a guess.
ForeignQueueVerdict PowerSyncManager::decideForeignQueue(const std::optional<QString> &currentUserId,
                                                         const std::optional<QString> &ownerId)
{
    if (!ownerId || ownerId->isEmpty())
        return ForeignQueueVerdict::nothingPreserved;
    if (!currentUserId || currentUserId->isEmpty())
        return ForeignQueueVerdict::keepUndecided;
    return *ownerId == *currentUserId ? ForeignQueueVerdict::keepOwn : ForeignQueueVerdict::discardForeign;
}

void PowerSyncManager::cancelActiveUpload(const QString &reason)
{
    // The isCancelled test keeps the first reason when several steps cancel the same upload. This
    // only asks the upload to stop and does not wait for it, so callers that need the queue to
    // themselves must still check the token afterwards.
    if (activeUploadCancelToken && !activeUploadCancelToken->isCancelled()) {
        say(QStringLiteral("Cancelling in-flight upload drain: ") + reason);
        activeUploadCancelToken->cancel(reason);
    }
}

// Runs inside the caller's transaction, so the fate of the queue and the closing operator window
// are written together.
QCoro::Task<void> PowerSyncManager::clearUploadQueueInTx(syncdb::WriteContext &context, bool preserve)
{
    if (preserve)
        say(QStringLiteral("Preserving ps_crud (session superseded) — drains on owner re-login"));
    else
        co_await context.execute(QStringLiteral("DELETE FROM ps_crud"));
    // Comes after the delete, because preserve also decides about the operator session. A kept
    // queue gets the session's end appended, to be sent with the rest; for a cleared queue the
    // session is only detached, so no new entry lands in the queue just emptied.
    co_await writeTerminatingWindowInTx(context, preserve);
}

// Works through the teardown in a fixed order: stop the uploads, disconnect, drop the credentials,
// store the owner, then clear or keep the queue. A disconnect or clear that stalls or fails is
// logged and passed over, so a dead network cannot hold up a sign-out. Standard exceptions from
// the other steps are logged and not passed to the caller.
QCoro::Task<void> PowerSyncManager::clearOrgScopedDataKeepingGeneral(std::optional<QString> ownerUserId)
{
    syncdb::Database *db = UploadSession::database();
    if (!db) {
        say(QStringLiteral("PowerSync not initialized — disconnect is a no-op"));
        // The request to keep the queue belongs to this teardown only: left set, it would keep the
        // queue of a later, ordinary sign-out under a stale owner.
        preserveQueueOnTeardown = false;
        TerminalOperatorService::resetAllForTeardown();
        co_return;
    }
    try {
        say(QStringLiteral("Disconnecting PowerSync (preserving synced rows)..."));
        if (auto *watchdog = registered<PendingUploadWatchdog>())
            watchdog->dispose();
        co_await BackgroundUploadScheduler::persistActiveFlavor();
        // Cancelled before the disconnect, so that a running upload is already told to stop when
        // the connection goes down.
        cancelActiveUpload(QStringLiteral("logout / org switch"));

        const TeardownStepResult disconnected =
            co_await SessionTeardown::step(QStringLiteral("disconnect"), disconnectForTeardown, teardownStepLimitMs);
        if (disconnected.status != TeardownStepStatus::ok)
            say(QStringLiteral("PowerSync disconnect stalled/failed, continuing: ") + stepError(disconnected));

        if (connector)
            connector->invalidateCredentials();
        CacheController cache;
        co_await cache.setter(CacheKeys::powerSyncToken, std::nullopt);

        const bool sidelinedRegistered = registered<SidelinedUploadsService>() != nullptr;
        const std::optional<QString> owner = sidelinedOwner(sidelinedRegistered, ownerUserId);
        // Stored before the queue step, so a queue kept by that step already has its owner on
        // record if the application ends in between. It is stored for an ordinary sign-out as
        // well, because the parked batches outlive both kinds of teardown.
        co_await storeOwner(owner);
        if (sidelinedRegistered)
            say(QStringLiteral("Preserving sidelined batches (owner=") + owner.value_or(QString()) + QStringLiteral(")"));

        // Copied out of the shared flag before the step starts. The flag is reset below even when
        // the step timed out, and a transaction still running then must keep the choice it began
        // with.
        const bool preserve = preserveQueueOnTeardown;
        const SessionTeardown::Action clear = [db, preserve] { return clearQueueTransaction(db, preserve); };
        const TeardownStepResult cleared =
            co_await SessionTeardown::step(QStringLiteral("ps_crud clear"), clear, teardownStepLimitMs);
        if (cleared.status != TeardownStepStatus::ok)
            say(QStringLiteral("ps_crud clear stalled/failed, continuing: ") + stepError(cleared));

        // The request holds for one teardown, so it is withdrawn once the queue step has used it.
        preserveQueueOnTeardown = false;
        TerminalOperatorService::resetAllForTeardown();
        say(QStringLiteral("PowerSync disconnected; synced rows retained and upload queues cleared. Buckets will "
                           "reconcile on next connect"));
        // Set false although the database file stays open: this notifier tells of the first
        // connect, not of the open file.
        isInitializedNotifier().set(false);
        clearLastSyncError();
    } catch (const std::exception &e) {
        say(QStringLiteral("Error during selective clear: ") + QString::fromUtf8(e.what()));
    }
}

// Settles a queue left by an earlier session once the current user is known. For another owner it
// deletes the queued uploads, then the parked ones, then the owner's id; for the same owner it
// removes the id alone and leaves the uploads to drain. With an unknown user it changes nothing.
// Standard exceptions end in the log.
QCoro::Task<void> PowerSyncManager::discardForeignPreservedQueue()
{
    syncdb::Database *db = UploadSession::database();
    if (!db)
        co_return;
    try {
        const std::optional<QString> owner = CacheController().getString(CacheKeys::preservedQueueOwnerId);
        const std::optional<QString> current = UploadSession::currentUserId();
        const ForeignQueueVerdict verdict = decideForeignQueue(current, owner);
        if (verdict == ForeignQueueVerdict::nothingPreserved)
            co_return;
        if (verdict == ForeignQueueVerdict::keepUndecided) {
            // keepUndecided is returned only for a non-empty owner, so *owner has a value here.
            say(QStringLiteral("Preserved queue owner=") + *owner +
                QStringLiteral(" but current user is unknown — keeping everything, will decide on a later connect"));
            co_return;
        }
        if (verdict == ForeignQueueVerdict::keepOwn)
            say(QStringLiteral("Preserved upload queue is the current user's — keeping to drain"));
        // For keepOwn the count is set to 0 without asking the database. That makes discardQueue
        // return at once, and discardParkedIf gets false, so both calls below do nothing.
        const int pending = verdict == ForeignQueueVerdict::discardForeign ? co_await _pendingCount(db) : 0;
        co_await discardQueue(db, pending, owner.value_or(QString()), current.value_or(QString()));
        const QString parkedOwner = verdict == ForeignQueueVerdict::discardForeign ? owner.value_or(QString()) : QString();
        co_await discardParkedIf(verdict == ForeignQueueVerdict::discardForeign, parkedOwner);
        // Last on purpose: the owner's id is what marks the leftovers as foreign. Removed earlier,
        // it would turn the next verdict into nothingPreserved after a failed discard.
        co_await clearOwner();
    } catch (const std::exception &e) {
        say(QStringLiteral("discardForeignPreservedQueue failed: ") + QString::fromUtf8(e.what()));
    }
}

// Makes room for one drain of its own before the session ends: close the operator session, cancel
// the running upload, disconnect, then flush. Closing comes first so that whatever it queues can
// still go out with this flush. With the default limits the disconnect step gets 5 s and the flush
// 30 s. A failed disconnect does not prevent the flush.
QCoro::Task<std::optional<DrainResult>> PowerSyncManager::drainBeforeTeardown(int disconnectCapMs, int drainCapMs)
{
    if (!UploadSession::database())
        co_return std::nullopt;
    co_await TerminalOperatorService::closeSessionBeforeExit();
    cancelActiveUpload(QStringLiteral("teardown: hand the queue to one owned drain"));
    const TeardownStepResult disconnected =
        co_await SessionTeardown::step(QStringLiteral("disconnect"), disconnectForTeardown, disconnectCapMs);
    if (disconnected.status != TeardownStepStatus::ok)
        say(QStringLiteral("Pre-teardown disconnect did not complete: ") + stepError(disconnected));
    co_return co_await drainPendingUploadsOnce(drainCapMs);
}

// Returns nothing when there is no database or connector, when another upload holds the token, or
// when the flush failed or ran out of time; a value comes only from a finished step.
QCoro::Task<std::optional<DrainResult>> PowerSyncManager::drainPendingUploadsOnce(int limitMs)
{
    syncdb::Database *db = UploadSession::database();
    if (!db || !connector)
        co_return std::nullopt;
    // Two drains would read the same queue at once, so a held token ends the attempt. This can
    // also happen right after cancelActiveUpload, if the cancelled upload has not yet let go.
    if (activeUploadCancelToken) {
        say(QStringLiteral("Pre-teardown flush skipped: an upload is already in flight"));
        co_return std::nullopt;
    }
    // On the heap and shared with the drain, since a timed-out step returns from here while the
    // drain may still be about to write its result.
    auto out = std::make_shared<std::optional<DrainResult>>();
    std::shared_ptr<KaveloPowerSyncConnector> c = connector;
    // Built before the await: a lambda holding shared pointers, made inside the co_await expression,
    // is destroyed twice by GCC 12 and frees the drain's result while it is still in use.
    const SessionTeardown::Action flush = [c, db, out] { return ownedDrain(c, db, out, nullptr, true); };
    const TeardownStepResult r = co_await SessionTeardown::step(QStringLiteral("powersync.flush"), flush, limitMs);
    if (r.status == TeardownStepStatus::timedOut) {
        // A time-out ends the waiting, not necessarily the drain, so the upload is told to stop as
        // well. The failed branch below needs no cancel because the drain has already ended with
        // an error.
        cancelActiveUpload(QStringLiteral("pre-teardown flush timed out"));
        say(QStringLiteral("Pre-teardown flush did not complete: ") + stepError(r));
        co_return std::nullopt;
    }
    if (r.status == TeardownStepStatus::failed) {
        say(QStringLiteral("Pre-teardown flush did not complete: ") + stepError(r));
        co_return std::nullopt;
    }
    const std::optional<DrainResult> result = *out;
    co_return result;
}

// Empties the queue for a backup with one drain of its own, watched by a timer that reports
// falling counts and cancels the drain when it stalls. Returns nothing when no database or
// connector exists, the queue is empty, another upload keeps its token or the drain throws.
// progress and stop may both be empty.
QCoro::Task<std::optional<DrainResult>> PowerSyncManager::drainForBackup(std::function<void(int)> progress,
                                                                         std::shared_ptr<CancelToken> stop)
{
    syncdb::Database *db = UploadSession::database();
    if (!db || !connector)
        co_return std::nullopt;
    const int remaining = co_await _pendingCount(db);
    // Only an exact 0 ends the backup early. A negative count is treated as unknown: it is not
    // reported, and the drain goes ahead.
    if (remaining == 0)
        co_return std::nullopt;
    if (remaining > 0 && progress)
        progress(remaining);
    cancelActiveUpload(QStringLiteral("backup: hand the queue to one owned drain"));
    const TeardownStepResult disconnected =
        co_await SessionTeardown::step(QStringLiteral("disconnect"), disconnectForTeardown, teardownStepLimitMs);
    if (disconnected.status != TeardownStepStatus::ok)
        say(QStringLiteral("Backup-drain disconnect did not complete: ") + stepError(disconnected));
    // The round that holds the upload was told to stop, and an upload it already sent may still land:
    // the last attempt waits for it to end, within the backup's own limit and until the user stops,
    // instead of being skipped on to a safety copy.
    const QDeadlineTimer roundLimit(backupNoProgressMs);
    while (activeUploadCancelToken && !roundLimit.hasExpired() && !(stop && stop->isCancelled()))
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (activeUploadCancelToken) {
        say(QStringLiteral("Backup drain skipped: the SDK round still holds its token"));
        co_return std::nullopt;
    }
    // What the round took is no longer the backup's to send.
    const int left = co_await _pendingCount(db);
    if (left == 0)
        co_return std::nullopt;
    // Reported again only if the cancelled round changed the count: 12 before and 9 now gives a
    // second call with 9, while 12 and 12 gives none.
    if (left > 0 && left != remaining && progress)
        progress(left);

    std::shared_ptr<CancelToken> token = CancelToken::create();
    // State shared by successive samples, with times in milliseconds from Clock. best is the
    // lowest count seen so far, and sampling is true while a count is being read.
    struct Watch {
        qint64 started;
        qint64 lastProgress;
        qint64 best;
        bool sampling = false;
    };
    auto watch = std::make_shared<Watch>();
    watch->started = watch->lastProgress = Clock::nowMs();
    // With an unknown starting count, best begins above any int, so the first successful sample
    // counts as progress and restarts the stall clock.
    watch->best = left >= 0 ? left : (qint64(1) << 62);
    // The first reason wins: once the token is cancelled, later calls neither log nor cancel
    // again. The token is captured by value because a sample may outlive this function.
    auto stopWith = [token](const QString &reason) {
        if (token->isCancelled())
            return;
        say(QStringLiteral("Backup drain stopped: ") + reason);
        token->cancel(reason);
    };
    // Context object of both connections. Its destruction on return cuts them, so a later press of
    // stop or a timer tick can no longer reach this drain.
    QObject guard;
    if (stop) {
        auto onStop = [stopWith] { stopWith(QStringLiteral("stopped by the user")); };
        // A token cancelled earlier will not send its signal again for this new connection, so
        // that case is handled by a direct call.
        if (stop->isCancelled())
            onStop();
        else
            QObject::connect(stop.get(), &CancelToken::cancelled, &guard, onStop);
    }
    QTimer sampler;
    sampler.setInterval(backupSampleMs);
    QObject::connect(&sampler, &QTimer::timeout, &guard, [db, watch, token, progress, stopWith] {
        // Keeps samples from overlapping: if a count takes 3 s with a 1 s interval, the ticks in
        // between are dropped instead of piling up.
        if (watch->sampling)
            return;
        watch->sampling = true;
        // Captures nothing and takes all it needs as parameters, which are copied into the
        // coroutine frame. Captures would belong to the lambda object, which is gone when the
        // timer slot returns while the count may still be awaited.
        auto sample = [](syncdb::Database *db, std::shared_ptr<Watch> watch, std::shared_ptr<CancelToken> token,
                         std::function<void(int)> progress, std::function<void(QString)> stopWith) -> QCoro::Task<void> {
            const int now = co_await _pendingCount(db);
            const qint64 t = Clock::nowMs();
            // Only a new low is progress. For counts 10, 8, 9, 8, 7 the values 8 and 7 move the
            // clock and are reported; the rise to 9 from newly queued changes and the fall back to
            // 8 are not.
            if (now >= 0 && now < watch->best) {
                watch->best = now;
                watch->lastProgress = t;
                if (!token->isCancelled() && progress)
                    progress(now);
            }
            // The stall test uses the time of the last new low, the cap the time since the start.
            // With a limit of 20000 ms and a last low at 5000, the first sample at 25000 or later
            // cancels; the cap also ends a drain that is still moving.
            if (t - watch->lastProgress >= backupNoProgressMs)
                stopWith(QStringLiteral("no transaction landed for 20s"));
            else if (t - watch->started >= backupHardCapMs)
                stopWith(QStringLiteral("hard cap of 10 min reached"));
            watch->sampling = false;
        };
        sample(db, watch, token, progress, stopWith);
    });
    sampler.start();

    std::optional<DrainResult> result;
    // Held until after the try block so that the sampler is stopped on the failing path as well as
    // on the good one.
    std::exception_ptr failure;
    try {
        // Runs with its own token, so the stall limit, the hard cap and the user's stop all reach
        // the drain through stopWith.
        result = co_await connector->drainOnce(db, false, token, true);
    } catch (...) {
        failure = std::current_exception();
    }
    sampler.stop();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            say(QStringLiteral("Backup drain did not complete: ") + QString::fromUtf8(e.what()));
        }
        co_return std::nullopt;
    }
    co_return result;
}

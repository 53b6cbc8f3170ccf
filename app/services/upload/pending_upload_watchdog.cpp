/*
 * Notices when queued uploads stop moving although the connection is up, and forces a flush by
 * reconnecting. A timer runs a tick that counts the queue, hands the count and the sync status to
 * decide, stores the state it returns and reconnects when told to. That state carries the backoff
 * from tick to tick. Ticks suspend on the database, so each remembers the run it began in and
 * gives up once that run has ended.
 */
#include "services/upload/pending_upload_watchdog.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/app_flags.h"
#include "core/utils/clock.h"
#include "services/upload/headless_upload_core.h"
#include "services/upload/upload_session.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

// An argument left as nullopt keeps the present value, so this can't be used to clear lastFlushAt
// or lastCount.
WatchdogState WatchdogState::copyWith(std::optional<int> stuckTicks_, std::optional<QDateTime> lastFlushAt_,
                                      std::optional<qint64> cooldownMs_, std::optional<int> ineffectiveFlushes_,
                                      std::optional<int> lastCount_) const
{
    WatchdogState s = *this;
    if (stuckTicks_)
        s.stuckTicks = *stuckTicks_;
    if (lastFlushAt_)
        s.lastFlushAt = lastFlushAt_;
    if (cooldownMs_)
        s.cooldownMs = *cooldownMs_;
    if (ineffectiveFlushes_)
        s.ineffectiveFlushes = *ineffectiveFlushes_;
    if (lastCount_)
        s.lastCount = lastCount_;
    return s;
}

PendingUploadWatchdog::PendingUploadWatchdog(QObject *parent) : QObject(parent)
{
    databaseReady = [] { return PowerSyncManager::isInitializedNotifier().get(); };
}

// Works only from its arguments, the current time included, and changes nothing itself; the caller
// must store the returned state, or the ticks never add up.
WatchdogDecision PendingUploadWatchdog::decide(bool connected, int queued, bool downloading, const QDateTime &now,
                                               const WatchdogState &state, bool uploading)
{
    // Only the tick count restarts. Cooldown and flush count survive, so a connection that drops
    // and returns doesn't wipe out the backoff.
    if (!connected)
        return {WatchdogAction::reset, state.copyWith(0)};
    // An empty queue ends the episode and restores the first cooldown, but the time of the last
    // flush is kept and still counts against that cooldown.
    if (queued == 0)
        return {WatchdogAction::reset, state.copyWith(0, std::nullopt, kFirstCooldownMs, 0, 0)};
    if (uploading)
        return {WatchdogAction::reset, state.copyWith(0)};

    WatchdogState s = state;
    // Fewer entries than at the last flush means that something went up. After a flush at 10
    // entries, 7 clears the backoff, while 10 or 12 leaves it.
    if (s.lastCount && queued < *s.lastCount) {
        s.ineffectiveFlushes = 0;
        s.cooldownMs = kFirstCooldownMs;
    }
    s.stuckTicks += 1;
    const int threshold = downloading ? kStallTicksDownloading : kStallTicks;
    if (s.stuckTicks < threshold)
        return {WatchdogAction::wait, s};
    const qint64 sinceFlush = s.lastFlushAt ? s.lastFlushAt->msecsTo(now) : 0;
    if (s.lastFlushAt && sinceFlush < s.cooldownMs)
        return {WatchdogAction::wait, s};
    // After too many flushes without progress, a further one is allowed only when kQuietMs has
    // passed since the last. That flush renews the wait, so the slow pace lasts until the queue
    // shrinks.
    if (s.ineffectiveFlushes >= kIneffectiveLimit && (!s.lastFlushAt || sinceFlush < kQuietMs))
        return {WatchdogAction::wait, s};
    WatchdogState next = s;
    next.stuckTicks = 0;
    next.lastFlushAt = now;
    next.lastCount = queued;
    // Counted as ineffective in advance; a later tick that finds a smaller queue sets it back to
    // 0.
    next.ineffectiveFlushes = s.ineffectiveFlushes + 1;
    // Each flush doubles the wait before the next, up to the maximum.
    next.cooldownMs = std::clamp<qint64>(s.cooldownMs * 2, 0, kMaxCooldownMs);
    return {WatchdogAction::flush, next};
}

void PendingUploadWatchdog::init()
{
    if (started_)
        return;
    started_ = true;
    state_ = WatchdogState{};
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(tickIntervalMs);
    connect(timer_.get(), &QTimer::timeout, this, [this] { _tick(); });
    timer_->start();
    qInfo().noquote() << QStringLiteral("[UploadWatchdog] started (every 4s)");
}

void PendingUploadWatchdog::dispose()
{
    timer_.reset();
    started_ = false;
    ticking_ = false;
    // Ends the run for ticks still suspended: they compare this number when they resume and stop
    // if it differs.
    ++run_;
    state_ = WatchdogState{};
}

QCoro::Task<void> PendingUploadWatchdog::_tick()
{
    if (!started_ || ticking_ || sessionInvalidatingObs().get() || !databaseReady || !databaseReady())
        co_return;
    syncdb::Database *db = UploadSession::database();
    if (!db)
        co_return;
    ticking_ = true;
    // The watchdog can go (a sign-out, the registry torn down) or be disposed while a tick waits on
    // the database: the tick of an ended run reconnects nothing.
    QPointer<PendingUploadWatchdog> self(this);
    const quint64 run = run_;
    const syncdb::SyncStatus status = db->status();
    const int queued = co_await _pendingCount(db);
    if (!self || run != run_ || !started_ || sessionInvalidatingObs().get())
        co_return;
    // A count of -1 means the queue couldn't be read, so the tick leaves the state untouched
    // rather than taking it for an empty queue.
    if (queued >= 0) {
        try {
            const WatchdogDecision decision =
                decide(status.connected, queued, status.downloading, Clock::now(), state_, status.uploading);
            // Stored before reconnecting, so that a reconnect that throws still counts as a flush
            // and the cooldown applies.
            state_ = decision.state;
            if (decision.action == WatchdogAction::flush) {
                qInfo().noquote() << QStringLiteral("[UploadWatchdog] %1 op(s) stuck in ps_crud while connected & idle — "
                                                    "forcing flush via reconnect")
                                         .arg(queued);
                if (reconnect)
                    co_await reconnect();
                // Checked again because the object may have been destroyed during the reconnect,
                // and a newer run's ticking_ must not be cleared by this tick.
                if (!self || run != run_)
                    co_return;
            }
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("PendingUploadWatchdog._tick"));
        }
    }
    ticking_ = false;
}

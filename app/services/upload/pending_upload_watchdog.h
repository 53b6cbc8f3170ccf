#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The watchdog's memory between ticks.
struct WatchdogState {
    int stuckTicks = 0;
    std::optional<QDateTime> lastFlushAt;
    qint64 cooldownMs = 30 * 1000;
    int ineffectiveFlushes = 0;
    std::optional<int> lastCount;

    WatchdogState copyWith(std::optional<int> stuckTicks = std::nullopt, std::optional<QDateTime> lastFlushAt = std::nullopt,
                           std::optional<qint64> cooldownMs = std::nullopt, std::optional<int> ineffectiveFlushes = std::nullopt,
                           std::optional<int> lastCount = std::nullopt) const;
    bool operator==(const WatchdogState &) const = default;
};

enum class WatchdogAction { wait, flush, reset };

struct WatchdogDecision {
    WatchdogAction action = WatchdogAction::wait;
    WatchdogState state;
};

// Forces a flush (a reconnect) when queued uploads stay stuck while the connection is up and idle.
class PendingUploadWatchdog : public QObject {
    Q_OBJECT
public:
    explicit PendingUploadWatchdog(QObject *parent = nullptr);

    static constexpr int kStallTicks = 2;
    static constexpr int kStallTicksDownloading = 75;
    static constexpr qint64 kFirstCooldownMs = 30 * 1000;
    static constexpr qint64 kMaxCooldownMs = 300 * 1000;
    static constexpr int kIneffectiveLimit = 4;
    static constexpr qint64 kQuietMs = 300 * 1000;

    int tickIntervalMs = 4000;
    // What a tick reads and does; the defaults use PowerSyncManager.
    std::function<bool()> databaseReady;
    // The forced flush: reconnecting the sync client for the current role.
    std::function<QCoro::Task<void>()> reconnect;

    void init();
    void resetBackoff() { state_ = WatchdogState{}; }
    void dispose();
    bool isStarted() const { return started_; }
    const WatchdogState &state() const { return state_; }

    static WatchdogDecision decide(bool connected, int queued, bool downloading, const QDateTime &now,
                                   const WatchdogState &state, bool uploading);

    QCoro::Task<void> _tick();

private:
    std::unique_ptr<QTimer> timer_;
    bool started_ = false;
    bool ticking_ = false;
    // Counts the runs (init to dispose): a tick that resumes in a later run, or after its own ended,
    // stops there and forces no flush.
    quint64 run_ = 0;
    WatchdogState state_;
};

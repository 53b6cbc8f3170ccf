#pragma once

#include <QCoroTask>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CancelToken;

// The parsed content of the lock file.
struct DrainLockInfo {
    qint64 heartbeatMs = 0;
    std::optional<qint64> pid;
    std::optional<QString> token;

    // Dead when the heartbeat is 360 000 ms old or older, or when it names another process.
    bool isAlive(qint64 nowMs) const;
};

// Thrown when the drain's cancel token fires while it waits for the lock.
class HeadlessDrainWaitCancelled : public std::exception {
public:
    const char *what() const noexcept override
    {
        return "HeadlessDrainWaitCancelled: cancelled while another drain held the upload lock";
    }
};

// The proof of one acquisition of the lock.
class DrainLockHandle {
public:
    DrainLockHandle(QString path, QString token) : path(std::move(path)), token(std::move(token)) {}
    ~DrainLockHandle();
    DrainLockHandle(const DrainLockHandle &) = delete;
    DrainLockHandle &operator=(const DrainLockHandle &) = delete;

    // Writes a heartbeat every heartbeat period until release.
    void startRefreshing();
    // Writes the heartbeat when the file still holds this handle's token.
    QCoro::Task<bool> refresh(qint64 nowMs);
    // Gives the lock up: deletes the file when it is still this handle's, else leaves it alone.
    QCoro::Task<void> release();

    const QString path;
    const QString token;

private:
    std::unique_ptr<QTimer> refreshTimer_;
    bool refreshInFlight_ = false;
};

// An advisory lock held as the file "bg_upload_drain.lock": one line "{heartbeatMs} {owner} {pid}
// {nonce}". Only one upload drain runs at a time while it is held.
class DrainLockFile {
public:
    DrainLockFile() = delete;

    static constexpr qint64 kStaleMs = 360000;
    static constexpr int kAcquireAttempts = 2;
    static constexpr int kReleaseAttempts = 25;
    static constexpr int kReleaseRetryMs = 20;
    // Durations that tests shorten.
    static int heartbeatPeriodMs; // 60 s
    static int waitPollMs;        // 2 s

    static QCoro::Task<QString> defaultPath();
    static QCoro::Task<std::shared_ptr<DrainLockHandle>> tryAcquire(QString path, QString owner, qint64 nowMs);
    static QCoro::Task<std::shared_ptr<DrainLockHandle>> acquireWaiting(QString path,
                                                                         std::shared_ptr<CancelToken> cancelToken,
                                                                         std::function<void()> onWait);
    static QCoro::Task<std::optional<DrainLockInfo>> read(QString path);
    static QCoro::Task<bool> isHeld(QString path, qint64 nowMs);

    // Synchronous forms of the file operations.
    static std::optional<DrainLockInfo> readNow(const QString &path);
    static bool writeLine(const QString &path, const QString &line);
};

// Waits that long, or less when the token fires meanwhile.
QCoro::Task<void> sleepUnlessCancelled(int ms, std::shared_ptr<CancelToken> token);

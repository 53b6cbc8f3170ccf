/*
 * Implements a lock as a small file holding one line: heartbeat time, owner, process id and nonce.
 * Creating the file takes the lock, a timer rewrites the heartbeat while work goes on, and release
 * removes the file. Everything after the heartbeat is the token, and a handle compares it with the
 * file before each refresh or release, so it leaves a lock taken over by another holder alone. A
 * holder that stops refreshing loses the lock once its heartbeat reaches kStaleMs.
 */
#include "services/upload/drain_lock_file.h"

#include "core/api_helper/cancel_token.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

// This period has to stay below kStaleMs, or a working holder's lock would count as stale between
// two refreshes.
int DrainLockFile::heartbeatPeriodMs = 60 * 1000;
int DrainLockFile::waitPollMs = 2000;

namespace {

qint64 currentPid()
{
    return QCoreApplication::applicationPid();
}

// flush hands Qt's buffer to the system and fsync then pushes it to the disk; in the other order
// fsync would miss the buffered bytes.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
    return ::fsync(file.handle()) == 0;
}

} // namespace

// Returns normally both after the full wait and on cancellation, so callers check the token
// themselves, as the loop in acquireWaiting does.
QCoro::Task<void> sleepUnlessCancelled(int ms, std::shared_ptr<CancelToken> token)
{
    // A token cancelled earlier will not signal again for this wait, so its state is checked
    // before connecting.
    if (token && token->isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    // Cancellation restarts the same timer with 0 ms, so the single await on timeout covers both
    // ways of ending.
    if (token)
        QObject::connect(token.get(), &CancelToken::cancelled, &timer, [&timer] { timer.start(0); });
    timer.start(ms);
    co_await qCoro(&timer, &QTimer::timeout);
}

bool DrainLockInfo::isAlive(qint64 nowMs) const
{
    // An age of exactly kStaleMs is already stale. A heartbeat of 0, as release may write,
    // therefore reads as long expired.
    if (nowMs - heartbeatMs >= DrainLockFile::kStaleMs)
        return false;
    if (!pid)
        return true;
    return *pid == currentPid();
}

QCoro::Task<QString> DrainLockFile::defaultPath()
{
    co_return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("bg_upload_drain.lock"));
}

std::optional<DrainLockInfo> DrainLockFile::readNow(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    DrainLockInfo info;
    bool ok = false;
    const qint64 heartbeat = fields.isEmpty() ? 0 : fields.first().toLongLong(&ok);
    // An empty or unreadable line falls back to the file's modification time. A file that was just
    // created but not yet written thus counts as fresh, with no process id known.
    if (!ok) {
        const QDateTime modified = QFileInfo(path).lastModified();
        if (!modified.isValid())
            return std::nullopt;
        info.heartbeatMs = modified.toMSecsSinceEpoch();
        return info;
    }
    info.heartbeatMs = heartbeat;
    if (fields.size() >= 3) {
        bool pidOk = false;
        const qint64 pid = fields.at(2).toLongLong(&pidOk);
        if (pidOk)
            info.pid = pid;
    }
    // For "1000 bg 42 7-9" the heartbeat is 1000, the pid is 42 and the token is "bg 42 7-9", the
    // same text tryAcquire put after the heartbeat.
    if (fields.size() >= 4)
        info.token = fields.mid(1).join(QLatin1Char(' '));
    return info;
}

bool DrainLockFile::writeLine(const QString &path, const QString &line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(line.toUtf8()) < 0)
        return false;
    return syncToDisk(file);
}

QCoro::Task<std::optional<DrainLockInfo>> DrainLockFile::read(QString path)
{
    co_return readNow(path);
}

QCoro::Task<bool> DrainLockFile::isHeld(QString path, qint64 nowMs)
{
    const std::optional<DrainLockInfo> info = readNow(path);
    co_return info && info->isAlive(nowMs);
}

QCoro::Task<std::shared_ptr<DrainLockHandle>> DrainLockFile::tryAcquire(QString path, QString owner, qint64 nowMs)
{
    // Time and a random number make the token differ between acquisitions, even by the same owner
    // in the same process.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    const QString nonce = QString::number(micros) + QLatin1Char('-') +
                          QString::number(static_cast<quint64>(QRandomGenerator::global()->generate()));
    const QString token = owner + QLatin1Char(' ') + QString::number(currentPid()) + QLatin1Char(' ') + nonce;
    for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // NewOnly makes the creation itself the test: open fails when the file exists, so of
        // several callers only one can create it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (readNow(path) && readNow(path)->isAlive(nowMs))
                co_return std::shared_ptr<DrainLockHandle>();
            QFile::remove(path);
            // After removing a lock that is no longer alive, the loop tries to create the file
            // again. The attempts are bounded, and running out of them gives a null handle just
            // like a held lock.
            continue;
        }
        file.write((QString::number(nowMs) + QLatin1Char(' ') + token).toUtf8());
        syncToDisk(file);
        file.close();
        co_return std::make_shared<DrainLockHandle>(path, token);
    }
    co_return std::shared_ptr<DrainLockHandle>();
}

QCoro::Task<std::shared_ptr<DrainLockHandle>> DrainLockFile::acquireWaiting(QString path,
                                                                             std::shared_ptr<CancelToken> cancelToken,
                                                                             std::function<void()> onWait)
{
    bool waited = false;
    while (!(cancelToken && cancelToken->isCancelled())) {
        std::shared_ptr<DrainLockHandle> handle =
            co_await tryAcquire(path, QStringLiteral("fg"), Clock::nowMs());
        if (handle)
            co_return handle;
        // onWait runs at most once per call, after the first failed attempt, and not at all when
        // the lock is free at once.
        if (!waited) {
            waited = true;
            if (onWait)
                onWait();
        }
        co_await sleepUnlessCancelled(waitPollMs, cancelToken);
    }
    // The loop ends without a handle only through cancellation, so callers get either a valid
    // handle or this exception.
    throw HeadlessDrainWaitCancelled();
}

DrainLockHandle::~DrainLockHandle() = default;

void DrainLockHandle::startRefreshing()
{
    refreshTimer_ = std::make_unique<QTimer>();
    refreshTimer_->setInterval(DrainLockFile::heartbeatPeriodMs);
    QObject::connect(refreshTimer_.get(), &QTimer::timeout, refreshTimer_.get(), [this] {
        // A tick that arrives while a refresh is still running is dropped, so two refreshes do not
        // write the file at once.
        if (refreshInFlight_)
            return;
        refreshInFlight_ = true;
        // The handle is passed as a parameter because parameters are kept in the coroutine frame,
        // while captures would vanish with the lambda object when the timer callback returns.
        auto done = [](DrainLockHandle *self) -> QCoro::Task<void> {
            co_await self->refresh(Clock::nowMs());
            self->refreshInFlight_ = false;
        };
        done(this);
    });
    refreshTimer_->start();
}

QCoro::Task<bool> DrainLockHandle::refresh(qint64 nowMs)
{
    const std::optional<DrainLockInfo> info = DrainLockFile::readNow(path);
    // A missing file or a foreign token means the lock is lost; writing anyway would overwrite the
    // new holder's line.
    if (!info || info->token != token)
        co_return false;
    co_return DrainLockFile::writeLine(path, QString::number(nowMs) + QLatin1Char(' ') + token);
}

QCoro::Task<void> DrainLockHandle::release()
{
    // The timer goes first, so that no later tick touches the file while it is being removed.
    refreshTimer_.reset();
    for (int attempt = 0; attempt < DrainLockFile::kReleaseAttempts; ++attempt) {
        const std::optional<DrainLockInfo> info = DrainLockFile::readNow(path);
        if (!info || info->token != token)
            co_return;
        if (QFile::remove(path))
            co_return;
        co_await sleepUnlessCancelled(DrainLockFile::kReleaseRetryMs, nullptr);
    }
    // If every removal fails, a zero heartbeat is written in its place, so the next isAlive check
    // finds the lock stale without waiting for it to age.
    DrainLockFile::writeLine(path, QStringLiteral("0 ") + token);
}

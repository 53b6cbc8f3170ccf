/*
 * Checks the lock file that lets one upload drain run at a time: who may take it, how its
 * heartbeat keeps it alive, and when a handle may still touch it. The file holds one line of
 * heartbeat time, kind, process id and a last field, and everything after the time is the token by
 * which a handle knows its own lock. Most cases pass the time in, so ages are exact without
 * waiting; the timer and waiting cases use the real clock with shortened periods.
 */
#include "core/api_helper/cancel_token.h"
#include "services/upload/drain_lock_file.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Starts each case with the lock's folder in place and no lock file. The path comes from the code
// under test, inside the temporary home.
class DrainLockFileTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        path = awaitTask(DrainLockFile::defaultPath());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
    }
    void TearDown() override
    {
        // Both periods are static and shared by the whole process, so the short values some cases
        // set are put back here.
        DrainLockFile::heartbeatPeriodMs = 60000;
        DrainLockFile::waitPollMs = 2000;
    }
    void write(const QString &text) { ASSERT_TRUE(DrainLockFile::writeLine(path, text)); }
    // A file that is missing or cannot be opened reads as an empty string.
    QString content()
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString pid() const { return QString::number(QCoreApplication::applicationPid()); }

    QString path;
    // A fixed time in milliseconds, handed to the calls in place of the real clock.
    const qint64 now = 1'800'000'000'000LL;
};

} // namespace

TEST_F(DrainLockFileTest, AcquireWritesOneLineOfFourFieldsAndReleaseDeletesIt)
{
    EXPECT_TRUE(path.endsWith("bg_upload_drain.lock"));
    auto handle = awaitTask(DrainLockFile::tryAcquire(path, "fg", now));
    ASSERT_TRUE(handle);
    const QString line = content();
    EXPECT_FALSE(line.contains('\n'));
    const QStringList fields = line.split(' ');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], QString::number(now));
    EXPECT_EQ(fields[1], "fg");
    EXPECT_EQ(fields[2], pid());
    EXPECT_TRUE(fields[3].contains('-'));
    // The token leaves out the heartbeat, so it still matches after a refresh has written a new
    // time.
    EXPECT_EQ(handle->token, fields.mid(1).join(' '));

    // The same process cannot take its own live lock twice.
    EXPECT_FALSE(awaitTask(DrainLockFile::tryAcquire(path, "bg", now + 1000)));
    // The refused second attempt must not have changed the file, or this release would no longer
    // recognise its lock and delete it.
    awaitTask(handle->release());
    EXPECT_FALSE(QFile::exists(path));
}

// A lock of this process holds until its heartbeat is 360 000 ms old: at 359 999 it is refused, at
// 360 000 taken. A line naming another process id is taken even at age 0. A line without a process
// id is judged by its age alone.
TEST_F(DrainLockFileTest, StaleAndForeignLocksAreTakenOver)
{
    struct Case {
        const char *name;
        QString line;
        qint64 now;
        bool acquired;
    };
    const qint64 beat = now - 360000;
    const std::vector<Case> cases{
        {"own process, 359 999 ms", QString("%1 fg %2 1-2").arg(beat + 1).arg(pid()), now, false},
        {"own process, 360 000 ms", QString("%1 fg %2 1-2").arg(beat).arg(pid()), now, true},
        {"another process, fresh", QString("%1 fg 999999999 1-2").arg(now), now, true},
        {"two fields, fresh", QString("%1 fg").arg(now - 1000), now, false},
        {"two fields, stale", QString("%1 fg").arg(beat), now, true},
    };
    for (const Case &c : cases) {
        write(c.line);
        auto handle = awaitTask(DrainLockFile::tryAcquire(path, "fg", c.now));
        EXPECT_EQ(bool(handle), c.acquired) << c.name;
        if (handle)
            awaitTask(handle->release());
        // Clears the line where the lock was refused and no handle released it.
        QFile::remove(path);
    }
}

TEST_F(DrainLockFileTest, WordWithoutHeartbeatCountsByModificationTime)
{
    write("locked");
    const std::optional<DrainLockInfo> info = DrainLockFile::readNow(path);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->pid);
    EXPECT_FALSE(info->token);
    // The times tried below are counted from the file's real modification time, since the
    // fixture's fixed time has no relation to it.
    const qint64 modified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    EXPECT_EQ(info->heartbeatMs, modified);
    EXPECT_FALSE(awaitTask(DrainLockFile::tryAcquire(path, "fg", modified + 359000)));
    EXPECT_TRUE(awaitTask(DrainLockFile::tryAcquire(path, "fg", modified + 360000)));
}

TEST_F(DrainLockFileTest, TakenOverHandleNeitherRefreshesNorDeletes)
{
    auto handle = awaitTask(DrainLockFile::tryAcquire(path, "fg", now));
    ASSERT_TRUE(handle);
    EXPECT_TRUE(awaitTask(handle->refresh(now + 60000)));
    EXPECT_TRUE(content().startsWith(QString::number(now + 60000) + " "));

    // Same process id, but another kind and last field: the whole token must match, not just the
    // process.
    const QString other = QString("%1 bg %2 9-9").arg(now).arg(pid());
    write(other);
    EXPECT_FALSE(awaitTask(handle->refresh(now + 120000)));
    awaitTask(handle->release());
    EXPECT_EQ(content(), other);

    // A file without a token is left alone by any release.
    write(QString("%1 fg").arg(now));
    // Built by hand, without acquiring, to have a token that the two-field file cannot match.
    auto second = std::make_shared<DrainLockHandle>(path, "fg 1 1-1");
    awaitTask(second->release());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(DrainLockFileTest, HeartbeatTimerMovesTheHeartbeat)
{
    // Shortened before the timer starts, so that the first beat comes within milliseconds.
    DrainLockFile::heartbeatPeriodMs = 20;
    // The starting heartbeat of 1000 lies far from the real time, so a beat written by the timer
    // changes the start of the line.
    auto handle = awaitTask(DrainLockFile::tryAcquire(path, "fg", 1000));
    ASSERT_TRUE(handle);
    handle->startRefreshing();
    ASSERT_EVENTUALLY(!content().startsWith("1000 "));
    awaitTask(handle->release());
    // Release has to end the beating as well as delete the file, with the timer still running when
    // it is called.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DrainLockFileTest, CancelledWaitThrowsAndOnWaitRunsOnce)
{
    DrainLockFile::waitPollMs = 10;
    // Uses the real time because acquireWaiting() is given none. A fresh line with this process's
    // id keeps the lock held for the whole wait.
    write(QString("%1 fg %2 1-2").arg(QDateTime::currentMSecsSinceEpoch()).arg(pid()));
    auto token = CancelToken::create();
    int waits = 0;
    QTimer::singleShot(100, [token] { token->cancel("stop"); });
    EXPECT_THROW(awaitTask(DrainLockFile::acquireWaiting(path, token, [&] { ++waits; })), HeadlessDrainWaitCancelled);
    // With a poll every 10 ms and the cancel after 100 ms the lock is tried several times, yet the
    // callback runs only for the first wait.
    EXPECT_EQ(waits, 1);

    // A pause of an hour ends at once when the token fires.
    DrainLockFile::waitPollMs = 3600 * 1000;
    auto second = CancelToken::create();
    QTimer::singleShot(50, [second] { second->cancel("stop"); });
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    EXPECT_THROW(awaitTask(DrainLockFile::acquireWaiting(path, second, {})), HeadlessDrainWaitCancelled);
    // The bound is generous for slow machines but far below the hour, so it fails if the cancel is
    // noticed only at the next poll.
    EXPECT_LT(QDateTime::currentMSecsSinceEpoch() - started, 60000 * kaveloTimeScale());
}

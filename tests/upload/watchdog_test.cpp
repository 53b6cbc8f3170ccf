/*
 * Checks the watchdog's decision in isolation: given connection, queue length, transfer flags, a
 * time and the previous state, it answers wait, flush or reset together with the next state. No
 * timer or database is involved. A case simulates a run of ticks by feeding each returned state
 * into the next call with a later time.
 */
#include "services/upload/pending_upload_watchdog.h"

#include <gtest/gtest.h>

namespace {

const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL);

// Times are offsets from t0, so with a last flush at t0, at(59) lies one second inside a 60 s
// cooldown and at(60) exactly at its end.
QDateTime at(qint64 seconds)
{
    return t0.addMSecs(seconds * 1000);
}

} // namespace

TEST(PendingUploadWatchdog, DecisionTable)
{
    struct Case {
        const char *name;
        bool connected;
        int queued;
        bool downloading;
        bool uploading;
        WatchdogState state;
        qint64 nowSeconds;
        WatchdogAction action;
        int stuckTicks;
    };
    // Five stalled ticks are already counted. A waiting row therefore expects 6, while flush and
    // reset rows expect 0.
    WatchdogState afterFlush;
    afterFlush.lastFlushAt = t0;
    afterFlush.cooldownMs = 60000;
    afterFlush.ineffectiveFlushes = 1;
    afterFlush.lastCount = 3;
    afterFlush.stuckTicks = 5;
    // The longest backoff. The 299 s and 300 s rows show that the cooldown ends on the exact
    // second, not after it.
    WatchdogState four = afterFlush;
    four.ineffectiveFlushes = 4;
    four.cooldownMs = 300000;

    const std::vector<Case> cases{
        {"disconnected", false, 3, false, false, afterFlush, 0, WatchdogAction::reset, 0},
        {"uploading", true, 3, false, true, afterFlush, 0, WatchdogAction::reset, 0},
        {"first stalled tick waits", true, 3, false, false, WatchdogState{}, 0, WatchdogAction::wait, 1},
        {"within cooldown waits", true, 3, false, false, afterFlush, 59, WatchdogAction::wait, 6},
        {"after cooldown flushes", true, 3, false, false, afterFlush, 60, WatchdogAction::flush, 0},
        {"four ineffective: quiet period", true, 3, false, false, four, 299, WatchdogAction::wait, 6},
        {"four ineffective: after 300 s", true, 3, false, false, four, 300, WatchdogAction::flush, 0},
    };
    for (const Case &c : cases) {
        const WatchdogDecision d =
            PendingUploadWatchdog::decide(c.connected, c.queued, c.downloading, at(c.nowSeconds), c.state, c.uploading);
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.state.stuckTicks, c.stuckTicks) << c.name;
    }
}

TEST(PendingUploadWatchdog, SecondTickFlushesAndCooldownDoubles)
{
    WatchdogState s;
    WatchdogDecision d = PendingUploadWatchdog::decide(true, 3, false, at(0), s, false);
    EXPECT_EQ(d.action, WatchdogAction::wait);
    d = PendingUploadWatchdog::decide(true, 3, false, at(4), d.state, false);
    ASSERT_EQ(d.action, WatchdogAction::flush);
    EXPECT_EQ(d.state.stuckTicks, 0);
    EXPECT_EQ(d.state.ineffectiveFlushes, 1);
    // The first flush already doubles the starting cooldown of 30 s.
    EXPECT_EQ(d.state.cooldownMs, 60000);
    EXPECT_EQ(d.state.lastCount, 3);

    // Cooldowns grow 60, 120, 240, 300, 300 s while nothing moves.
    std::vector<qint64> cooldowns;
    qint64 now = 4;
    // The flush at 4 s leaves a 60 s cooldown, so the next comes at 64 s and raises it to 120. The
    // following ones come at 184, 424, 724 and 1024 s, with the doubling capped at 300.
    for (int flushes = 0; flushes < 5;) {
        now += 4;
        d = PendingUploadWatchdog::decide(true, 3, false, at(now), d.state, false);
        if (d.action == WatchdogAction::flush) {
            ++flushes;
            cooldowns.push_back(d.state.cooldownMs / 1000);
        }
    }
    EXPECT_EQ(cooldowns, (std::vector<qint64>{120, 240, 300, 300, 300}));
}

TEST(PendingUploadWatchdog, ProgressResetsBackoffAndEmptyQueueForgetsCount)
{
    WatchdogState s;
    s.lastFlushAt = t0;
    s.lastCount = 3;
    s.cooldownMs = 240000;
    s.ineffectiveFlushes = 3;
    // The queue fell from 3 to 1 since the flush, which counts as progress: the backoff returns to
    // 30 s and the tick starts a fresh count.
    const WatchdogDecision moved = PendingUploadWatchdog::decide(true, 1, false, at(4), s, false);
    EXPECT_EQ(moved.action, WatchdogAction::wait);
    EXPECT_EQ(moved.state.ineffectiveFlushes, 0);
    EXPECT_EQ(moved.state.cooldownMs, 30000);

    const WatchdogDecision empty = PendingUploadWatchdog::decide(true, 0, false, at(8), s, false);
    EXPECT_EQ(empty.action, WatchdogAction::reset);
    EXPECT_EQ(empty.state.lastCount, 0);
    EXPECT_EQ(empty.state.cooldownMs, 30000);
    EXPECT_EQ(empty.state.ineffectiveFlushes, 0);
    // The time of the last flush survives the reset, so a queue that fills again soon is still
    // held back by the cooldown.
    EXPECT_EQ(empty.state.lastFlushAt, t0);
}

TEST(PendingUploadWatchdog, DownloadingWaitsSeventyFiveTicks)
{
    WatchdogDecision d{WatchdogAction::wait, WatchdogState{}};
    int tick = 0;
    do {
        // While a download runs, patience is longer: 75 ticks of 4 s make 300 s. The bound of 200
        // ends the loop if no flush ever comes.
        ++tick;
        d = PendingUploadWatchdog::decide(true, 3, true, at(tick * 4), d.state, false);
    } while (d.action == WatchdogAction::wait && tick < 200);
    EXPECT_EQ(d.action, WatchdogAction::flush);
    EXPECT_EQ(tick, 75);
}

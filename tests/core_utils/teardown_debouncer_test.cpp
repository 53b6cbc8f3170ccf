/*
 * Checks how a teardown step reports success, failure and a passed time limit, and how a debouncer
 * delays and drops its action. Each step runs in a coroutine that writes into a StepRun on the
 * test's stack, while the test turns the event loop until the result is there. That local has to
 * outlive the coroutine. A timed-out step leaves its action running, so the tests also wait for
 * the action itself to end.
 */
#include "qt_printers.h"
#include "core/utils/debouncer.h"
#include "core/utils/owned_wait.h"
#include "core/utils/session_teardown.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTest>

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Runs a step to its end on the event loop and gives its result with the time it took.
struct StepRun {
    // Empty until the step ends, which is what the tests wait on.
    std::optional<TeardownStepResult> result;
    qint64 elapsedMs = 0;
};

// The name and the action are taken by value so that they live in the coroutine frame across
// suspensions; run must be kept alive by the caller.
QCoro::Task<void> runStep(StepRun *run, QString name, SessionTeardown::Action action, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    run->result = co_await SessionTeardown::step(name, std::move(action), limitMs);
    // No suspension lies between the two writes, so whoever sees the result also sees the time.
    run->elapsedMs = timer.elapsed();
}

// Hangs far beyond any step's limit in these tests (an hour), until owner goes: the step that its limit
// abandoned then ends before the test does instead of staying suspended.
QCoro::Task<void> hangWhileAlive(const QObject *owner, bool *ended)
{
    co_await sleepWhileAlive(owner, 3600 * 1000);
    *ended = true;
}

} // namespace

TEST(SessionTeardown, ReportsOkTimedOutAndFailed)
{
    StepRun ok;
    runStep(&ok, QStringLiteral("push.unsubscribe"), []() -> QCoro::Task<void> {
        QTimer t;
        t.start(10);
        co_await qCoro(t).waitForTimeout();
    }, 1000);
    ASSERT_EVENTUALLY(ok.result.has_value());
    EXPECT_EQ(ok.result->status, TeardownStepStatus::ok);
    EXPECT_EQ(ok.result->error, std::nullopt);
    EXPECT_EQ(ok.result->toString(), QStringLiteral("TeardownStepResult(push.unsubscribe: ok)"));

    StepRun hung;
    auto hangs = std::make_unique<QObject>();
    bool hangEnded = false;
    runStep(&hung, QStringLiteral("powersync.close"),
            [owner = hangs.get(), &hangEnded] { return hangWhileAlive(owner, &hangEnded); }, 150);
    ASSERT_EVENTUALLY(hung.result.has_value());
    // Ends the abandoned action. It writes hangEnded through a pointer, so the test must see that
    // write before the variable goes out of scope.
    hangs.reset();
    ASSERT_EVENTUALLY(hangEnded);
    EXPECT_EQ(hung.result->status, TeardownStepStatus::timedOut);
    EXPECT_GE(hung.elapsedMs, 150);
    ASSERT_TRUE(hung.result->error.has_value());
    EXPECT_TRUE(hung.result->toString().startsWith(QStringLiteral("TeardownStepResult(powersync.close: timedOut, ")));

    StepRun thrown;
    runStep(&thrown, QStringLiteral("drain"), []() -> QCoro::Task<void> {
        // The co_return after the throw makes this lambda a coroutine, so the exception is stored
        // in its task.
        throw std::runtime_error("network is gone");
        co_return;
    }, 1000);
    ASSERT_EVENTUALLY(thrown.result.has_value());
    EXPECT_EQ(thrown.result->status, TeardownStepStatus::failed);
    EXPECT_EQ(thrown.result->toString(), QStringLiteral("TeardownStepResult(drain: failed, network is gone)"));

    StepRun thrownSync;
    // Without co_return this is a plain function that throws before any task exists; the step has
    // to report that as failed too.
    runStep(&thrownSync, QStringLiteral("read"), []() -> QCoro::Task<void> { throw std::runtime_error("boom"); }, 1000);
    ASSERT_EVENTUALLY(thrownSync.result.has_value());
    EXPECT_EQ(thrownSync.result->status, TeardownStepStatus::failed);
}

TEST(SessionTeardown, LateOutcomeOfATimedOutStepIsIgnored)
{
    bool finishedLate = false;
    StepRun slow;
    // The action ends at about 200 ms, long after the 20 ms limit, and then throws with nobody
    // left to receive it.
    runStep(&slow, QStringLiteral("slow"), [&finishedLate]() -> QCoro::Task<void> {
        QTimer t;
        t.start(200);
        co_await qCoro(t).waitForTimeout();
        finishedLate = true;
        throw std::runtime_error("late failure");
    }, 20);
    ASSERT_EVENTUALLY(slow.result.has_value());
    EXPECT_EQ(slow.result->status, TeardownStepStatus::timedOut);
    ASSERT_EVENTUALLY(finishedLate);
    // The flag is set just before the throw with no suspension between, so the failure has already
    // happened when the status is read again.
    EXPECT_EQ(slow.result->status, TeardownStepStatus::timedOut);
}

TEST(Debouncer, RunsOnceAfterThePause)
{
    Debouncer debouncer;
    int runs = 0;
    QElapsedTimer sinceLast;
    qint64 ranAfter = -1;
    for (int i = 0; i < 5; ++i) {
        debouncer.call([&] {
            ++runs;
            ranAfter = sinceLast.elapsed();
        });
        // Restarted after every call, so ranAfter measures the pause from the last call. Calls 100
        // ms apart keep pushing the action back.
        sinceLast.start();
        if (i < 4)
            QTest::qWait(100);
        EXPECT_EQ(runs, 0);
    }
    ASSERT_EVENTUALLY((runs) == (1));
    EXPECT_GE(ranAfter, 300);
    // Long enough for a second run to show up if an earlier call had left one pending.
    QTest::qWait(350);
    EXPECT_EQ(runs, 1);
}

TEST(Debouncer, DisposeCancelsThePendingAction)
{
    Debouncer debouncer(30);
    int runs = 0;
    debouncer.call([&] { ++runs; });
    EXPECT_TRUE(debouncer.isPending());
    debouncer.dispose();
    EXPECT_FALSE(debouncer.isPending());
    // Waits well past the 30 ms pause, when a cancelled action would have run.
    QTest::qWait(100);
    EXPECT_EQ(runs, 0);
}

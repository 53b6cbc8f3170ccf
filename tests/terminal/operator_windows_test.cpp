/*
 * Checks how queued writes are attributed to the operator who was signed in. Each window stores
 * the first queue id it covers, and an entry belongs to the latest window that starts at or before
 * its id. The tests set the queue counter, open windows with switchOperator, queue writes, and
 * then read the windows back. Ids are therefore predictable: after setCounter(n), the next queued
 * entry gets n + 1.
 */
#include "services/terminal/terminal_operator_log.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>

using namespace terminal_test;

namespace {
class OperatorWindowsTest : public TerminalTest {
protected:
    syncdb::Database &db() { return PowerSyncManager::db(); }
    // Opens a window for the actor and returns its first queue id. An empty session is passed as
    // no session, and the null callback means the sign-in queues no rows of its own.
    qint64 switchTo(const OperatorActor &actor, const QString &session = QString())
    {
        return awaitTask(switchOperator(db(), actor, nullptr, now,
                                        session.isEmpty() ? std::nullopt : std::optional<QString>(session)));
    }
    // Queues one ordinary write.
    void write() { sql("INSERT INTO users (id, name) VALUES (uuid(), 'x')"); }
    QList<qint64> starts()
    {
        QList<qint64> out;
        for (const OperatorWindow &w : awaitTask(loadOperatorWindows(db())))
            out << w.firstCrudId;
        return out;
    }
    syncdb::Rows crud() { return query("SELECT id, data FROM ps_crud ORDER BY id"); }
};
// One actor has a grant and the other has none, so comparing actors also checks that the grant id
// was stored.
const OperatorActor kA{QStringLiteral("user-a"), std::nullopt};
const OperatorActor kB{QStringLiteral("user-b"), QStringLiteral("grant-b")};
} // namespace

TEST_F(OperatorWindowsTest, SignInsAttributeTheirOwnWritesAndTheHandover)
{
    setCounter(41);
    // The callback's insert is queued as entry 42, the same id at which the window starts, so the
    // sign-in row itself belongs to A.
    const qint64 a = awaitTask(switchOperator(
        db(), kA,
        [](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await tx.execute("INSERT INTO terminal_operator_sessions (id, organization_id) VALUES ('s-a', 'o')");
        },
        now, QStringLiteral("s-a")));
    EXPECT_EQ(a, 42);
    write(); // 43
    // Ending s-a queues one entry. It takes id 44, which is also where B's window starts.
    const qint64 b = switchTo(kB, "s-b");
    EXPECT_EQ(b, 44);
    write(); // 45
    // Entries 42 to 45 are the session insert, A's write, the end of A's session and B's write, so
    // rows[2] is 44.
    const syncdb::Rows rows = crud();
    ASSERT_EQ(rows.size(), 4);
    // The end of A's session is queued under B.
    EXPECT_EQ(rows[2].value("id").toLongLong(), 44);
    EXPECT_TRUE(rows[2].value("data").toString().contains("s-a"));
    EXPECT_TRUE(rows[2].value("data").toString().contains("ended_at"));
    const QList<OperatorWindow> windows = awaitTask(loadOperatorWindows(db()));
    // Entry 41 precedes the first window, so it yields an empty actor instead of borrowing A's.
    EXPECT_EQ(operatorActorForCrudId(windows, 41), OperatorActor{});
    EXPECT_EQ(operatorActorForCrudId(windows, 42), kA);
    EXPECT_EQ(operatorActorForCrudId(windows, 43), kA);
    EXPECT_EQ(operatorActorForCrudId(windows, 44), kB);
    EXPECT_EQ(operatorActorForCrudId(windows, 45), kB);
    // The grant id travels only with a user id.
    EXPECT_EQ(awaitTask(currentWindowActor(db())), kB);
}

TEST_F(OperatorWindowsTest, ReopeningAtTheSameIdReplacesTheWindow)
{
    // Neither switch has a session to end or a callback, so nothing is queued between them and
    // both windows would start at 11. Only B's remains, which leaves one answer for entry 11.
    setCounter(10);
    switchTo(kA);
    switchTo(kB);
    EXPECT_EQ(starts(), QList<qint64>{11});
    EXPECT_EQ(awaitTask(currentWindowActor(db())), kB);
}

TEST_F(OperatorWindowsTest, PruningKeepsTheWindowOfTheOldestQueuedEntry)
{
    setCounter(49);
    for (int i = 0; i < 11; ++i)
        write(); // 50..60
    sql("DELETE FROM terminal_operator_log");
    // The oldest queued entry is 50. The window at 45 covers 50 to 54 and must stay, while the one
    // at 30 ends at 44 and covers nothing still queued.
    for (qint64 first : {30, 45, 55})
        sql("INSERT INTO terminal_operator_log (id, first_crud_id, actor_user_id, started_at) VALUES (uuid(), ?, 'u', 'x')",
            {first});
    awaitTask(db().writeTransaction([](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        co_await pruneOperatorWindowsInTx(tx);
    }));
    EXPECT_EQ(starts(), (QList<qint64>{45, 55}));
    // With an empty queue only the newest window is kept, because it still decides who owns the
    // next write.
    sql("DELETE FROM ps_crud");
    awaitTask(db().writeTransaction([](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        co_await pruneOperatorWindowsInTx(tx);
    }));
    EXPECT_EQ(starts(), QList<qint64>{55});
}

TEST_F(OperatorWindowsTest, QueueIdResetIsReportedOncePerPair)
{
    QStringList messages;
    auto saved = onOperatorIdReset();
    onOperatorIdReset() = [&](const QString &m) { messages << m; };
    resetOperatorIdResetKeyForTests();
    setCounter(41);
    switchTo(kA); // window at 42
    awaitTask(loadOperatorWindows(db()));
    EXPECT_TRUE(messages.isEmpty()); // counter 41 with a window at 42 is normal
    setCounter(10);
    // A report needs seq < max(first_crud_id) - 1. With the window at 42, counter 41 gives 41 < 41
    // and stays quiet, while counter 10 gives 10 < 41 and reports. The second load sees the same
    // pair of numbers and adds no message.
    const QList<OperatorWindow> windows = awaitTask(loadOperatorWindows(db()));
    awaitTask(loadOperatorWindows(db()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString::fromUtf8("❌ terminal_operator_log ahead of ps_crud: seq=10 < max(first_crud_id)-1=41 "
                                             "— ps_crud ids were reset; actor attribution for new ops is unreliable "
                                             "(not guessed)"));
    // Nothing is guessed: entries below the window stay without an operator.
    EXPECT_EQ(operatorActorForCrudId(windows, 11), OperatorActor{});
    onOperatorIdReset() = saved;
}

TEST_F(OperatorWindowsTest, TerminatingAndHealingWindows)
{
    setCounter(5);
    // Nothing to end while nobody is attributed.
    bool written = true;
    // The flag starts as true, so the false checked below must come from the call's own result.
    awaitTask(db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        written = co_await writeTerminatingWindowInTx(tx);
    }));
    EXPECT_FALSE(written);
    // No callback is passed, so this opens a window at 6 without using up the id. The session end
    // queued by the terminating call then becomes entry 6.
    switchTo(kA, "s-a"); // 6
    awaitTask(db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        written = co_await writeTerminatingWindowInTx(tx);
    }));
    EXPECT_TRUE(written);
    // The session end (entry 6) stays with A; the no-operator window starts after it.
    EXPECT_EQ(starts(), (QList<qint64>{6, 7}));
    EXPECT_EQ(awaitTask(currentWindowActor(db())), OperatorActor{});

    // Heal: without a user id a window naming an operator always ends, with no session end queued.
    switchTo(kB, "s-b");
    const qint64 before = crudCount();
    EXPECT_TRUE(awaitTask(healStaleOperatorWindow(db(), std::nullopt, std::nullopt)));
    EXPECT_EQ(crudCount(), before);
    // The first heal already left a window that names nobody, so a repeat finds nothing to end and
    // returns false.
    EXPECT_FALSE(awaitTask(healStaleOperatorWindow(db(), std::nullopt, std::nullopt)));

    // An activated terminal account keeps its window.
    seedPharmacy();
    switchTo(kA);
    EXPECT_FALSE(awaitTask(healStaleOperatorWindow(db(), QString(kTerminalUser), QString(kOrg))));
    // Same user and organization as the call before; only the employee's terminal flag changes,
    // and that alone makes the window stale.
    sql("UPDATE employees SET is_terminal = 0 WHERE id = 'emp-a3'");
    EXPECT_TRUE(awaitTask(healStaleOperatorWindow(db(), QString(kTerminalUser), QString(kOrg))));
}

/*
 * Checks the operator service without any widgets: PIN sign-in and lockout, the candidate list,
 * idle lock, background writes, terminal activation and the organizations a manager may manage.
 * Each test starts from the seeded pharmacy, calls the service and waits for its task, then
 * compares the operator state with the rows in the local database. Time passes only when a test
 * moves now, so limits are tested to the exact second. The upload queue matters as much as the
 * state, since its row ids tie a queued write to the operator who made it.
 */
#include "services/terminal/terminal_operator_log.h"
#include "services/terminal/terminal_operator_service.h"
#include "core/utils/completion.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>

using namespace terminal_test;
using S = TerminalSignInStatus;

namespace {
class ServiceTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        seedPharmacy();
    }
    TerminalSignInResult pin(const TerminalCandidate &c, const QString &p) { return awaitTask(service->signInWithPin(c, p)); }
};
} // namespace

TEST_F(ServiceTest, PinSignInStampsTheOperatorAndItsSession)
{
    // Gives the session row a known queue id: the counter stands at 41, so the first write after
    // it is 42.
    setCounter(41);
    const TerminalSignInResult r = pin(cashier(), "2468");
    ASSERT_EQ(r.status, S::ok);
    const std::optional<TerminalOperator> op = TerminalOperatorState::active().get();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->userId, kCashierUser);
    EXPECT_EQ(op->terminalUserId, kTerminalUser);
    // A plain PIN sign-in carries no grant; only an operator with a grant has an expiry that can
    // lock the terminal.
    EXPECT_FALSE(op->grantId);
    EXPECT_TRUE(TerminalOperatorService::signedInSinceStart);
    // The session row is queued as entry 42 and attributed to the operator.
    const syncdb::Rows crud = query("SELECT id, data FROM ps_crud ORDER BY id");
    ASSERT_EQ(crud.size(), 1);
    EXPECT_EQ(crud[0].value("id").toLongLong(), 42);
    EXPECT_TRUE(crud[0].value("data").toString().contains("terminal_operator_sessions"));
    const QList<OperatorWindow> windows = awaitTask(loadOperatorWindows(PowerSyncManager::db()));
    // Looks up who was acting when entry 42 was queued. The answer is the cashier, not the
    // terminal account that is signed in to the app.
    EXPECT_EQ(operatorActorForCrudId(windows, 42).actorUserId, QString(kCashierUser));

    // The acting user and role are the operator's on the terminal account only.
    EXPECT_EQ(TerminalOperatorState::actingUserIdFor(QString(kTerminalUser)), QString(kCashierUser));
    // Any other signed-in user is passed through unchanged, even while an operator is active.
    EXPECT_EQ(TerminalOperatorState::actingUserIdFor(QString("someone")), QString("someone"));
    EXPECT_EQ(TerminalOperatorState::actingUserNameFor(QString("Terminal"), QString(kTerminalUser)), QString("Cashier A"));
    EXPECT_EQ(TerminalOperatorState::effectiveEmployeeIdFor(QString(kTerminalUser), kOrg), QString("emp-a2"));
    EXPECT_FALSE(TerminalOperatorState::effectiveEmployeeIdFor(QString(kTerminalUser), "other-org"));
    // This is the terminal account's own role, suspended on purpose. Applying the operator must
    // replace its id and permissions with the cashier's and also drop the suspension.
    Roles role;
    role.id = "emp-a3";
    role.type = "employee";
    role.organization = Organization{};
    role.organization->id = QString(kOrg);
    role.suspendedAt = QDateTime::currentDateTime();
    const std::optional<Roles> applied = TerminalOperatorState::applyTo(role);
    EXPECT_EQ(applied->id, QString("emp-a2"));
    EXPECT_EQ(applied->permissions, QStringList{"pos"});
    EXPECT_EQ(applied->isActive, 1);
    EXPECT_FALSE(applied->suspendedAt);
    // In a different organization the operator does not apply, and the role comes back as it was,
    // suspension included.
    role.organization->id = QString("other-org");
    EXPECT_EQ(TerminalOperatorState::applyTo(role), role);
}

TEST_F(ServiceTest, WrongPinsCountDownThenLockForSixtySeconds)
{
    struct Step {
        QString pin;
        S status;
        std::optional<int> left;
    };
    // The first four wrong PINs leave 4, 3, 2 and 1 tries and the fifth locks. The right PIN is
    // then refused too. "12" still gives invalidPin during the lock, so the format is checked
    // before the lock.
    const Step steps[] = {{"1111", S::wrongPin, 4}, {"1111", S::wrongPin, 3}, {"1111", S::wrongPin, 2},
                          {"1111", S::wrongPin, 1}, {"1111", S::lockedOut, std::nullopt},
                          {"2468", S::lockedOut, std::nullopt}, {"12", S::invalidPin, std::nullopt}};
    for (const Step &s : steps) {
        const TerminalSignInResult r = pin(cashier(), s.pin);
        EXPECT_EQ(r.status, s.status) << s.pin.toStdString();
        EXPECT_EQ(r.attemptsLeft, s.left);
    }
    EXPECT_FALSE(TerminalOperatorState::active().get());
    // The clock stood still during the loop, so 59 seconds later exactly 1000 ms remain, and one
    // more second opens the lock. The right PIN entered while locked does not restart the 60
    // seconds.
    now = now.addSecs(59);
    EXPECT_EQ(pin(cashier(), "2468").retryAfter, std::chrono::milliseconds(1000));
    now = now.addSecs(1);
    EXPECT_EQ(pin(cashier(), "2468").status, S::ok);
    // A stored hash that is empty, and no row at all, both give noPin.
    sql("UPDATE terminal_pins SET pin_hash = '' WHERE employee_id = 'emp-a2'");
    EXPECT_EQ(pin(cashier(), "2468").status, S::noPin);
    TerminalCandidate other = cashier();
    other.employeeId = "emp-none";
    EXPECT_EQ(pin(other, "2468").status, S::noPin);
}

TEST_F(ServiceTest, CandidatesListManagersFirstWithoutTheTerminalAccount)
{
    const QList<TerminalCandidate> list = awaitTask(service->candidates());
    // Three employees are seeded, but the terminal's own account is not someone who can be picked,
    // so two remain.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].employeeId, "emp-a1");
    EXPECT_TRUE(list[0].isManager());
    EXPECT_FALSE(list[0].hasPin);
    EXPECT_EQ(list[1], cashier());
    // Without an organization the list is empty and not an error.
    orgId.reset();
    EXPECT_TRUE(awaitTask(service->candidates()).isEmpty());
}

TEST_F(ServiceTest, IdleLockAfterTheSetMinutesAndGrantExpiry)
{
    // Set by hand, because this test does not start the watcher that would derive it from the
    // employee row.
    service->terminalMode.set(true);
    ASSERT_EQ(pin(cashier(), "2468").status, S::ok);
    // Two minutes make a limit of 120 seconds. The operator stays at 119, activity restarts the
    // count, another 119 passes, and the next second reaches 120 and locks, 239 seconds after the
    // sign-in.
    settings.insert(TerminalOperatorService::kIdleKey, 2);
    now = now.addSecs(119);
    awaitTask(service->tick());
    EXPECT_TRUE(TerminalOperatorState::active().get());
    service->markActivity();
    now = now.addSecs(119);
    awaitTask(service->tick());
    EXPECT_TRUE(TerminalOperatorState::active().get());
    now = now.addSecs(1);
    awaitTask(service->tick());
    EXPECT_FALSE(TerminalOperatorState::active().get());

    // A manager's grant that runs out locks the terminal regardless of activity.
    TerminalOperator boss{kTerminalUser, kOrg, "emp-a1", kManagerUser, QString("manager"), QString("Manager A"),
                          QStringList{}, QString("g-1"), now.addSecs(30)};
    // The grant ends 30 seconds from now and the clock then moves 31. Activity is marked just
    // before the tick, so the idle limit cannot be what ends this session.
    awaitTask(service->signIn(boss));
    now = now.addSecs(31);
    service->markActivity();
    awaitTask(service->tick());
    EXPECT_FALSE(TerminalOperatorState::active().get());
}

TEST_F(ServiceTest, IdleMinutesSetting)
{
    // A missing value, zero, a negative number and text that is no number all fall back to 10
    // minutes. A number stored as text, such as "15", is accepted.
    const std::pair<QVariant, int> cases[] = {{QVariant(), 10},      {QVariant(15), 15},  {QVariant("15"), 15},
                                              {QVariant(0), 10},     {QVariant(-3), 10},  {QVariant("abc"), 10}};
    for (const auto &[stored, expected] : cases) {
        settings.clear();
        // An invalid variant stands for "never stored", so the key is left out instead of being
        // inserted with an empty value.
        if (stored.isValid())
            settings.insert(TerminalOperatorService::kIdleKey, stored);
        EXPECT_EQ(service->idleMinutes(), expected) << stored.toString().toStdString();
    }
    awaitTask(service->setIdleMinutes(30));
    EXPECT_EQ(service->idleMinutes(), 30);
}

TEST_F(ServiceTest, LockWritesNothingAndBackgroundWritesWaitForAnOperator)
{
    EXPECT_TRUE(awaitTask(service->backgroundWritesBlocked())); // nobody signed in since start
    ASSERT_EQ(pin(cashier(), "2468").status, S::ok);
    EXPECT_FALSE(awaitTask(service->backgroundWritesBlocked()));
    // Counted after the sign-in, which queues a row of its own. From here on, locking must leave
    // both the queue and the operator log exactly as they are.
    const qint64 queued = crudCount();
    const syncdb::Rows log = query("SELECT * FROM terminal_operator_log ORDER BY first_crud_id");
    awaitTask(service->lock());
    EXPECT_FALSE(TerminalOperatorState::active().get());
    EXPECT_EQ(crudCount(), queued);
    EXPECT_EQ(query("SELECT * FROM terminal_operator_log ORDER BY first_crud_id"), log);
    // While locked the idle check and the activity hooks write nothing either.
    service->terminalMode.set(true);
    // An hour is far beyond the default limit of 10 minutes, so a tick that ignored the missing
    // operator would try to lock again and might queue a write.
    now = now.addSecs(3600);
    awaitTask(service->tick());
    EXPECT_EQ(crudCount(), queued);
    // An ordinary account never blocks.
    sql("UPDATE employees SET is_terminal = 0 WHERE id = 'emp-a3'");
    EXPECT_FALSE(awaitTask(service->backgroundWritesBlocked()));
}

TEST_F(ServiceTest, TerminalFlagActivationAndLoss)
{
    // Puts the account back to "flagged but not activated", so the watcher has to do the
    // activation itself: store the time and switch terminal mode on.
    sql("UPDATE employees SET terminal_activated_at = NULL WHERE id = 'emp-a3'");
    service->watchTerminalFlag();
    ASSERT_EVENTUALLY(service->terminalMode.get());
    EXPECT_FALSE(query("SELECT terminal_activated_at FROM employees WHERE id = 'emp-a3'")[0]
                     .value("terminal_activated_at")
                     .isNull());
    ASSERT_EQ(pin(cashier(), "2468").status, S::ok);
    // The flag goes: terminal mode ends, the operator's window is terminated and the session ended.
    sql("UPDATE employees SET is_terminal = 0 WHERE id = 'emp-a3'");
    ASSERT_EVENTUALLY(!service->terminalMode.get());
    EXPECT_FALSE(TerminalOperatorState::active().get());
    // The log is closed by a database write that may end after the state is cleared, so the empty
    // window is awaited and not read once.
    ASSERT_EVENTUALLY(awaitTask(currentWindowActor(PowerSyncManager::db())).isEmpty());
}

TEST_F(ServiceTest, TeardownDuringActivationWritesNothing)
{
    sql("UPDATE employees SET terminal_activated_at = NULL WHERE id = 'emp-a3'");
    // Holds the activation at a fixed point, so the teardown is sure to happen in the middle of
    // it. The hook shares ownership, which keeps the gate alive as long as either side needs it.
    auto gate = std::make_shared<Completion>();
    TerminalOperatorService::Dependencies d = deps();
    d.beforeActivation = [gate](QString) -> QCoro::Task<void> {
        // The check comes first because a signal that has already fired would not come again, and
        // the wait would never end.
        if (!gate->isDone())
            co_await qCoro(gate.get(), &Completion::completed);
    };
    // A second service with the gated hook; the fixture's own instance keeps its ordinary
    // dependencies.
    TerminalOperatorService waiting(d);
    std::optional<bool> result;
    QCoro::connect(waiting.activate("emp-a3"), &waiting, [&](bool r) { result = r; });
    // The activation is waiting at the gate at this point. When the gate opens it must notice the
    // teardown, return false, and leave the activation time null and terminal mode off.
    TerminalOperatorService::resetAllForTeardown();
    gate->complete();
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_TRUE(query("SELECT terminal_activated_at FROM employees WHERE id = 'emp-a3'")[0]
                    .value("terminal_activated_at")
                    .isNull());
    EXPECT_FALSE(waiting.terminalMode.get());
}

TEST_F(ServiceTest, ManageableOrganizations)
{
    auto role = [](const char *type, const char *org, const char *name) {
        Roles r;
        r.type = QString(type);
        r.organization = Organization{};
        r.organization->id = QString(org);
        if (name)
            r.organization->name = QString(name);
        return r;
    };
    // Of these five, the employee role and the empty id are dropped. The repeated "o1" gives one
    // entry, in its first place but with the later name "One again", and the missing name of "o3"
    // becomes an empty string.
    const QList<Roles> roles{role("manager", "o1", "One"), role("employee", "o2", "Two"), role("manager", "o3", nullptr),
                             role("manager", "o1", "One again"), role("manager", "", "Empty")};
    const QList<QPair<QString, QString>> own{{"o1", "One again"}, {"o3", ""}};
    EXPECT_EQ(TerminalOperatorState::manageableOrganizationsFor(roles), own);
    ASSERT_EQ(pin(cashier(), "2468").status, S::ok);
    // The signed-in cashier is no manager, so the account's own manager roles no longer count.
    EXPECT_TRUE(TerminalOperatorState::manageableOrganizationsFor(roles).isEmpty());
    TerminalOperator boss{kTerminalUser, kOrg, "emp-a1", kManagerUser, QString("manager")};
    awaitTask(service->signIn(boss));
    // With a manager as operator only that operator's organization is left. It is not among the
    // roles passed in, so no name is found and the entry has an empty one.
    const QList<QPair<QString, QString>> single{{kOrg, ""}};
    EXPECT_EQ(TerminalOperatorState::manageableOrganizationsFor(roles), single);
}

#include "services/terminal/terminal_api.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>

using namespace terminal_test;
using S = TerminalSignInStatus;

TEST(TerminalApiResult, CodesAndStatuses)
{
    // The mapped status is compared only when ok is false, so its value in the 200 row has no
    // effect.
    struct Case {
        std::optional<int> status;
        Json body;
        bool ok;
        std::optional<QString> code;
        S mapped;
    };
    // Status 429 outranks the body: invalid_pin becomes locked_out there but stays invalid_pin
    // under 422. A body that is not an object has no code to read and gives "unknown".
    const Case cases[] = {
        {200, Json{{"grant_id", "g"}}, true, std::nullopt, S::failed},
        {429, Json{{"code", "invalid_pin"}}, false, "locked_out", S::lockedOut},
        {422, Json{{"code", "too_many_attempts"}}, false, "locked_out", S::lockedOut},
        {422, Json{{"code", "invalid_pin"}}, false, "invalid_pin", S::wrongPin},
        {403, Json{{"code", "not_a_manager"}}, false, "not_a_manager", S::notAManager},
        {422, Json{{"code", "invalid_credentials"}}, false, "invalid_credentials", S::invalidCredentials},
        {403, Json{{"code", "not_a_terminal"}}, false, "not_a_terminal", S::notATerminal},
        {500, Json("<html>oops</html>"), false, "unknown", S::failed},
    };
    for (const Case &c : cases) {
        const TerminalApiResult r = TerminalApiResult::fromResponse(c.status, c.body);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.code, c.code);
        if (!c.ok)
            EXPECT_EQ(terminalStatusForCode(r.code), c.mapped);
        // Even the HTML string ends up as an object, so callers can look up keys without checking
        // the type first.
        EXPECT_TRUE(r.body.is_object());
    }
    EXPECT_EQ(terminalStatusForCode(QString("network")), S::offline);
    EXPECT_EQ(terminalStatusForCode(QString("no_pin")), S::noPin);
    EXPECT_EQ(terminalStatusForCode(QString("not_an_employee")), S::notAnEmployee);
}

TEST(TerminalApiResult, RetryAfterAndExpiry)
{
    // Fractions are cut, so 30.9 gives 30 seconds, and numeric strings are accepted. Negative,
    // non-numeric and absent values give no delay at all.
    const std::pair<Json, std::optional<std::chrono::seconds>> cases[] = {
        {Json{{"retry_after", 30}}, std::chrono::seconds(30)},  {Json{{"retry_after", 30.9}}, std::chrono::seconds(30)},
        {Json{{"retry_after", "30"}}, std::chrono::seconds(30)}, {Json{{"retry_after", -1}}, std::nullopt},
        {Json{{"retry_after", "soon"}}, std::nullopt},          {Json::object(), std::nullopt}};
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(TerminalApiResult::fromResponse(429, body).retryAfter(), expected) << body.dump();
    const TerminalApiResult grant = TerminalApiResult::fromResponse(200, Json{{"expires_at", "2026-03-01T17:00:00Z"}});
    // QDateTime equality compares instants, so this holds whichever time zone expiresAt() returns.
    EXPECT_EQ(grant.expiresAt(), QDateTime(QDate(2026, 3, 1), QTime(17, 0), Qt::UTC));
    EXPECT_FALSE(TerminalApiResult::fromResponse(200, Json{{"expires_at", "later"}}).expiresAt());
}

namespace {
class TerminalServerTest : public TerminalTest {
protected:
    // The override hides the base SetUp, so it has to be called explicitly, before the rows are
    // seeded and the server is started.
    void SetUp() override
    {
        TerminalTest::SetUp();
        seedPharmacy();
        startStandin();
    }
};
} // namespace

TEST_F(TerminalServerTest, EnrolmentAndManagerGrantAgainstTheStandin)
{
    const TerminalApiResult wrong = awaitTask(api->enroll("emp-a2", kOrg, "not-the-password", "1357"));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.code, QString("invalid_credentials"));
    EXPECT_EQ(terminalStatusForCode(wrong.code), S::invalidCredentials);

    // A cashier's enrolment signs in at once, without a grant.
    TerminalCandidate c = cashier();
    c.hasPin = false;
    EXPECT_EQ(awaitTask(service->enrollAndSignIn(false, c, kPassword, "1357")).status, S::ok);
    ASSERT_TRUE(TerminalOperatorState::active().get());
    EXPECT_FALSE(TerminalOperatorState::active().get()->grantId);

    // A manager's enrolment continues with a session grant.
    EXPECT_EQ(awaitTask(service->enrollAndSignIn(false, manager(), kPassword, "0427")).status, S::ok);
    // This is a copy, so the checks below keep reading the manager's values whatever the state
    // holds later.
    const std::optional<TerminalOperator> boss = TerminalOperatorState::active().get();
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->employeeId, "emp-a1");
    ASSERT_TRUE(boss->grantId);
    EXPECT_FALSE(boss->grantId->isEmpty());
    ASSERT_TRUE(boss->grantExpiresAt);
    EXPECT_EQ(boss->grantExpiresAt->timeSpec(), Qt::LocalTime);
    // The stored window must carry the same grant id as the signed-in operator, since the actor
    // comparison includes it.
    EXPECT_EQ(awaitTask(currentWindowActor(PowerSyncManager::db())), boss->actor());

    // A manager is checked by the server only, even with a local PIN row.
    sql("INSERT INTO terminal_pins (id, organization_id, employee_id, pin_hash, updated_at) VALUES ('pin-a1', ?, "
        "'emp-a1', ?, '2026-01-02')",
        {kOrg, pinHash("9999")});
    // The local hash is for 9999 while the server knows 0427. A local check would accept the first
    // PIN and reject the second, so both results show that the server decides.
    EXPECT_EQ(awaitTask(service->signInWithPin(manager(), "9999")).status, S::wrongPin);
    EXPECT_EQ(awaitTask(service->signInWithPin(manager(), "0427")).status, S::ok);

    // An override keeps the asking operator; its end signs them in again.
    ASSERT_EQ(awaitTask(service->enrollAndSignIn(false, c, kPassword, "1357")).status, S::ok);
    EXPECT_EQ(awaitTask(service->beginManagerOverride(c, "1357")).status, S::notAManager);
    EXPECT_EQ(awaitTask(service->beginManagerOverride(manager(), "0427")).status, S::ok);
    ASSERT_TRUE(service->overriddenOperator.get());
    EXPECT_EQ(service->overriddenOperator.get()->employeeId, "emp-a2");
    // During the override the active operator is the manager, and the cashier is held only in
    // overriddenOperator.
    EXPECT_EQ(TerminalOperatorState::active().get()->employeeId, "emp-a1");
    awaitTask(service->endManagerOverride());
    EXPECT_FALSE(service->overriddenOperator.get());
    EXPECT_EQ(TerminalOperatorState::active().get()->employeeId, "emp-a2");

    // A changed PIN signs nobody in.
    awaitTask(service->lock());
    EXPECT_EQ(awaitTask(service->changePin(c, kPassword, "8642")).status, S::ok);
    EXPECT_FALSE(TerminalOperatorState::active().get());
}

TEST_F(TerminalServerTest, ServerLockoutAndNoConnection)
{
    ASSERT_EQ(awaitTask(service->enrollAndSignIn(false, manager(), kPassword, "0427")).status, S::ok);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(awaitTask(service->signInWithPin(manager(), "1111")).status, S::wrongPin);
    // Four wrong PINs are answered as wrong, and the fifth locks the account. The wait comes back
    // in milliseconds, so 60000 is one minute.
    const TerminalSignInResult locked = awaitTask(service->signInWithPin(manager(), "1111"));
    EXPECT_EQ(locked.status, S::lockedOut);
    EXPECT_EQ(locked.retryAfter, std::chrono::milliseconds(60000));

    server->stop();
    // The account was just locked and the PIN is right, yet the result is offline: without a
    // response, neither the lockout nor the PIN is judged locally.
    EXPECT_EQ(awaitTask(service->signInWithPin(manager(), "0427")).status, S::offline);
    const TerminalApiResult none = awaitTask(api->enroll("emp-a2", kOrg, kPassword, "1357"));
    EXPECT_EQ(none.code, QString("network"));
    // A missing status code tells a request that got no response apart from one the server
    // refused.
    EXPECT_FALSE(none.statusCode);
}

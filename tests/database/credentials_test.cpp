/*
 * Checks how the sync connector obtains its credentials from a scripted session: when it asks for
 * a token, when it falls back on the stored one, and when it throws a transient failure. Each test
 * sets the fake's fields, builds a connector over its callbacks and awaits fetchCredentials, then
 * reads the connector's cache and the static fields of PowerSyncManager. Those fields and the
 * session context outlive a single test.
 */
#include "core/session/session_context.h"
#include "services/sync/power_sync_manager.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace {

struct FakeSession {
    bool background = false;
    bool requestSucceeds = true;
    std::optional<QString> stored;
    QString endpoint = "https://sync.one";
    QString endpointAfterRequest;
    int requests = 0;
    QStringList endpointChanges;
    std::function<void()> duringRequest;

    // The callbacks hold a pointer to this object, so it must stay in place and outlive the
    // connector. In return, fields changed after the connector is built take effect on its next
    // fetch.
    KaveloPowerSyncConnector::Session session()
    {
        KaveloPowerSyncConnector::Session s;
        s.requestToken = [this]() -> QCoro::Task<bool> {
            ++requests;
            // Runs while the request is open and before its outcome is known, which lets a test
            // change the session in the middle of it.
            if (duringRequest)
                duringRequest();
            if (!endpointAfterRequest.isEmpty())
                endpoint = endpointAfterRequest;
            co_return requestSucceeds;
        };
        s.lastRequestError = [this]() -> std::optional<QString> {
            return requestSucceeds ? std::nullopt : std::optional<QString>("server refused");
        };
        s.storedToken = [this] { return stored; };
        s.currentEndpoint = [this] { return endpoint; };
        s.inBackground = [this] { return background; };
        s.noteEndpointChanged = [this](QString old) { endpointChanges << old; };
        return s;
    }
};

} // namespace

TEST(SyncCredentials, BackgroundUsesTheStoredTokenWithoutARequest)
{
    FakeSession f;
    f.background = true;
    KaveloPowerSyncConnector c(f.session());
    // In the background a missing token gives an empty result, not an exception.
    EXPECT_FALSE(awaitTask(c.fetchCredentials()).has_value());
    f.stored = "tok-1";
    const auto creds = awaitTask(c.fetchCredentials());
    ASSERT_TRUE(creds.has_value());
    EXPECT_EQ(creds->token, "tok-1");
    EXPECT_EQ(f.requests, 0);
}

TEST(SyncCredentials, FailedRequestsOfferTheStoredTokenOnce)
{
    FakeSession f;
    f.requestSucceeds = false;
    f.stored = "tok-1";
    KaveloPowerSyncConnector c(f.session());
    EXPECT_EQ(awaitTask(c.fetchCredentials())->token, "tok-1");
    // The same token is still stored, but it was already offered after the first failure, so the
    // second one must throw. The text is compared too, since it carries the session's own error.
    try {
        awaitTask(c.fetchCredentials());
        FAIL();
    } catch (const _TransientCredentialsFailure &e) {
        EXPECT_STREQ(e.what(), "PowerSync credentials unavailable (transient): server refused");
    }
    EXPECT_EQ(PowerSyncManager::lastSyncError, std::optional<QString>("server refused"));

    // Success with nothing stored is a failure too.
    f.requestSucceeds = true;
    f.stored.reset();
    EXPECT_THROW(awaitTask(c.fetchCredentials()), _TransientCredentialsFailure);
}

TEST(SyncCredentials, AnnouncedAddressChangeIsNotedOnce)
{
    FakeSession f;
    f.stored = "tok-2";
    f.endpointAfterRequest = "https://sync.two";
    KaveloPowerSyncConnector c(f.session());
    const auto creds = awaitTask(c.fetchCredentials());
    ASSERT_TRUE(creds.has_value());
    EXPECT_EQ(creds->endpoint, "https://sync.two");
    // The old address is reported, the one in use before the request, while the credentials carry
    // the new one.
    EXPECT_EQ(f.endpointChanges, QStringList({"https://sync.one"}));
    EXPECT_EQ(c.lastProvidedToken, std::optional<QString>("tok-2"));
    EXPECT_TRUE(PowerSyncManager::lastCredentialsAt.has_value());
    EXPECT_FALSE(PowerSyncManager::lastSyncError.has_value());
    // The address is already the new one before this request, so nothing has changed and no second
    // note is made.
    awaitTask(c.fetchCredentials());
    EXPECT_EQ(f.endpointChanges.size(), 1);
    // The credentials handed out stay in the cache as they were given.
    ASSERT_TRUE(c.cachedCredentials().has_value());
    EXPECT_EQ(c.cachedCredentials()->token, "tok-2");
    EXPECT_EQ(c.cachedCredentials()->endpoint, "https://sync.two");
}

// A token request that outlives its session (a sign-out, another user) gives nothing: neither its own
// answer nor the stored token in its place, and nothing is kept for later.
TEST(SyncCredentials, ARequestThatOutlivesItsSessionGivesNoToken)
{
    // Counted outside the loop so that the passes publish different users; with the same id twice
    // the second pass would see no change of session.
    int n = 0;
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "answered" : "refused");
        FakeSession f;
        f.requestSucceeds = succeeds;
        f.stored = "tok-of-another-session";
        f.duringRequest = [&n] {
            SessionState next;
            next.userId = QStringLiteral("user-%1").arg(++n);
            SessionContext::publish(next);
        };
        KaveloPowerSyncConnector c(f.session());
        // In the refused pass a stored token is at hand and would normally be offered after a
        // first failure. The changed session must stop that too.
        EXPECT_THROW(awaitTask(c.fetchCredentials()), _TransientCredentialsFailure);
        EXPECT_FALSE(c.cachedCredentials().has_value());
        EXPECT_FALSE(c.lastProvidedToken.has_value());
    }
    // The published user is global state and would otherwise remain for later tests.
    SessionContext::clear();
}

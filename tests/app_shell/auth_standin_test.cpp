// The authentication service over the real REST client against the stand-in server on loopback.
#include "controllers/auth/auth_controller.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/api_helper/reachability_checker.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "services/auth/auth_service.h"
#include "services/students/students_service.h"
#include "support/temp_home.h"

#include "server.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
class Online : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return true; }
};

// Each test gets its own server, data directory and settings under the temporary home. One
// HttpClient is shared by the API consumer and the service, so headers the service sets go out
// with the requests, and the server's request log shows them.
class AuthStandinTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        standin::Options options;
        options.dataDir = QDir(home.path()).filePath("standin").toStdString();
        options.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
        options.passwordIterations = 1000;
        server = std::make_unique<standin::Server>(options);
        server->start();

        const QString envPath = QDir(home.path()).filePath(".env.test");
        QFile env(envPath);
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write(("API_BASE_URL=" + server->restBaseUrl() + "\nPOWERSYNC_URL=" + server->syncUrl() +
                   "\nAPP_ENVIRONMENT=development\nENABLE_LOGGING=false\n").c_str());
        // Closing writes the buffered text to disk; loadFile is then given just the path.
        env.close();
        EnvConfig::loadFile(envPath);

        // AppStorage is static and may still hold an earlier test's state, so it is reset before
        // init.
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        cache = std::make_unique<CacheController>();
        api = std::make_unique<DioConsumer>(client);
        service = std::make_unique<AuthService>(*api, *cache, network, &client);
        controller = std::make_unique<AuthController>(*service);
    }
    void TearDown() override
    {
        // The controller refers to the service and the service to the API consumer, so they go in
        // this order. The server stops once the consumer is gone, and pending writes are flushed
        // before the storage is reset.
        controller.reset();
        service.reset();
        api.reset();
        server->stop();
        StorageBox::flushAll();
        AppStorage::resetForTests();
    }

    std::unique_ptr<standin::Server> server;
    HttpClient client;
    Online network;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<DioConsumer> api;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<AuthController> controller;
};
} // namespace

TEST_F(AuthStandinTest, SignInRefusalAndSignOut)
{
    EXPECT_FALSE(QCoro::waitFor(controller->login("manager@demo.kavelo.test", "wrong-password")));
    EXPECT_FALSE(controller->errorMessage.isEmpty());
    EXPECT_FALSE(service->isLoggedIn());

    ASSERT_TRUE(QCoro::waitFor(controller->login("manager@demo.kavelo.test", "Kavelo-Demo-2026")))
        << controller->errorMessage.toStdString();
    EXPECT_TRUE(service->isLoggedIn());
    ASSERT_TRUE(service->getCurrentUser().has_value());
    EXPECT_EQ(service->getCurrentUser()->email, "manager@demo.kavelo.test");
    const std::optional<QString> token = service->getToken();
    ASSERT_TRUE(token && !token->isEmpty());
    // The token write and the settings write may both still be pending; without waiting for them
    // the file check could pass merely because nothing had been written yet.
    QCoro::waitFor(AppStorage::secretsSettled());
    StorageBox::flushAll();
    QFile file(AppStorage::box().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(token->toUtf8()));

    ASSERT_TRUE(QCoro::waitFor(service->refreshProfile()));
    std::optional<Result<QString>> out;
    // A coroutine lambda reads its captures from the closure object, so it is named and outlives
    // the wait. The Result comes out through the optional.
    auto signOut = [&]() -> QCoro::Task<void> { out.emplace(co_await service->signOut()); };
    QCoro::waitFor(signOut());
    ASSERT_TRUE(out && out->isRight()) << (out && out->isLeft() ? out->failure().message().toStdString() : "");
    EXPECT_FALSE(service->isLoggedIn());
}

namespace {
// The credentials of every request the stand-in saw from `from` on.
std::vector<standin::LoggedRequest> requestsSince(const standin::Server &server, size_t from)
{
    std::vector<standin::LoggedRequest> log = server.requestLog();
    // The start is cut to the log's length: with 5 entries and a start of 7 the answer is empty
    // instead of a range that begins past the end.
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
}

std::string describe(const std::vector<standin::LoggedRequest> &requests)
{
    std::string text;
    for (const standin::LoggedRequest &r : requests)
        text += r.method + " " + r.path + " auth=[" + r.authorization + "] org=[" + r.organizationId + "]\n";
    return text;
}
} // namespace

// After a sign-out, and after the forced sign-out's clearing of the local sign-in, no request carries
// the old token or pharmacy; the credential store and the settings file hold neither; the next user's
// sign-in sends only their own token.
TEST_F(AuthStandinTest, SigningOutLeavesNoCredentialOnLaterRequests)
{
    StudentsService students(*api);
    auto previewJoinCode = [&] {
        auto run = [&]() -> QCoro::Task<void> { co_await students.previewJoinCode(QStringLiteral("NORTH24")); };
        QCoro::waitFor(run());
    };
    // EXPECT with a hand-written return is used because ASSERT returns no value and would not
    // compile in a lambda giving a QString. An empty string tells the caller that there is no
    // session to test with.
    auto signInWithPharmacy = [&](const QString &email) -> QString {
        EXPECT_TRUE(QCoro::waitFor(controller->login(email, "Kavelo-Demo-2026"))) << controller->errorMessage.toStdString();
        const std::optional<User> user = service->getCurrentUser();
        EXPECT_TRUE(user && user->roles && !user->roles->isEmpty());
        if (!user || !user->roles || user->roles->isEmpty())
            return {};
        // Selecting a pharmacy gives the later checks an organization header that could linger,
        // besides the token.
        QCoro::waitFor(service->saveSelectedRole(user->roles->first()));
        return service->getToken().value_or(QString());
    };
    // Looks in the settings file and at what the service still reads back, once pending writes are
    // done.
    auto secretsHold = [&](const QString &token) {
        QCoro::waitFor(AppStorage::secretsSettled());
        StorageBox::flushAll();
        QFile file(AppStorage::box().filePath());
        const bool inSettings = file.open(QIODevice::ReadOnly) && file.readAll().contains(token.toUtf8());
        return inSettings || service->getToken().value_or(QString()) == token;
    };

    struct Case {
        const char *name;
        std::function<void()> clear;
    };
    const std::vector<Case> cases = {
        {"sign-out", [&] {
             std::optional<Result<QString>> out;
             auto run = [&]() -> QCoro::Task<void> { out.emplace(co_await service->signOut()); };
             QCoro::waitFor(run());
             // A failing ASSERT leaves just this lambda, not the test body.
             ASSERT_TRUE(out && out->isRight());
         }},
        // The forced sign-out after a 401 clears the local sign-in with the same call.
        {"forced sign-out", [&] { QCoro::waitFor(service->clearAuth()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = signInWithPharmacy(QStringLiteral("manager@demo.kavelo.test"));
        ASSERT_FALSE(token.isEmpty());
        const std::optional<Roles> role = service->getCurrentRole();
        ASSERT_TRUE(role && role->organization && role->organization->id);
        const std::string pharmacyId = role->organization->id->toStdString();
        // Makes sure the header was there, so that its absence after clear() means something.
        ASSERT_TRUE(client.options().headers.contains(QStringLiteral("Authorization")));

        c.clear();
        EXPECT_FALSE(secretsHold(token));
        // The log also holds the sign-in's requests, which may rightly carry the token; the mark
        // leaves them out of the check.
        const size_t from = server->requestLog().size();
        previewJoinCode();
        const std::vector<standin::LoggedRequest> after = requestsSince(*server, from);
        // Without this, an empty log would let the loop below pass without checking anything.
        ASSERT_FALSE(after.empty());
        for (const standin::LoggedRequest &r : after) {
            EXPECT_EQ(r.authorization, "") << describe(after);
            EXPECT_EQ(r.organizationId, "") << describe(after);
        }

        // Another user signs in: the previous user's token and pharmacy are never sent.
        const size_t beforeNext = server->requestLog().size();
        ASSERT_TRUE(QCoro::waitFor(controller->login("employee@demo.kavelo.test", "Kavelo-Demo-2026")));
        const QString nextToken = service->getToken().value_or(QString());
        ASSERT_FALSE(nextToken.isEmpty());
        previewJoinCode();
        const std::vector<standin::LoggedRequest> next = requestsSince(*server, beforeNext);
        for (const standin::LoggedRequest &r : next) {
            // A substring search, because the token is only part of the header value, behind its
            // "Bearer" prefix.
            EXPECT_EQ(r.authorization.find(token.toStdString()), std::string::npos) << describe(next);
            EXPECT_NE(r.organizationId, pharmacyId) << describe(next);
        }
        // Signs the second user out, so the next case starts without a session.
        QCoro::waitFor(service->clearAuth());
    }
}

// A server that answers every request after 6 s, over the real reachability probe (5 s a target):
// the probes time out on open connections, which is slowness and not absence, so the sign-in goes
// out with its own time limits and succeeds; the probe says slow, never offline.
TEST_F(AuthStandinTest, ASlowServerIsStillAskedAndSignInSucceeds)
{
    const standin::ScriptedAnswer late{0, "", 6000};
    // The probes ask with HEAD and the sign-in with POST, so late answers are queued for both;
    // 6000 ms is over the probe's 5 s.
    for (int i = 0; i < 8; ++i)
        server->scriptNext("HEAD", "", late);
    server->scriptNext("POST", "auth/login", late);
    const std::unique_ptr<ReachabilityChecker> checker =
        buildReachabilityChecker(QString::fromStdString(server->restBaseUrl()), QString::fromStdString(server->syncUrl()));
    // The probing network info replaces Online here, while cache, consumer and client stay the
    // fixture's. The checker is declared first because the network info refers to it and must be
    // destroyed before it.
    NetworkInfoImpl probing(*checker);
    AuthService slowService(*api, *cache, probing, &client);
    AuthController slowController(slowService);
    ASSERT_TRUE(QCoro::waitFor(slowController.login("manager@demo.kavelo.test", "Kavelo-Demo-2026")))
        << slowController.errorMessage.toStdString();
    EXPECT_TRUE(slowController.errorMessage.isEmpty()) << slowController.errorMessage.toStdString();
    // One request only: a slow answer must not lead to a second sign-in attempt.
    EXPECT_EQ(server->requestCount("POST", "auth/login"), 1);
    EXPECT_TRUE(checker->lastSlow());
    // The status is an optional; comparing it with true rejects both a false status and an unset
    // one.
    EXPECT_EQ(checker->lastStatus(), std::optional<bool>(true));
}

/*
 * Runs the authentication service and its controller against a scripted REST server, with the real
 * cache and settings file in a temporary home. A request goes from the controller through the
 * service to FakeApi, which records it and answers by path, at once or when the test releases it;
 * the service then updates the cache and the default headers of the HttpClient, where the tests
 * look for the outcome. Several tests end a session while its request is still open and check that
 * the late answer changes nothing. Storage, active language, registry and published session are
 * shared by the whole process, so whoever changes them must put them back.
 */
#include "core/localization/app_language.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/profile/profile_controller.h"
#include "services/profile/profile_service.h"
#include "services/upload/upload_session.h"
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/error/exceptions.h"
#include "core/session/session_context.h"
#include "services/auth/auth_service.h"
#include "support/eventually.h"
#include "support/held_answers.h"
#include "support/temp_home.h"

#include <QCoro/QCoroTask>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>

namespace {
using Json = nlohmann::ordered_json;

// The headers are those passed with the single request, not the defaults kept in HttpClient, which
// the tests read from client.options().
struct Call {
    QString method, path;
    std::optional<Json> body;
    HttpHeaders headers;
};

// A scripted REST server: one answer function per path; an answer may throw ServerException.
class FakeApi : public ApiConsumer {
public:
    // Filled before the answer is worked out, so a refused or still waiting request is listed too.
    std::vector<Call> calls;
    std::map<QString, std::function<Json(const Call &)>> answers;
    // Paths whose answers the test releases one by one.
    std::map<QString, std::shared_ptr<Held<Json>>> held;

    QCoro::Task<Json> get(QString path, Json, HttpHeaders headers) override
    {
        // A held path wins over a scripted answer. The call is recorded before the coroutine
        // suspends, so a test can see that the request went out while its answer is still open.
        if (const auto waiting = held.find(path); waiting != held.end()) {
            calls.push_back(Call{"GET", path, std::nullopt, headers});
            // This copy of the shared pointer lives in the coroutine frame and keeps the held
            // answers alive during the wait, even if the map entry is replaced.
            const std::shared_ptr<Held<Json>> answers = waiting->second;
            Json later = co_await answers->next();
            co_return later;
        }
        co_return answer(Call{"GET", path, std::nullopt, headers});
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data, HttpHeaders headers, bool, QMap<QString, FormFile>) override
    {
        if (const auto waiting = held.find(path); waiting != held.end()) {
            calls.push_back(Call{"POST", path, data, headers});
            const std::shared_ptr<Held<Json>> answers = waiting->second;
            Json later = co_await answers->next();
            co_return later;
        }
        co_return answer(Call{"POST", path, data, headers});
    }
    // PUT and DELETE have no held form; they answer at once.
    QCoro::Task<Json> put(QString path, Json data) override { co_return answer(Call{"PUT", path, data, {}}); }
    QCoro::Task<Json> delete_(QString path) override { co_return answer(Call{"DELETE", path, std::nullopt, {}}); }

    // Searches from the end, so a path asked twice gives the later call, and nullptr means it was
    // never asked. The pointer leads into the calls vector and is not valid after another request
    // is recorded.
    const Call *last(const QString &path) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->path == path)
                return &*it;
        return nullptr;
    }

private:
    // The call is taken by value because an answer function may itself start requests, and those
    // can move the elements of the calls vector while this one is in use.
    Json answer(Call call)
    {
        calls.push_back(call);
        auto it = answers.find(call.path);
        // A path without a script is refused like an unknown route. Tests rely on this to make a
        // request fail by leaving its answer out.
        if (it == answers.end())
            throw ServerException(Json{{"message", "Not Found"}});
        return it->second(call);
    }
};

// Runs a task to its end on a local event loop and gives its value.
template <typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> out;
    // The task is a parameter and not a capture, so it is moved into the coroutine frame and lives
    // as long as the wait. The captured optional belongs to run(), which does not return before
    // waitFor does.
    auto body = [&out](QCoro::Task<T> t) -> QCoro::Task<void> { out.emplace(co_await std::move(t)); };
    QCoro::waitFor(body(std::move(task)));
    return std::move(*out);
}

class FakeNetwork : public NetworkInfo {
public:
    // Read on each isConnected() call, so a test can go offline and back with the same service.
    bool online = true;
    QCoro::Task<bool> isConnected() override { co_return online; }
};

Json userJson(const char *id, const char *name, Json roles = Json::array())
{
    return Json{{"id", id}, {"name", name}, {"email", "a@b.c"}, {"roles", roles}};
}

// Without permissions the key is left out altogether, which is not the same as an empty list. The
// extra fields are copied last and so replace a field of the same name.
Json roleJson(const char *type, std::optional<Json> permissions, const char *org = "org-1", Json extra = Json::object())
{
    Json role{{"id", "role-1"}, {"type", type}, {"organization", Json{{"id", org}, {"name", "Pharmacy"}}}};
    if (permissions)
        role["permissions"] = *permissions;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        role[it.key()] = it.value();
    return role;
}

Json signInAnswer(Json user, std::optional<std::string> token = "tok-123")
{
    Json data{{"user", user}};
    if (token)
        data["token"] = *token;
    return Json{{"status", true}, {"message", "ok"}, {"data", data}};
}

// Gives each test fresh storage and a service. The controller is made on the first ctl() call, so
// it is built over whatever the test has stored by then, and tests that do not call ctl() run the
// service alone.
class AuthTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        cache = std::make_unique<CacheController>();
        service = std::make_unique<AuthService>(api, *cache, network, &client);
    }
    void TearDown() override
    {
        // The controller refers to the service, so it goes first. Writes are flushed while the
        // storage still exists.
        controller.reset();
        service.reset();
        StorageBox::flushAll();
        AppStorage::resetForTests();
    }
    // Writes the role straight to the cache. It does not go through saveSelectedRole, which also
    // sets the pharmacy header and may start the database phase.
    void selectRole(const Json &role) { QCoro::waitFor(cache->setter(CacheKeys::selectedRole, role, true)); }
    AuthController &ctl()
    {
        if (!controller)
            controller = std::make_unique<AuthController>(*service);
        return *controller;
    }

    FakeApi api;
    FakeNetwork network;
    HttpClient client;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<AuthController> controller;
};
} // namespace

TEST_F(AuthTest, SignInStoresTheSessionAndKeepsTheTokenOutOfTheSettingsFile)
{
    // The two answers name the user differently to show which one is kept: the profile fetched
    // after the sign-in replaces the user that came with the sign-in.
    api.answers["auth/login"] = [](const Call &) { return signInAnswer(userJson("u1", "From login")); };
    api.answers["auth/profile"] = [](const Call &) {
        return Json{{"status", true}, {"message", "ok"}, {"data", {{"user", userJson("u1", "From profile")}}}};
    };
    const Result<UserBaseResponse> result = run(service->login("a@b.c", "secret-pass"));
    ASSERT_TRUE(result.isRight());
    // The JSON type keeps insertion order, so the exact text also fixes the order of the keys and
    // that rememberMe is the number 1, not true.
    EXPECT_EQ(api.calls[0].body->dump(), R"({"email":"a@b.c","password":"secret-pass","rememberMe":1})");
    EXPECT_EQ(api.last("auth/profile")->headers.value("Authorization"), "Bearer tok-123");
    EXPECT_EQ(service->getCurrentUser()->name, "From profile");
    EXPECT_EQ(service->getToken(), "tok-123");
    EXPECT_TRUE(service->isLoggedIn());
    EXPECT_EQ(client.options().headers.value("Authorization"), "Bearer tok-123");
    EXPECT_EQ(client.options().headers.value("Accept"), "application/json");
    // The user has no roles here and none was selected, so there is no pharmacy to send.
    EXPECT_FALSE(client.options().headers.contains("organization_id"));

    // The token store and the settings file are written separately; both must be finished before
    // the file is read, or an old state would be checked.
    QCoro::waitFor(AppStorage::secretsSettled());
    StorageBox::flushAll();
    QFile file(AppStorage::box().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Finding this key proves that the session reached the file, so the missing token below is not
    // just the result of an empty file.
    EXPECT_TRUE(text.contains("loggedIn"));
    EXPECT_FALSE(text.contains("tok-123"));
}

// No answer is scripted for auth/profile, so that fetch fails with "Not Found"; the sign-in must
// succeed all the same with the user it brought.
TEST_F(AuthTest, SignInKeepsItsUserWhenTheProfileFetchFails)
{
    api.answers["auth/login"] = [](const Call &) { return signInAnswer(userJson("u1", "From login")); };
    ASSERT_TRUE(run(service->login("a@b.c", "pw")).isRight());
    EXPECT_EQ(service->getCurrentUser()->name, "From login");
}

TEST_F(AuthTest, RefusedAndMalformedSignIns)
{
    network.online = false;
    Result<UserBaseResponse> offline = run(service->login("a@b.c", "pw"));
    ASSERT_TRUE(offline.isLeft());
    EXPECT_EQ(offline.failure().kind(), Failure::Kind::Offline);
    // Being offline is noticed before the request, not through its failure: nothing was sent.
    EXPECT_TRUE(api.calls.empty());
    network.online = true;

    // A null second member means that the message is not compared, just the kind of failure.
    const std::pair<Json, const char *> refusals[] = {
        {Json{{"message", "Invalid credentials"}}, "Invalid credentials"},
        {Json{{"status", true}, {"message", "ok"}, {"data", {{"token", "t"}}}}, nullptr},          // no user
        {Json{{"status", "yes"}, {"message", 5}}, nullptr},                                         // wrong types
        {Json{{"status", true}, {"message", "ok"}, {"data", {{"user", {{"roles", Json::array({"x"})}}}}}}, nullptr}, // bad roles
        {Json("plain text answer"), nullptr},
    };
    for (size_t i = 0; i < std::size(refusals); ++i) {
        SCOPED_TRACE(i);
        const Json answer = refusals[i].first;
        // Only the first case is a refusal thrown by the server. The others arrive as ordinary
        // answers and must fail while being read, without an exception escaping and without a
        // session being stored.
        const bool thrown = i == 0;
        api.answers["auth/login"] = [answer, thrown](const Call &) -> Json {
            if (thrown)
                throw ServerException(answer);
            return answer;
        };
        const Result<UserBaseResponse> r = run(service->login("a@b.c", "pw"));
        ASSERT_TRUE(r.isLeft());
        EXPECT_EQ(r.failure().kind(), Failure::Kind::Server);
        if (refusals[i].second)
            EXPECT_EQ(r.failure().message(), refusals[i].second);
        EXPECT_FALSE(service->isLoggedIn());
    }
}

TEST_F(AuthTest, AccountHeldElsewhereIsReportedToTheController)
{
    // The reason field marks this refusal as different from a wrong password; the device details
    // under data then reach the controller next to the plain message.
    api.answers["auth/login"] = [](const Call &) -> Json {
        throw ServerException(Json{{"reason", "already_logged_in"},
                                   {"message", "Signed in on another device"},
                                   {"data", {{"device_type", "android"}, {"app_version", "2.0.1"},
                                             {"last_used_at", "2026-01-01"}, {"can_self_release", true}}}});
    };
    EXPECT_FALSE(QCoro::waitFor(ctl().login("a@b.c", "pw")));
    ASSERT_TRUE(ctl().alreadyLoggedInFailure.has_value());
    EXPECT_EQ(ctl().alreadyLoggedInFailure->deviceType, "android");
    EXPECT_TRUE(ctl().alreadyLoggedInFailure->canSelfRelease);
    EXPECT_EQ(ctl().errorMessage, "Signed in on another device");
    EXPECT_FALSE(ctl().isLoading);

    api.answers["auth/login"] = [](const Call &) { return signInAnswer(userJson("u7", "Lina")); };
    EXPECT_TRUE(QCoro::waitFor(ctl().login("a@b.c", "pw")));
    // The earlier refusal must not outlast a successful sign-in, or the controller would still
    // report an account held elsewhere.
    EXPECT_FALSE(ctl().alreadyLoggedInFailure.has_value());
    EXPECT_TRUE(ctl().isLoggedIn);
    EXPECT_EQ(ctl().successMessage, QString::fromUtf8("تم تسجيل الدخول بنجاح")); // in the active language
    // The message is chosen when the sign-in finishes, so the same controller answers in Turkish
    // and then in English without being rebuilt.
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_TRUE(QCoro::waitFor(ctl().login("a@b.c", "pw")));
    EXPECT_EQ(ctl().successMessage, QString::fromUtf8("Giriş başarılı"));
    activeLanguageObs().set(AppLanguage::English);
    EXPECT_TRUE(QCoro::waitFor(ctl().login("a@b.c", "pw")));
    EXPECT_EQ(ctl().successMessage, "Login successful");
    // Arabic has to come back because the setting outlives this test, and the sign-out test below
    // expects its message in Arabic.
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(ctl().actingUserId(), "u7");
    EXPECT_EQ(ctl().actingUserName(), "Lina");
}

TEST_F(AuthTest, PermissionChecks)
{
    // The flags are the expected results, in the order of the checks in the loop.
    struct Case {
        const char *name;
        std::optional<Json> role;
        bool perm, report, cost, manager, student, approved, disabledPharmacy;
    };
    // "reports" alone opens the reports, but once single report keys are listed too, the one asked
    // for must be among them: ["reports"] allows reports_sales, while ["reports", "reports_items"]
    // does not.
    const Json reportsOnly = Json::array({"reports"});
    // Cost prices work the other way round from the rest: they are visible unless the role is a
    // student or lists hide_cost_prices, so even the case without a role expects true. A manager
    // passes with an empty list, and a student is refused even with the key.
    const Case cases[] = {
        {"no role", std::nullopt, false, false, true, false, false, false, false},
        {"manager, empty list", roleJson("manager", Json::array()), true, true, true, true, false, false, false},
        {"employee with the key", roleJson("employee", Json::array({"customers_edit", "reports", "reports_sales"})),
         true, true, true, false, false, false, false},
        {"employee without the key", roleJson("employee", Json::array({"reports", "reports_items", "hide_cost_prices"})),
         false, false, false, false, false, false, false},
        {"employee, reports only", roleJson("employee", reportsOnly), false, true, true, false, false, false, false},
        {"employee, no list", roleJson("employee", std::nullopt), false, false, true, false, false, false, false},
        {"student with the key", roleJson("student", Json::array({"customers_edit"}), "org-1", {{"student_status", "approved"}}),
         false, false, false, false, true, true, false},
        {"student, pharmacy disabled", [] {
             // The flag belongs inside the organization object, where roleJson's extra fields do
             // not reach, so it is set afterwards. The student case above lacks the flag and does
             // not count as disabled.
             Json r = roleJson("student", std::nullopt);
             r["organization"]["students_enabled"] = false;
             return r;
         }(),
         false, false, false, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.role)
            selectRole(*c.role);
        else
            QCoro::waitFor(cache->setter(CacheKeys::selectedRole, std::nullopt));
        EXPECT_EQ(service->hasPermission("customers_edit"), c.perm);
        EXPECT_EQ(service->canEditCustomers(), c.perm);
        EXPECT_EQ(service->hasReportPermission("reports_sales"), c.report);
        EXPECT_EQ(service->canViewCostPrices(), c.cost);
        EXPECT_EQ(service->isManager(), c.manager);
        EXPECT_EQ(service->isStudent(), c.student);
        EXPECT_EQ(service->isApprovedStudent(), c.approved);
        EXPECT_EQ(service->isStudentOfDisabledPharmacy(), c.disabledPharmacy);
    }
    selectRole(roleJson("employee", Json::array({"reports_sales"})));
    EXPECT_FALSE(service->hasReportPermission("reports_sales")); // "reports" itself is missing
}

TEST_F(AuthTest, SignOutClearsTheSessionWhenTheServerAlreadyDroppedIt)
{
    // Fills each part of the local sign-in, so that the checks below can tell what a sign-out
    // clears and what it leaves.
    QCoro::waitFor(service->saveAuth(User::fromJson(userJson("u1", "A"))));
    QCoro::waitFor(service->saveToken("tok"));
    QCoro::waitFor(service->savePowerSyncEndpoint("https://sync.example.com"));
    selectRole(roleJson("manager", Json::array()));

    // An ordinary server error must keep the session: the server may still hold this sign-in, and
    // without the token the user could not try the sign-out again.
    api.answers["auth/logout"] = [](const Call &) -> Json { throw ServerException(Json{{"message", "Server down"}}); };
    Result<QString> failed = run(service->signOut(QStringLiteral("push-1")));
    ASSERT_TRUE(failed.isLeft());
    EXPECT_EQ(failed.failure().kind(), Failure::Kind::Unexpected);
    EXPECT_TRUE(service->isLoggedIn()); // nothing local cleared
    EXPECT_EQ(api.last("auth/logout")->body->dump(), R"({"token":"push-1"})");
    EXPECT_EQ(api.last("auth/logout")->headers.value("Authorization"), "Bearer tok");

    // "Unauthenticated." means that the server no longer knows the token, so there is nothing left
    // to end there; it counts as a successful sign-out and the local session is cleared.
    api.answers["auth/logout"] = [](const Call &) -> Json { throw ServerException(Json{{"message", "Unauthenticated."}}); };
    Result<QString> done = run(service->signOut());
    ASSERT_TRUE(done.isRight());
    EXPECT_EQ(done.value(), QString::fromUtf8("تم تسجيل الخروج بنجاح"));
    EXPECT_FALSE(service->isLoggedIn());
    EXPECT_FALSE(service->getToken().has_value());
    EXPECT_FALSE(service->getAccountRole().has_value());
    // The sync address stays after the sign-out, unlike the user, the token and the role.
    EXPECT_EQ(cache->getString(CacheKeys::powerSyncEndpoint), "https://sync.example.com");
}

TEST_F(AuthTest, SyncTokenAndEndpoint)
{
    // With no role selected there is no organization id to send, so the call fails with its own
    // message before any request.
    const Result<PowerSyncTokenModel> none = run(service->getJWTTokenOfPowerSync());
    ASSERT_TRUE(none.isLeft());
    EXPECT_EQ(none.failure().message(), QString::fromUtf8("No pharmacy selected — cannot fetch PowerSync token"));

    selectRole(roleJson("manager", Json::array(), "org-9"));
    api.answers["powersync/token"] = [](const Call &) {
        return Json{{"powersync_token", "ps-tok"}, {"powersync_url", "http://sync.example.com"}};
    };
    // Without the sign-in's token nothing is asked (the server's refusal would end the session).
    const Result<PowerSyncTokenModel> unsigned_ = run(service->getJWTTokenOfPowerSync());
    ASSERT_TRUE(unsigned_.isLeft());
    EXPECT_EQ(api.last("powersync/token"), nullptr);
    QCoro::waitFor(cache->setter(CacheKeys::token, Json("sign-in-token")));
    // An address is stored first, so that its absence after the fetch shows a refused address
    // removes the old one instead of leaving it in use.
    QCoro::waitFor(service->savePowerSyncEndpoint("https://old.example.com"));
    EXPECT_TRUE(QCoro::waitFor(ctl().getPowerSyncJWTToken()));
    EXPECT_EQ(api.last("powersync/token")->body->dump(), R"({"organization_id":"org-9"})");
    // The token is kept although the address that came with it was refused; the two are stored
    // independently.
    EXPECT_EQ(service->getPowerSyncToken(), "ps-tok");
    EXPECT_FALSE(cache->getString(CacheKeys::powerSyncEndpoint).has_value()); // http is refused

    const char *refused[] = {"http://x.example.com", "https://", "not an address", ""};
    for (const char *address : refused) {
        QCoro::waitFor(service->savePowerSyncEndpoint("https://ok.example.com"));
        QCoro::waitFor(service->savePowerSyncEndpoint(address));
        EXPECT_FALSE(cache->getString(CacheKeys::powerSyncEndpoint).has_value()) << address;
    }
    // Outer spaces are cut, while the path is kept.
    QCoro::waitFor(service->savePowerSyncEndpoint("  https://ok.example.com/path  "));
    EXPECT_EQ(cache->getString(CacheKeys::powerSyncEndpoint), "https://ok.example.com/path");

    api.answers["powersync/token"] = [](const Call &) -> Json { throw ServerException(Json{{"message", "Forbidden"}}); };
    EXPECT_FALSE(QCoro::waitFor(ctl().getPowerSyncJWTToken()));
    EXPECT_EQ(ctl().powerSyncError, "PowerSync token fetch failed: Forbidden");
    network.online = false;
    EXPECT_FALSE(QCoro::waitFor(ctl().getPowerSyncJWTToken()));
    ASSERT_TRUE(ctl().powerSyncError.has_value());
    // Shows that the offline attempt set an error of its own and did not leave the "Forbidden"
    // text of the attempt before.
    EXPECT_NE(*ctl().powerSyncError, "PowerSync token fetch failed: Forbidden");
}

// A sync token that answers after its session ended (a sign-out, then another user on another
// pharmacy) is not stored: the next session never finds the last one's token.
TEST_F(AuthTest, ASyncTokenAnsweredAfterItsSessionEndedIsNotStored)
{
    // Sets the controller's fields directly instead of going through login(), so changed() has to
    // be emitted by hand for those who follow the controller.
    const auto signInAs = [this](const char *id, const char *token, const char *org) {
        QCoro::waitFor(service->saveToken(token));
        selectRole(roleJson("manager", Json::array(), org));
        ctl().user = User::fromJson(userJson(id, id));
        ctl().isLoggedIn = true;
        emit ctl().changed();
    };
    signInAs("user-a", "sign-in-a", "org-a");
    auto held = std::make_shared<Held<Json>>();
    api.held["powersync/token"] = held;
    // Three states: empty while the answer is open, then true or false. The callback shares
    // ownership, so it can still write if the test has already returned early.
    auto stored = std::make_shared<std::optional<bool>>();
    QObject context;
    // Unlike waitFor, connect does not block, which leaves the test free to change users while the
    // request is open.
    QCoro::connect(ctl().getPowerSyncJWTToken(), &context, [stored](bool ok) { *stored = ok; });
    // The session may end only after the request has been sent; otherwise the late answer would
    // not be tested at all.
    ASSERT_TRUE(eventually([held] { return held->answers.size() == 1; }));

    QCoro::waitFor(service->clearAuth());
    ctl().user.reset();
    ctl().isLoggedIn = false;
    emit ctl().changed();
    signInAs("user-b", "sign-in-b", "org-b");
    held->release(0, Json{{"powersync_token", "ps-of-a"}, {"powersync_url", "https://sync.example.com"}});
    ASSERT_TRUE(eventually([stored] { return stored->has_value(); }));
    // The first star goes through the shared pointer, the second through the optional. False means
    // that the controller did not take the token.
    EXPECT_FALSE(**stored);
    EXPECT_NE(service->getPowerSyncToken(), "ps-of-a");
    SessionContext::clear();
}

TEST_F(AuthTest, ProfileRefreshFollowsTheSelectedPharmacy)
{
    QCoro::waitFor(service->saveToken("tok"));
    // The stored role has permission "a" and the server will send "b" for the same pharmacy, so
    // the refresh must replace the role and not only the user.
    selectRole(roleJson("employee", Json::array({"a"}), "org-1"));
    api.answers["auth/profile"] = [](const Call &) {
        return Json{{"status", true}, {"message", "ok"},
                    {"data", {{"user", userJson("u1", "New", Json::array({roleJson("employee", Json::array({"b"}), "org-1")}))}}}};
    };
    EXPECT_TRUE(QCoro::waitFor(service->refreshProfile()));
    EXPECT_EQ(service->getAccountRole()->permissions, QStringList({"b"}));

    // The server now lists org-2 alone. The selected org-1 is gone from the user's roles, so the
    // refresh returns false and clears the selection; it does not move to org-2 by itself.
    api.answers["auth/profile"] = [](const Call &) {
        return Json{{"status", true}, {"message", "ok"},
                    {"data", {{"user", userJson("u1", "New", Json::array({roleJson("employee", Json::array(), "org-2")}))}}}};
    };
    EXPECT_FALSE(QCoro::waitFor(service->refreshProfile()));
    EXPECT_FALSE(service->getAccountRole().has_value());
    EXPECT_EQ(ctl().currentOrganizationId(), std::nullopt);
    selectRole(roleJson("employee", Json::array(), "org-2"));
    // The role was written to the cache alone, without telling the controller, so
    // currentOrganizationId must look it up afresh on each call.
    EXPECT_EQ(ctl().currentOrganizationId(), "org-2");
}

// A's profile refresh answers only once A has signed out and B has signed in for another pharmacy:
// the answer is A's session's and is dropped, B's user and pharmacy stay as they are.
TEST_F(AuthTest, AProfileAnswerOfASessionThatEndedIsDropped)
{
    QCoro::waitFor(service->saveToken("tok-a"));
    selectRole(roleJson("manager", Json::array(), "org-a"));
    ctl().user = User::fromJson(userJson("user-a", "A"));
    ctl().isLoggedIn = true;
    emit ctl().changed();
    // The change of user happens inside the answer function, after the request was recorded and
    // before its answer returns. This gives the late answer without a held path.
    api.answers["auth/profile"] = [this](const Call &) {
        QCoro::waitFor(service->clearAuth());
        QCoro::waitFor(service->saveAuth(User::fromJson(userJson("user-b", "B"))));
        selectRole(roleJson("manager", Json::array(), "org-b"));
        ctl().user = User::fromJson(userJson("user-b", "B"));
        emit ctl().changed();
        return Json{{"status", true}, {"message", "ok"},
                    {"data", {{"user", userJson("user-a", "A", Json::array({roleJson("manager", Json::array(), "org-a")}))}}}};
    };
    EXPECT_FALSE(QCoro::waitFor(ctl().refreshProfile()));
    EXPECT_EQ(service->getCurrentUser()->id, "user-b");
    EXPECT_EQ(ctl().user->id, "user-b");
    EXPECT_EQ(ctl().currentOrganizationId(), "org-b");
    SessionContext::clear();
}

// A's profile, asked on an account page, answers only after A signed out and B signed in and chose a
// pharmacy: the answer is A's session's and is dropped. The stored user, the controller's user, the
// published session and the owner of uploads stay B.
TEST_F(AuthTest, ALateProfileAnswerOfTheLastUserIsDropped)
{
    auto answers = std::make_shared<Held<Json>>();
    api.held["auth/profile"] = answers;
    ProfileService profiles(api, *cache, network);
    // The registry is local and gives references to the fixture's objects. It has to be installed
    // before ProfileController, which takes no arguments, is built.
    Registry registry;
    registry.lazyRef<ProfileService>([&profiles](Registry &) -> ProfileService & { return profiles; });
    registry.lazyRef<AuthService>([this](Registry &) -> AuthService & { return *service; });
    registry.lazyRef<AuthController>([this](Registry &) -> AuthController & { return ctl(); });
    Registry::install(&registry);
    // Brings the cache, the controller and the published session to the same user, because each of
    // them is checked separately at the end.
    const auto signIn = [this](const char *id, const char *org) {
        QCoro::waitFor(service->saveToken(QStringLiteral("tok-") + id));
        QCoro::waitFor(service->saveAuth(User::fromJson(userJson(id, id))));
        selectRole(roleJson("manager", Json::array(), org));
        ctl().user = User::fromJson(userJson(id, id));
        ctl().isLoggedIn = true;
        SessionState state;
        state.userId = QString::fromUtf8(id);
        state.organizationId = QString::fromUtf8(org);
        SessionContext::publish(state);
    };
    signIn("user-a", "org-a");
    ProfileController page;
    QObject context;
    // Captured by reference, so the test waits for it before this scope ends.
    bool done = false;
    QCoro::connect(page.getProfile(), &context, [&done] { done = true; });
    ASSERT_EVENTUALLY(answers->answers.size() == 1);

    QCoro::waitFor(service->clearAuth());
    ctl().user.reset();
    SessionContext::clear();
    signIn("user-b", "org-b");
    answers->release(0, Json{{"status", true}, {"message", "ok"},
                             {"data", {{"user", userJson("user-a", "A", Json::array({roleJson("manager", Json::array(), "org-a")}))}}}});
    ASSERT_EVENTUALLY(done);

    EXPECT_EQ(service->getCurrentUser()->id, "user-b");
    EXPECT_EQ(ctl().user->id, "user-b");
    EXPECT_EQ(SessionContext::userId(), "user-b");
    EXPECT_EQ(UploadSession::currentUserId(), "user-b");
    // The dropped answer is silent on the page: no profile is shown, and no error either, since
    // nothing went wrong for the user now signed in.
    EXPECT_FALSE(page.profile.get().has_value());
    EXPECT_TRUE(page.errorMessage.get().isEmpty());
    // The registry is a local variable, so the installed pointer must be cleared before it goes
    // out of scope.
    Registry::install(nullptr);
    SessionContext::clear();
}

TEST_F(AuthTest, ControllerMessagesAndStartupState)
{
    // An empty message makes the controller use its own text. The OTP answer below has no message
    // field at all and is treated the same, while the reset shows that a message sent by the
    // server is kept.
    api.answers["auth/forgot-password"] = [](const Call &) { return Json{{"status", true}, {"message", ""}}; };
    EXPECT_TRUE(QCoro::waitFor(ctl().forgetPassword("a@b.c")));
    EXPECT_EQ(ctl().successMessage, "OTP sent to your email");

    api.answers["auth/verify-otp"] = [](const Call &) {
        return Json{{"status", true}, {"data", {{"email", "a@b.c"}, {"reset_token", "rt-1"}}}};
    };
    EXPECT_TRUE(QCoro::waitFor(ctl().verifyOtp("a@b.c", "123456")));
    EXPECT_EQ(ctl().successMessage, "OTP verified successfully");
    EXPECT_EQ(ctl().resetToken, "rt-1");

    api.answers["auth/reset-password"] = [](const Call &c) {
        // Checked inside the answer, where the request body is at hand: the token from the OTP
        // step goes out with the e-mail, and the password is sent twice.
        EXPECT_EQ(c.body->dump(), R"({"email":"a@b.c","reset_token":"rt-1","password":"n1","password_confirmation":"n1"})");
        return Json{{"status", true}, {"message", "Password changed"}};
    };
    EXPECT_TRUE(QCoro::waitFor(ctl().resetPassword("a@b.c", "n1", "n1", "rt-1")));
    EXPECT_EQ(ctl().successMessage, "Password changed");
    ctl().clearAllMessages();
    EXPECT_TRUE(ctl().successMessage.isEmpty());

    QCoro::waitFor(service->saveAuth(User::fromJson(userJson("u1", "A"))));
    // With rememberMe 0 the stored user does not count as signed in at startup. The user is not
    // deleted either, for the same record signs in once the value is 1.
    QCoro::waitFor(cache->setter(CacheKeys::rememberMe, Json(0)));
    QCoro::waitFor(ctl().checkAuthStatus());
    EXPECT_FALSE(ctl().isLoggedIn);
    QCoro::waitFor(cache->setter(CacheKeys::rememberMe, Json(1)));
    QCoro::waitFor(ctl().checkAuthStatus());
    EXPECT_TRUE(ctl().isLoggedIn);
    EXPECT_EQ(ctl().user->id, "u1");
}

TEST_F(AuthTest, DefaultHeadersFollowTokenLanguageAndPharmacy)
{
    // Counts how often the service starts the database phase through its callback.
    int phases = 0;
    service->initPowerSync = [&phases]() -> QCoro::Task<void> {
        ++phases;
        co_return;
    };
    // The code is given in capitals to show that the header is written in lower case: "TR" becomes
    // "tr".
    service->languageCode = [] { return QStringLiteral("TR"); };
    QCoro::waitFor(service->refreshToken());
    EXPECT_FALSE(client.options().headers.contains("Authorization"));
    EXPECT_EQ(client.options().headers.value("Accept-Language"), "tr");

    QCoro::waitFor(service->saveToken("tok"));
    // Unlike a direct cache write, this call also sets the pharmacy header and starts the database
    // phase, which takes the count from 0 to 1.
    QCoro::waitFor(service->saveSelectedRole(Roles::fromJson(roleJson("employee", Json::array(), "org-5"))));
    EXPECT_EQ(client.options().headers.value("organization_id"), "org-5");
    EXPECT_EQ(client.options().headers.value("Authorization"), "Bearer tok");
    EXPECT_EQ(phases, 1);

    // A student waiting for approval does not open the database phase.
    QCoro::waitFor(service->saveSelectedRole(
        Roles::fromJson(roleJson("student", std::nullopt, "org-5", {{"student_status", "pending"}}))));
    EXPECT_EQ(phases, 1);
}

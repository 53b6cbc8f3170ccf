// Answers that come back after their session ended: each user-scoped request kind of the program is
// asked in A's session, its answer held while A signs out and B signs in, then released. Nothing of
// it may be stored, shown or sent on, and the controllers that ask them go with the sign-out.
#include "bindings/init_configuration.h"
#include "bindings/registry.h"
#include "bindings/settings_access.h"
#include "controllers/ads/ads_controller.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/chat/ai_chat_controller.h"
#include "controllers/profile/profile_controller.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "notifications/notifications_fixture.h"
#include "services/ads/ads_service.h"
#include "services/gemini_service.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "services/notifications/notification_preferences_service.h"
#include "services/notifications/staff_notification_api.h"
#include "services/profile/profile_service.h"
#include "support/eventually.h"
#include "support/held_answers.h"
#include "support/scripted_http_server.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Holds every answer of the client once it has arrived, until the test releases it.
class HoldAnswers : public Interceptor {
public:
    explicit HoldAnswers(std::shared_ptr<Held<bool>> held) : held_(std::move(held)) {}
    // The coroutine suspends inside the response hook, so the answer has reached the client but
    // the caller has not seen it. That gap is where the session change is made.
    QCoro::Task<void> onResponse(const RequestOptions &, HttpResponse &) override { co_await held_->next(); }

private:
    std::shared_ptr<Held<bool>> held_;
};

class Online : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return true; }
};

// A tiny PNG, as the seals answer carries it.
const char *kPng = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// The cases reach the fixture through a LateAnswersTest &. TEST_F puts their lambdas in a derived
// class, and C++ refuses protected access through a reference to the base, so the helpers and
// state they use are public here.
class LateAnswersTest : public notifications_test::NotificationsTest {
public:
    using NotificationsTest::count;
    using NotificationsTest::pendingUploads;

protected:
    void SetUp() override
    {
        NotificationsTest::SetUp(); // A is u1 in org-1
        openDatabase();
        client.addInterceptor(std::make_shared<HoldAnswers>(held));
        api = std::make_unique<DioConsumer>(client);
        client.options().baseUrl = server.baseUrl();
        // The client hooks set from here on are static and outlive the fixture, yet they point at
        // its members. TearDown must therefore undo each of them.
        StaffNotificationApi::client() = &client;
        HttpClient *c = &client;
        // The explicit return type matters: without it the lambda would deduce HttpClient by value
        // instead of handing out the fixture's own client, the one with the interceptor.
        GeminiService::client() = [c]() -> HttpClient & { return *c; };
        profiles = std::make_unique<ProfileService>(*api, cache, network);
        registry.lazyRef<ProfileService>([this](Registry &) -> ProfileService & { return *profiles; });
        Registry::install(&registry);
        QCoro::waitFor(cache.setter(CacheKeys::user, Json{{"id", "u1"}, {"name", "A"}}, true));
    }
    void TearDown() override
    {
        // Unhook the registry and the clients while the fixture's members still exist, since those
        // members are destroyed only after TearDown returns.
        Registry::install(nullptr);
        StaffNotificationApi::client() = nullptr;
        GeminiService::client() = []() -> HttpClient & { return HttpClient::shared(); };
        NotificationsTest::TearDown();
    }
    // A signs out, B signs in and chooses another pharmacy.
    void nextUser()
    {
        // The order is that of a real change of user: A's session ends first, then B's record
        // replaces A's in the cache, then B signs in with org-2. Anything stored for A after this
        // point would land in B's session.
        SessionContext::clear();
        QCoro::waitFor(cache.setter(CacheKeys::user, Json{{"id", "u2"}, {"name", "B"}}, true));
        notifications_test::signIn(QStringLiteral("u2"), QStringLiteral("org-2"));
    }
public:
    std::optional<QString> storedUserId() const
    {
        // Gives nullopt when no user is cached or the record has no id, so comparing the result
        // with "u2" fails in those cases too.
        const std::optional<Json> user = cache.getter(CacheKeys::user, true);
        return user && user->contains("id") ? std::optional<QString>(QString::fromStdString((*user)["id"].get<std::string>()))
                                            : std::nullopt;
    }
    QString sealsFolder() const { return QDir(home.path()).filePath(QStringLiteral("seals")); }

public:
    // Declaration order matters because members are destroyed in reverse: profiles goes before the
    // network, cache and api it was built from, and api goes before the client it wraps.
    ScriptedHttpServer server;
    HttpClient client;
    // Shared, because the interceptor and the coroutines of the cases keep their own copies and
    // may still be suspended on it.
    std::shared_ptr<Held<bool>> held = std::make_shared<Held<bool>>();
    std::unique_ptr<DioConsumer> api;
    CacheController cache;
    Online network;
    std::unique_ptr<ProfileService> profiles;
    Registry registry;
};

// One kind of request: what it asks in A's session, and what must not hold anything of its answer
// afterwards. The answer is held at the client (or, for the push, at its switch check; for the
// switch write, at the write lock, which a transaction of the test holds).
struct LateCase {
    const char *kind;
    std::string path;          // the scripted answer's path (empty: no request)
    std::string body;          // its body
    bool heldAtClient = true;  // false: the wait ends at the next event-loop turn
    // Starts the request and returns its task; anything it creates that must live as long as the
    // wait can be parented to the QObject. Several of these lambdas are coroutines that read their
    // captures after resuming, so the closure has to outlive the wait. The vector of cases keeps
    // it alive for the whole loop.
    std::function<QCoro::Task<void>(LateAnswersTest &, QObject &)> ask;
    std::function<void(LateAnswersTest &, QObject &)> nothingKept;
};

// Finds the page that the profile case parented to the holder. It gives null if there is none, and
// the checks dereference it without testing.
ProfileController *profilePage(QObject &holder) { return holder.findChild<ProfileController *>(); }

} // namespace

TEST_F(LateAnswersTest, NoAnswerOfASessionThatEndedIsStoredShownOrSentOn)
{
    // The id is u1, so if this answer were cached late it would overwrite B's record, and
    // storedUserId() would give u1 instead of u2.
    const std::string profile =
        R"({"status":true,"message":"ok","data":{"user":{"id":"u1","name":"A","email":"a@b.c","roles":[]}}})";
    const std::string seals = std::string(R"({"data":{"stamp":{"data":")") + kPng + R"(","mime":"image/png"},"signature":null}})";
    AdsService adsService(*api, network, cache);
    AdsController ads(&adsService);
    AiChatController chat(StorageBox::open(QStringLiteral("late_chat")));
    PharmacySealsService sealsService(*api, [this] { return sealsFolder(); });
    NotificationPreferencesService preferences;
    auto staffLists = std::make_shared<std::optional<QList<StaffNotificationHistoryItem>>>();
    // The outer optional tells "not answered yet" from an answer that is a Left. Both seals cases
    // write here, and emplace replaces the earlier result.
    auto sealsAnswer = std::make_shared<std::optional<SealsResult>>();
    const QString image = QDir(home.path()).filePath(QStringLiteral("stamp.png"));
    {
        // The inner scope closes the file, which flushes the bytes to disk before the images case
        // uploads it.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromBase64(kPng));
    }

    const std::vector<LateCase> cases = {
        {"profile", "/auth/profile", profile, true,
         [](LateAnswersTest &, QObject &holder) {
             // The holder owns the page, so it stays alive while getProfile() is suspended and is
             // deleted at the end of the loop's pass.
             auto *page = new ProfileController();
             page->setParent(&holder);
             return page->getProfile();
         },
         [](LateAnswersTest &t, QObject &holder) {
             // A late answer has to vanish silently: no profile is shown, but no error either,
             // because B did nothing that failed.
             EXPECT_FALSE(profilePage(holder)->profile.get().has_value());
             EXPECT_TRUE(profilePage(holder)->errorMessage.get().isEmpty());
             EXPECT_EQ(t.storedUserId(), "u2");
         }},
        {"ads and feed", "/v1/home", R"({"data":{"tips":[{"description":"A's pharmacy tip","status":true}]}})", true,
         [&ads](LateAnswersTest &, QObject &) { return ads.loadHome(); },
         [&ads](LateAnswersTest &t, QObject &) {
             // The loading flag must fall even though the answer is dropped, or the page would
             // appear to load forever. The cache is checked as well as the controller, since a
             // stored feed would turn up at the next load.
             EXPECT_FALSE(ads.homeData.hasContent());
             EXPECT_TRUE(ads.errorMessage.isEmpty());
             EXPECT_FALSE(ads.isLoading);
             EXPECT_FALSE(t.cache.getter(CacheKeys::adsHome, true).has_value());
         }},
        {"staff notices", "/v1/staff-notifications", R"({"data":{"sends":[{"id":"s1","title":"T","sent_at":"2026-01-01T10:00:00Z"}]}})",
         true,
         [staffLists](LateAnswersTest &, QObject &) -> QCoro::Task<void> {
             *staffLists = co_await StaffNotificationApi::fetchHistory();
         },
         [staffLists](LateAnswersTest &, QObject &) { EXPECT_FALSE(staffLists->has_value()); }},
        {"chat", "/v1/ai/chat", R"({"text":"An answer for A","sources":[]})", true,
         [&chat](LateAnswersTest &, QObject &) { return chat.sendMessage(QStringLiteral("A's question")); },
         [&chat](LateAnswersTest &, QObject &) {
             const QString conversation = chat.currentConversationId.get().value_or(QString());
             // A's own question may remain in the conversation, so the checks look at who wrote
             // each message rather than at the number of messages. Both the list on screen and the
             // stored conversation are covered.
             for (const ChatMessage &m : chat.messages.get())
                 EXPECT_TRUE(m.isUser) << m.text.toStdString();
             for (const ChatMessage &m : chat.storedMessages(conversation))
                 EXPECT_TRUE(m.isUser) << m.text.toStdString();
             EXPECT_FALSE(chat.isLoading.get());
         }},
        {"notifications", "", "", true,
         [](LateAnswersTest &t, QObject &) {
             std::shared_ptr<Held<bool>> held = t.held;
             // The switch check waits on the same held object as the HTTP answers, so the loop can
             // treat this case like the others. It is released with true, meaning the push is
             // allowed, so a refusal is not what keeps the notice away.
             FirebaseConfig::isPushAllowed() = [held](QString) -> QCoro::Task<bool> { co_return co_await held->next(); };
             PushMessage push;
             push.data = {{"type", "low_stock"}, {"title", "A's stock is low"}};
             return FirebaseConfig::_displayIfAllowed(push);
         },
         [](LateAnswersTest &, QObject &) { EXPECT_TRUE(LocalNotifications::shown().isEmpty()); }},
        {"settings", "", "", true,
         [&preferences](LateAnswersTest &t, QObject &) -> QCoro::Task<void> {
             // The writer is held by a transaction that waits for the held answer, so the switch waits
             // for the lock across the session change however soon its own read would be answered.
             std::shared_ptr<Held<bool>> held = t.held;
             // A named local lives in this coroutine's frame until the writer has been awaited, so
             // the closure and its captured pointer are still there when the transaction resumes.
             const std::function<QCoro::Task<void>(syncdb::WriteContext &)> holdTheWriter =
                 [held](syncdb::WriteContext &) -> QCoro::Task<void> { co_await held->next(); };
             // Started but not awaited yet. A co_await here would finish only at the release, so
             // the switch would be asked after B had signed in and no write would be waiting
             // across the change.
             QCoro::Task<void> writer = PowerSyncManager::db().writeTransaction(holdTheWriter);
             co_await preferences.setEnabled(false, QStringLiteral("inventory"), QStringLiteral("org-1"));
             co_await writer;
         },
         [](LateAnswersTest &t, QObject &) {
             EXPECT_EQ(t.count("SELECT COUNT(*) FROM notification_preferences"), 0);
             EXPECT_EQ(t.pendingUploads(), 0);
         }},
        {"pharmacy data", "/v1/organizations/org-1/seals", seals, true,
         [&sealsService, sealsAnswer](LateAnswersTest &, QObject &) -> QCoro::Task<void> {
             sealsAnswer->emplace(co_await sealsService.refresh(QStringLiteral("org-1")));
         },
         [&sealsService, sealsAnswer](LateAnswersTest &, QObject &) {
             // The caller gets a Left rather than A's seals, and the local copy for org-1 stays
             // without a stamp although the answer carried one.
             EXPECT_TRUE(sealsAnswer->has_value() && (*sealsAnswer)->isLeft());
             EXPECT_FALSE(sealsService.cached(QStringLiteral("org-1")).stamp.has_value());
         }},
        {"images", "/v1/organizations/org-1/seals/stamp", seals, true,
         [&sealsService, sealsAnswer, image](LateAnswersTest &, QObject &) -> QCoro::Task<void> {
             sealsAnswer->emplace(co_await sealsService.upload(QStringLiteral("org-1"), SealKind::stamp, image));
         },
         [&sealsService, sealsAnswer](LateAnswersTest &, QObject &) {
             EXPECT_TRUE(sealsAnswer->has_value() && (*sealsAnswer)->isLeft());
             EXPECT_FALSE(sealsService.cached(QStringLiteral("org-1")).stamp.has_value());
         }},
    };

    for (const LateCase &c : cases) {
        SCOPED_TRACE(c.kind);
        // Each pass starts from A's state again, because the pass before ended with B signed in.
        // Removing the folder ensures that a stamp found later was written in this pass.
        QDir(sealsFolder()).removeRecursively();
        notifications_test::signIn(QStringLiteral("u1"), QStringLiteral("org-1"));
        QCoro::waitFor(cache.setter(CacheKeys::user, Json{{"id", "u1"}, {"name", "A"}}, true));
        if (!c.path.empty())
            server.script(c.path, ScriptedHttpServer::Answer(200, c.body));
        // The size before asking is also the index of the wait this case adds: with 3 entries, the
        // loop waits for a fourth and then releases index 3.
        const int heldBefore = int(held->answers.size());
        QObject holder;
        bool done = false;
        // The holder is the callback's context. If an assertion leaves the pass early, destroying
        // the holder drops the callback, so it cannot write to a done that no longer exists.
        QCoro::connect(c.ask(*this, holder), &holder, [&done] { done = true; });
        if (c.heldAtClient)
            ASSERT_EVENTUALLY(int(held->answers.size()) == heldBefore + 1);
        // Counted once the answer is held, so the case's own request is included and any increase
        // afterwards is a follow-up request.
        const size_t requestsAsked = server.requests().size();

        nextUser();
        if (c.heldAtClient)
            held->release(heldBefore, true);
        // Checking before the task has finished would prove nothing, as an answer not yet
        // processed leaves no trace either.
        ASSERT_EVENTUALLY(done);

        c.nothingKept(*this, holder);
        EXPECT_EQ(server.requests().size(), requestsAsked) << "a request was sent on after the answer";
        // Drops the hook that the notifications case installs, so that it does not stay in place
        // for later cases or tests.
        FirebaseConfig::isPushAllowed() = nullptr;
    }
}

// The controllers that ask the feed and the assistant go at sign-out and pharmacy switch with the
// pharmacy's other data controllers, so that nothing they hold or await reaches the next session.
TEST_F(LateAnswersTest, TheFeedAndTheAssistantGoWithTheSignOut)
{
    Registry app;
    app.lazyRef<ApiConsumer>([this](Registry &) -> ApiConsumer & { return *api; });
    app.lazyRef<NetworkInfo>([this](Registry &) -> NetworkInfo & { return network; });
    app.lazyRef<CacheController>([this](Registry &) -> CacheController & { return cache; });
    registerControllers(app, SettingsAccess::cache());
    // ensureRegistered() takes no registry, so this one must be installed for the assistant to be
    // built in it, as the check below expects.
    Registry::install(&app);
    app.put<AdsController>();
    AiChatController::ensureRegistered();
    // Without these preconditions the final checks would also pass for controllers that had never
    // been built.
    ASSERT_TRUE(app.hasBuilt<AdsController>());
    ASSERT_TRUE(app.hasBuilt<AiChatController>());
    for (const AuthController::DataControllerEntry &entry : AuthController::dataControllers())
        entry.tryDeleteAndReset(app);
    EXPECT_FALSE(app.hasBuilt<AdsController>());
    EXPECT_FALSE(app.hasBuilt<AiChatController>());
    // The local registry is about to be destroyed, so the fixture's own is installed again first
    // and no pointer to a dead object is left behind.
    Registry::install(&registry);
}

// Cloud services without a cloud on this platform, the push topics and device token, the groups and
// switches, and the foreground display.
#include "notifications_fixture.h"

#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/cache/cache_controller.h"
#include "core/config/version_config.h"
#include "core/constants/notification_groups.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/platform/platform_channels.h"
#include "plugins/plugin_registration.h"
#include "services/notifications/notification_preferences_service.h"
#include "services/notifications/notification_topics_service.h"
#include "services/notifications/notifications_service.h"
#include "support/eventually.h"
#include "support/held_answers.h"
#include "support/log_capture.h"
#include "support/scripted_http_server.h"

#include <engine/binary_messenger.h>
#include <engine/plugin_registrar.h>

#include <QDir>
#include <QFile>

using namespace notifications_test;

namespace {

// ASSERT_TRUE leaves only this helper, so after a failed open the calling test goes on without the
// settings. The file is closed before loadFile so that its text has reached the disk.
void loadEnv(const TempHome &home, const QString &lines)
{
    const QString path = QDir(home.path()).filePath("push.env");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.toUtf8());
    f.close();
    EnvConfig::loadFile(path);
}

// The host's cloud layer, as the application registers it, on a messenger of the test.
class CloudPlatform {
public:
    // messenger is declared before registrar, so it is already built when the registrar, the
    // plugin and PlatformChannels get its address.
    CloudPlatform() : registrar(QStringLiteral("CloudServicesCorePlugin"), &messenger, nullptr)
    {
        plugins::registerCloudServicesPlugin(&registrar);
        PlatformChannels::setMessenger(&messenger);
    }
    // PlatformChannels was given a plain pointer to the member messenger, so it is cleared before
    // that member is destroyed.
    ~CloudPlatform() { PlatformChannels::setMessenger(nullptr); }
    engine::BinaryMessenger messenger;
    engine::PluginRegistrar registrar;
};

using PushTest = NotificationsTest;

} // namespace

TEST_F(PushTest, WithoutCloudServicesStartUpCompletesAndEveryDoorIsEmpty)
{
    EXPECT_TRUE(FirebaseConfig::usesProductionOptions("production"));
    // Only the exact text "production" selects the production options and the 3600 seconds.
    // Another case, a trailing blank or an empty name falls to the other branch with 300.
    for (const char *env : {"Production", "development", "", "PRODUCTION "}) {
        EXPECT_FALSE(FirebaseConfig::usesProductionOptions(env)) << env;
        EXPECT_EQ(FirebaseConfig::minimumFetchIntervalSeconds(env), 300) << env;
    }
    EXPECT_EQ(FirebaseConfig::minimumFetchIntervalSeconds("production"), 3600);
    EXPECT_EQ(FirebaseConfig::options(true).apiKey, ""); // no option value is built in

    CloudPlatform platform;
    for (const bool logging : {false, true}) {
        // The reset lets initialize() run anew in the second round, with the settings loaded for
        // that round.
        FirebaseConfig::resetForTests();
        loadEnv(home, logging ? "ENABLE_LOGGING=TRUE\nENABLE_CRASHLYTICS=true\n" : "ENABLE_CRASHLYTICS=true\n");
        LogCapture log;
        awaitTask(FirebaseConfig::initialize());
        // The failure line shows only in the round with logging on, where TRUE in capitals is
        // accepted. In both rounds initialize() returns normally and leaves neither messaging nor
        // crash reporting, although ENABLE_CRASHLYTICS is true.
        EXPECT_EQ(log.contains("❌ Firebase initialization failed: "), logging);
        EXPECT_FALSE(FirebaseConfig::hasMessaging() || FirebaseConfig::hasCrashlytics());
    }
    awaitTask(FirebaseConfig::subscribeToTopic("platform_all"));
    EXPECT_EQ(awaitTask(FirebaseConfig::getToken()), std::nullopt);
    // Asks the platform side itself over its channel, so the check does not rest on what
    // FirebaseConfig believes it has done.
    const engine::MethodResponse asked =
        awaitTask(PlatformChannels::invoke("kavelo/cloud_services", "subscribedTopics", QVariant()));
    EXPECT_TRUE(asked.value.toList().isEmpty()); // nothing reached the platform
    // The error reporter keeps its console line and records nothing.
    LogCapture log;
    AppErrors::report(QStringLiteral("boom"), QStringLiteral("Ctx.op"), {{"k", 1}});
    EXPECT_TRUE(log.contains("Ctx.op"));
}

TEST_F(PushTest, TopicsFollowTheSessionAndTheSavedSetRecordsRequests)
{
    // Outer blanks are dropped and each character that is not allowed becomes one underscore, so
    // "a/b 1" gives "a_b_1". In the next line the underscore stays and the "é" becomes a second
    // one.
    EXPECT_EQ(NotificationTopicsService::_sanitize(" a/b 1 "), "a_b_1");
    EXPECT_EQ(NotificationTopicsService::_sanitize("x.y~z%-_é"), "x.y~z%-__");
    CacheController cache;
    NotificationTopicsService topics(cache);
    const auto saved = [&] { return topics.savedTopics(); };

    // A blank id and a missing id are both ignored; otherwise a topic with nothing after its
    // prefix would be saved.
    awaitTask(topics.subscribeOrganization(QStringLiteral("   ")));
    awaitTask(topics.subscribeUser(std::nullopt));
    EXPECT_TRUE(saved().isEmpty());

    // Start-up, sign-in, a first and a second pharmacy, the first again.
    awaitTask(topics.subscribePlatform());
    awaitTask(topics.subscribeUser(QStringLiteral("u 1")));
    awaitTask(topics.subscribeOrganization(QStringLiteral(" a/b 1 ")));
    awaitTask(topics.subscribeOrganization(QStringLiteral("o2")));
    awaitTask(topics.subscribeOrganization(QStringLiteral(" a/b 1 ")));
    // Each new pharmacy replaces the last one, so after three calls one org_ topic is left. The
    // ids are saved in their cleaned form: "u 1" as user_u_1 and " a/b 1 " as org_a_b_1.
    EXPECT_EQ(saved(), (QStringList{"platform_desktop", "platform_all", "user_u_1", "org_a_b_1"}));
    // A switch drops the pharmacy; sign-out keeps only the platform topics.
    awaitTask(topics.unsubscribeOrganization());
    EXPECT_EQ(saved(), (QStringList{"platform_desktop", "platform_all", "user_u_1"}));
    awaitTask(topics.subscribeOrganization(QStringLiteral("o2")));
    awaitTask(topics.unsubscribeAll());
    EXPECT_EQ(saved(), (QStringList{"platform_desktop", "platform_all"}));
    // The session's user and the stored pharmacy after a token refresh.
    signIn("u9", "org-9");
    awaitTask(topics.resubscribeCurrent());
    EXPECT_TRUE(saved().contains("user_u9") && saved().contains("org_org-9"));

    // A set written as something other than a JSON list reads as empty.
    for (const nlohmann::ordered_json &bad : {nlohmann::ordered_json("\"x\""), nlohmann::ordered_json(5)}) {
        cache.write("subscribedTopics", bad, false);
        EXPECT_TRUE(saved().isEmpty());
        // Signing out normally keeps the platform topics, but only those found in the saved set.
        // An unreadable set holds none, so what is written back is an empty list, which also
        // replaces the bad value.
        awaitTask(topics.unsubscribeAll());
        EXPECT_EQ(cache.getter(CacheKeys::subscribedTopics, true), nlohmann::ordered_json::array());
    }
}

// A user's topic whose subscription is still under way when the user signs out, and while the next
// user signs in, is undone when it ends and never saved: the computer receives none of the last
// user's personal notices.
TEST_F(PushTest, ATopicSubscribedAcrossASignOutIsNeitherSavedNorKept)
{
    CacheController cache;
    NotificationTopicsService topics(cache);
    // The hook is shared by the process; this copy of it is put back at the end of the test.
    const auto saved = topics.topicCall();
    QStringList calls;
    Held<int> held;
    // Stands in for the platform call and notes each request with "+" or "-" before anything
    // waits. Only the subscription to user_a is held until the test releases it; the other calls
    // finish at once.
    NotificationTopicsService::topicCall() = [&](QString topic, bool subscribe) -> QCoro::Task<void> {
        calls << (subscribe ? "+" : "-") + topic;
        if (subscribe && topic == "user_a")
            co_await held.next();
    };
    QObject context;
    bool done = false;
    // Started without waiting for it, as the test has to go on while this subscription is pending;
    // done tells when it has ended.
    QCoro::connect(topics.subscribeUser(QStringLiteral("a")), &context, [&done] { done = true; });
    // Signing out before the call is really held would miss the overlap that this test is about.
    ASSERT_EVENTUALLY(held.answers.size() == 1);
    awaitTask(topics.unsubscribeAll()); // A signs out
    awaitTask(topics.subscribeUser(QStringLiteral("b")));
    awaitTask(topics.subscribeOrganization(QStringLiteral("org-b")));
    // The answer comes only now, with b signed in and subscribed, so the late end of a's call
    // meets the next user's saved set and has to leave it alone.
    held.release(0, 0);
    ASSERT_EVENTUALLY(done);
    // The hook is put back only after done: the held coroutine uses the captures of the stored
    // lambda until it ends.
    NotificationTopicsService::topicCall() = saved;

    EXPECT_EQ(topics.savedTopics(), (QStringList{"user_b", "org_org-b"}));
    // Replays the calls in order to get the topics the platform would hold at the end. For user_a
    // a "-" has to follow its "+"; a correct saved set alone would not show that. The casts give
    // both branches of the conditional the same type.
    QSet<QString> subscribed;
    for (const QString &c : calls)
        c.startsWith('+') ? (void)subscribed.insert(c.mid(1)) : (void)subscribed.remove(c.mid(1));
    EXPECT_EQ(subscribed, (QSet<QString>{"user_b", "org_org-b"})) << calls.join(' ').toStdString();
}

TEST_F(PushTest, TheDeviceTokenIsRegisteredWithTheFixedBodyAndFailuresAreSwallowed)
{
    ScriptedHttpServer server;
    loadEnv(home, "API_BASE_URL=" + server.baseUrl("/api/v1/") + "\n");
    HttpClient client;
    client.options().baseUrl = server.baseUrl("/api/v1/");
    DioConsumer api(client);
    NotificationsService service(api);
    // The language decides the locale in the body, and the missing version gives app_version as
    // null instead of leaving the key out. The language is shared, so Arabic is set again at the
    // end.
    activeLanguageObs().set(AppLanguage::English);
    VersionConfig::setForTests(std::nullopt, std::nullopt);
    awaitTask(service.registerDeviceToken("T"));
    server.script("/api/v1/device-tokens", ScriptedHttpServer::Answer(500, R"({"message":"down"})"));
    awaitTask(service.registerDeviceToken("T2")); // reported, not thrown
    awaitTask(service.registerCurrentDeviceToken()); // no token here: nothing is sent
    EXPECT_EQ(awaitTask(service.currentDeviceToken()), std::nullopt);
    const auto requests = server.requests();
    // The requests for T and T2 only: the one answered with 500 is not sent again, and the call
    // without a token adds none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/v1/device-tokens");
    // The body is compared as text, so the order of the keys and the absence of blanks count as
    // well.
    EXPECT_EQ(requests[0].body, R"({"token":"T","platform":"desktop","app_version":null,"locale":"en"})");
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(NotificationGroups, EveryTypeHasOneGroupAndSwitchesReadLeniently)
{
    // Type names are matched with their case: "Low_Stock" has no group although "low_stock"
    // belongs to inventory.
    const struct {
        const char *type;
        std::optional<QString> group;
    } groups[] = {{"low_stock", "inventory"},     {"product_rejected", "catalog"}, {"zakat_hawl_due", "zakat"},
                  {"staff_announcement", "announcement"}, {"order_reversed_admin", "audit"}, {"Low_Stock", std::nullopt}};
    for (const auto &g : groups)
        EXPECT_EQ(notification_groups::groupForType(QString::fromLatin1(g.type)), g.group) << g.type;
    EXPECT_EQ(notification_groups::groupForType(std::nullopt), std::nullopt);

    // A missing value means on, so a switch nobody has touched lets pushes through. Among numbers
    // 0 and 0.7 read as off and 2 as on; among texts "FALSE" and "0" are off, while "no" and the
    // empty text stay on.
    const struct {
        QVariant value;
        bool on;
    } values[] = {{QVariant(), true},  {QVariant(false), false}, {QVariant(true), true}, {QVariant(0), false},
                  {QVariant(2), true}, {QVariant(0.7), false},   {QVariant("FALSE"), false}, {QVariant("0"), false},
                  {QVariant("no"), true}, {QVariant(""), true}};
    for (const auto &v : values)
        EXPECT_EQ(NotificationPreferencesService::_asBool(v.value), v.on) << v.value.toString().toStdString();
}

TEST_F(PushTest, SwitchesGovernOnlyTheForegroundDisplayOfTheirGroup)
{
    NotificationPreferencesService prefs;
    // Before the database opens every push is allowed.
    EXPECT_TRUE(awaitTask(prefs.isPushAllowed("low_stock")));
    openDatabase();
    // The display asks this hook whether a push may show, so from here on the switches set through
    // prefs decide what displayed() returns.
    FirebaseConfig::isPushAllowed() = [&prefs](QString type) { return prefs.isPushAllowed(type); };
    // The list of shown notices is emptied first, so the result speaks for this one message and
    // not for an earlier one.
    const auto displayed = [](const char *type) {
        LocalNotifications::resetForTests();
        PushMessage m;
        m.data = {{"type", type}, {"title", "T"}, {"body", "B"}};
        awaitTask(FirebaseConfig::_displayIfAllowed(m));
        return !LocalNotifications::shown().isEmpty();
    };

    // The session is at org-1, so a switch turned off for org-2 must not silence low_stock here.
    // The same switch for org-1 then does.
    awaitTask(prefs.setEnabled(false, "inventory", QStringLiteral("org-2"))); // another pharmacy's switch
    EXPECT_TRUE(displayed("low_stock"));
    awaitTask(prefs.setEnabled(false, "inventory", QStringLiteral("org-1")));
    EXPECT_FALSE(displayed("low_stock"));
    EXPECT_TRUE(displayed("staff_announcement"));
    // A push arriving in the foreground is decided in the background, title and body from its data.
    LocalNotifications::resetForTests();
    PushMessage push;
    push.data = {{"type", "purchase_recorded"}, {"title", "Bought"}};
    FirebaseConfig::_handleForegroundMessage(push);
    // _handleForegroundMessage is not awaited, so the test waits until the notice appears.
    ASSERT_EVENTUALLY(LocalNotifications::shown().size() == 1);
    EXPECT_EQ(LocalNotifications::shown().first().title, std::optional<QString>("Bought"));
    EXPECT_EQ(LocalNotifications::shown().first().body, std::nullopt);
    // A type that belongs to no group, or an empty one, has no switch that could hold it back, so
    // it is shown.
    EXPECT_TRUE(displayed("some_new_type"));
    EXPECT_TRUE(displayed(""));

    // The catalogue switch is one for all pharmacies; set twice it is one row.
    awaitTask(prefs.setEnabled(false, "catalog", QStringLiteral("org-1")));
    awaitTask(prefs.setEnabled(false, "catalog", std::nullopt));
    // The first call names org-1 and the second no pharmacy, yet both end in the same row without
    // an organization; a second row would leave two answers for one switch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notification_preferences WHERE group_key = 'catalog' AND organization_id IS NULL"), 1);
    signIn("u1", QStringLiteral("org-3"));
    // org-3 has no switches of its own. The catalogue switch still holds there, while low_stock
    // falls back to allowed.
    EXPECT_FALSE(awaitTask(prefs.isPushAllowed("product_approved")));
    EXPECT_TRUE(awaitTask(prefs.isPushAllowed("low_stock")));
    // A pharmacy switch needs a pharmacy; nothing is written without one.
    LogCapture log;
    awaitTask(prefs.setEnabled(false, "cash", std::nullopt));
    EXPECT_TRUE(log.contains("notification group \"cash\" needs an organization"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM notification_preferences WHERE group_key = 'cash'"), 0);
    awaitTask(prefs.setEnabled(true, "inventory", QStringLiteral("org-1")));
    // Switching on again changes the row of org-1 and neither deletes it nor adds another, so with
    // the row of org-2 there are two.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notification_preferences WHERE group_key = 'inventory'"), 2);

    // The expected list takes the groups in their own order with everything on but the catalogue;
    // inventory is on again for org-1.
    QList<QPair<QString, bool>> expected;
    for (const NotificationGroup &g : switchableNotificationGroups())
        expected.append({g.key, g.key != "catalog"});
    EXPECT_EQ(awaitTask(prefs.loadForOrg(QStringLiteral("org-1"))), expected);
    // Index 0 is the inventory group, which is still off for org-2 from the first switch of this
    // test. The line depends on inventory staying first among the switchable groups.
    expected[0].second = false;
    EXPECT_EQ(awaitTask(prefs.loadForOrg(QStringLiteral("org-2"))), expected);
}

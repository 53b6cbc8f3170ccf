// The staff-notice client: reading its records, and the three calls against the stand-in server.
#include "notifications_fixture.h"

#include "core/api_helper/http_client.h"
#include "services/notifications/staff_notification_api.h"
#include "support/scripted_http_server.h"

#include "crypto.h"
#include "server.h"

#include <QDir>

using namespace notifications_test;
using Json = nlohmann::ordered_json;

TEST(StaffNotificationRecords, ParseLeniently)
{
    // Four entries give two targets: the one without an id and the bare 5 are dropped. In the
    // others a number given as text is read, so "3" is 3 and "x" falls to 0, and the numeric id 7
    // becomes "7".
    const Json targets = Json::parse(R"({"data":{"organizations":[
        {"id":"o1","name":"North","recipients_count":"3","recipient_ids":[1,"","u2"]},
        {"name":"no id"}, 5, {"id":7,"recipients_count":"x","recipient_ids":"u1"}]}})");
    const QList<StaffNotificationTarget> t = StaffNotificationTarget::listFromBody(targets);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].recipientsCount, 3);
    // The number 1 is kept as text and the empty id is left out. A recipient_ids that is not a
    // list gives an empty set, as the second target shows.
    EXPECT_EQ(t[0].recipientIds, (QSet<QString>{"1", "u2"}));
    EXPECT_EQ(t[1].id, "7");
    EXPECT_EQ(t[1].recipientsCount, 0);
    EXPECT_TRUE(t[1].recipientIds.isEmpty());
    for (const char *bad : {R"([])", R"({"data":[]})", R"({"data":{"organizations":{}}})"})
        EXPECT_TRUE(StaffNotificationTarget::listFromBody(Json::parse(bad)).isEmpty()) << bad;

    // Names are trimmed, and organizations with an empty or missing name are left out. An
    // unreadable time gives no value, but the send itself stays in the history.
    const QList<StaffNotificationHistoryItem> h = StaffNotificationHistoryItem::listFromBody(Json::parse(R"({"data":{"sends":[
        {"id":"s1","title":"T","body":"B","recipients_count":2,"organizations":[{"name":" North "},{"x":1},{"name":""}],
         "sent_at":"2026-01-01T10:00:00Z"},
        {"id":"s2","organizations":[{"id":"o"}],"sent_at":"soon"}]}})"));
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].organizations, QStringList{"North"});
    EXPECT_EQ(h[0].sentAt->toUTC(), QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
    EXPECT_TRUE(h[1].organizations.isEmpty());
    EXPECT_EQ(h[1].sentAt, std::nullopt);

    // A send is ok only if the body says "success" and the HTTP status is a good one: 422 with
    // "success" fails, and so does 200 without it. A failed send counts 0 recipients even if the
    // body says 4, and its reason is "unknown" where none is given.
    const struct {
        const char *body;
        int status;
        bool ok;
        int count;
        std::optional<QString> reason, message;
    } sends[] = {
        {R"({"status":"success","data":{"recipients_count":"4"}})", 201, true, 4, std::nullopt, std::nullopt},
        {R"({"status":"success","data":{"recipients_count":4},"reason":"no_recipients"})", 422, false, 0, "no_recipients", std::nullopt},
        {R"({"data":{"recipients_count":4}})", 200, false, 0, "unknown", std::nullopt},
        {R"({"reason":"not_manager","message":"  Not yours  "})", 403, false, 0, "not_manager", "Not yours"},
        {R"("text")", 500, false, 0, "unknown", std::nullopt},
    };
    for (const auto &s : sends) {
        const StaffNotificationSendResult r = StaffNotificationSendResult::fromBody(Json::parse(s.body), s.status);
        EXPECT_EQ(r.ok, s.ok) << s.body;
        EXPECT_EQ(r.recipientsCount, s.count) << s.body;
        EXPECT_EQ(r.reason, s.reason) << s.body;
        EXPECT_EQ(r.message, s.message) << s.body;
    }
    EXPECT_STREQ(StaffNotificationServerError(503).what(), "StaffNotificationServerError(503)");
}

namespace {

class StaffNoticesStandinTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        standin::Options options;
        options.dataDir = QDir(home.path()).filePath("standin").toStdString();
        options.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
        options.passwordIterations = 1000;
        server = std::make_unique<standin::Server>(options);
        server->start();
        // The address is taken from the server after it has started. The API then uses the
        // fixture's own client, so the login headers set by signIn apply to its calls.
        client.options().baseUrl = QString::fromStdString(server->restBaseUrl());
        StaffNotificationApi::client() = &client;
    }
    // The API holds a plain pointer to this fixture's client, so it is cleared before the client
    // goes. A test may have stopped the server already, so stop() has to bear a second call.
    void TearDown() override
    {
        StaffNotificationApi::client() = nullptr;
        server->stop();
    }
    // Logs in over REST and hides the signIn of the fixture header, which only publishes a
    // session. The token goes into the client's default headers, so later calls speak for this
    // account, and a second signIn changes the account on the same client.
    void signIn(const char *email)
    {
        RequestOptions login = client.prepare("POST", "auth/login");
        login.data = Json{{"email", email}, {"password", "Kavelo-Demo-2026"}, {"device_name", "test"}};
        const HttpResponse answer = awaitTask(client.fetch(login));
        const std::string token = answer.data["data"]["token"].get<std::string>();
        HttpHeaders headers = client.options().headers;
        headers.insert("Authorization", QString::fromStdString("Bearer " + token));
        client.setDefaultHeaders(headers);
    }
    std::unique_ptr<standin::Server> server;
    HttpClient client;
};

} // namespace

TEST_F(StaffNoticesStandinTest, AManagerListsTargetsSendsAndReadsTheHistory)
{
    signIn("chain.manager@demo.kavelo.test");
    std::optional<QList<StaffNotificationHistoryItem>> history = awaitTask(StaffNotificationApi::fetchHistory());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 2);
    EXPECT_GT(*history->at(0).sentAt, *history->at(1).sentAt); // newest first
    EXPECT_EQ(history->at(0).organizations, (QStringList{"Kavelo Chain North", "Kavelo Chain South"}));
    std::optional<QList<StaffNotificationTarget>> targets = awaitTask(StaffNotificationApi::fetchTargets());
    ASSERT_TRUE(targets && targets->size() == 2);
    // Each branch's staff: three in North and two in South, and the relief pharmacist of both.
    const bool north = targets->at(0).name == QStringLiteral("Kavelo Chain North");
    // The test does not rely on the order of the two branches: north tells which one came first.
    // North has 3 and the shared pharmacist, 4 in all; South has 2 and the same person, 3.
    EXPECT_EQ(targets->at(0).recipientsCount, north ? 4 : 3);
    // Without its staff a branch has nobody to notify but its manager.
    const std::string branchOrg = standin::stableUuid(std::string("organization:chain:") + (north ? "north" : "south"));
    for (const char *key : {"north:1", "north:2", "north:3", "south:1", "south:2", "both:1"}) {
        const std::string userId = standin::stableUuid(std::string("user:chain:staff:") + key);
        server->removeRow("employees", standin::stableUuid("employee:" + userId + ":" + branchOrg));
    }
    targets = awaitTask(StaffNotificationApi::fetchTargets());
    ASSERT_TRUE(targets && targets->size() == 2);
    EXPECT_EQ(targets->at(0).recipientsCount, 0);
    StaffNotificationSendResult sent = awaitTask(StaffNotificationApi::send("Hello", "Text", {targets->at(0).id}));
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.reason, std::optional<QString>("no_recipients"));
    // Kept for the next account, which does not manage this branch.
    const QString chainBranch = targets->at(0).id;

    signIn("manager@demo.kavelo.test");
    targets = awaitTask(StaffNotificationApi::fetchTargets());
    ASSERT_TRUE(targets && targets->size() == 1);
    EXPECT_EQ(targets->at(0).name, "Kavelo Demo Pharmacy");
    // The cashier, the reports clerk and the 37 active demo staff: neither the sender, the shared terminal nor
    // the suspended.
    EXPECT_EQ(targets->at(0).recipientsCount, 39);
    // One branch the sender does not manage is enough to refuse the whole send, even with the
    // sender's own pharmacy in the list.
    sent = awaitTask(StaffNotificationApi::send("  Stock day  ", " Count the fridge ", {targets->at(0).id, chainBranch}));
    EXPECT_EQ(sent.reason, std::optional<QString>("not_manager"));
    EXPECT_TRUE(sent.message.has_value());
    sent = awaitTask(StaffNotificationApi::send("  Stock day  ", " Count the fridge ", {targets->at(0).id}));
    EXPECT_TRUE(sent.ok);
    EXPECT_EQ(sent.recipientsCount, 39);
    history = awaitTask(StaffNotificationApi::fetchHistory());
    // A single entry shows that the refused send left no trace in the history. Its title and body
    // come back without the outer blanks they were sent with.
    ASSERT_TRUE(history && history->size() == 1);
    EXPECT_EQ(history->at(0).title, "Stock day");
    EXPECT_EQ(history->at(0).body, "Count the fridge");

    // An error status throws for the lists; no answer at all is "network" and none.
    server->scriptNext("GET", "v1/staff-notifications", {503, R"({"message":"down"})"});
    EXPECT_THROW(awaitTask(StaffNotificationApi::fetchHistory()), StaffNotificationServerError);
    server->stop();
    // An empty optional tells "no answer" apart from an answered list with nothing in it. send has
    // no such optional and gives its result with the reason "network" instead of throwing.
    EXPECT_FALSE(awaitTask(StaffNotificationApi::fetchTargets()).has_value());
    sent = awaitTask(StaffNotificationApi::send("A", "B", {"x"}));
    EXPECT_EQ(sent.reason, std::optional<QString>("network"));
}

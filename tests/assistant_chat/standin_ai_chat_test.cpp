// The stand-in's assistant endpoint, asked through the chat's own request and directly.
#include "chat_fixture.h"

#include "standin/standin_fixture.h"
#include "support/await_task.h"

namespace {

class StandinAiChatTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        standin::Options options = standin_test::seededOptions(dir);
        // Low enough for a test to reach the limit with its fourth question.
        options.aiChatRequestsPerMinute = 3;
        standinServer = std::make_unique<standin::Server>(options);
        standinServer->start();
        httplib::Client login("127.0.0.1", standinServer->restPort());
        auto r = login.Post("/auth/login", Json{{"email", "a@test.kavelo"}, {"password", standin_test::kPassword}}.dump(),
                            "application/json");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a token.
        ASSERT_TRUE(r && r->status == 200);
        token = Json::parse(r->body)["data"]["token"].get<std::string>();
        signedIn.options().baseUrl = QString::fromStdString(standinServer->restBaseUrl());
        signedIn.options().headers.insert("Authorization", QString::fromStdString("Bearer " + token));
        useClient(signedIn);
    }
    // Gives a default answer when no connection is made. Parsing with exceptions off turns a body
    // that is not JSON into a discarded value, so the caller's checks fail instead of the test
    // being thrown out of.
    standin_test::Answer post(const Json &body, bool withToken = true)
    {
        httplib::Client c("127.0.0.1", standinServer->restPort());
        httplib::Headers headers;
        if (withToken)
            headers.emplace("Authorization", "Bearer " + token);
        auto r = c.Post("/v1/ai/chat", headers, body.dump(), "application/json");
        return r ? standin_test::Answer{r->status, Json::parse(r->body, nullptr, false)} : standin_test::Answer{};
    }
    AiChatResult ask(const QString &question)
    {
        return awaitTask(GeminiService::sendMessage({AiChatTurn{question, true}}, "SYSTEM", {"EMPTY", "RATE", "TIMEOUT", "CONNECTION", "UNEXPECTED"}));
    }

    // Declared before the server so that it is destroyed after it; the directory must last as long
    // as the server that uses it.
    QTemporaryDir dir;
    std::unique_ptr<standin::Server> standinServer;
    std::string token;
    HttpClient signedIn;
};

// A well-formed body around the given messages, so that a refusal can be traced to the messages
// themselves.
Json chat(Json messages) { return Json{{"system", "S"}, {"messages", std::move(messages)}}; }
Json turn(const char *role, const char *text) { return Json{{"role", role}, {"text", text}}; }

} // namespace

TEST_F(StandinAiChatTest, SuggestionsGetTheirAnswersOthersAnEchoAndTheRateIsLimited)
{
    const AiChatResult suggested = ask(QStringLiteral("ما هي التداخلات الدوائية؟"));
    EXPECT_FALSE(suggested.failed);
    EXPECT_TRUE(suggested.text.contains("\n\n"));
    EXPECT_EQ(suggested.sources, (QStringList{"https://www.example.org/drug-interactions", "https://drugs.example.com/info", "Stand-in formulary"}));
    const AiChatResult other = ask(QStringLiteral("Is ibuprofen safe?"));
    EXPECT_EQ(other.text, "Stand-in answer: Is ibuprofen safe?");
    EXPECT_EQ(other.sources, (QStringList{"https://www.example.org/drug-info", "Stand-in formulary"}));
    // The third question is the last one within the limit of three. The next gets the rate notice,
    // and the raw request after it shows the server's own message.
    EXPECT_EQ(ask(QStringLiteral("third")).text, "Stand-in answer: third");
    EXPECT_EQ(ask(QStringLiteral("fourth")).text, "RATE");
    EXPECT_EQ(post(chat(Json::array({turn("user", "q")}))).body["message"], "Too Many Attempts.");

    // A dropped connection fails the message.
    standin::ScriptedAnswer dropped;
    dropped.drop = true;
    // The limit is already used up, yet the result is a connection failure and not the rate
    // notice: a scripted answer is served ahead of the limit.
    standinServer->scriptNext("POST", "v1/ai/chat", dropped);
    const AiChatResult cut = ask(QStringLiteral("cut"));
    EXPECT_TRUE(cut.failed);
    EXPECT_EQ(cut.text, "CONNECTION");
}

TEST_F(StandinAiChatTest, RefusesStrangersAndMalformedRequests)
{
    EXPECT_EQ(post(chat(Json::array({turn("user", "q")})), false).status, 401);
    // One more than the twenty turns the chat sends at most.
    Json twentyOne = Json::array();
    for (int i = 0; i < 21; ++i)
        twentyOne.push_back(turn("user", "q"));
    // Each body breaks one rule: the system text must be present and a string, the messages number
    // 1 to 20, begin and end with the user's, use the two known roles, and be objects with a text.
    const Json bad[] = {
        Json{{"messages", Json::array({turn("user", "q")})}},
        Json{{"system", 1}, {"messages", Json::array({turn("user", "q")})}},
        chat(Json::array()),
        chat(twentyOne),
        chat(Json::array({turn("assistant", "a"), turn("user", "q")})),
        chat(Json::array({turn("user", "q"), turn("assistant", "a")})),
        chat(Json::array({turn("system", "q")})),
        chat(Json::array({Json{{"role", "user"}}})),
        chat(Json::array({"text"})),
    };
    // Nine refusals in a row stay 422 although three requests a minute are allowed, so malformed
    // requests do not use up the limit, and the good one at the end still gets through.
    for (const Json &body : bad) {
        SCOPED_TRACE(body.dump());
        const standin_test::Answer a = post(body);
        EXPECT_EQ(a.status, 422);
        EXPECT_TRUE(a.body.contains("message") && a.body["errors"].is_object());
    }
    EXPECT_EQ(post(chat(Json::array({turn("user", "q"), turn("assistant", "a"), turn("user", "q2")}))).status, 200);
}

TEST_F(StandinAiChatTest, AMessageSentWhileTheServerIsDownIsResentOnceItIsBack)
{
    AiChatController controller(box());
    controller.onInit();
    // Read before the server stops: the signed-in client keeps this port in its address, so the
    // second server has to listen on the same one.
    const int port = standinServer->restPort();
    standinServer->stop();
    awaitTask(controller.sendMessage(QStringLiteral("Is ibuprofen safe?")));
    // A failed send leaves only the user's message, marked as failed, with no answer bubble for
    // the error.
    ASSERT_EQ(controller.messages.get().size(), 1);
    EXPECT_TRUE(controller.messages.get()[0].failed);

    // Built on the same directory, so the second server starts from the first one's data, and the
    // token obtained in SetUp is still accepted.
    standin::Options again = standin_test::seededOptions(dir);
    again.restPort = port;
    // The new server is constructed before the old one is destroyed, which works on the same port
    // because the old one was stopped and the new one has not started yet.
    standinServer = std::make_unique<standin::Server>(again);
    standinServer->start();
    // Resending goes by the message's id and reuses that message: two messages at the end, the
    // question no longer failed and its answer, not a second copy of the question.
    awaitTask(controller.resendMessage(controller.messages.get()[0].id));
    ASSERT_EQ(controller.messages.get().size(), 2);
    EXPECT_FALSE(controller.messages.get()[0].failed);
    EXPECT_EQ(controller.messages.get()[1].text, "Stand-in answer: Is ibuprofen safe?");
    EXPECT_EQ(controller.messages.get()[1].sources, (QStringList{"https://www.example.org/drug-info", "Stand-in formulary"}));
}

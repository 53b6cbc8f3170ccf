// The assistant request: what is sent, and how every answer or failure becomes a result.
#include "chat_fixture.h"

#include "support/await_task.h"
#include "support/log_capture.h"

namespace {

// Checks the chat request from both ends: the history given to the service is compared with the
// JSON the scripted server received, and the status, body or broken connection it returns is
// compared with the result. Each test scripts an answer, sends through the fixture's helper, which
// waits for the task, and reads the result. The result's text tells which outcome was chosen,
// while its failed flag separates failures from answers that are merely notices.
const std::string kPath = "/v1/ai/chat";

// A distinct marker for each outcome, so a test can tell from the text alone which branch was
// taken.
GeminiService::Texts texts()
{
    return {"EMPTY", "RATE", "TIMEOUT", "CONNECTION", "UNEXPECTED"};
}

// n turns ending with the user's; alternating ones take turns, the others are all the user's.
QList<AiChatTurn> history(int n, bool alternating)
{
    QList<AiChatTurn> turns;
    // Counting back from the end makes the last turn the user's for any n. With n = 30 and
    // alternating, turn 29 is the user's and turn 0 the assistant's.
    for (int i = 0; i < n; ++i)
        turns << AiChatTurn{QStringLiteral("turn %1").arg(i), !alternating || (n - 1 - i) % 2 == 0};
    return turns;
}

class GeminiServiceTest : public ChatTest {
protected:
    AiChatResult send(QList<AiChatTurn> history) { return awaitTask(GeminiService::sendMessage(history, "SYSTEM", texts())); }
};

} // namespace

TEST_F(GeminiServiceTest, SendsTheSystemPromptAndTheLastTwentyTurnsStartingWithTheUser)
{
    // At most twenty turns go out, and a leading assistant turn is dropped. Of 30 alternating ones
    // the last twenty are 10 to 29; turn 10 is the assistant's, so 19 remain. Three turns starting
    // with the user go out whole.
    struct Case {
        int turns;
        bool alternating;
        int sent;
    } cases[] = {{30, false, 20}, {30, true, 19}, {20, true, 19}, {3, true, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << (c.alternating ? " alternating" : " user only"));
        // The local variable hides the function of the same name, hence the leading colons.
        const QList<AiChatTurn> history = ::history(c.turns, c.alternating);
        server.script(kPath, {200, reply("ok")});
        EXPECT_EQ(send(history).text, "ok");
        const auto body = nlohmann::ordered_json::parse(server.requests().back().body);
        const auto &messages = body["messages"];
        ASSERT_EQ(int(messages.size()), c.sent);
        EXPECT_EQ(messages.front()["role"], "user");
        EXPECT_EQ(messages.back()["text"], history.last().text.toStdString());
        for (size_t i = 0; i < messages.size(); ++i) {
            // Matches the sent messages with the tail of the history: for 30 turns and 19
            // messages, message 0 is turn 11.
            const AiChatTurn &turn = history[history.size() - int(messages.size()) + int(i)];
            EXPECT_EQ(messages[i]["role"], turn.isUser ? "user" : "assistant");
        }
    }
    // The ordered JSON type keeps the keys as they were sent, so their order is checked too.
    const auto body = nlohmann::ordered_json::parse(server.requests().back().body);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"system", "messages"}));
    EXPECT_EQ(body["system"], "SYSTEM");
    EXPECT_EQ(body["messages"][0].dump(), R"({"role":"user","text":"turn 0"})"); // of the last case
    EXPECT_EQ(server.requests().back().method, "POST");
}

TEST_F(GeminiServiceTest, EveryStatusAndBodyGivesItsResult)
{
    struct Case {
        int status;
        std::string body;
        const char *text;
        bool failed;
        QStringList sources;
    };
    // Only 200 is read as an answer; other successes and redirects are unexpected. A body without
    // usable text gives the empty notice. In the sources null is skipped and the number 7 becomes
    // text. Too many requests is a notice, not a failure, unlike the other errors from 400 up.
    const Case cases[] = {
        {200, reply("  The answer  ", R"(["https://a.example/x", null, "", 7])"), "The answer", false, {"https://a.example/x", "7"}},
        {200, reply("   "), "EMPTY", false, {}},
        {200, R"({"sources":"not a list"})", "EMPTY", false, {}},
        {200, "[1,2]", "EMPTY", false, {}},
        {401, R"({"message":"Unauthenticated."})", "CONNECTION", true, {}},
        {403, "{}", "CONNECTION", true, {}},
        {404, "{}", "CONNECTION", true, {}},
        {500, "{}", "CONNECTION", true, {}},
        {503, R"({"maintenance_mode":true})", "CONNECTION", true, {}},
        {429, R"({"message":"Too Many Attempts."})", "RATE", false, {}},
        {302, "{}", "UNEXPECTED", false, {}},
        {204, "", "UNEXPECTED", false, {}},
        {201, reply("created"), "UNEXPECTED", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        server.script(kPath, {c.status, c.body});
        // Made anew for each case, so a line logged by an earlier one cannot satisfy the check.
        LogCapture log;
        const AiChatResult r = send({AiChatTurn{"question", true}});
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.sources, c.sources);
        if (c.status >= 400 && c.status != 429)
            EXPECT_TRUE(log.contains(QStringLiteral("AI proxy error (%1)").arg(c.status)));
    }
}

TEST_F(GeminiServiceTest, TransportFailuresAndAnEmptyHistory)
{
    // Nothing is sent without a user turn to answer.
    EXPECT_EQ(send({}).text, "EMPTY");
    // A history that ends with the assistant's turn has no question left to answer.
    EXPECT_EQ(send({AiChatTurn{"q", true}, AiChatTurn{"a", false}}).text, "EMPTY");
    EXPECT_EQ(server.count(kPath), 0u);

    // Far below the 1500 ms delay, so the timeout comes first. The setting is shared and is put
    // back afterwards.
    GeminiService::receiveTimeoutMs() = 150;
    ScriptedHttpServer::Answer slow(200, reply("late"));
    slow.delayMs = 1500;
    server.script(kPath, slow);
    AiChatResult r = send({AiChatTurn{"q", true}});
    EXPECT_EQ(r.text, "TIMEOUT");
    EXPECT_TRUE(r.failed);
    GeminiService::receiveTimeoutMs() = 90000;

    ScriptedHttpServer::Answer dropped(200, reply("cut"));
    dropped.drop = true;
    server.script(kPath, dropped);
    r = send({AiChatTurn{"q", true}});
    EXPECT_EQ(r.text, "CONNECTION");
    EXPECT_TRUE(r.failed);

    // A port nobody listens on refuses the connection.
    HttpClient refused;
    {
        ScriptedHttpServer gone;
        // The server is started only to obtain a port; it is gone at the end of the block, while
        // the client keeps the address.
        refused.options().baseUrl = gone.baseUrl();
    }
    useClient(refused);
    r = send({AiChatTurn{"q", true}});
    EXPECT_EQ(r.text, "CONNECTION");
    EXPECT_TRUE(r.failed);
}

// The conversation store: titles, dates, resending, editing, deleting, what is kept, and where a late
// answer goes.
#include "chat_fixture.h"

#include "core/utils/json_qt.h"
#include "support/await_task.h"
#include "support/eventually.h"

namespace {

// Each scripted answer in this file is queued for this path.
const std::string kPath = "/v1/ai/chat";

// Runs every case on a fresh controller over the shared fixture's box. The helpers reduce a
// conversation, the last request and a stored value to forms that one comparison can check.
class AiChatControllerTest : public ChatTest {
protected:
    void SetUp() override
    {
        // The base goes first: it closes every open box, points the service at the scripted server
        // and installs the stepped clock. A controller built earlier would hold a box that was
        // then closed under it.
        ChatTest::SetUp();
        controller = std::make_unique<AiChatController>(box());
        controller->onInit();
    }
    // Scripts one answer, then waits for the whole exchange, so the answer or the failure is
    // already in the messages when this returns. Any status other than 200 is passed by the
    // caller, as in send("two", 503, "{}").
    void send(const QString &text, int status = 200, std::string body = reply("answer"))
    {
        server.script(kPath, {status, std::move(body)});
        awaitTask(controller->sendMessage(text));
    }
    // One short string per message, in list order: a failed question "two" reads "U:two!", an
    // answered one "U:two", and a reply "A:answer".
    QStringList texts() const
    {
        QStringList list;
        for (const ChatMessage &m : controller->messages.get())
            list << (m.isUser ? "U:" : "A:") + m.text + (m.failed ? "!" : "");
        return list;
    }
    // Reads the history carried by the latest request only, so at least one request must have
    // reached the server before this is called.
    nlohmann::ordered_json sentMessages() const { return nlohmann::ordered_json::parse(server.requests().back().body)["messages"]; }
    // The key must exist, as the result of the read is used unchecked. The stored value is a
    // string that itself holds JSON text, which is why callers parse it again.
    QString storedText(const QString &key) { return QString::fromStdString(box().read(key)->get<std::string>()); }

    // As a member of the derived class it is destroyed before the base's server and client, which
    // its requests go through.
    std::unique_ptr<AiChatController> controller;
};

} // namespace

TEST_F(AiChatControllerTest, TitlesAndDatesOfAConversation)
{
    // The limit is 40 characters: 41 are cut to 40 plus "...", exactly 40 stay whole, and
    // surrounding blanks are removed.
    struct Case {
        QString first;
        QString title;
    } cases[] = {{QString(41, QLatin1Char('a')), QString(40, QLatin1Char('a')) + "..."},
                 {QString(40, QLatin1Char('b')), QString(40, QLatin1Char('b'))},
                 {"  What is aspirin?  ", "What is aspirin?"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        const QString id = controller->createNewConversation();
        EXPECT_EQ(controller->conversations.get().first().title, "New conversation");
        send(c.first);
        const ChatConversation after = controller->conversations.get().first();
        EXPECT_EQ(after.id, id);
        EXPECT_EQ(after.title, c.title);
        EXPECT_EQ(controller->messages.get().first().text, c.first.trimmed());
        send("second question");
        EXPECT_EQ(controller->conversations.get().first().title, c.title);
        // A strict comparison works even when both sends fall within one real millisecond, since
        // each reading of the test clock moves it on by one.
        EXPECT_GT(controller->conversations.get().first().updatedAt.time, after.updatedAt.time);
    }
    // The title is taken when the first message is sent, answered or not; a second one leaves it.
    controller->createNewConversation();
    send("first", 500, "{}");
    EXPECT_EQ(controller->conversations.get().first().title, "first");
    send("second");
    EXPECT_EQ(controller->conversations.get().first().title, "first");
    EXPECT_EQ(texts(), (QStringList{"U:first!", "U:second", "A:answer"}));
    // The failed message is left out of the history; nothing is sent for a blank text.
    EXPECT_EQ(sentMessages().size(), 1u);
    const size_t requests = server.requests().size();
    awaitTask(controller->sendMessage("   "));
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(AiChatControllerTest, ResendAndEditDropWhatCameAfter)
{
    send("one");
    send("two", 503, "{}");
    send("three");
    send("four");
    ASSERT_EQ(texts(), (QStringList{"U:one", "A:answer", "U:two!", "U:three", "A:answer", "U:four", "A:answer"}));
    // Ids are taken now because positions shift as replies are removed and added; "two" is at
    // index 2 and "three" at index 3.
    const QString two = controller->messages.get()[2].id;
    const QString three = controller->messages.get()[3].id;

    // Resending "three" removes only the reply right after it; the history holds "one", its reply
    // and "three", not the failed "two".
    server.script(kPath, {200, reply("again")});
    awaitTask(controller->resendMessage(three));
    // The new reply goes to the end of the list, after "four" and its answer, and not into the
    // place of the removed one.
    EXPECT_EQ(texts(), (QStringList{"U:one", "A:answer", "U:two!", "U:three", "U:four", "A:answer", "A:again"}));
    EXPECT_EQ(sentMessages().size(), 3u);
    EXPECT_EQ(sentMessages().back()["text"], "three");

    // Resending the failed one includes it.
    server.script(kPath, {200, reply("at last")});
    awaitTask(controller->resendMessage(two));
    EXPECT_EQ(sentMessages().back()["text"], "two");
    // The answered question loses its failed mark and keeps its place.
    EXPECT_EQ(texts()[2], "U:two");
    EXPECT_EQ(texts().last(), "A:at last"); // a user message follows it: nothing is removed

    // Editing keeps the id and the first time, and removes every later message.
    const LocalInstant sentAt = controller->messages.get()[2].timestamp;
    server.script(kPath, {200, reply("edited answer")});
    awaitTask(controller->editMessage(two, "  two, corrected "));
    // Of the eight messages before the edit, the five after "two" are dropped and one new answer
    // is added, which leaves four. The new text is stored trimmed.
    EXPECT_EQ(texts(), (QStringList{"U:one", "A:answer", "U:two, corrected", "A:edited answer"}));
    EXPECT_EQ(controller->messages.get()[2].id, two);
    // The clock has moved on since the first sending, so equal times mean that the edit took no
    // new reading.
    EXPECT_EQ(controller->messages.get()[2].timestamp, sentAt);

    // Assistant messages, unknown ids and blank edits change nothing.
    const size_t requests = server.requests().size();
    awaitTask(controller->resendMessage(controller->messages.get()[1].id));
    awaitTask(controller->editMessage("no-such-id", "x"));
    awaitTask(controller->editMessage(two, "   "));
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(texts().size(), 4);
    EXPECT_FALSE(controller->isLoading.get());
}

TEST_F(AiChatControllerTest, StoredFormsAndDeleting)
{
    send("question", 200, reply("answer", R"(["https://www.example.org/x"])"));
    const QString id = *controller->currentConversationId.get();
    const auto messages = *JsonQt::parse(storedText("ai_chat_messages_" + id));
    ASSERT_EQ(messages.size(), 2u);
    std::vector<std::string> keys;
    for (auto it = messages[1].begin(); it != messages[1].end(); ++it)
        keys.push_back(it.key());
    // Comparing vectors checks the order of the stored fields as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "text", "isUser", "timestamp", "sources", "failed"}));
    EXPECT_EQ(messages[1]["sources"].dump(), R"(["https://www.example.org/x"])");
    // Only the length is compared, 23 characters with three decimals, because the exact
    // milliseconds depend on how often the clock was read.
    EXPECT_EQ(messages[0]["timestamp"].get<std::string>().size(), std::string("2026-03-05T09:07:00.000").size());
    const auto conversations = *JsonQt::parse(storedText("ai_chat_conversations"));
    EXPECT_EQ(conversations[0].dump().substr(0, 7), R"({"id":")");
    EXPECT_EQ(conversations[0]["title"], "question");

    // A stored message without sources and failed flag, and a date with microseconds.
    const ChatMessage old = ChatMessage::fromJson(nlohmann::ordered_json::parse(
        R"({"id":"1","text":"hi","isUser":true,"timestamp":"2025-01-02T03:04:05.123456"})"));
    EXPECT_TRUE(old.sources.isEmpty());
    EXPECT_FALSE(old.failed);
    // The fraction .123456 is split: 123 milliseconds belong to the time and the remaining 456
    // microseconds are kept apart, so that writing it back gives all six digits.
    EXPECT_EQ(old.timestamp.micros, 456);
    EXPECT_EQ(old.toJson()["timestamp"], "2025-01-02T03:04:05.123456");
    // The exceptions of nlohmann's library do not derive from std::invalid_argument, so one let
    // through unconverted would fail here.
    EXPECT_THROW(ChatMessage::fromJson(nlohmann::ordered_json::parse(R"({"id":1,"text":"hi","isUser":true,"timestamp":"x"})")),
                 std::invalid_argument);

    // After a restart the newest conversation opens first.
    const QString older = id;
    controller->createNewConversation();
    send("newer question");
    const QString newer = *controller->currentConversationId.get();
    // A second controller over the same box stands for the restart: what it shows can only come
    // from storage. The checks below use it alone, as the first one keeps its own lists.
    AiChatController restarted(box());
    restarted.onInit();
    ASSERT_EQ(restarted.conversations.get().size(), 2);
    EXPECT_EQ(restarted.currentConversationId.get(), newer);
    EXPECT_EQ(restarted.messages.get().size(), 2);

    // Deleting the open one opens the first left; deleting the last leaves nothing open.
    restarted.deleteConversation(newer);
    EXPECT_EQ(restarted.currentConversationId.get(), older);
    EXPECT_FALSE(box().read("ai_chat_messages_" + newer));
    restarted.deleteConversation(older);
    EXPECT_FALSE(restarted.currentConversationId.get());
    EXPECT_TRUE(restarted.messages.get().isEmpty());
    // The list's key stays and holds an empty array, unlike the messages' key, which is removed
    // with its conversation.
    EXPECT_EQ(storedText("ai_chat_conversations"), "[]");
    server.script(kPath, {200, reply("fresh")});
    // With nothing open, sending starts a conversation of its own and titles it from the text.
    awaitTask(restarted.sendMessage("again"));
    EXPECT_EQ(restarted.conversations.get().size(), 1);
    EXPECT_EQ(restarted.conversations.get().first().title, "again");
}

TEST_F(AiChatControllerTest, AnAnswerArrivingAfterASwitchLandsInItsOwnConversation)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "answered");
        const QString asked = controller->createNewConversation();
        // Both runs carry the same body, so the status alone decides between an answer and a
        // failure.
        ScriptedHttpServer::Answer late(fails ? 500 : 200, reply("late answer"));
        // The delay keeps the request under way while the conversation is switched below.
        late.delayMs = 300;
        server.script(kPath, late);
        bool done = false;
        // The task is started without waiting for it; awaitTask would return only after the
        // answer, too late to switch.
        QCoro::connect(controller->sendMessage("slow question"), controller.get(), [&done] { done = true; });
        ASSERT_TRUE(controller->isLoading.get());
        const QString other = controller->createNewConversation();
        ASSERT_EVENTUALLY(done);
        EXPECT_FALSE(controller->isLoading.get());
        EXPECT_EQ(controller->currentConversationId.get(), other);
        EXPECT_TRUE(controller->messages.get().isEmpty());
        // An empty conversation has no messages key, so a key here would mean that the answer was
        // saved to the open conversation.
        EXPECT_FALSE(box().read("ai_chat_messages_" + other));
        const QList<ChatMessage> stored = controller->storedMessages(asked);
        // A failure stores just the question, marked failed; an answer adds the reply as a second
        // message.
        ASSERT_EQ(stored.size(), fails ? 1 : 2);
        EXPECT_EQ(stored[0].failed, fails);
        if (!fails)
            EXPECT_EQ(stored[1].text, "late answer");
    }
    // A conversation deleted meanwhile takes nothing.
    const QString asked = controller->createNewConversation();
    ScriptedHttpServer::Answer late(200, reply("late answer"));
    late.delayMs = 300;
    server.script(kPath, late);
    bool done = false;
    QCoro::connect(controller->sendMessage("slow question"), controller.get(), [&done] { done = true; });
    controller->createNewConversation();
    controller->deleteConversation(asked);
    ASSERT_EVENTUALLY(done);
    // This is checked only once the task is done, since saving the late answer would bring the
    // deleted key back.
    EXPECT_FALSE(box().read("ai_chat_messages_" + asked));
}

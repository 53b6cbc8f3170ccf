#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include "support/await_task.h"
#include "support/eventually.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// How the replies of one send arrived.
struct Replies {
    int count = 0;
    std::optional<QByteArray> last;
    engine::BinaryReply sink()
    {
        return [this](std::optional<QByteArray> reply) {
            ++count;
            last = std::move(reply);
        };
    }
};

} // namespace

// A send the messenger cannot answer any more, because it is gone before its handler ran or before
// the handler's answer was delivered, is answered once with no reply, on a later turn: whoever
// awaits it goes on.
TEST(BinaryMessenger, ASendOutlivingItsMessengerIsAnsweredOnceWithNoReply)
{
    struct Case {
        const char *name;
        bool handlerRuns; // the messenger goes away after its handler ran (and kept the reply)
    };
    for (const Case c : {Case{"before the handler", false}, Case{"while the handler holds the reply", true}}) {
        SCOPED_TRACE(c.name);
        Replies replies;
        engine::BinaryReply held;
        auto messenger = std::make_unique<engine::BinaryMessenger>();
        messenger->setMessageHandler("ch", [&held](const QByteArray &, engine::BinaryReply reply) { held = reply; });
        messenger->send("ch", "ping", replies.sink());
        if (c.handlerRuns)
            ASSERT_EVENTUALLY(bool(held));
        messenger.reset();
        EXPECT_EQ(replies.count, 0); // never from inside the destructor
        ASSERT_EVENTUALLY(replies.count == 1);
        EXPECT_FALSE(replies.last.has_value());
        // A handler answering late changes nothing.
        if (held)
            held(QByteArray("pong"));
        QCoreApplication::processEvents();
        EXPECT_EQ(replies.count, 1);
    }
}

// A handler's answer comes through as before, once, however often the handler answers.
TEST(BinaryMessenger, AnAnswerIsDeliveredOnce)
{
    Replies replies;
    engine::BinaryMessenger messenger;
    messenger.setMessageHandler("ch", [](const QByteArray &message, engine::BinaryReply reply) {
        reply(message + "!");
        reply(QByteArray("again"));
    });
    messenger.send("ch", "ping", replies.sink());
    messenger.send("nobody", "ping", {});
    ASSERT_EVENTUALLY(replies.count == 1);
    EXPECT_EQ(replies.last, std::optional<QByteArray>("ping!"));
    QCoreApplication::processEvents();
    EXPECT_EQ(replies.count, 1);
}

// A method call awaited over a messenger that goes away ends as not implemented instead of waiting
// for ever.
TEST(BinaryMessenger, AMethodCallOverAMessengerThatGoesAwayEnds)
{
    auto messenger = std::make_unique<engine::BinaryMessenger>();
    engine::MethodChannel channel(messenger.get(), "kavelo/test");
    channel.setMethodCallHandler([](const engine::MethodCall &, engine::MethodResult) {}); // never answers
    std::optional<engine::MethodResponse> response;
    QCoro::Task<void> call = [](engine::MethodChannel &on, std::optional<engine::MethodResponse> &out) -> QCoro::Task<void> {
        out = co_await on.invoke(QStringLiteral("write"), QVariant());
    }(channel, response);
    QCoreApplication::processEvents();
    messenger.reset();
    ASSERT_EVENTUALLY(response.has_value());
    EXPECT_EQ(response->kind, engine::MethodResponse::Kind::NotImplemented);
    awaitTask(std::move(call));
}

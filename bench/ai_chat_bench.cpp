// The assistant chat on a long conversation: 1,000 messages, 300 of them replies with sources.
// Opening it (read, decode, list), a send that appends to it, encoding it, the history sheet of
// 100 conversations, and what the typing dots repaint.
#include "bench_home.h"
#include "ui_stall.h"

#include "views/chat/screens/ai_chat_screen.h"
#include "views/chat/widgets/chat_bubble.h"
#include "views/chat/widgets/chat_message_list.h"

#include "bindings/registry.h"
#include "controllers/chat/ai_chat_controller.h"
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/routers/app_navigator.h"
#include "core/utils/json_qt.h"
#include "services/gemini_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTcpServer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

const QString kLong = QStringLiteral("long");

// Even indexes are questions and odd ones replies, so i / 2 numbers the 500 replies from 0 to 499.
// Of each five replies in a row the first three get sources: i = 1, 3 and 5 do, 7 and 9 do not,
// which makes 300. Ids are the timestamps in milliseconds, one second apart, so they stay unique
// and in order.
QList<ChatMessage> longConversation()
{
    QList<ChatMessage> list;
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < 1000; ++i) {
        ChatMessage m;
        m.id = QString::number(start + i * 1000);
        m.isUser = i % 2 == 0;
        m.text = m.isUser ? QStringLiteral("Question %1: what is the usual adult dose of amoxicillin for a chest infection?").arg(i)
                          : QStringLiteral("Answer %1. The usual adult dose is 500 mg every eight hours for five days; "
                                           "adjust for kidney function and check for a penicillin allergy first.\n\n"
                                           "Give it with or without food.").arg(i);
        m.timestamp = LocalInstant{QDateTime::fromMSecsSinceEpoch(start + i * 1000), 0};
        if (!m.isUser && (i / 2) % 5 < 3)
            m.sources = {QStringLiteral("https://www.example.org/amoxicillin"), QStringLiteral("https://drugs.example.com/info"),
                         QStringLiteral("Stand-in formulary")};
        list << m;
    }
    return list;
}

nlohmann::ordered_json encode(const QList<ChatMessage> &list)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ChatMessage &m : list)
        array.push_back(m.toJson());
    return array;
}

// Members are destroyed in reverse order, so the window goes while the registry still exists.
struct World {
    Registry registry;
    QWidget window;
    QStackedWidget *stack = nullptr;
    AiChatScreen *screen = nullptr;
    QTcpServer closed; // a port that refuses: a send fails at once
    HttpClient client;
};
std::unique_ptr<World> g;

// Both values are stored as a JSON string holding the dumped array, not as a nested array. Only
// the first conversation has its messages written; the other 99 are list entries. Each entry is
// dated an hour before the previous one, so the long conversation is the newest.
void seed()
{
    StorageBox box = AppStorage::box();
    box.write(AiChatController::kMessagesKeyPrefix + kLong, nlohmann::ordered_json(encode(longConversation()).dump()));
    nlohmann::ordered_json conversations = nlohmann::ordered_json::array();
    for (int i = 0; i < 100; ++i) {
        ChatConversation c;
        c.id = i == 0 ? kLong : QString::number(1700000000000LL + i);
        c.title = QStringLiteral("Conversation about medicine %1").arg(i);
        c.createdAt = LocalInstant{QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(-3600 * i), 0};
        c.updatedAt = c.createdAt;
        conversations.push_back(c.toJson());
    }
    box.write(AiChatController::kConversationsKey, nlohmann::ordered_json(conversations.dump()));
}

// Keeps turning the event loop in slices of at most about 5 ms, so timers and repaints go on while
// the time passes. A slow event can carry it past the limit.
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Several passes let work that one pass sets off be handled by the next. It does not wait for
// timers that are due later.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void BM_EncodeThousandMessages(benchmark::State &state)
{
    // Built once outside the loop, so the figure covers encoding and dumping alone.
    const QList<ChatMessage> list = longConversation();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode(list).dump());
}

void BM_DecodeThousandMessages(benchmark::State &state)
{
    AiChatController &c = *g->screen->controller();
    qsizetype decoded = 0;
    for (auto _ : state)
        decoded = c.storedMessages(kLong).size();
    // The count is checked after the loop, which keeps the check out of the timing and shows that
    // the whole list was read.
    benchCheckCount(QStringLiteral("messages decoded"), decoded, 1000);
}

void BM_OpenThousandMessageConversation(benchmark::State &state)
{
    AiChatController &c = *g->screen->controller();
    for (auto _ : state) {
        // Moving to a conversation with no seeded messages first makes each round a real switch to
        // the long one. This part comes before the timer and is not counted.
        c.openConversation(QStringLiteral("other"));
        settle();
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        c.openConversation(kLong); // read, decode
        settle();                  // the list builds what is on screen
        // Manual time is given in seconds: 25,000,000 ns become 0.025.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        probe.stop();
        state.counters["longest_stall_ms"] = double(probe.longestStallMs());
        // Shows how many message widgets exist for the 1,000 messages; the counters keep the
        // values of the last round.
        state.counters["built_items"] = g->screen->messageList()->liveItems().size();
    }
    benchCheckCount(QStringLiteral("messages of the opened conversation"), c.messages.get().size(), 1000);
    benchCheck(!g->screen->messageList()->liveItems().isEmpty(), QStringLiteral("the opened conversation shows no message"));
}

void BM_SendAppendsToTheLongConversation(benchmark::State &state)
{
    AiChatController &c = *g->screen->controller();
    for (auto _ : state) {
        // Reads the stored messages again, which the end of the previous round has put back to the
        // seeded ones.
        c.openConversation(kLong);
        settle();
        // The case's own time also covers the opening and the rewriting of the store, so this
        // stall is the figure for the send itself.
        const double stall = longestStallMs([&c]() -> QCoro::Task<void> { co_await c.sendMessage(QStringLiteral("One more question")); });
        settle();
        state.counters["longest_stall_ms"] = stall;
        state.counters["messages"] = c.messages.get().size();
        // The question joins the 1,000 whatever the answer (the server refuses here).
        benchCheck(c.messages.get().size() > 1000, QStringLiteral("the sent question was not added to the conversation"));
        // Back to the seeded 1,000.
        AppStorage::box().write(AiChatController::kMessagesKeyPrefix + kLong, nlohmann::ordered_json(encode(longConversation()).dump()));
    }
}

void BM_HistorySheetOfHundredConversations(benchmark::State &state)
{
    AiChatController &c = *g->screen->controller();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *sheet = new _ConversationHistorySheet(c, [] {}, &g->window);
        sheet->resize(720, 430);
        sheet->show();
        settle();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["conversations"] = c.conversations.get().size();
        benchCheckCount(QStringLiteral("conversations in the history sheet"), c.conversations.get().size(), 100);
        // Deleted after the time is taken, so sheets do not pile up on the window and their
        // teardown is not counted.
        delete sheet;
    }
}

// Paint events by receiver while the typing dots run for half a second.
void BM_TypingDotsRepaintOnlyThemselves(benchmark::State &state)
{
    AiChatController &c = *g->screen->controller();
    // Installed on the application, the filter sees the events of all its widgets; returning false
    // lets them through, so counting does not alter the painting.
    struct Counter : QObject {
        int dots = 0, others = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                (qobject_cast<_TypingDots *>(o) ? dots : others)++;
            return false;
        }
    };
    for (auto _ : state) {
        c.openConversation(kLong);
        // Setting the flag directly shows the waiting state without a request that could end it
        // during the count.
        c.isLoading.set(true);
        settle();
        // Lets the paints caused by opening and by the dots appearing pass before counting starts.
        runFor(50);
        Counter counter;
        qApp->installEventFilter(&counter);
        runFor(500);
        // Removed before loading ends, so the repaint that follows is not counted.
        qApp->removeEventFilter(&counter);
        c.isLoading.set(false);
        settle();
        state.counters["dots_paints"] = counter.dots;
        benchCheck(counter.dots > 0, QStringLiteral("the typing dots did not paint in half a second"));
        // Reported without a limit; a rise means that the dots' animation makes other widgets
        // repaint.
        state.counters["other_paints"] = counter.others;
    }
}

} // namespace

BENCHMARK(BM_EncodeThousandMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeThousandMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThousandMessageConversation)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendAppendsToTheLongConversation)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySheetOfHundredConversations)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// One round is enough, since it already runs for at least 550 ms.
BENCHMARK(BM_TypingDotsRepaintOnlyThemselves)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    // The store has to be open before this, and filled before the screen is built on it.
    seed();
    g = std::make_unique<World>();
    Registry::install(&g->registry);
    g->closed.listen(QHostAddress::LocalHost);
    // The system picks a free port, which has to be read before close, as serverPort gives 0
    // afterwards. With nothing listening there, a connection is refused at once and no send leaves
    // the machine.
    const quint16 port = g->closed.serverPort();
    g->closed.close();
    g->client.options().baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    HttpClient *client = &g->client;
    GeminiService::client() = [client]() -> HttpClient & { return *client; };
    g->window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&g->window);
    layout->setContentsMargins(0, 0, 0, 0);
    g->stack = new QStackedWidget(&g->window);
    layout->addWidget(g->stack);
    AppNavigator::setStack(g->stack);
    g->window.show();
    // Without a scroll animation, its frames do not mix with the measured work.
    AiChatScreen::scrollDurationMs() = 0;
    g->screen = new AiChatScreen;
    AppNavigator::push(AiChatScreen::kRouteName, g->screen);
    settle();
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    // The widgets have to go while the QApplication still exists; left to the global's own
    // destruction, they would outlive it.
    g.reset();
    return benchExitCode();
}

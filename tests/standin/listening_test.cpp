// Both loopback servers, the stand-in and the scripted one of the REST tests, stopped at once after
// they start: stopping must never wait for a loop that was not yet running.
#include "support/eventually.h"
#include "support/scripted_http_server.h"

#include "server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// Runs round that many times and expects none of them to hang: a stop that waited for a loop never
// started would wait for good, while a busy machine may take a second or more for a round.
void expectPromptEveryTime(const std::function<void()> &round)
{
    const qint64 limitMs = 10'000LL * kaveloTimeScale();
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        round();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_LT(took.count(), limitMs) << "round " << i;
    }
}

} // namespace

TEST(Listening, ServersStoppedRightAfterTheyStartReturnPromptly)
{
    expectPromptEveryTime([] { ScriptedHttpServer server; });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    standin::Options options;
    options.dataDir = dir.filePath("data").toStdString();
    expectPromptEveryTime([&] {
        standin::Server server(options);
        server.start();
        server.stop();
    });
}

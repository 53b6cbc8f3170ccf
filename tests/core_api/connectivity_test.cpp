/*
 * Probes reachability and the controller state built on it against local sockets: a scripted HTTP
 * server that answers, a listening socket that stays mute, and a port that was just closed. The
 * fixture installs a messenger so that link changes can be pushed in through the connectivity
 * events channel. The first tests run checkers directly; the later ones mostly attach a
 * NetworkController, feed it link events and probe results, and wait for its observables to
 * change. Probes finish through the event loop, so their results are awaited or polled for, not
 * read straight after the call.
 */
#include "controllers/network/network_controller.h"
#include "core/api_helper/network_info.h"
#include "core/api_helper/reachability_checker.h"
#include "core/platform/connectivity.h"
#include "core/platform/platform_channels.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "support/await_task.h"
#include "support/scripted_http_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "support/eventually.h"

#include <gtest/gtest.h>

namespace {

using Answer = ScriptedHttpServer::Answer;

// Closing the socket leaves its port without a listener, so a connection to it is refused at once
// and does not run into a time limit.
QString closedPortUrl()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    // Read before close(), because a closed QTcpServer reports port 0.
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

class ConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformChannels::setMessenger(&messenger);
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost)); // accepts, never answers
    }
    // The messenger is a member of the fixture, so the global pointer is cleared before that
    // member is destroyed.
    void TearDown() override { PlatformChannels::setMessenger(nullptr); }

    QString silentUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()); }

    // What the connectivity plugin sends when the links change.
    void sendLinks(const QString &kind)
    {
        engine::MethodChannel events(&messenger, Connectivity::kEventsChannel);
        events.invokeMethod(QStringLiteral("connectivityChanged"), kind);
    }

    engine::BinaryMessenger messenger;
    ScriptedHttpServer server;
    QTcpServer silent;
};

TEST_F(ConnectivityTest, AnyAnswerCountsAsReachable)
{
    struct Case {
        const char *name;
        QString url;
        bool reachable;
        bool slow;
    };
    server.script("/ok", Answer(200));
    server.script("/fail", Answer(500, "boom", "text/plain"));
    server.script("/missing", Answer(404, "", "text/plain"));
    // Held back for 900 ms, three times the 300 ms limit used below, so the limit passes first.
    server.script("/late", Answer(200, "{}", "application/json", 900));
    const Case cases[] = {
        {"200", server.baseUrl(QStringLiteral("/ok")), true, false},
        {"500", server.baseUrl(QStringLiteral("/fail")), true, false},
        {"404", server.baseUrl(QStringLiteral("/missing")), true, false},
        {"refused", closedPortUrl(), false, false},
        // A request taken on an open connection and not answered in time: slow, not offline.
        {"silent", silentUrl(), true, true},
        {"answering after the time limit", server.baseUrl(QStringLiteral("/late")), true, true},
    };
    for (const Case &c : cases) {
        // A new checker for each case, so the slow flag read afterwards comes from this probe
        // alone.
        ReachabilityChecker checker({{QUrl(c.url), 300}});
        EXPECT_EQ(awaitTask(checker.probe()), c.reachable) << c.name;
        EXPECT_EQ(checker.lastSlow(), c.slow) << c.name;
    }
    // One target answering makes the servers neither offline nor slow.
    ReachabilityChecker both({{QUrl(silentUrl()), 300}, {QUrl(server.baseUrl(QStringLiteral("/ok"))), 300}});
    // The mute target alone would give reachable and slow, as in the case above; the 200 from the
    // other target clears the slow flag.
    EXPECT_TRUE(awaitTask(both.probe()));
    EXPECT_FALSE(both.lastSlow());
    for (const auto &r : server.requests())
        EXPECT_EQ(r.method, "HEAD");
}

TEST_F(ConnectivityTest, TargetsOfTheConfiguredAddresses)
{
    auto both = buildReachabilityChecker(closedPortUrl(), server.baseUrl(QStringLiteral("/sync")), 300);
    ASSERT_EQ(both->targets().size(), 2);
    NetworkInfoImpl info(*both);
    EXPECT_TRUE(awaitTask(info.isConnected())); // the API is down, the sync service answers

    // Equal addresses collapse into one target, so the same server is not probed twice.
    const QString same = server.baseUrl(QStringLiteral("/api/v1/"));
    EXPECT_EQ(buildReachabilityChecker(same, same)->targets().size(), 1);
    // Empty strings, a relative path and free text yield no target, and with nothing usable left
    // the default targets take over.
    for (const auto &[api, sync] : {std::pair{QString(), QString()}, std::pair{QStringLiteral("api/v1/"), QStringLiteral("not a url")}}) {
        const auto fallback = buildReachabilityChecker(api, sync);
        ASSERT_EQ(fallback->targets().size(), ReachabilityChecker::defaultTargets().size());
        EXPECT_EQ(fallback->targets().front().url, ReachabilityChecker::defaultTargets().front().url);
    }
    // One usable address is enough to keep the defaults out. No time limit is passed here, and the
    // target comes out with 5000 ms.
    const auto apiOnly = buildReachabilityChecker(same, QString());
    ASSERT_EQ(apiOnly->targets().size(), 1);
    EXPECT_EQ(apiOnly->targets().front().timeoutMs, 5000);
}

TEST_F(ConnectivityTest, ControllerFollowsProbesAndLinkChanges)
{
    ReachabilityChecker checker({{QUrl(server.baseUrl(QStringLiteral("/"))), 300}});
    NetworkController controller(checker);
    EXPECT_TRUE(controller.isOnline.get()); // true before anything was probed

    controller.onInit();
    // Attached after onInit() and still in time for the first report, because the probe can finish
    // only once the event loop runs.
    QSignalSpy spy(&checker, &ReachabilityChecker::statusChanged);
    ASSERT_EVENTUALLY((spy.count()) == (1)); // the first probe after attaching always reports
    EXPECT_TRUE(controller.isOnline.get());

    sendLinks(QStringLiteral("none")); // the cable is pulled: offline at once, no probe
    ASSERT_EVENTUALLY(!controller.isOnline.get());
    // The baseline for telling whether a later link event caused a request.
    const size_t probes = server.requests().size();

    // Bluetooth alone does not count as a link worth probing: the controller stays offline and
    // sends nothing.
    sendLinks(QStringLiteral("bluetooth"));
    // Something that must not happen cannot be waited for, so pending events are run here to let a
    // wrong status change show itself.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.isOnline.get());
    EXPECT_EQ(server.requests().size(), probes);

    sendLinks(QStringLiteral("ethernet")); // plugged back: online once the probe answers
    ASSERT_EVENTUALLY(controller.isOnline.get());
    EXPECT_GT(server.requests().size(), probes);
    controller.onClose();
    EXPECT_FALSE(checker.isListening());
}

TEST_F(ConnectivityTest, ControllerTellsASlowServerFromAnAbsentOne)
{
    // The interval of 60000 ms keeps periodic probes out of this test, so the changes below come
    // from the first probe and the link event.
    ReachabilityChecker checker({{QUrl(silentUrl()), 300}}, 60000);
    NetworkController controller(checker);
    controller.onInit();
    ASSERT_EVENTUALLY(controller.isServerSlow.get());
    EXPECT_TRUE(controller.isOnline.get());
    sendLinks(QStringLiteral("none")); // the cable pulled: offline, and no longer slow
    ASSERT_EVENTUALLY(!controller.isOnline.get());
    EXPECT_FALSE(controller.isServerSlow.get());
    controller.onClose();
}

TEST_F(ConnectivityTest, ControllerGoesOfflineWhenNothingAnswers)
{
    ReachabilityChecker checker({{QUrl(closedPortUrl()), 300}}, 50);
    EXPECT_FALSE(awaitTask(checker.probe())); // a probe nobody listened to
    NetworkController controller(checker);
    // The failed probe above ended before the controller existed and is not carried over: the
    // controller still starts as online.
    EXPECT_TRUE(controller.isOnline.get());
    controller.onInit();
    ASSERT_EVENTUALLY(!controller.isOnline.get());
    EXPECT_FALSE(awaitTask(controller.recheck()));
    controller.onClose();
}

TEST_F(ConnectivityTest, MonitoringReprobesOnItsInterval)
{
    ReachabilityChecker checker({{QUrl(server.baseUrl(QStringLiteral("/"))), 300}}, 50);
    checker.listen();
    // The first probe accounts for one request, so reaching three takes repeats on the 50 ms
    // interval.
    ASSERT_EVENTUALLY(server.requests().size() >= 3);
    checker.unlisten();
    // The last status is forgotten when listening stops, so an old result cannot pass for a
    // current one.
    EXPECT_FALSE(checker.lastStatus().has_value());
}

} // namespace

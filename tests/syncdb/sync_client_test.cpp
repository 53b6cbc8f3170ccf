#include "support/eventually.h"
#include "standin/standin_fixture.h"
#include "support/await_task.h"
#include "support/held_answers.h"

#include <syncdb/sync_client.h>

#include <QTest>

#include <algorithm>
#include <limits>

using namespace standin_test;

namespace {

// Completes each uploaded transaction, as the server would accept it.
class TestConnector : public syncdb::SyncConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        ++fetches;
        co_return syncdb::SyncCredentials{endpoint, token};
    }
    QCoro::Task<void> uploadData(syncdb::Database &db) override
    {
        auto next = co_await db.getNextCrudTransaction();
        if (next) {
            uploaded += int(next->crud.size());
            for (const auto &e : next->crud)
                ops << e.op + ":" + e.table;
            co_await next->complete();
        }
    }
    void invalidateCredentials() override { ++invalidations; }

    QString endpoint;
    QString token;
    int fetches = 0;
    int invalidations = 0;
    int uploaded = 0;
    QStringList ops;
};

// The server accepts each uploaded change as it arrives: it writes the row on its side.
class AcceptingConnector : public TestConnector {
public:
    QCoro::Task<void> uploadData(syncdb::Database &db) override
    {
        auto next = co_await db.getNextCrudTransaction();
        if (!next)
            co_return;
        for (const auto &e : next->crud) {
            Json row = server->row(e.table.toStdString(), e.id.toStdString());
            for (auto it = e.opData->begin(); it != e.opData->end(); ++it)
                row[it.key()] = it.value();
            server->injectRow(e.table.toStdString(), row);
        }
        ++uploaded;
        co_await next->complete();
    }
    standin::Server *server = nullptr;
};

class SyncClientTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        awaitTask(db.open(QString::fromStdString(dir.path().toStdString() + "/client.db"),
                          QStringLiteral("00112233445566778899aabbccddeeff"), syncdb::kaveloSchema()));
        connector = std::make_shared<TestConnector>();
        connector->endpoint = QString::fromStdString(server->syncUrl());
        connector->token = QString::fromStdString(syncToken(login("a@test.kavelo"), kOrgA));
    }
    void TearDown() override
    {
        client.disconnect();
        awaitTask(db.close());
        StandinTest::TearDown();
    }
    qint64 count(const char *sql) { return awaitTask(db.get(sql)).value("n").toLongLong(); }
    // The write checkpoints the stand-in has numbered for the account, counted per user as it counts them.
    qint64 writeCheckpointsOf(const std::string &userId) const
    {
        qint64 n = 0;
        for (const standin::LoggedRequest &r : server->requestLog())
            n += r.path.find("write-checkpoint2.json") != std::string::npos && r.userId == userId;
        return n;
    }
    // Connected through a connector whose uploads the stand-in takes in, once the first sync is done.
    std::shared_ptr<AcceptingConnector> connectAccepting()
    {
        auto accepting = std::make_shared<AcceptingConnector>();
        accepting->endpoint = connector->endpoint;
        accepting->token = connector->token;
        accepting->server = server.get();
        awaitTask(client.connect(accepting, params));
        [this] { ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false) && !db.status().downloading, 15000); }();
        return accepting;
    }

    syncdb::Database db;
    syncdb::SyncClient client{&db};
    std::shared_ptr<TestConnector> connector;
    QVariantMap params{{"organization_id", QString::fromUtf8(kOrgA)}};
};

} // namespace

TEST_F(SyncClientTest, FirstSyncThenOneLocalEditIsOnePatch)
{
    awaitTask(client.connect(connector, params));
    EXPECT_TRUE(db.status().connected);
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false), 15000);
    EXPECT_GT(count("SELECT count(*) AS n FROM products"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM organizations WHERE id = '00000000-0000-4000-8000-00000000000a'"), 1);
    EXPECT_EQ(count("SELECT count(*) AS n FROM ps_crud"), 0); // no upload loop
    EXPECT_EQ(connector->uploaded, 0);

    const QVariantList args{QString::fromUtf8(kOrgA)};
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", args));
    ASSERT_EVENTUALLY_WITHIN((connector->uploaded) == (1), 10000);
    EXPECT_EQ(connector->ops, QStringList({"PATCH:organizations"}));
    ASSERT_EVENTUALLY_WITHIN((count("SELECT count(*) AS n FROM ps_crud")) == (qint64(0)), 5000);
}

TEST_F(SyncClientTest, UnauthorizedStreamFailsConnectAndInvalidatesCredentials)
{
    connector->token = "not-a-token";
    client.retryDelayMs = 60000;
    EXPECT_THROW(awaitTask(client.connect(connector, params)), std::exception);
    ASSERT_EVENTUALLY((connector->invalidations) == (1));
    EXPECT_FALSE(db.status().connected);
    EXPECT_TRUE(db.status().downloadError.has_value());
}

TEST_F(SyncClientTest, ChecksumMismatchResetsTheBucketAndSyncsOnReconnect)
{
    server->corruptNextChecksum();
    client.retryDelayMs = 50;
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false), 15000);
    EXPECT_GT(count("SELECT count(*) AS n FROM products"), 0);
    EXPECT_GE(connector->fetches, 2); // a second stream after the mismatch
    EXPECT_EQ(count("SELECT count(*) AS n FROM ps_crud"), 0);
}

TEST_F(SyncClientTest, UnreachableServiceFailsConnect)
{
    connector->endpoint = "http://127.0.0.1:1";
    client.retryDelayMs = 60000;
    EXPECT_THROW(awaitTask(client.connect(connector, params)), std::exception);
    EXPECT_FALSE(db.status().connected);
    EXPECT_TRUE(db.status().downloadError.has_value());
}

// A change queued before the client started goes up although the first stream is turned away: the
// retried stream's checkpoint, held while the queue is not empty, then applies.
TEST_F(SyncClientTest, AChangeQueuedBeforeAFailedFirstStreamGoesUpAndTheNextCheckpointApplies)
{
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false), 15000);
    client.disconnect();
    const QVariantList args{QString::fromUtf8(kOrgA)};
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", args));
    ASSERT_EQ(count("SELECT count(*) AS n FROM ps_crud"), 1);

    syncdb::SyncClient restarted{&db};
    restarted.retryDelayMs = 50;
    server->scriptNext("POST", "sync/stream", {503, R"({"message":"busy"})"});
    EXPECT_THROW(awaitTask(restarted.connect(connector, params)), std::exception);
    ASSERT_EVENTUALLY_WITHIN(connector->uploaded == 1, 10000);
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM ps_crud") == 0, 10000);
    ASSERT_EVENTUALLY_WITHIN(db.status().connected && !db.status().downloading, 10000);
    restarted.disconnect();
}

TEST_F(SyncClientTest, FirstSyncReportsDownloadProgressUpToTheTotal)
{
    std::vector<syncdb::SyncStatus> seen;
    QObject context;
    QObject::connect(&db, &syncdb::Database::statusChanged, &context,
                     [&seen](const syncdb::SyncStatus &s) { seen.push_back(s); });
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false) && !db.status().downloading, 15000);
    qint64 total = 0;
    qint64 highest = 0;
    for (const auto &s : seen) {
        if (!s.downloadProgress)
            continue;
        EXPECT_TRUE(s.downloading);
        EXPECT_LE(s.downloadProgress->downloadedOperations, s.downloadProgress->totalOperations);
        total = std::max(total, s.downloadProgress->totalOperations);
        highest = std::max(highest, s.downloadProgress->downloadedOperations);
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(highest, total);
    EXPECT_FALSE(db.status().downloadProgress.has_value()); // only while downloading
}

TEST_F(SyncClientTest, PharmacySwitchDropsTheOldPharmacysRowsAndKeepsTheCatalogue)
{
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false) && !db.status().downloading, 15000);
    const qint64 products = count("SELECT count(*) AS n FROM products");
    ASSERT_GT(products, 0);
    ASSERT_EQ(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-a'"), 1);
    client.disconnect();

    auto other = std::make_shared<TestConnector>();
    other->endpoint = connector->endpoint;
    other->token = QString::fromStdString(syncToken(login("b@test.kavelo"), kOrgB));
    const QVariantMap paramsB{{"organization_id", QString::fromUtf8(kOrgB)}};
    const auto syncedBefore = db.status().lastSyncedAt;
    awaitTask(client.connect(other, paramsB));
    ASSERT_EVENTUALLY_WITHIN(db.status().lastSyncedAt != syncedBefore && !db.status().downloading, 15000);
    EXPECT_EQ(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-a'"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM organizations WHERE id = '00000000-0000-4000-8000-00000000000a'"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-b'"), 1);
    EXPECT_EQ(count("SELECT count(*) AS n FROM products"), products);
    EXPECT_EQ(count("SELECT count(*) AS n FROM ks_buckets WHERE name LIKE '%00000000000a%'"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM ps_crud"), 0);
}

TEST_F(SyncClientTest, UploadedChangeNeverFallsBackWhileTheWriteCheckpointIsNotCovered)
{
    auto accepting = connectAccepting();
    ASSERT_FALSE(HasFatalFailure());

    QStringList names;
    const QVariantList org{QString::fromUtf8(kOrgA)};
    syncdb::WatchOptions options;
    options.throttleMs = 0;
    QObject context;
    auto *watch = db.watch("SELECT name FROM organizations WHERE id = ?", org, options, &context);
    QObject::connect(watch, &syncdb::Watch::results, &context, [&names](const syncdb::Rows &rows) {
        names << (rows.isEmpty() ? QString("<none>") : rows.first().value("name").toString());
    });
    ASSERT_EVENTUALLY(names.contains("Pharmacy A"));

    // The edit waits for the upload throttle; a server change meanwhile brings a checkpoint that
    // is held while the queue is not empty.
    client.uploadThrottleMs = 700;
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", org));
    server->injectRow("organization_storages", Json{{"id", "storage-a2"}, {"organization_id", kOrgA}, {"name", "Back"}});
    ASSERT_EVENTUALLY_WITHIN(accepting->uploaded == 1, 10000);
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-a2'") == 1, 10000);
    // Settled once: the queue empty, nothing downloading, the mark at the user's newest write
    // checkpoint (whose own checkpoint may still follow).
    bool settled = false;
    const auto isSettled = [&] {
        return count("SELECT count(*) AS n FROM ps_crud") == 0 && !db.status().downloading &&
               count("SELECT target_op AS n FROM ks_local") == writeCheckpointsOf(kManagerA);
    };
    ASSERT_EVENTUALLY((settled = settled || isSettled()));

    const int renamedAt = int(names.indexOf("Renamed"));
    ASSERT_GE(renamedAt, 0);
    for (int i = renamedAt; i < names.size(); ++i)
        EXPECT_EQ(names[i], "Renamed") << names.join(", ").toStdString();
    ASSERT_EVENTUALLY(count("SELECT target_op AS n FROM ks_local") == writeCheckpointsOf(kManagerA));
}

// The rows a local save brings back are told as a download of a known size from its start: no status
// says "downloading" without its progress, which a reader of the status takes for a download of
// unknown size (the sync banner then shows across the top of the window and pushes it down).
TEST_F(SyncClientTest, TheRowsASaveBringsBackAreADownloadOfKnownSizeFromItsStart)
{
    auto accepting = connectAccepting();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<syncdb::SyncStatus> seen;
    QObject context;
    QObject::connect(&db, &syncdb::Database::statusChanged, &context,
                     [&seen](const syncdb::SyncStatus &s) { seen.push_back(s); });
    const QVariantList args{QString::fromUtf8(kOrgA)};
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", args));
    ASSERT_EVENTUALLY_WITHIN(accepting->uploaded == 1 && count("SELECT count(*) AS n FROM ps_crud") == 0, 10000);
    ASSERT_EVENTUALLY_WITHIN(std::any_of(seen.begin(), seen.end(), [](const syncdb::SyncStatus &s) { return s.downloading; }) &&
                                 !db.status().downloading,
                             10000);
    for (const syncdb::SyncStatus &s : seen)
        if (s.downloading) {
            ASSERT_TRUE(s.downloadProgress.has_value());
            EXPECT_LE(s.downloadProgress->totalOperations, 10);
        }
}

TEST_F(SyncClientTest, ShortLivedTokenIsFetchedAheadWhileTheStreamStays)
{
    server->setSyncTokenLifetime(20);
    connector->token = QString::fromStdString(syncToken(login("a@test.kavelo"), kOrgA));
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(connector->fetches == 2, 10000); // the keep-alive said under 30 s
    EXPECT_TRUE(db.status().connected);
    EXPECT_TRUE(connector->hasPrefetched());
}

// A checkpoint held back by local changes is applied after their upload only while it is still the one
// the stream is on: once a newer checkpoint has begun (here a new stream that broke off after its first
// line), its rows are not all staged, and applying it would find the buckets short and reset them.
TEST_F(SyncClientTest, AHeldCheckpointIsNotAppliedOnceANewerOneHasBegun)
{
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false) && !db.status().downloading, 15000);
    const qint64 buckets = count("SELECT count(*) AS n FROM ks_buckets");
    ASSERT_GT(buckets, 0);

    // A local edit waits for its upload; the server's change meanwhile is staged and held.
    client.uploadThrottleMs = 60000;
    client.retryDelayMs = 60000;
    const QVariantList org{QString::fromUtf8(kOrgA)};
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", org));
    server->injectRow("organization_storages", Json{{"id", "storage-a2"}, {"organization_id", kOrgA}, {"name", "Back"}});
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM ks_oplog") > 0, 10000);
    QTest::qWait(300); // the rest of the checkpoint, up to its end

    // A second change, and a new stream that breaks off after its checkpoint line; the upload then runs.
    server->injectRow("organization_storages", Json{{"id", "storage-a3"}, {"organization_id", kOrgA}, {"name", "Side"}});
    server->dropStreamAfterLines(1);
    client.disconnect();
    try {
        awaitTask(client.connect(connector, params));
    } catch (const std::exception &) {
        // The stream may break off before the connect sees its answer.
    }
    client.uploadThrottleMs = 0;
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed again' WHERE id = ?", org));
    // The uploads' write checkpoint is read: the mark stands at the user's newest (once is enough; a
    // later upload asks again).
    bool caughtUp = false;
    const auto markCaughtUp = [&] {
        return count("SELECT count(*) AS n FROM ps_crud") == 0 &&
               count("SELECT target_op AS n FROM ks_local") == writeCheckpointsOf(kManagerA);
    };
    ASSERT_EVENTUALLY_WITHIN((caughtUp = caughtUp || markCaughtUp()), 10000);
    QTest::qWait(300);
    EXPECT_EQ(count("SELECT count(*) AS n FROM ks_buckets"), buckets);
    EXPECT_GT(count("SELECT count(*) AS n FROM ks_oplog"), 0);

    // The next stream brings the newer checkpoint whole.
    server->dropStreamAfterLines(-1);
    client.disconnect();
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM organization_storages WHERE id IN ('storage-a2', 'storage-a3')") == 2,
                             10000);
    ASSERT_EVENTUALLY(!db.status().downloading);
    EXPECT_EQ(count("SELECT count(*) AS n FROM ks_oplog"), 0);
}

namespace {

// A token service that never answers: every request for credentials fails.
class RefusingConnector : public TestConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        ++fetches;
        throw std::runtime_error("token service unreachable");
        co_return std::nullopt;
    }
};

// Credentials answered at once for the first `atOnce` requests; the later ones wait for the test.
class HeldConnector : public TestConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        if (++fetches <= atOnce)
            co_return syncdb::SyncCredentials{endpoint, token};
        std::optional<syncdb::SyncCredentials> answer = co_await held.next();
        co_return answer;
    }
    int atOnce = 0;
    Held<std::optional<syncdb::SyncCredentials>> held;
};

// Runs a connect to its end without failing the case when the stream is turned away.
QCoro::Task<void> connectQuietly(syncdb::SyncClient *client, std::shared_ptr<syncdb::SyncConnector> connector,
                                 QVariantMap params, std::shared_ptr<bool> ended)
{
    try {
        co_await client->connect(connector, params);
    } catch (const std::exception &) {
    }
    *ended = true;
}

} // namespace

// The next session on the same client starts with nothing of the last: while its token request fails
// and a change waits to go up, no request carries the last session's token, no write checkpoint of it
// is taken, and the checkpoint it held back is not applied.
TEST_F(SyncClientTest, TheNextSessionUsesNoCredentialsOrCheckpointOfTheLast)
{
    awaitTask(client.connect(connector, params));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false) && !db.status().downloading, 15000);
    // A local edit waits for its upload; the server's change meanwhile is staged and held.
    client.uploadThrottleMs = 60000;
    const QVariantList org{QString::fromUtf8(kOrgA)};
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", org));
    server->injectRow("organization_storages", Json{{"id", "storage-a2"}, {"organization_id", kOrgA}, {"name", "Back"}});
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM ks_oplog") > 0 && db.status().downloadProgress &&
                                 db.status().downloadProgress->downloadedOperations ==
                                     db.status().downloadProgress->totalOperations,
                             10000);
    // The next keep-alive comes after the checkpoint's end: its prefetch shows that end was handled.
    const int fetched = connector->fetches;
    client.prefetchBelowSeconds = std::numeric_limits<int>::max();
    ASSERT_EVENTUALLY(connector->fetches > fetched);
    client.disconnect();
    const qint64 targetBefore = count("SELECT coalesce(target_op, 0) AS n FROM ks_local");
    const size_t logged = server->requestLog().size();

    auto next = std::make_shared<RefusingConnector>();
    next->endpoint = connector->endpoint;
    client.retryDelayMs = 100;
    client.uploadThrottleMs = 0;
    const QVariantMap paramsB{{"organization_id", QString::fromUtf8(kOrgB)}};
    EXPECT_THROW(awaitTask(client.connect(next, paramsB)), std::exception);
    ASSERT_EVENTUALLY(next->uploaded == 1 && next->fetches >= 3);

    const std::vector<standin::LoggedRequest> log = server->requestLog();
    for (size_t i = logged; i < log.size(); ++i)
        EXPECT_NE(log[i].authorization, "Token " + connector->token.toStdString()) << log[i].path;
    EXPECT_EQ(count("SELECT coalesce(target_op, 0) AS n FROM ks_local"), targetBefore);
    EXPECT_EQ(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-a2'"), 0);
}

// Credentials that answer after their session ended open no stream: not with the old token, not on
// the next session's pharmacy. Nor does a prefetch that ends after its session was let go serve the
// next session's stream.
TEST_F(SyncClientTest, CredentialsAnsweredAfterTheirSessionEndedOpenNoStream)
{
    const std::string tokenA = "Token " + connector->token.toStdString();
    const auto streamsWithA = [this, tokenA] {
        int n = 0;
        for (const standin::LoggedRequest &r : server->requestLog())
            n += r.path.find("sync/stream") != std::string::npos && r.authorization == tokenA;
        return n;
    };
    const QVariantMap paramsB{{"organization_id", QString::fromUtf8(kOrgB)}};
    const QString tokenB = QString::fromStdString(syncToken(login("b@test.kavelo"), kOrgB));

    // A's token request waits; A signs out, B signs in on pharmacy B, then A's answer comes.
    auto late = std::make_shared<HeldConnector>();
    late->endpoint = connector->endpoint;
    late->token = connector->token;
    auto lateEnded = std::make_shared<bool>(false);
    QObject context;
    QCoro::connect(connectQuietly(&client, late, params, lateEnded), &context, [] {});
    ASSERT_EVENTUALLY(late->held.answers.size() == 1);
    client.disconnect();
    auto b = std::make_shared<TestConnector>();
    b->endpoint = connector->endpoint;
    b->token = tokenB;
    awaitTask(client.connect(b, paramsB));
    ASSERT_EVENTUALLY_WITHIN(db.status().hasSynced.value_or(false) && !db.status().downloading, 15000);
    late->held.release(0, syncdb::SyncCredentials{connector->endpoint, connector->token});
    ASSERT_EVENTUALLY(*lateEnded);
    EXPECT_EQ(streamsWithA(), 0);
    EXPECT_TRUE(db.status().connected);
    client.disconnect();

    // The same connector serves both sessions; its prefetch for A ends after A's session was let go.
    auto shared = std::make_shared<HeldConnector>();
    shared->endpoint = connector->endpoint;
    shared->token = connector->token;
    shared->atOnce = 1;
    awaitTask(client.connect(shared, params));
    const int streamsOfA = streamsWithA();
    auto prefetchEnded = std::make_shared<bool>(false);
    QCoro::connect(shared->prefetchCredentials(), &context,
                   [prefetchEnded](const std::optional<syncdb::SyncCredentials> &) { *prefetchEnded = true; });
    ASSERT_EVENTUALLY(shared->held.answers.size() == 1);
    client.disconnect();
    shared->held.release(0, syncdb::SyncCredentials{connector->endpoint, connector->token});
    ASSERT_EVENTUALLY(*prefetchEnded);
    EXPECT_FALSE(shared->hasPrefetched());
    shared->token = tokenB;
    shared->atOnce = 3;
    awaitTask(client.connect(shared, paramsB));
    EXPECT_EQ(streamsWithA(), streamsOfA);
}

// The service numbers write checkpoints per user: the mark a first account left after many uploads
// stands far above the second account's numbers, and holds none of the second account's checkpoints.
// Within one session a checkpoint below that session's own mark is still held.
TEST_F(SyncClientTest, TheMarkOfAnotherAccountHoldsNoCheckpointOfTheNext)
{
    auto first = connectAccepting();
    ASSERT_FALSE(HasFatalFailure());
    const QVariantList org{QString::fromUtf8(kOrgA)};
    awaitTask(db.execute("UPDATE organizations SET name = 'Renamed' WHERE id = ?", org));
    ASSERT_EVENTUALLY_WITHIN(first->uploaded == 1 && count("SELECT coalesce(target_op, 0) AS n FROM ks_local") > 0, 10000);
    // The first account has uploaded 400 times by the end of its session.
    awaitTask(db.writeRaw([](syncdb::Connection &c) { c.exec("UPDATE ks_local SET target_op = 400 WHERE id = 1"); }));
    client.disconnect();

    auto second = std::make_shared<AcceptingConnector>();
    second->endpoint = connector->endpoint;
    second->token = QString::fromStdString(syncToken(login("cashier@test.kavelo"), kOrgA));
    second->server = server.get();
    awaitTask(client.connect(second, params));
    awaitTask(db.execute("UPDATE organizations SET name = 'Sold once' WHERE id = ?", org));
    ASSERT_EVENTUALLY_WITHIN(second->uploaded == 1 && count("SELECT count(*) AS n FROM ps_crud") == 0, 10000);
    // The service's numbers for the second account: a few, far below the first account's 400.
    bool numbered = false;
    const auto markIsTheSecondAccounts = [&] {
        return writeCheckpointsOf(kEmployeeA) > 0 &&
               count("SELECT coalesce(target_op, 0) AS n FROM ks_local") == writeCheckpointsOf(kEmployeeA);
    };
    ASSERT_EVENTUALLY_WITHIN((numbered = numbered || markIsTheSecondAccounts()), 10000);
    EXPECT_LT(writeCheckpointsOf(kEmployeeA), 5);
    EXPECT_TRUE(awaitTask(db.get("SELECT target_owner AS n FROM ks_local")).value("n").toString().endsWith(QString::fromUtf8(kEmployeeA)));
    server->injectRow("organization_storages", Json{{"id", "storage-a2"}, {"organization_id", kOrgA}, {"name", "Back"}});
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-a2'") == 1 &&
                                 db.status().hasSynced.value_or(false) && !db.status().downloading,
                             10000);
    ASSERT_EVENTUALLY(count("SELECT target_op AS n FROM ks_local") == writeCheckpointsOf(kEmployeeA));

    // The second account's own mark above what the service has reached holds its checkpoint.
    awaitTask(db.writeRaw([](syncdb::Connection &c) { c.exec("UPDATE ks_local SET target_op = 50 WHERE id = 1"); }));
    server->injectRow("organization_storages", Json{{"id", "storage-a3"}, {"organization_id", kOrgA}, {"name", "Side"}});
    ASSERT_EVENTUALLY_WITHIN(count("SELECT count(*) AS n FROM ks_oplog WHERE row_id = 'storage-a3'") == 1 && db.status().downloadProgress &&
                                 db.status().downloadProgress->downloadedOperations ==
                                     db.status().downloadProgress->totalOperations,
                             10000);
    // The checkpoint's end comes after its rows; the next keep-alive's prefetch shows it was handled.
    const int fetched = second->fetches;
    client.prefetchBelowSeconds = std::numeric_limits<int>::max();
    ASSERT_EVENTUALLY(second->fetches > fetched);
    EXPECT_EQ(count("SELECT count(*) AS n FROM organization_storages WHERE id = 'storage-a3'"), 0);
}

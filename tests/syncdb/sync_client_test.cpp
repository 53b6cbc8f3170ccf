#include "support/eventually.h"
#include "standin/standin_fixture.h"
#include "support/await_task.h"

#include <syncdb/sync_client.h>

#include <QTest>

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

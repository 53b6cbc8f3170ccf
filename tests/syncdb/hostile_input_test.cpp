// Broken or hostile input from the sync service and on disk: no crash, no stall, an honest status.

#include "support/eventually.h"
#include "support/scripted_http_server.h"
#include "syncdb_fixture.h"

#include <syncdb/json_text.h>
#include <syncdb/owned_wait.h>
#include <syncdb/sync_client.h>

#include <QFile>
#include <QTest>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace syncdb_test;
using json = nlohmann::ordered_json;

namespace {

// For depth 3 this gives [[[]]]: valid JSON whose innermost array is empty. A depth of 0 gives an
// empty text, which is not JSON.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

TEST(JsonNestingLimit, RefusesTextNestedPastTheLimit)
{
    const int limit = syncdb::maxJsonDepth;
    // An object counts as a level just as an array does. Around nested(limit - 1) it makes exactly
    // limit levels and is read; around nested(limit) it makes limit + 1 and is refused.
    const struct {
        QByteArray text;
        bool read;
    } cases[] = {
        {nested(limit), true},
        {nested(limit + 1), false},
        {"{\"a\":" + nested(limit - 1) + "}", true},
        {"{\"a\":" + nested(limit) + "}", false},
        {nested(15000), false},
        // Brackets inside strings are text, escaped quotes do not end the string.
        {"[\"" + QByteArray(1000, '[') + "\"]", true},
        {"[\"\\\"" + QByteArray(1000, '{') + "\"]", true},
        {"{\"a\": 1", false},
        {"", false},
    };
    // The message shows the first 40 bytes only, since the longest case, nested(15000), is 30,000
    // bytes.
    for (const auto &c : cases)
        EXPECT_EQ(syncdb::parseJson(c.text).has_value(), c.read) << c.text.left(40).toStdString();
}

TEST_F(DatabaseTest, DatabaseFilesAreOwnerOnly)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // QFile::permissions also reports flags for the current user (ReadUser, WriteUser). The mask
    // drops them, so the comparison sees owner, group and others alone.
    const QFileDevice::Permissions all = ownerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The write comes first so that SQLite's -wal and -shm files exist beside the database. A
    // missing file would fail the check below too, as it reports no permissions at all.
    await(db->execute(QStringLiteral("INSERT INTO items(id, name) VALUES ('a', 'x')")));
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        EXPECT_EQ(QFile::permissions(file) & all, ownerOnly) << file.toStdString();

    // A file of an older version, readable by all, is narrowed when it is opened.
    await(db->close());
    // The file is widened while the database is closed, so the narrowing checked below can only
    // come from the open that follows.
    QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    db = std::make_unique<syncdb::Database>();
    const syncdb::Schema schema = smallSchema();
    await(db->open(path, kKey, schema));
    EXPECT_EQ(QFile::permissions(path) & all, ownerOnly);
}

// A stream that sends its lines and then stays open without a byte more, until the test ends.
class SilentStreamServer {
public:
    explicit SilentStreamServer(std::string lines) : lines_(std::move(lines))
    {
        // Runs on the server's own threads, once per stream request, so a reconnecting client
        // raises the count again.
        server_.Post("/sync/stream", [this](const httplib::Request &, httplib::Response &res) {
            ++streams_;
            // httplib calls the provider again and again while it returns true, with offset as the
            // number of bytes sent so far. The lines go out on the first call alone. They must not
            // be empty, because offset leaves 0 only once something has been written.
            res.set_chunked_content_provider("application/x-ndjson", [this](size_t offset, httplib::DataSink &sink) {
                if (offset == 0)
                    return sink.write(lines_.data(), lines_.size());
                std::unique_lock lock(mutex_);
                // Returning true without writing keeps the response open and silent. The wait
                // keeps the repeated calls from spinning, and the destructor's notify cuts it
                // short.
                stopped_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
                return !stopping_;
            });
        });
        // The port is bound before the thread starts, so url() is right as soon as the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~SilentStreamServer()
    {
        {
            // The flag is set under the mutex the provider waits with. Otherwise the notify could
            // fall between the provider's check and its sleep, and be missed.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        server_.stop();
        // The thread uses the members, so it must end before they are destroyed; destroying a
        // std::thread that is still joinable would also terminate the program.
        thread_.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    int streams() const { return streams_; }

private:
    std::string lines_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Atomic because the server's threads count while the test's thread polls it.
    std::atomic<int> streams_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

class FixedConnector : public syncdb::SyncConnector {
public:
    explicit FixedConnector(QString endpoint) : endpoint_(std::move(endpoint)) {}
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint_, QStringLiteral("t")};
    }
    // Leaves the upload queue alone, which is enough here: the tests that use this connector make
    // no local edits.
    QCoro::Task<void> uploadData(syncdb::Database &) override { co_return; }

private:
    QString endpoint_;
};

// The checksum is whatever the caller says; nothing is computed from the data. Tests choose values
// that add up to the checkpoint's, such as 1 and 2 for a checkpoint checksum of 3.
json put(int opId, const std::string &id, json data, quint32 checksum)
{
    return json{{"op_id", std::to_string(opId)}, {"op", "PUT"}, {"object_type", "items"}, {"object_id", id},
                {"data", std::move(data)}, {"checksum", checksum}};
}

// dump() without an indent writes no line breaks and escapes those inside strings, so the added
// one is the only one and ends the line.
std::string line(const json &j)
{
    return j.dump() + "\n";
}

// The checkpoint names one bucket, the same one that dataLine fills and bucketCount looks up. The
// count and checksum must match the operations sent for it, or the checkpoint fails for that
// reason instead of the one under test.
std::string checkpointLine(qint64 lastOpId, quint32 checksum, qint64 count)
{
    return line(json{{"checkpoint",
                      {{"last_op_id", std::to_string(lastOpId)},
                       {"write_checkpoint", nullptr},
                       {"buckets", json::array({{{"bucket", "org:1"}, {"priority", 2}, {"checksum", checksum}, {"count", count}}})}}}});
}

// The after and next_after fields stay "0" whatever operations are passed.
std::string dataLine(std::vector<json> ops)
{
    return line(json{{"data", {{"bucket", "org:1"}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", ops}}}});
}

std::string completeLine(qint64 lastOpId)
{
    return line(json{{"checkpoint_complete", {{"last_op_id", std::to_string(lastOpId)}}}});
}

class HostileStreamTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        client = std::make_unique<syncdb::SyncClient>(db.get());
        // One minute keeps a retry out of the test's run, so the status seen is the one the first
        // stream left. Tests that need the retry lower it.
        client->retryDelayMs = 60000;
        // Statuses are recorded because a passing one, such as an error followed by a successful
        // retry, may no longer be in db->status() when the test looks.
        QObject::connect(db.get(), &syncdb::Database::statusChanged, &context,
                         [this](const syncdb::SyncStatus &s) { seen.push_back(s); });
    }
    void TearDown() override
    {
        // The client was given a plain pointer to the database, so it is disconnected and
        // destroyed before the base fixture's teardown.
        client->disconnect();
        client.reset();
        DatabaseTest::TearDown();
    }
    void connectTo(const QString &endpoint)
    {
        try {
            await(client->connect(std::make_shared<FixedConnector>(endpoint), QVariantMap{{"organization_id", "1"}}));
        } catch (const std::exception &) {
            // A stream that ended at once fails the connect; the status tells the rest.
        }
    }
    std::optional<QString> error() const { return db->status().downloadError; }
    // Returns -1 when the bucket has no row, which tells "never staged" apart from a row with a
    // count of 0.
    qint64 bucketCount()
    {
        const auto row = await(db->getOptional(QStringLiteral("SELECT count FROM ks_buckets WHERE name = 'org:1'")));
        return row ? row->value("count").toLongLong() : -1;
    }
    // The status has stayed the same for a while (no late change undoes what the stream's end set).
    void settle() { QTest::qWait(150 * kaveloTimeScale()); }

    ScriptedHttpServer server;
    std::unique_ptr<syncdb::SyncClient> client;
    QObject context;
    std::vector<syncdb::SyncStatus> seen;
};

} // namespace

// Gives its credentials a turn of the event loop after it is asked.
class LateConnector : public FixedConnector {
public:
    using FixedConnector::FixedConnector;
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        // Suspends even with a delay of 0, so connect() returns to its caller unfinished. Without
        // it the credentials would be ready within the call itself.
        co_await sleepWhileAlive(nullptr, 0);
        co_return co_await FixedConnector::fetchCredentials();
    }
};

TEST_F(DatabaseTest, AClientDestroyedWhileItsConnectWaitsEndsTheConnectWithoutTouchingIt)
{
    // As when the application closes the database and drops its sync client while the client's
    // first connect still waits for credentials.
    auto client = std::make_unique<syncdb::SyncClient>(db.get());
    QCoro::Task<void> connecting = client->connect(std::make_shared<LateConnector>(QStringLiteral("http://127.0.0.1:9")),
                                                   QVariantMap{{"organization_id", "1"}});
    // The connect has already started, as a QCoro task runs up to its first suspension when
    // called. The client goes before the event loop turns again; the await below then resumes the
    // connect with its client gone.
    client.reset();
    EXPECT_NO_THROW(await(std::move(connecting)));
}

TEST_F(HostileStreamTest, DeeplyNestedOperationDataFailsItsCheckpointWithoutACrash)
{
    // The row's data nested 15,000 deep (30 KB): staged on the writer's thread.
    const std::string deep = "{\"data\":{\"bucket\":\"org:1\",\"after\":\"0\",\"next_after\":\"2\",\"has_more\":false,"
                             "\"data\":[{\"op_id\":\"2\",\"op\":\"PUT\",\"object_type\":\"items\",\"object_id\":\"b\","
                             "\"checksum\":2,\"data\":{\"name\":" +
                             nested(15000).toStdString() + "}}]}}\n";
    // The totals are right: two operations with checksums 1 and 2, against a count of 2 and a
    // checksum of 3. The nesting alone can make this checkpoint fail.
    server.script("/sync/stream", ScriptedHttpServer::Answer(200,
                                                             checkpointLine(2, 3, 2) + dataLine({put(1, "a", {{"name", "A"}}, 1)}) +
                                                                 deep + completeLine(2),
                                                             "application/x-ndjson"));
    client->retryDelayMs = 50;
    connectTo(server.baseUrl(QString()));
    // Failed as a checksum would: the bucket starts again from nothing and is fetched again.
    ASSERT_EVENTUALLY(server.count("/sync/stream") >= 2);
    // Row "a" arrived intact in the same checkpoint, yet it must be absent too: a checkpoint is
    // applied whole or not at all.
    EXPECT_EQ(count(QStringLiteral("items")), 0); // nothing applied
    EXPECT_FALSE(db->status().hasSynced.value_or(false));
    const auto second = json::parse(server.requests().at(1).body);
    // A bucket still listed here would ask to go on from a stored position; an empty list asks for
    // everything from the start.
    EXPECT_TRUE(second["buckets"].empty()) << second.dump();
    bool mismatch = false;
    for (const auto &s : seen)
        mismatch = mismatch || s.downloadError == QStringLiteral("Checksum mismatch");
    EXPECT_TRUE(mismatch);
}

TEST_F(HostileStreamTest, DeeplyNestedControlLineDropsTheStream)
{
    // The nesting sits in the checkpoint line itself, not in a row's data, so there is no
    // checkpoint for the following lines to belong to.
    const std::string deepCheckpoint = "{\"checkpoint\":{\"last_op_id\":\"1\",\"buckets\":" + nested(15000).toStdString() + "}}\n";
    server.script("/sync/stream", ScriptedHttpServer::Answer(200, deepCheckpoint + dataLine({put(1, "a", {{"name", "A"}}, 1)}) +
                                                                      completeLine(1),
                                                             "application/x-ndjson"));
    connectTo(server.baseUrl(QString()));
    ASSERT_EVENTUALLY(error() == QStringLiteral("A line of the sync stream could not be read"));
    // The valid lines after the bad one came in the same answer. Checking again after a pause
    // shows that they did not clear the error or restore the connection.
    settle();
    EXPECT_FALSE(db->status().connected);
    EXPECT_EQ(error(), QStringLiteral("A line of the sync stream could not be read"));
    EXPECT_EQ(count(QStringLiteral("items")), 0);
    EXPECT_EQ(bucketCount(), -1); // the lines after it were not staged
}

TEST_F(HostileStreamTest, ShortStreamEndsDisconnected)
{
    // Headers, one line and the end arrive together.
    server.script("/sync/stream", ScriptedHttpServer::Answer(200, line(json{{"token_expires_in", 600}}), "application/x-ndjson"));
    connectTo(server.baseUrl(QString()));
    ASSERT_EVENTUALLY(error().has_value());
    settle();
    EXPECT_FALSE(db->status().connected);
    EXPECT_FALSE(db->status().connecting);
    EXPECT_EQ(error(), QStringLiteral("Sync stream ended"));
    // Every status after the end says so.
    bool ended = false;
    // Statuses before the first "Sync stream ended" may be connected; from then on, one without
    // that message must not be.
    for (const auto &s : seen) {
        if (s.downloadError == QStringLiteral("Sync stream ended")) {
            ended = true;
        } else if (ended) {
            EXPECT_FALSE(s.connected);
        }
    }
    // Without this check the loop would pass even if the message never came.
    EXPECT_TRUE(ended);
}

TEST_F(HostileStreamTest, LineWithoutEndIsCappedAndTheStreamRetried)
{
    // The cap is 1 MiB and the unended line below is 4 MiB, so it is passed well before the stream
    // ends.
    client->maxLineBytes = 1 << 20;
    client->retryDelayMs = 50;
    server.script("/sync/stream", ScriptedHttpServer::Answer(200, checkpointLine(1, 1, 1) + std::string(4 << 20, 'x'),
                                                             "application/x-ndjson"));
    // Answers the requests after the scripted one with a complete checkpoint: one operation,
    // checksum 1, count 1.
    server.setDefault(ScriptedHttpServer::Answer(200, checkpointLine(1, 1, 1) + dataLine({put(1, "a", {{"name", "A"}}, 1)}) +
                                                           completeLine(1),
                                                 "application/x-ndjson"));
    connectTo(server.baseUrl(QString()));
    ASSERT_EVENTUALLY(count(QStringLiteral("items")) == 1); // the retry syncs
    bool capped = false;
    for (const auto &s : seen)
        capped = capped || s.downloadError == QStringLiteral("A line of the sync stream is too long");
    EXPECT_TRUE(capped);
}

TEST_F(HostileStreamTest, SilentStreamIsDroppedAndReconnected)
{
    // Being local, the server is destroyed before TearDown disconnects the client, so its
    // destructor has to end a stream that may still be open.
    SilentStreamServer silent(checkpointLine(1, 1, 1));
    // The server's provider wakes every 200 ms but writes nothing, so no byte arrives to restart
    // this 300 ms limit.
    client->stallTimeoutMs = 300;
    client->retryDelayMs = 100;
    connectTo(silent.url());
    EXPECT_TRUE(db->status().connected);
    ASSERT_EVENTUALLY(silent.streams() >= 2);
    // One single status must carry the message and be neither connected nor downloading; the three
    // spread over several statuses would not count.
    bool dropped = false;
    for (const auto &s : seen)
        dropped = dropped || (s.downloadError == QStringLiteral("The sync stream sent nothing for too long") &&
                              !s.connected && !s.downloading);
    EXPECT_TRUE(dropped);
}

TEST_F(HostileStreamTest, ReconnectAfterADropResumesFromTheLastAppliedCheckpoint)
{
    // Many lines, the end of the stream before the checkpoint completes, and a retry at once: the
    // unfinished checkpoint is dropped whole, the next stream asks from the last applied checkpoint
    // (here none), and the checkpoint sent again holds, with no bucket reset.
    const int lines = 300;
    std::string data;
    // Each operation has a line and a row of its own, r1 to r300. With a checksum of 1 each they
    // add up to 300, the value the checkpoint gives.
    for (int i = 1; i <= lines; ++i)
        data += dataLine({put(i, "r" + std::to_string(i), {{"name", "x"}}, 1)});
    // No completeLine here: all the rows arrive, but the stream ends before the checkpoint may be
    // applied.
    server.script("/sync/stream", ScriptedHttpServer::Answer(200, checkpointLine(lines, quint32(lines), lines) + data,
                                                             "application/x-ndjson"));
    server.setDefault(ScriptedHttpServer::Answer(200, checkpointLine(lines, quint32(lines), lines) + data + completeLine(lines),
                                                 "application/x-ndjson"));
    // With no delay the next stream can begin while lines of the first are still being worked
    // through.
    client->retryDelayMs = 0;
    connectTo(server.baseUrl(QString()));
    ASSERT_EVENTUALLY_WITHIN(count(QStringLiteral("items")) == lines, 15000);
    const auto second = json::parse(server.requests().at(1).body);
    // An empty list passes as well: a bucket may be missing from the request or listed from "0",
    // but not from a position within the dropped checkpoint.
    for (const auto &bucket : second["buckets"])
        EXPECT_EQ(bucket["after"], "0") << second.dump();
    // A status without an error passes, since an empty optional is unequal to any string.
    for (const auto &s : seen)
        EXPECT_NE(s.downloadError, QStringLiteral("Checksum mismatch"));
}

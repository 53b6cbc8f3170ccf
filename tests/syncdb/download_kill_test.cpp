#include "standin/standin_fixture.h"
#include "support/await_task.h"

#include <syncdb/sync_client.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>

using namespace standin_test;

namespace {

const QString kDbKey = QStringLiteral("00112233445566778899aabbccddeeff");
constexpr const char *kChildSyncing = "download kill child: syncing";
constexpr const char *kChildDownloading = "download kill child: downloading";

class Connector : public syncdb::SyncConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint, token};
    }
    QCoro::Task<void> uploadData(syncdb::Database &db) override
    {
        auto next = co_await db.getNextCrudTransaction();
        if (next)
            co_await next->complete();
    }
    QString endpoint;
    QString token;
};

// Syncs the file at path to the end of the first checkpoint (true) or until the time is up; with
// untilTimeUp, on past the checkpoint until the time is up (a child that only a kill ends), saying on
// its output when a download has first received operations.
bool syncOnce(const QString &path, const QString &endpoint, const QString &token, int waitMs, bool untilTimeUp = false)
{
    syncdb::Database db;
    awaitTask(db.open(path, kDbKey, syncdb::kaveloSchema()));
    bool synced = false;
    {
        syncdb::SyncClient client(&db);
        auto connector = std::make_shared<Connector>();
        connector->endpoint = endpoint;
        connector->token = token;
        awaitTask(client.connect(connector, {{"organization_id", QString::fromUtf8(kOrgA)}}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        bool saidDownloading = false;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const syncdb::SyncStatus status = db.status();
            if (untilTimeUp && !saidDownloading && status.downloading && status.downloadProgress &&
                status.downloadProgress->downloadedOperations > 0) {
                saidDownloading = true;
                std::printf("%s\n", kChildDownloading);
                std::fflush(stdout);
            }
            if (db.status().hasSynced.value_or(false) && !db.status().downloading) {
                synced = true;
                if (!untilTimeUp)
                    break;
            }
        }
        client.disconnect();
    }
    awaitTask(db.close());
    return synced;
}

// Every synced row of the file, as text with its value types.
QStringList contents(const QString &path)
{
    syncdb::Database db;
    awaitTask(db.open(path, kDbKey, syncdb::kaveloSchema()));
    QStringList out;
    for (const syncdb::Table &t : syncdb::kaveloSchema()) {
        if (t.localOnly)
            continue;
        QStringList cols{QStringLiteral("quote(id)")};
        for (const syncdb::Column &c : t.columns)
            cols << QStringLiteral("quote(\"%1\")").arg(QString::fromUtf8(c.name));
        const QString sql = QStringLiteral("SELECT '%1|' || %2 AS r FROM \"%1\" ORDER BY id")
                                .arg(QString::fromUtf8(t.name), cols.join(QStringLiteral(" || '|' || ")));
        for (const auto &r : awaitTask(db.getAll(sql)))
            out << r.value("r").toString();
    }
    awaitTask(db.close());
    return out;
}

// One row of the file (each opening derives the file's key, which a busy machine makes slow: a check
// that needs several figures reads them in one statement).
syncdb::Row rowIn(const QString &path, const char *sql)
{
    syncdb::Database db;
    awaitTask(db.open(path, kDbKey, syncdb::kaveloSchema()));
    const syncdb::Row row = awaitTask(db.get(QString::fromUtf8(sql)));
    awaitTask(db.close());
    return row;
}

qint64 countIn(const QString &path, const char *sql)
{
    return rowIn(path, sql).value("n").toLongLong();
}

class DownloadKillTest : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A catalogue large enough for a first download of many data lines.
        standin::Options o = seededOptions(dir);
        Json s = twoPharmacySeed();
        s["catalogue"]["products"] = kProducts;
        std::ofstream(o.seedFile) << s.dump();
        o.keepAliveSeconds = 1;
        o.streamBatchSize = 100;
        server = std::make_unique<standin::Server>(o);
        server->start();
        endpoint = QString::fromStdString(server->syncUrl());
        token = QString::fromStdString(syncToken(login("a@test.kavelo"), kOrgA));
    }
    static constexpr int kProducts = 1500;
    QString endpoint;
    QString token;
};

} // namespace

// Run in a child process by the test below: syncs until it is killed (it never ends by itself).
TEST(DownloadKillChild, DISABLED_SyncsUntilKilled)
{
    const QString path = qEnvironmentVariable("KAVELO_KILL_DB");
    ASSERT_FALSE(path.isEmpty());
    // The parent waits for this line: the child ran and starts its sync.
    std::printf("%s\n", kChildSyncing);
    std::fflush(stdout);
    syncOnce(path, qEnvironmentVariable("KAVELO_KILL_ENDPOINT"), qEnvironmentVariable("KAVELO_KILL_TOKEN"), 600000, true);
}

// A process killed at random points of staging and applying leaves the last applied checkpoint
// whole; syncing again afterwards gives exactly the rows of a clean sync.
TEST_F(DownloadKillTest, KilledDownloadsResumeWithoutDuplicateOrMissingRows)
{
    const QString first = dir.filePath("first.db");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(syncOnce(first, endpoint, token, 60000));
    const qint64 firstMs = timer.elapsed();
    const qint64 products = countIn(first, "SELECT count(*) AS n FROM products");
    ASSERT_GE(products, kProducts);
    QStringList ids;
    {
        syncdb::Database db;
        awaitTask(db.open(first, kDbKey, syncdb::kaveloSchema()));
        for (const auto &r : awaitTask(db.getAll("SELECT id FROM products ORDER BY id LIMIT 40")))
            ids << r.value("id").toString();
        awaitTask(db.close());
    }

    const QString path = dir.filePath("killed.db");
    // The runs killed inside the first download: it had received operations (the child said so), and
    // none of its rows are there after the kill. (A first download writes its rows straight into one
    // transaction, which the kill rolls back; a download held behind local changes stages them first.)
    int killedMidway = 0;
    bool downloaded = false; // a run before has finished the first download
    for (int run = 0; run < 12; ++run) {
        // The first runs are killed inside the first download; later ones inside incremental
        // checkpoints: the server renames products before them.
        if (run >= 8) {
            for (const QString &id : ids) {
                Json row = server->row("products", id.toStdString());
                row["name"] = "Renamed in run " + std::to_string(run);
                server->injectRow("products", row);
            }
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KAVELO_KILL_DB", path);
        env.insert("KAVELO_KILL_ENDPOINT", endpoint);
        env.insert("KAVELO_KILL_TOKEN", token);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=DownloadKillChild.DISABLED_SyncsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The child ran the sync (not a filter that names no case, nor a start that failed). The first
        // runs are killed within moments of the download's first operations (until one of them has
        // finished the download); the next ones at points spread over the length of a whole first
        // download; the last ones within 400 ms of their start.
        const bool atTheDownload = run < 4;
        QByteArray said;
        QElapsedTimer started;
        started.start();
        const auto waitToSay = [&](const char *line) {
            while (!said.contains(line) && child.state() == QProcess::Running && started.elapsed() < 60000) {
                child.waitForReadyRead(5);
                said += child.readAllStandardOutput();
            }
            return said.contains(line);
        };
        ASSERT_TRUE(waitToSay(kChildSyncing)) << "run " << run << ": the child never started its sync: " << said.toStdString();
        if (atTheDownload && !downloaded)
            ASSERT_TRUE(waitToSay(kChildDownloading)) << "run " << run << ": the child's download never started: " << said.toStdString();
        const int killAtMs = atTheDownload ? 0 : run < 8 ? int(firstMs * (2 * run - 7) / 8) : 0;
        QThread::msleep(killAtMs + QRandomGenerator::global()->bounded(atTheDownload ? 40 : run < 8 ? 50 : 400));
        ASSERT_EQ(child.state(), QProcess::Running) << "run " << run << ": the child ended before the kill";
        child.kill(); // SIGKILL, inside the download or after it
        child.waitForFinished(10000);
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "run " << run;
        said += child.readAllStandardOutput();

        // The catalogue is there whole or not at all; a renamed batch whole or not at all.
        const syncdb::Row counts = rowIn(path, "SELECT count(*) AS have, count(DISTINCT CASE WHEN name LIKE 'Renamed in run %' THEN name END) AS names, "
                                               "count(CASE WHEN name LIKE 'Renamed in run %' THEN 1 END) AS renamed FROM products");
        const qint64 have = counts.value("have").toLongLong();
        EXPECT_TRUE(have == 0 || have == products) << "run " << run << ": " << have << " of " << products;
        killedMidway += !downloaded && have == 0 && said.contains(kChildDownloading) ? 1 : 0;
        downloaded = downloaded || have == products;
        const qint64 names = counts.value("names").toLongLong();
        const qint64 renamed = counts.value("renamed").toLongLong();
        EXPECT_LE(names, 1) << "run " << run;
        EXPECT_TRUE(renamed == 0 || renamed == ids.size()) << "run " << run << ": " << renamed << " renamed";
    }
    RecordProperty("killed_inside_the_first_download", killedMidway);
    // At least one kill fell inside the first download: else no run tested what a kill leaves there.
    EXPECT_GE(killedMidway, 1) << "no kill fell inside the first download (a whole download took " << firstMs << " ms)";
    ASSERT_TRUE(syncOnce(path, endpoint, token, 60000));
    const QString clean = dir.filePath("clean.db");
    ASSERT_TRUE(syncOnce(clean, endpoint, token, 60000));
    const QStringList resumed = contents(path);
    const QStringList reference = contents(clean);
    ASSERT_EQ(resumed.size(), reference.size());
    EXPECT_EQ(resumed, reference);
    EXPECT_EQ(countIn(path, "SELECT count(*) AS n FROM ks_oplog"), 0);
    EXPECT_EQ(countIn(path, "SELECT count(*) AS n FROM products WHERE name = 'Renamed in run 11'"), qint64(ids.size()));
}

#include "syncdb_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>

using namespace syncdb_test;

namespace {
constexpr int kRowsPerTransaction = 5;
}

// Run in a child process by the test below: writes transactions until it is killed, reporting
// each one after its commit.
TEST(CrashChild, DISABLED_WritesUntilKilled)
{
    const QString path = qEnvironmentVariable("KAVELO_CRASH_DB");
    ASSERT_FALSE(path.isEmpty());
    syncdb::Database db;
    const syncdb::Schema schema = smallSchema();
    await(db.open(path, kKey, schema));
    for (int n = 1;; ++n) {
        await(db.writeTransaction([n](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            for (int i = 0; i < kRowsPerTransaction; ++i) {
                const QVariantList params{QStringLiteral("tx%1").arg(n)};
                co_await tx.execute("INSERT INTO notes(id, body) VALUES (uuid(), ?)", params);
            }
        }));
        std::printf("committed %d\n", n);
        std::fflush(stdout);
    }
}

TEST_F(DatabaseTest, KilledWriterLeavesOnlyWholeTransactions)
{
    await(db->close());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KAVELO_CRASH_DB", path);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=CrashChild.DISABLED_WritesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    int reported = 0;
    const QRegularExpression line("committed (\\d+)\n");
    while (reported < 40 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
        auto it = line.globalMatch(QString::fromUtf8(out));
        while (it.hasNext())
            reported = std::max(reported, it.next().captured(1).toInt());
    }
    ASSERT_GE(reported, 40) << out.toStdString();
    child.kill(); // SIGKILL, in the middle of a transaction more often than not
    child.waitForFinished(10000);

    await(db->open(path, kKey, smallSchema()));
    const auto groups = await(db->getAll("SELECT body, count(*) AS n FROM notes GROUP BY body"));
    QSet<int> present;
    for (const auto &g : groups) {
        EXPECT_EQ(g.value("n").toInt(), kRowsPerTransaction) << g.value("body").toString().toStdString();
        present.insert(g.value("body").toString().mid(2).toInt());
    }
    for (int n = 1; n <= reported; ++n)
        EXPECT_TRUE(present.contains(n)) << "reported transaction " << n << " lost";
    // The queue holds the same whole transactions.
    const auto queued = await(db->getAll("SELECT tx_id, count(*) AS n FROM ps_crud GROUP BY tx_id"));
    EXPECT_EQ(queued.size(), groups.size());
    for (const auto &q : queued)
        EXPECT_EQ(q.value("n").toInt(), kRowsPerTransaction);
}

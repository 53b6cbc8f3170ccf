/*
 * Checks that a process killed in the middle of its writes leaves a database of whole
 * transactions. The second test starts the first one in a child process, passes it the path of the
 * database in an environment variable and opens the same file once the child is gone. What the
 * child prints after each commit tells the parent which transactions must be found.
 */
#include "syncdb_fixture.h"
#include "support/killed_child.h"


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
        // Left in the stdio buffer, the line would be lost with the process.
        std::fflush(stdout);
    }
}

TEST_F(DatabaseTest, KilledWriterLeavesOnlyWholeTransactions)
{
    await(db->close());
    const KilledChild child = runChildUntilKilled("CrashChild.DISABLED_WritesUntilKilled", {{"KAVELO_CRASH_DB", path}}, 40);
    ASSERT_TRUE(child.started);
    const int reported = child.reported;
    ASSERT_GE(reported, 40) << child.output.toStdString();

    await(db->open(path, kKey, smallSchema()));
    const auto groups = await(db->getAll("SELECT body, count(*) AS n FROM notes GROUP BY body"));
    QSet<int> present;
    for (const auto &g : groups) {
        EXPECT_EQ(g.value("n").toInt(), kRowsPerTransaction) << g.value("body").toString().toStdString();
        // Drops the two letters of the body: "tx12" gives 12.
        present.insert(g.value("body").toString().mid(2).toInt());
    }
    // The child may die between a commit and its report, so more transactions than the reported
    // ones may be present.
    for (int n = 1; n <= reported; ++n)
        EXPECT_TRUE(present.contains(n)) << "reported transaction " << n << " lost";
    // The queue holds the same whole transactions.
    const auto queued = await(db->getAll("SELECT tx_id, count(*) AS n FROM ps_crud GROUP BY tx_id"));
    EXPECT_EQ(queued.size(), groups.size());
    for (const auto &q : queued)
        EXPECT_EQ(q.value("n").toInt(), kRowsPerTransaction);
}

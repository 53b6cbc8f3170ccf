#include "bindings/registry.h"
#include "core/api_helper/cancel_token.h"
#include "core/cache/cache_controller.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/background_upload_drain.h"
#include "services/upload/drain_lock_file.h"
#include "services/upload/pending_upload_watchdog.h"
#include "core/cache/app_storage.h"
#include "core/utils/app_flags.h"
#include "core/utils/clock.h"
#include "support/eventually.h"

#include <QFile>
#include <QTimer>
#include "upload_fixture.h"

using namespace standin_test;

namespace {

// Holds one PATCH on a customer of organisation A. The id is the sole part a caller can vary.
SidelinedBatch parked(const QString &id)
{
    SidelinedBatch b;
    b.id = id;
    b.ops.append(SidelinedOperation{"customers", "PATCH", "c", QVariantMap{{"nickname", "x"}}, std::nullopt, std::nullopt});
    b.organizationId = kOrgA;
    b.attempts = 1;
    return b;
}

} // namespace

// Adds to the upload fixture what a teardown touches besides the database: a registry holding the
// parked batches, and a connector.
class TeardownTest : public UploadTest {
protected:
    void SetUp() override
    {
        // Runs first because it opens the database and installs the session hooks that the
        // services below work with.
        UploadTest::SetUp();
        registry.lazy<SidelinedUploadsService>([](Registry &) { return std::make_unique<SidelinedUploadsService>(); });
        // Installed before the service is initialised, so a lookup through the installed registry
        // during init already finds this one.
        Registry::install(&registry);
        awaitTask(registry.get<SidelinedUploadsService>().init());
        PowerSyncManager::connector = std::make_shared<KaveloPowerSyncConnector>();
        PowerSyncManager::teardownStepLimitMs = 2000;
    }
    void TearDown() override
    {
        // The registry is a member of the fixture, so the installed pointer has to be cleared
        // before the object dies, or it would dangle into the next case.
        Registry::install(nullptr);
        PowerSyncManager::connector.reset();
        // These statics outlive the case. A token or a preserve request left behind by a failed
        // expectation would change how the next case drains or tears down.
        PowerSyncManager::activeUploadCancelToken.reset();
        PowerSyncManager::preserveQueueOnTeardown = false;
        UploadTest::TearDown();
    }
    // Empty when the key is absent, which is how the cases tell a cleared owner from a recorded
    // one.
    std::optional<QString> owner() { return CacheController().getString(CacheKeys::preservedQueueOwnerId); }
    // Counts the rows themselves, while pending() counts the queued writes, so a case can show
    // that one survives without the other.
    int customers() { return awaitTask(db.get("SELECT COUNT(*) AS n FROM customers")).value("n").toInt(); }
    SidelinedUploadsService &sidelined() { return registry.get<SidelinedUploadsService>(); }
    // A watchdog over the connected database whose ticks the case drives by hand, counting its reconnects.
    void driveByHand(PendingUploadWatchdog &watchdog, int &reconnects)
    {
        // The decision table answers reset for a disconnected sync, so ticks would not add up to a
        // flush without this status.
        syncdb::SyncStatus status;
        status.connected = true;
        db.setStatus(status);
        watchdog.databaseReady = [] { return true; };
        // The counter is captured by reference and must be alive whenever a tick may reconnect.
        // The co_return makes the lambda a coroutine that completes at once.
        watchdog.reconnect = [&reconnects]() -> QCoro::Task<void> {
            ++reconnects;
            co_return;
        };
        // One hour, far longer than a case runs, so the timer adds no tick of its own to those
        // called by hand.
        watchdog.tickIntervalMs = 3600 * 1000;
    }

    Registry registry;
};

TEST_F(TeardownTest, SignOutKeepsSyncedRowsClearsTheQueueAndNamesTheOwner)
{
    insertCustomers("t-", 12);
    awaitTask(sidelined().addBatch(parked("batch|1")));
    awaitTask(PowerSyncManager::clearOrgScopedDataKeepingGeneral());
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(customers(), 12);
    // No owner was passed, and the recorded id is the user the fixture has signed in. It is
    // recorded even though the queue was emptied.
    EXPECT_EQ(owner(), QString(kManagerA));
    EXPECT_EQ(sidelined().getAll().size(), 1); // parked batches are left untouched
    EXPECT_FALSE(PowerSyncManager::isInitializedNotifier().get());
}

TEST_F(TeardownTest, ForcedEndPreservesTheQueueOnce)
{
    insertCustomers("f-", 3);
    PowerSyncManager::preserveQueueOnTeardown = true;
    // The id passed here is recorded in place of the signed-in user.
    awaitTask(PowerSyncManager::clearOrgScopedDataKeepingGeneral(QString("owner-7")));
    EXPECT_EQ(pending(), 3);
    // The teardown consumes the request. If it stayed set, a later ordinary sign-out would keep
    // its queue too.
    EXPECT_FALSE(PowerSyncManager::preserveQueueOnTeardown);
    EXPECT_EQ(owner(), QString("owner-7"));

    // A forced end with no database open does not carry the request over to the next teardown.
    const auto openDatabase = UploadSession::database;
    // Swaps just the session hook. The fixture's database stays open, so the three writes
    // preserved above remain in it.
    UploadSession::database = [] { return static_cast<syncdb::Database *>(nullptr); };
    PowerSyncManager::preserveQueueOnTeardown = true;
    awaitTask(PowerSyncManager::clearOrgScopedDataKeepingGeneral(QString("owner-7")));
    EXPECT_FALSE(PowerSyncManager::preserveQueueOnTeardown);
    UploadSession::database = openDatabase;
    insertCustomers("g-", 2);
    // Five writes are queued by now, three preserved and two new. An ordinary teardown clears them
    // together, which proves that neither earlier request is still in force.
    awaitTask(PowerSyncManager::clearOrgScopedDataKeepingGeneral());
    EXPECT_EQ(pending(), 0);
}

TEST_F(TeardownTest, PreservedQueueVerdicts)
{
    struct Case {
        std::optional<QString> current;
        std::optional<QString> owner;
        ForeignQueueVerdict verdict;
    };
    // An empty owner counts as none recorded. With an owner but no current user the answer stays
    // open, since that owner may still sign in, and a discard could not be undone.
    for (const Case &c : {Case{QString("a"), std::nullopt, ForeignQueueVerdict::nothingPreserved},
                          Case{QString("a"), QString(""), ForeignQueueVerdict::nothingPreserved},
                          Case{std::nullopt, QString("a"), ForeignQueueVerdict::keepUndecided},
                          Case{QString("a"), QString("a"), ForeignQueueVerdict::keepOwn},
                          Case{QString("b"), QString("a"), ForeignQueueVerdict::discardForeign}})
        EXPECT_EQ(PowerSyncManager::decideForeignQueue(c.current, c.owner), c.verdict);

    CacheController cache;
    insertCustomers("p-", 2);
    awaitTask(sidelined().addBatch(parked("batch|p")));
    // Nobody signed in: everything stays, and so does the key.
    awaitTask(cache.setter(CacheKeys::preservedQueueOwnerId, std::string("someone-else")));
    // The session hook reads this member at each call, so the assignment takes effect without
    // reinstalling anything.
    currentUser.reset();
    awaitTask(PowerSyncManager::discardForeignPreservedQueue());
    EXPECT_EQ(pending(), 2);
    EXPECT_EQ(owner(), QString("someone-else"));
    // The owner signs in again: kept to drain, key cleared.
    currentUser = QString("someone-else");
    awaitTask(PowerSyncManager::discardForeignPreservedQueue());
    EXPECT_EQ(pending(), 2);
    EXPECT_EQ(sidelined().getAll().size(), 1);
    EXPECT_FALSE(owner());
    // Another user signs in: queue and parked batches are discarded, key cleared.
    awaitTask(cache.setter(CacheKeys::preservedQueueOwnerId, std::string("someone-else")));
    currentUser = QString(kManagerA);
    awaitTask(PowerSyncManager::discardForeignPreservedQueue());
    EXPECT_EQ(pending(), 0);
    // The discard drops the other user's unsent writes from the queue but leaves the customer rows
    // in place.
    EXPECT_EQ(customers(), 2);
    EXPECT_TRUE(sidelined().getAll().isEmpty());
    EXPECT_FALSE(owner());
}

TEST_F(TeardownTest, OwnedDrains)
{
    insertCustomers("o-", 4);
    // An upload in flight: the flush does not wait for it.
    PowerSyncManager::activeUploadCancelToken = CancelToken::create();
    EXPECT_FALSE(awaitTask(PowerSyncManager::drainPendingUploadsOnce(30000)));
    PowerSyncManager::activeUploadCancelToken.reset();

    // With the token released the drain runs and yields a result. An empty optional would mean
    // that no drain took place.
    const std::optional<DrainResult> r = awaitTask(PowerSyncManager::drainBeforeTeardown(1000, 30000));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->failed);
    EXPECT_EQ(r->pending, 0);
    // Rows are numbered from 0, so o-3 is the last of the four and shows that the end of the
    // transaction reached the server.
    EXPECT_EQ(server->row("customers", "o-3")["nickname"], "Customer 3");

    // Nothing queued: the backup drain answers at once.
    int progressCalls = 0;
    EXPECT_FALSE(awaitTask(PowerSyncManager::drainForBackup([&](int) { ++progressCalls; }, nullptr)));
    EXPECT_EQ(progressCalls, 0);
}

TEST_F(TeardownTest, BackupDrainStopsWhenNothingLands)
{
    // Shortened so the case gives up quickly: 300 ms without progress leaves room for about 15
    // samples of 20 ms.
    PowerSyncManager::backupSampleMs = 20;
    PowerSyncManager::backupNoProgressMs = 300;
    insertCustomers("b-", 2);
    server->scriptNext("POST", "powersync/upload", {200, "{}", 3000});
    std::vector<int> progress;
    const std::optional<DrainResult> r =
        awaitTask(PowerSyncManager::drainForBackup([&](int n) { progress.push_back(n); }, nullptr));
    // Set back before the ASSERT below, which returns from the case on failure and would leave the
    // short limits to later cases.
    PowerSyncManager::backupSampleMs = 1000;
    PowerSyncManager::backupNoProgressMs = 20000;
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->failed);
    EXPECT_EQ(r->pending, 2);
    // One report despite repeated sampling: an unchanged count is not reported again.
    EXPECT_EQ(progress, (std::vector<int>{2}));
    // The abandoned attempt must release the token, or later drains would take it for an upload
    // still in flight.
    EXPECT_FALSE(PowerSyncManager::activeUploadCancelToken);
}

TEST_F(TeardownTest, WatchdogTickFlushesAStalledQueueAndStaysSilentDuringTeardown)
{
    insertCustomers("w-", 3);
    PendingUploadWatchdog watchdog;
    int reconnects = 0;
    driveByHand(watchdog, reconnects);
    watchdog.init();
    // While the session is being invalidated a tick does not count. Two ticks would otherwise be
    // enough to reconnect.
    sessionInvalidatingObs().set(true);
    awaitTask(watchdog._tick());
    awaitTask(watchdog._tick());
    EXPECT_EQ(reconnects, 0);
    EXPECT_EQ(watchdog.state().stuckTicks, 0);
    sessionInvalidatingObs().set(false);
    // Counting starts from zero here: this tick waits and the next one flushes.
    awaitTask(watchdog._tick());
    EXPECT_EQ(reconnects, 0);
    awaitTask(watchdog._tick());
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(watchdog.state().lastCount, 3);
    // A flush counts as ineffective from the moment it is made, until a later tick sees the queue
    // move.
    EXPECT_EQ(watchdog.state().ineffectiveFlushes, 1);
    watchdog.dispose();
    EXPECT_FALSE(watchdog.isStarted());
    EXPECT_EQ(watchdog.state(), WatchdogState{});
}

TEST_F(TeardownTest, AWatchdogRemovedWhileItsTickCountsTheQueueLeavesTheTickQuietly)
{
    insertCustomers("g-", 2);
    syncdb::SyncStatus status;
    status.connected = true;
    db.setStatus(status);
    int reconnects = 0;
    auto watchdog = std::make_unique<PendingUploadWatchdog>();
    watchdog->databaseReady = [] { return true; };
    watchdog->reconnect = [&reconnects]() -> QCoro::Task<void> {
        ++reconnects;
        co_return;
    };
    watchdog->tickIntervalMs = 3600 * 1000;
    watchdog->init();
    QCoro::Task<void> tick = watchdog->_tick(); // suspended on the queue's count
    // Destroys the watchdog while its coroutine is suspended. One tick would merely wait anyway,
    // so the point is that the resumed coroutine ends without using the destroyed object.
    watchdog.reset();
    awaitTask(std::move(tick));
    EXPECT_EQ(reconnects, 0);
}

// A watchdog disposed (a sign-out) while a tick counts the queue, and started again for the next
// session: the old run's tick, when it resumes, neither counts into the new run nor keeps its ticks
// from running.
TEST_F(TeardownTest, ATickOfADisposedWatchdogRunCountsNothingIntoTheNext)
{
    insertCustomers("d-", 2);
    PendingUploadWatchdog watchdog;
    int reconnects = 0;
    driveByHand(watchdog, reconnects);
    watchdog.init();
    QCoro::Task<void> stale = watchdog._tick(); // suspended on the queue's count
    watchdog.dispose();
    watchdog.init();
    // The first tick of the new run brings the count to 1. Had the stale tick been added, the
    // count would reach 2 and trigger a reconnect one tick early.
    awaitTask(watchdog._tick());
    EXPECT_EQ(watchdog.state().stuckTicks, 1);
    awaitTask(std::move(stale));
    EXPECT_EQ(watchdog.state().stuckTicks, 1);
    EXPECT_EQ(reconnects, 0);
    awaitTask(watchdog._tick());
    EXPECT_EQ(reconnects, 1);
}

TEST_F(TeardownTest, BackgroundDrainSkipsWhileTheForegroundIsAlive)
{
    StorageBox defaults = AppStorage::defaultBox();
    // A heartbeat just under two minutes old still counts as a live foreground. The drain then
    // reports success and leaves no lock file.
    defaults.write("fg_heartbeat_ms", Clock::nowMs() - 119999);
    const QString lockPath = awaitTask(DrainLockFile::defaultPath());
    EXPECT_TRUE(awaitTask(runBackgroundUploadDrain()));
    EXPECT_FALSE(QFile::exists(lockPath));
    EXPECT_EQ(pending(), 0);
}

// The round of the sync client holds the upload when the backup begins: the backup's last attempt
// waits for that round to end and then sends what is left itself, rather than skipping to a copy.
TEST_F(TeardownTest, BackupDrainWaitsForTheRoundThatHoldsTheUpload)
{
    insertCustomers("h-", 2);
    PowerSyncManager::activeUploadCancelToken = CancelToken::create();
    // Context object of the timer: if the case returns early, its destruction cancels the
    // callback. The callback fires while the awaited drain keeps the event loop running.
    QObject roundOwner;
    QTimer::singleShot(300, &roundOwner, [] { PowerSyncManager::activeUploadCancelToken.reset(); }); // the round ends
    std::vector<int> progress;
    const std::optional<DrainResult> r =
        awaitTask(PowerSyncManager::drainForBackup([&](int n) { progress.push_back(n); }, nullptr));
    ASSERT_TRUE(r) << "the last attempt was skipped";
    EXPECT_FALSE(r->failed);
    EXPECT_EQ(r->pending, 0);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(server->row("customers", "h-1")["nickname"], "Customer 1");
    EXPECT_EQ(progress.front(), 2);
}

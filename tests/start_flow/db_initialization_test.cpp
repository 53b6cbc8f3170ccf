// The database initialisation controller: the banner rules, the stages on a real database whose
// sync status the test sets, the waits, the reset for a new pharmacy and the row counts.
#include "controllers/network/network_controller.h"
#include "start_fixture.h"
#include "support/log_capture.h"

namespace {
syncdb::SyncStatus status(bool connected, std::optional<bool> hasSynced = std::nullopt, bool downloading = false,
                          std::optional<std::pair<qint64, qint64>> progress = std::nullopt)
{
    syncdb::SyncStatus s;
    s.connected = connected;
    s.hasSynced = hasSynced;
    s.downloading = downloading;
    if (progress)
        s.downloadProgress = syncdb::DownloadProgress{progress->second, progress->first};
    return s;
}

class DbInitTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        auto &d = DbInitializationController::durations();
        saved = d;
        d.notOpenDelayMs = 1;
        d.connectionTimeoutMs = 300;
        d.firstSyncTimeoutMs = 400;
        d.alreadySyncedDelayMs = 1;
        d.afterSyncDelayMs = 1;
        d.settleMs = 60;
        d.slowSyncMs = 100'000;
        d.tableCountThrottleMs = 10;
    }
    void TearDown() override
    {
        DbInitializationController::durations() = saved;
        StartFlowTest::TearDown();
    }
    DbInitializationController &make()
    {
        registry->lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
        return registry->put<DbInitializationController>();
    }
    DbInitializationController::Durations saved;
};
} // namespace

TEST(DbInitRules, OutstandingAndDisarm)
{
    using O = std::optional<qint64>;
    struct Row {
        bool shown, armed;
        O done;
        bool downloading, synced;
        O total;
        bool outstanding;
    };
    const std::vector<Row> outstanding{
        {false, true, 0, false, true, 0, true},      // armed
        {false, false, 0, false, false, 0, true},    // not synced
        {false, false, 0, true, true, 500, false},   // hidden, 500 left: settled
        {false, false, 0, true, true, 501, true},    // hidden, 501 left
        {true, false, 499, true, true, 500, true},   // shown, 1 left
        {true, false, 500, true, true, 500, false},  // shown, 0 left
        {false, false, {}, true, true, 500, true},   // undetermined
        {true, false, {}, false, true, {}, false},   // not downloading: nothing left
    };
    for (const Row &r : outstanding)
        EXPECT_EQ(isSyncOutstanding(r.shown, r.armed, r.done, r.downloading, r.synced, r.total), r.outstanding);

    EXPECT_FALSE(isSyncSettledEnoughToDisarm(true, 0, false, false, true, 0));
    EXPECT_TRUE(isSyncSettledEnoughToDisarm(false, O{}, true, true, false, O{})); // offline and synced
    EXPECT_FALSE(isSyncSettledEnoughToDisarm(false, 0, false, true, true, 0));
    EXPECT_FALSE(isSyncSettledEnoughToDisarm(true, O{}, true, true, true, 10));
    EXPECT_TRUE(isSyncSettledEnoughToDisarm(true, 10, true, true, true, 10));
}

TEST_F(DbInitTest, StagesFromConnectionToFirstSync)
{
    QCoro::waitFor(PowerSyncManager::initialize());
    syncdb::Database &db = PowerSyncManager::db();
    db.setStatus(status(false, false));
    activeLanguageObs().set(AppLanguage::English);
    DbInitializationController &c = make();
    ASSERT_EVENTUALLY(c.stage == InitializationStage::connecting);
    EXPECT_EQ(c.statusMessage, "Connecting to server...");
    DbInitializationController::durations().firstSyncTimeoutMs = 60'000;
    db.setStatus(status(true, false));
    ASSERT_EVENTUALLY(c.stage == InitializationStage::syncing);
    db.setStatus(status(true, false, true, std::pair<qint64, qint64>{40, 100}));
    ASSERT_EVENTUALLY(c.statusMessage == "Syncing data... (40/100)");
    EXPECT_EQ(c.downloadFraction, 0.4);
    db.setStatus(status(true, false, true, std::pair<qint64, qint64>{20, 100}));
    EXPECT_EQ(c.downloadFraction, 0.4); // never moves back during a download
    EXPECT_EQ(c.syncReadiness(), SyncReadiness::none);
    db.setStatus(status(true, true, false));
    ASSERT_EVENTUALLY(c.stage == InitializationStage::completed);
    EXPECT_EQ(c.statusMessage, "Database ready!");
    EXPECT_TRUE(DbInitializationController::firstSyncCompleted);
    ASSERT_EVENTUALLY(initCompleteObs().get());
    EXPECT_EQ(c.syncReadiness(), SyncReadiness::full);
    EXPECT_FALSE(c.downloadFraction);
    // Synced, connected, nothing left: disarmed, and the banner hides after the settle time.
    EXPECT_FALSE(c.bannerArmed);
    ASSERT_EVENTUALLY(!c.bannerVisible);
    EXPECT_EQ(DbInitializationController::watchedTables().size(), 52);
}

// A sign-out drops the controller while it waits for the first download: the wait ends, and
// nothing of the phase runs on after the controller has gone.
TEST_F(DbInitTest, DroppedWhileWaitingForTheFirstDownloadGoesQuietly)
{
    QCoro::waitFor(PowerSyncManager::initialize());
    PowerSyncManager::db().setStatus(status(true, false));
    DbInitializationController::durations().firstSyncTimeoutMs = 60'000;
    DbInitializationController &c = make();
    ASSERT_EVENTUALLY(c.stage == InitializationStage::syncing);

    LogCapture log;
    registry->deleteAndReset<DbInitializationController>();
    for (int i = 0; i < 10; ++i)
        QTest::qWait(5);
    EXPECT_FALSE(log.contains("Initialization unblocked"));
    EXPECT_FALSE(log.contains("Database initialization completed"));
    EXPECT_FALSE(DbInitializationController::firstSyncCompleted);
}

TEST_F(DbInitTest, TimeoutsErrorsRecoveryAndReset)
{
    QCoro::waitFor(PowerSyncManager::initialize());
    syncdb::Database &db = PowerSyncManager::db();
    db.setStatus(status(false, false));
    activeLanguageObs().set(AppLanguage::Turkish);
    DbInitializationController &c = make();
    // No connection in time, online: the error stage with the time-out text.
    ASSERT_EVENTUALLY(c.stage == InitializationStage::error);
    EXPECT_EQ(c.statusMessage, "Başlatma başarısız oldu");
    ASSERT_TRUE(c.errorMessage);
    EXPECT_TRUE(c.errorMessage->startsWith("Bağlantı zaman aşımına uğradı."));
    EXPECT_TRUE(c.isSyncBannerVisible());

    // A status that reports connected resumes on its own; the first download then times out.
    db.setStatus(status(true, false));
    ASSERT_EVENTUALLY(c.stage == InitializationStage::completed);
    EXPECT_EQ(c.statusMessage, "Veriler hâlâ senkronize ediliyor…");
    EXPECT_TRUE(c.isDownloadOutstanding());

    // Choosing a pharmacy starts over; a previous full sync completes at once.
    db.setStatus(status(true, true));
    c.tableRowCounts.insert("products", 3);
    DbInitializationController::resetCompletionState();
    EXPECT_FALSE(initCompleteObs().get());
    EXPECT_FALSE(DbInitializationController::firstSyncCompleted);
    EXPECT_TRUE(c.bannerArmed);
    EXPECT_TRUE(c.bannerVisible);
    EXPECT_TRUE(c.tableRowCounts.isEmpty() || !c.tableRowCounts.contains("products") || c.tableRowCounts["products"] == 0);
    ASSERT_EVENTUALLY(c.stage == InitializationStage::completed);
    EXPECT_EQ(c.statusMessage, "Veriler güncel");
}

TEST_F(DbInitTest, OfflineFailureContinuesWithLocalDataAndCountsAreLive)
{
    // No database open: after the short wait, offline, the phase continues with local data. The
    // flag is pinned: no probe result (a server on this machine's dev port) may change it.
    registry->get<NetworkController>().onClose();
    registry->get<NetworkController>().isOnline.set(false);
    activeLanguageObs().set(AppLanguage::Arabic);
    DbInitializationController &c = make();
    ASSERT_EVENTUALLY(c.stage == InitializationStage::completed);
    EXPECT_EQ(c.statusMessage, "استخدام البيانات المحلية");
    EXPECT_TRUE(c.bannerDismissed);
    EXPECT_FALSE(c.isSyncBannerVisible());

    // Online without a database: the error stage carries the failure's text.
    registry->get<NetworkController>().isOnline.set(true);
    c.stage = InitializationStage::error;
    QCoro::waitFor(c.retry());
    EXPECT_EQ(c.stage, InitializationStage::error);
    EXPECT_EQ(c.errorMessage, "PowerSync not initialized. Please restart the app.");

    // Once a database opens, the counts of the watched tables follow its rows.
    QCoro::waitFor(PowerSyncManager::initialize());
    QCoro::waitFor([]() -> QCoro::Task<void> {
        co_await PowerSyncManager::execute("INSERT INTO products (id, name) VALUES ('p1', 'A'), ('p2', 'B')");
    }());
    DbInitializationController::resetCompletionState();
    ASSERT_EVENTUALLY(c.tableRowCounts.value("products") == 2);
    EXPECT_EQ(c.tablesWithDataCount(), 1);
    EXPECT_EQ(c.totalRowCount(), 2);
}

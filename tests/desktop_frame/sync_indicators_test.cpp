/*
 * Checks what the user is told about synchronisation: the status pill, the pending-uploads badge,
 * the first-sync gate, the banner and the drawer and gate that follow the organisation row.
 * PillTest works with no local database, so it feeds inputs straight into the deciding functions
 * or swaps the widgets' static sources. DbFrameTest opens a real local database with the connect
 * step stubbed, then drives widgets by SQL writes or by setting a sync status by hand. Those
 * static hooks outlive a single test, so tests that point them at local variables put capture-free
 * or saved ones back before the locals go away.
 */
#include "frame_fixture.h"

#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "views/shell/org_active_gate.h"
#include "core/routers/route_table.h"
#include "core/utils/clock.h"
#include "views/shell/sync_status_pill.h"
#include "services/upload/pending_uploads_service.h"
#include "support/await_task.h"
#include "support/fake_secure_storage.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/sync/first_sync_gate.h"
#include "views/sync/global_sync_banner.h"
#include "views/sync/pending_uploads_badge.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/utils/app_flags.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <syncdb/database.h>

using PillTest = FrameTest;

// Fixes the precedence between states that can hold at once. Offline beats a queue, a queue with
// an error is stalled and one without is syncing, and only an empty queue lets the state of the
// stream decide. Slow beats both a failing queue and a stream long down: the row {2, true, false,
// false, true, true, false, true} carries all three and still gives slow. A stream that is up
// beats slow.
TEST_F(PillTest, PhaseAndLabelForEachStatus)
{
    // A row lists only the leading inputs it needs; the ones left out take their defaults. The
    // first is the queue length, which also feeds the count in the label.
    struct Case {
        const char *what;
        SyncPillInputs in;
        SyncPillPhase phase;
        const char *label;
    } cases[] = {
        {"offline, no queue", {0, false}, SyncPillPhase::offline, "Offline"},
        {"offline, 3 queued", {3, false}, SyncPillPhase::offline, "Offline · 3 changes waiting to be sent"},
        {"queue 4 with error", {4, true, true, true, true}, SyncPillPhase::stalled, "Sync stalled… 4 changes"},
        {"queue 4 without error", {4, true, true, true, false}, SyncPillPhase::syncing, "Syncing… 4 changes"},
        {"down long", {0, true, false, false, false, true}, SyncPillPhase::fault, "Sync problem"},
        {"down short", {0, true, false, false, false, false}, SyncPillPhase::firstSync, "Syncing data..."},
        {"no checkpoint yet", {0, true, true, true, false, false, true}, SyncPillPhase::firstSync, "Syncing data..."},
        {"settled", {0, true, true, true, false, false, false}, SyncPillPhase::synced, "Synced"},
        // Probes held on open connections: slow, not offline, whatever the upload and the stream say.
        {"slow, queue failing", {2, true, false, false, true, true, false, true}, SyncPillPhase::slow,
         "The server is slow to answer · 2 changes waiting to be sent"},
        {"slow, stream down", {0, true, false, false, false, true, false, true}, SyncPillPhase::slow, "The server is slow to answer"},
        {"slow, but the stream is up", {0, true, true, true, false, false, false, true}, SyncPillPhase::synced, "Synced"},
    };
    for (const Case &c : cases) {
        const SyncPillPhase phase = _pickState(c.in);
        EXPECT_EQ(phase, c.phase) << c.what;
        EXPECT_EQ(appearanceFor(phase, c.in.pending).label, QString::fromUtf8(c.label)) << c.what;
    }
    // Pulse and colour belong to the phase, not to the language or the count, so they are checked
    // once outside the table.
    EXPECT_TRUE(appearanceFor(SyncPillPhase::synced, 0).pulse);
    EXPECT_FALSE(appearanceFor(SyncPillPhase::fault, 0).pulse);
    EXPECT_EQ(appearanceFor(SyncPillPhase::synced, 0).foreground, QColor::fromRgba(0xFF07BD74));
    // The label is worked out from the active language at the moment of the call, so switching the
    // observable is enough and no widget has to be rebuilt.
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(appearanceFor(SyncPillPhase::offline, 3).label, QString::fromUtf8("غير متصل · 3 تغييرات بانتظار الإرسال"));
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(appearanceFor(SyncPillPhase::stalled, 2).label, QString::fromUtf8("Senkronizasyon takıldı… 2 değişiklik"));
}

// What waits is said in what the user made, in each language: sales, other changes, or both.
TEST_F(PillTest, TheQueueIsToldInSalesAndChanges)
{
    // The summary holds operations, changes and sales, in that order. The text uses only the last
    // two: {11, 2, 1} gives 1 sale and 2 - 1 = 1 other change, while the 11 operations are not
    // mentioned. With no sales the word "other" goes, as in {3, 3, 0}.
    struct Case {
        AppLanguage language;
        PendingQueueSummary queue;
        const char *text;
    } cases[] = {
        {AppLanguage::English, {9, 1, 1}, "1 sale waiting to be sent"},
        {AppLanguage::English, {20, 2, 2}, "2 sales waiting to be sent"},
        {AppLanguage::English, {11, 2, 1}, "1 sale and 1 other change waiting to be sent"},
        {AppLanguage::English, {3, 3, 0}, "3 changes waiting to be sent"},
        {AppLanguage::Arabic, {9, 1, 1}, "عملية بيع واحدة بانتظار الإرسال"},
        {AppLanguage::Arabic, {18, 2, 2}, "عمليتا بيع بانتظار الإرسال"},
        {AppLanguage::Arabic, {40, 5, 5}, "5 عمليات بيع بانتظار الإرسال"},
        {AppLanguage::Arabic, {12, 12, 0}, "12 تغييرًا بانتظار الإرسال"},
        {AppLanguage::Turkish, {9, 1, 1}, "1 satış gönderilmeyi bekliyor"},
        {AppLanguage::Turkish, {11, 3, 1}, "1 satış ve 2 diğer değişiklik gönderilmeyi bekliyor"},
    };
    // The Arabic rows each reach a different number form: one and two are written without a digit,
    // 5 takes the plural noun and 12 the singular one. A change to the plural rules has to keep
    // all four.
    for (const Case &c : cases) {
        activeLanguageObs().set(c.language);
        EXPECT_EQ(pendingWaitingText(c.queue), QString::fromUtf8(c.text)) << c.text;
    }
    activeLanguageObs().set(AppLanguage::English);
    // The pill puts its own state before the same waiting text, so the two can't drift apart in
    // wording.
    EXPECT_EQ(appearanceFor(SyncPillPhase::offline, PendingQueueSummary{9, 1, 1}).label, "Offline · 1 sale waiting to be sent");
}

// Both rules are tested at their exact edge: a last success 29 seconds old still counts as online
// and one 30 seconds old does not; a stream is down for long at 40 ms, not at 39.
TEST_F(PillTest, OnlineRuleAndStreamDownTracking)
{
    const QDateTime now = QDateTime::fromString("2026-01-01T10:00:00", Qt::ISODate);
    EXPECT_TRUE(isPillOnline(now.addSecs(-29), now, false, false));
    EXPECT_FALSE(isPillOnline(now.addSecs(-30), now, false, false));
    EXPECT_FALSE(isPillOnline(std::nullopt, now, false, false));
    // Without any recorded success the last flag alone is enough to count as online.
    EXPECT_TRUE(isPillOnline(std::nullopt, now, false, true));

    int rebuilds = 0;
    // The tracker has two clocks. track() compares the times handed to it, so the test can pass
    // invented ones, while the callback comes from a real timer of 40 ms and needs the event loop
    // to turn.
    StreamDownTracker tracker([&rebuilds] { ++rebuilds; }, 40);
    const QDateTime t0 = QDateTime::currentDateTime();
    // The first "down" only starts the measurement and arms the timer; it can't itself report a
    // long outage.
    EXPECT_FALSE(tracker.track(false, t0));
    EXPECT_TRUE(tracker.timerPending());
    EXPECT_FALSE(tracker.track(false, t0.addMSecs(39)));
    EXPECT_TRUE(tracker.track(false, t0.addMSecs(40)));
    // The mark rebuilds the pill without any other event.
    ASSERT_EVENTUALLY(rebuilds == 1);
    // A stream that is up clears the outage and disarms the timer, so a later drop is measured
    // from its own start.
    EXPECT_FALSE(tracker.track(true, t0.addMSecs(50)));
    EXPECT_FALSE(tracker.timerPending());
}

// With no database there is no sync status to read, so the pill knows only whether the network is
// there. Online it says that data is syncing, never "Synced".
TEST_F(PillTest, NetworkOnlyPillBeforeTheDatabaseOpens)
{
    bool online = true;
    int rechecks = 0;
    SyncStatusPill::sources().networkOnline = [&online] { return online; };
    SyncStatusPill::sources().recheck = [&rechecks] { ++rechecks; };
    {
        SyncStatusPill pill;
        EXPECT_TRUE(pill.networkOnly());
        EXPECT_EQ(pill.label(), "Syncing data...");
        EXPECT_TRUE(pill.toolTip().isEmpty());
        // While online the tap has nothing to recheck, so the counter stays at 0.
        pill.tap();
        EXPECT_EQ(rechecks, 0);
    }
    online = false;
    // A new pill is built after the flag changes, because a plain bool behind a lambda announces
    // nothing to an existing one.
    SyncStatusPill pill;
    EXPECT_EQ(pill.label(), "Offline");
    // The sources were lambdas holding references to this test's locals; they are replaced before
    // those locals are destroyed.
    SyncStatusPill::sources().networkOnline = [] { return true; };
    SyncStatusPill::sources().recheck = [] {};
}

// A closed database must not look like a first sync under way: the gate lets its child through,
// the queue reads as empty and the badge stays hidden.
TEST_F(PillTest, ClosedDatabaseGatesAndCounts)
{
    auto *child = new QLabel("empty list");
    FirstSyncGate gate(child);
    EXPECT_TRUE(gate.showsChild());
    EXPECT_FALSE(FirstSyncGate::isFirstSyncPending());
    EXPECT_EQ(FirstSyncGate::_fmt(1234567), "1,234,567");
    EXPECT_EQ(FirstSyncGate::_fmt(999), "999");
    EXPECT_EQ(awaitTask(PendingUploadsService::getPendingUploads()).size(), 0);
    PendingUploadsBadge badge(&window);
    EXPECT_FALSE(badge.isVisible());

    // A count may arrive as a number, a text or nothing. Fractions are cut, not rounded (3.9 gives
    // 3), and what can't be read becomes 0 instead of an error.
    struct Count {
        QVariant value;
        int parsed;
    } counts[] = {{QVariant(12), 12}, {QVariant("12"), 12}, {QVariant(3.0), 3}, {QVariant(3.9), 3}, {QVariant("abc"), 0}, {QVariant(), 0}};
    for (const Count &c : counts)
        EXPECT_EQ(PendingUploadsService::parseCount(c.value), c.parsed) << c.value.toString().toStdString();

    // A queue row is dropped when its data is empty, when the JSON is not an object, or when its
    // id is not a number. The caller gets no value and must check before use.
    EXPECT_FALSE(PendingUpload::fromPsCrudRow({{"id", 1}, {"data", ""}}).has_value());
    EXPECT_FALSE(PendingUpload::fromPsCrudRow({{"id", 1}, {"data", "[1]"}}).has_value());
    EXPECT_FALSE(PendingUpload::fromPsCrudRow({{"id", "x"}, {"data", "{}"}}).has_value());
    // Two levels of JSON are read: op, type and id come from the outer object, the creation time
    // from the inner data. The operation is put in capitals, so "put" and "PUT" compare equal
    // afterwards.
    const auto u = PendingUpload::fromPsCrudRow(
        {{"id", 7}, {"tx_id", 1}, {"data", R"({"op":"put","type":"customers","id":"c1","data":{"created_at":"2026-01-02T03:04:05"}})"}});
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->op, "PUT");
    EXPECT_EQ(u->table, "customers");
    EXPECT_EQ(u->rowId, "c1");
    EXPECT_TRUE(u->createdAt.has_value());
}

// Clamping keeps the whole badge inside the window: it is 32 high and keeps 80 of width free, so x
// ends at 1280 - 80 = 1200 and y at 720 - 32 = 688. The optional third argument raises the upper
// limit, which is why y = -5 becomes 20.
TEST_F(PillTest, BadgePositionIsClampedAndTapNeedsLessThanEightPixels)
{
    const QSize window(1280, 720);
    EXPECT_EQ(PendingUploadsBadge::clamp(QPoint(5000, 100), window), QPoint(1200, 100));
    EXPECT_EQ(PendingUploadsBadge::clamp(QPoint(10, 5000), window), QPoint(10, 688));
    EXPECT_EQ(PendingUploadsBadge::clamp(QPoint(-5, -5), window, 20), QPoint(0, 20));
    PendingUploadsBadge::lastPosition().reset();
    PendingUploadsBadge first;
    // On the desktop it starts in the header's middle; on a narrow window at the lower start corner.
    EXPECT_EQ(first.positionInUse(window), QPoint(600, 24));
    // At 1000 wide the start is 16 from the side and 120 above the lower edge, less the badge's
    // own height: y = 720 - 120 - 32 = 568.
    EXPECT_EQ(first.positionInUse(QSize(1000, 720)), QPoint(16, 720 - 120 - 32));
    first.position.set(QPoint(300, 200));
    int taps = 0;
    first.onTap = [&taps] { ++taps; };
    // A tap is told from a drag by the distance between press and release. From x = 5 to 10 is 5
    // pixels and counts; from 5 to 13 is exactly 8 and does not.
    QTest::mousePress(&first, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&first, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(taps, 1);
    QTest::mousePress(&first, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&first, Qt::LeftButton, {}, QPoint(13, 5));
    EXPECT_EQ(taps, 1);
    // A badge made later starts where the last one was left.
    PendingUploadsBadge second;
    EXPECT_EQ(second.positionInUse(window), QPoint(300, 200));
    // The last position is shared by all badges, so it is cleared here as it was at the start;
    // otherwise a later badge would begin at (300, 200).
    PendingUploadsBadge::lastPosition().reset();
}

TEST_F(PillTest, RefreshCompletesWhenEveryStepFails)
{
    auto saved = SyncRefreshWrapper::steps();
    int resets = 0;
    // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
    // exception then travels inside the task and surfaces when it is awaited, not at the call.
    SyncRefreshWrapper::steps().recheckNetwork = []() -> QCoro::Task<void> { throw std::runtime_error("no network"); co_return; };
    SyncRefreshWrapper::steps().resumeConnection = []() -> QCoro::Task<void> { throw std::runtime_error("no sync"); co_return; };
    SyncRefreshWrapper::steps().resetWatchdog = [&resets] { ++resets; };
    // All three awaited steps fail, including the extra one passed in, yet the refresh still has
    // to finish and reset the watchdog exactly once.
    awaitTask(SyncRefreshWrapper::refreshConnectionAndSync([]() -> QCoro::Task<void> { throw std::runtime_error("extra"); co_return; }));
    EXPECT_EQ(resets, 1);
    SyncRefreshWrapper::steps() = saved;

    // Signed out: no banner.
    GlobalSyncBanner::isSignedIn() = [] { return false; };
    GlobalSyncBanner banner;
    EXPECT_FALSE(banner.isShown());
}

// With an open local database.
class DbFrameTest : public FrameTest {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // life of the database.
    FakeSecureStorage storage;
    // Order matters: the base fixture first, then the environment file and an empty key cache,
    // then the organisation and connect hooks, and only then initialize(), which runs with all of
    // them in place.
    void SetUp() override
    {
        FrameTest::SetUp();
        QDir().mkpath(home.appData());
        const QString env = QDir(home.path()).filePath("test.env");
        QFile f(env);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("APP_ENV=dev\n");
        f.close();
        EnvConfig::loadFile(env);
        DatabaseKeyManager::resetCacheForTests();
        PowerSyncManager::currentOrganizationId = [] { return std::optional<QString>("org-1"); };
        // Connecting succeeds at once and does nothing, so no network is used and the sync status
        // changes only when a test sets it.
        PowerSyncManager::_connectBounded = [](QString, QString) -> QCoro::Task<void> { co_return; };
        awaitTask(PowerSyncManager::initialize());
        // This insert is itself a local change and joins the upload queue. Tests that count the
        // queue must reckon with this one extra operation or empty the queue first.
        exec("INSERT INTO organizations (id, name, is_active, multi_storage_enabled, students_enabled) VALUES ('org-1', 'Demo', 1, 0, 0)");
    }
    // Undone in the reverse order: the database goes before the key cache and the settings it was
    // opened with, and the base fixture last.
    void TearDown() override
    {
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        EnvConfig::resetForTests();
        FrameTest::TearDown();
    }
    // Waits until the statement is done, so the row is written when the next line runs. Widgets
    // that watch the table hear of it later, hence the ASSERT_EVENTUALLY after each call.
    static void exec(const QString &sql, const QVariantList &params = {})
    {
        awaitTask(PowerSyncManager::db().execute(sql, params));
    }
};

TEST_F(DbFrameTest, SuspendedScreenFollowsTheOrganisationRowLive)
{
    OrgActiveGate gate(new QLabel("page"));
    ASSERT_EVENTUALLY(gate.showsPage());
    exec("UPDATE organizations SET is_active = 0 WHERE id = 'org-1'");
    ASSERT_EVENTUALLY(!gate.showsPage());
    exec("UPDATE organizations SET is_active = 1 WHERE id = 'org-1'");
    ASSERT_EVENTUALLY(gate.showsPage());
    // A NULL column falls back to the cached flag of the role.
    role = roleOf(false);
    // The role is changed before this gate is built. Its flag is off on purpose: if it were on, a
    // NULL that the gate merely ignored would look the same as one that fell back to the role.
    OrgActiveGate cachedOff(new QLabel("page"));
    exec("UPDATE organizations SET is_active = NULL WHERE id = 'org-1'");
    ASSERT_EVENTUALLY(!cachedOff.showsPage());
}

TEST_F(DbFrameTest, ShellFlagsWatchAddsStoragesAndTheBadgeCountsTheQueue)
{
    RouteTable::setScreen("/ads_screen", [](const QVariantMap &) { return static_cast<QWidget *>(new QLabel("home feed")); });
    auto *shell = new DesktopShell;
    stack->addWidget(shell);
    stack->setCurrentWidget(shell);
    // Waiting for an ordinary entry first proves that the drawer is filled; without it the missing
    // storages entry below would prove nothing.
    ASSERT_EVENTUALLY(shell->findChild<QWidget *>("drawer_item_/customer_screen") != nullptr);
    EXPECT_EQ(shell->findChild<QWidget *>("drawer_item_/storages_screen"), nullptr);
    exec("UPDATE organizations SET multi_storage_enabled = 1 WHERE id = 'org-1'");
    ASSERT_EVENTUALLY(shell->findChild<QWidget *>("drawer_item_/storages_screen") != nullptr);
    EXPECT_TRUE(OrgFeatureDrawerFilter::multiStorageEnabled);
    RouteTable::setScreen("/ads_screen", {});

    // Declared before the badge and so destroyed after it, since the badge is given a pointer to
    // this observable.
    Observable<int> parked(0);
    auto savedSource = PendingUploadsBadge::sidelinedOpCount();
    PendingUploadsBadge::sidelinedOpCount() = [&parked] { return &parked; };
    PendingUploadsBadge badge(&window);
    exec("INSERT INTO customers (id, organization_id) VALUES ('c1', 'org-1')");
    exec("INSERT INTO customers (id, organization_id) VALUES ('c2', 'org-1')");
    ASSERT_EVENTUALLY(badge.shownCount() >= 2);
    EXPECT_TRUE(badge.isVisible());
    const int queued = badge.shownCount();
    // Parked operations are added to the queued ones, and a change to them alone must refresh the
    // badge, with no write to the database.
    parked.set(5);
    ASSERT_EVENTUALLY(badge.shownCount() == queued + 5);
    EXPECT_EQ(badge.text(), QString::number(queued + 5));
    PendingUploadsBadge::sidelinedOpCount() = savedSource;
}

// Two changes queued (a sale of an order with its line, a new customer), the program started again
// without the network: the database opens though the connect fails, and the pill's first frame,
// before any turn of the event loop, says what waits in sales, with the operations in its details.
TEST_F(DbFrameTest, AStartWithoutTheNetworkShowsTheQueueOnDiskFromTheFirstFrame)
{
    // One transaction makes both inserts one change: the order and its line are told as a single
    // sale, though they remain two operations.
    awaitTask(PowerSyncManager::writeTransaction([](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        co_await tx.execute("INSERT INTO orders (id, organization_id, type, total) VALUES ('o1', 'org-1', 'purchase', 450.0)");
        co_await tx.execute("INSERT INTO order_items (id, order_id, organization_id, total_quantity) VALUES ('i1', 'o1', 'org-1', 1)");
    }));
    exec("INSERT INTO customers (id, organization_id) VALUES ('c1', 'org-1')");
    // The queue also holds the set-up row of the pharmacy: three changes, one of them a sale.
    awaitTask(PowerSyncManager::resetForTests());
    PowerSyncManager::_connectBounded = [](QString, QString) -> QCoro::Task<void> {
        throw std::runtime_error("Network Error");
        co_return;
    };
    // Whether the failed connect comes out of initialize() does not matter here; the assertions
    // after it check the state that it leaves.
    try {
        awaitTask(PowerSyncManager::initialize());
    } catch (const std::exception &) {
    }
    ASSERT_FALSE(PowerSyncManager::isInitializedNotifier().get());
    // The notifier says not initialised, yet the sync status is already there. That is what lets
    // the pill read the queue instead of falling back to the network alone.
    ASSERT_NE(PowerSyncManager::watchSyncStatus(), nullptr);
    SyncStatusPill::sources().networkOnline = [] { return false; };
    SyncStatusPill pill;
    EXPECT_FALSE(pill.networkOnly());
    // Set-up row, order with its line, and customer make 3 changes, of which 1 is a sale and 3 - 1
    // = 2 are others. In operations it is 1 + 2 + 1 = 4, the figure in the tooltip and on the
    // badge.
    EXPECT_EQ(pill.label(), "Offline · 1 sale and 2 other changes waiting to be sent");
    EXPECT_TRUE(pill.toolTip().contains("4 operations to upload")) << pill.toolTip().toStdString();
    PendingUploadsBadge badge(&window);
    EXPECT_EQ(badge.shownCount(), 4);
    SyncStatusPill::sources().networkOnline = [] { return true; };
}

// During a first download the strip across the top and the pill tell one state: offline in both, slow
// in both, or syncing in both.
TEST_F(DbFrameTest, TheStripOfTheFirstDownloadAndThePillSayOneState)
{
    registry->lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
    DbInitializationController &init = registry->get<DbInitializationController>();
    // The stage and flags of a running first download are set by hand, so the banner has its
    // reason to show without any download taking place.
    init.stage = InitializationStage::syncing;
    init.bannerVisible = true;
    dbInitControllerReadyObs().set(true);
    hasOpenedHomeObs().set(true);
    const std::function<bool()> signedIn = GlobalSyncBanner::isSignedIn();
    GlobalSyncBanner::isSignedIn() = [] { return true; };
    bool online = true;
    bool slow = false;
    SyncStatusPill::sources().networkOnline = [&online] { return online; };
    SyncStatusPill::sources().serverSlow = [&slow] { return slow; };
    // The slow row keeps the stream disconnected, because a connected stream outranks slowness in
    // the pill.
    struct Case {
        bool online;
        bool slow;
        bool connected;
        const char *strip;
        const char *pill;
    } cases[] = {
        {false, false, false, "Sync paused: offline", "Offline"},
        {true, true, false, "The server is slow to answer; syncing goes on", "The server is slow to answer"},
        {true, false, true, "Syncing data...", "Syncing"},
    };
    for (const Case &c : cases) {
        online = c.online;
        slow = c.slow;
        syncdb::SyncStatus status = PowerSyncManager::db().status();
        status.connected = c.connected;
        status.downloading = true;
        status.downloadProgress = syncdb::DownloadProgress{7284, 2000};
        PowerSyncManager::db().setStatus(status);
        // Both are built after the status is set, so they are judged on what they read when
        // constructed, without waiting for a notification.
        GlobalSyncBanner banner;
        SyncStatusPill pill;
        ASSERT_TRUE(banner.isShown()) << c.strip;
        EXPECT_EQ(banner.title(), QString::fromUtf8(c.strip));
        // The pill adds what waits to be sent (the pharmacy's set-up row here).
        EXPECT_TRUE(pill.label().startsWith(QString::fromUtf8(c.pill))) << pill.label().toStdString();
    }
    SyncStatusPill::sources().networkOnline = [] { return true; };
    SyncStatusPill::sources().serverSlow = [] { return false; };
    GlobalSyncBanner::isSignedIn() = signedIn;
    hasOpenedHomeObs().set(false);
    dbInitControllerReadyObs().set(false);
}

// The network comes back after the stream was down for long: the pill does not call it a sync
// problem while the stream reconnects, only once it stays down that long with the network there.
TEST_F(DbFrameTest, AStreamDownWhileOfflineIsNoSyncProblemWhenTheNetworkReturns)
{
    // Time moves only when this variable is changed. The clock hook refers to it, so it is taken
    // out again before the test ends.
    QDateTime now = QDateTime::currentDateTimeUtc();
    Clock::setNowForTesting([&now] { return now; });
    bool online = false;
    SyncStatusPill::sources().networkOnline = [&online] { return online; };
    // A waiting queue would decide the phase by itself, as syncing or stalled, and hide the states
    // of the stream that are under test.
    exec("DELETE FROM ps_crud"); // nothing waits to be sent
    syncdb::SyncStatus status = PowerSyncManager::db().status();
    status.connected = false;
    status.hasSynced = true;
    PowerSyncManager::db().setStatus(status);
    // Lowers the limit to 300 ms and keeps the old value for the end. The timer behind the mark
    // runs in real time, so the normal limit would make the test wait that long.
    const int limit = std::exchange(SyncStatusPill::streamDownLimitMs(), 300);
    SyncStatusPill pill;
    EXPECT_TRUE(pill.label().startsWith("Offline")) << pill.label().toStdString();
    // 120 seconds is far above the 300 ms limit: had the offline time been counted, the pill would
    // show a fault as soon as the network returned.
    now = now.addSecs(120); // offline for two minutes
    online = true;
    // The status is the same as before; setting it again serves to make the pill look once more,
    // since the change of the bool can't be noticed.
    PowerSyncManager::db().setStatus(status); // the network is back; the stream reconnects
    ASSERT_EVENTUALLY(!pill.label().startsWith("Offline"));
    EXPECT_EQ(pill.phase(), SyncPillPhase::firstSync) << pill.label().toStdString();
    // No status is set this time. Only the pill's own timer can make it look again, and it then
    // finds 300 ms passed on the test clock.
    now = now.addMSecs(300); // still down with the network there: the pill's own mark tells it
    ASSERT_EVENTUALLY(pill.phase() == SyncPillPhase::fault);
    EXPECT_EQ(pill.label(), "Sync problem");
    SyncStatusPill::streamDownLimitMs() = limit;
    Clock::setNowForTesting(nullptr);
    SyncStatusPill::sources().networkOnline = [] { return true; };
}

// Nothing has ever synced in this fresh database, so the gate holds its child back and, until a
// download reports progress, shows a waiting line.
TEST_F(DbFrameTest, FirstSyncGateShowsItsNoticeUntilTheFirstSyncCompletes)
{
    FirstSyncGate gate(new QLabel("no items"));
    EXPECT_TRUE(FirstSyncGate::isFirstSyncPending());
    EXPECT_FALSE(gate.showsChild());
    EXPECT_EQ(gate.noticeTitle(), QString::fromUtf8("First sync in progress…"));
    EXPECT_TRUE(gate.waitingLineShown());
    syncdb::SyncStatus status = PowerSyncManager::db().status();
    status.connected = true;
    status.downloading = true;
    // The total comes first, then what is done: 1234 of 5678 is 21.7 percent, shown rounded as
    // 22%.
    status.downloadProgress = syncdb::DownloadProgress{5678, 1234};
    PowerSyncManager::db().setStatus(status);
    ASSERT_EVENTUALLY(gate.countLine().contains("1,234 / 5,678  (22%)"));
    EXPECT_FALSE(gate.waitingLineShown());
    status.downloading = false;
    status.downloadProgress.reset();
    // This flag opens the gate. The end of a download alone is a different thing from a completed
    // first sync.
    status.hasSynced = true;
    PowerSyncManager::db().setStatus(status);
    ASSERT_EVENTUALLY(gate.showsChild());
    EXPECT_FALSE(FirstSyncGate::isFirstSyncPending());
}

// Here no shell passes the flags on, so the drawer has to watch the organisation row itself, in
// both directions.
TEST_F(DbFrameTest, DrawerOutsideTheShellWatchesThePharmacyFlags)
{
    exec("UPDATE organizations SET students_enabled = 1 WHERE id = 'org-1'");
    auto *drawer = new AppDrawer(true, std::nullopt, getDrawerItems(), false);
    AppNavigator::push("/customer_screen", drawer);
    ASSERT_EVENTUALLY(drawer->findChild<QWidget *>("drawer_item_/student_requests_screen") != nullptr);
    EXPECT_EQ(drawer->findChild<QWidget *>("drawer_item_/storages_screen"), nullptr);
    // NULL counts as off for this feature: the entry goes away just as it would with 0.
    exec("UPDATE organizations SET students_enabled = NULL WHERE id = 'org-1'");
    ASSERT_EVENTUALLY(drawer->findChild<QWidget *>("drawer_item_/student_requests_screen") == nullptr);
}

// The database phase on a real encrypted database: the stocktaking type repair, the flags of the
// repairs, and what a failed open leaves behind.
#include "start_fixture.h"

#include "services/upload/pending_upload_watchdog.h"
#include "services/upload/sidelined_uploads_service.h"

#include <QRegularExpression>

namespace {
using Json = nlohmann::ordered_json;

QString typeOf(const QString &id)
{
    std::optional<QString> out;
    auto body = [&out](QString id) -> QCoro::Task<void> {
        const QVariantList args{id};
        const syncdb::Rows rows = co_await PowerSyncManager::execute("SELECT type FROM stocktakings WHERE id = ?", args);
        out = rows.value(0).value("type").toString();
    };
    QCoro::waitFor(body(id));
    return *out;
}

class Probe : public QObject, public Lifecycle {
public:
    Probe() = default;
};
} // namespace

TEST_F(StartFlowTest, StocktakingTypesAreNormalisedOnce)
{
    QCoro::waitFor(PowerSyncManager::initialize());
    const std::vector<std::pair<QString, QString>> rows{
        {"a", "ابتدائي"}, {"b", "BIRINCIL"}, {"c", " Primary "}, {"d", "Sezonluk"}, {"e", "مخصص"},
        {"f", "weekly"}, {"g", "ÖZEL"}};
    for (const auto &[id, type] : rows)
        QCoro::waitFor([](QString id, QString type) -> QCoro::Task<void> {
            const QVariantList args{id, type};
            co_await PowerSyncManager::execute("INSERT INTO stocktakings (id, type) VALUES (?, ?)", args);
        }(id, type));

    bool blocked = true;
    databasePhaseHooks().backgroundWritesBlocked = [&blocked] { return blocked; };
    QCoro::waitFor(migrateStocktakingTypes());
    EXPECT_EQ(typeOf("a"), "ابتدائي"); // a terminal without operator: skipped, flag unset
    EXPECT_FALSE(cache().getterRaw("migrate_stocktaking_types_v1"));

    blocked = false;
    QCoro::waitFor(initPowerSync(false));
    EXPECT_EQ(typeOf("a"), "primary");
    EXPECT_EQ(typeOf("b"), "primary");
    EXPECT_EQ(typeOf("c"), " Primary "); // already canonical once trimmed and lower-cased: untouched
    EXPECT_EQ(typeOf("d"), "seasonal");
    EXPECT_EQ(typeOf("e"), "custom");
    EXPECT_EQ(typeOf("f"), "weekly");
    EXPECT_EQ(typeOf("g"), "custom"); // the database's lower() folds Unicode letters too
    EXPECT_EQ(cache().getterRaw("migrate_stocktaking_types_v1"), Json(true));

    // With the flag set the statement does not run again.
    QCoro::waitFor([]() -> QCoro::Task<void> {
        co_await PowerSyncManager::execute("UPDATE stocktakings SET type = 'موسمي' WHERE id = 'd'");
    }());
    QCoro::waitFor(initPowerSync(false));
    EXPECT_EQ(typeOf("d"), "موسمي");
}

TEST_F(StartFlowTest, RepairFlagsFollowSuccessAndTheSweepWaitsForTheFirstSync)
{
    int audits = 0, purges = 0, sweeps = 0;
    bool auditFails = true;
    databasePhaseHooks().auditCustomerTransactionsOnce = [&]() -> QCoro::Task<void> {
        ++audits;
        if (auditFails)
            throw std::runtime_error("audit broke");
        co_return;
    };
    databasePhaseHooks().purgeOrphanCustomerTransactions = [&]() -> QCoro::Task<void> {
        ++purges;
        co_return;
    };
    databasePhaseHooks().sweepDeletedStocktakingResidue = [&]() -> QCoro::Task<void> {
        ++sweeps;
        co_return;
    };
    databasePhaseHooks().currentPharmacyId = [] { return QString("org-1"); };
    databasePhaseHooks().addController<Probe>("Probe");
    registry->lazy<Probe>([](Registry &) { return std::make_unique<Probe>(); });

    QCoro::waitFor(initPowerSync(true));
    ASSERT_EVENTUALLY(audits == 1 && purges == 1);
    EXPECT_FALSE(cache().getterRaw("audit_customer_transactions_v1")); // failed: flag unset
    EXPECT_EQ(sweeps, 0);                                              // first sync still pending
    EXPECT_TRUE(registry->isControllerRegistered<Probe>());

    auditFails = false;
    syncdb::SyncStatus synced;
    synced.hasSynced = true;
    PowerSyncManager::db().setStatus(synced);
    QCoro::waitFor(initPowerSync(false));
    ASSERT_EVENTUALLY(audits == 2 && sweeps == 1 && purges == 2);
    ASSERT_EVENTUALLY(cache().getterRaw("sweep_deleted_jard_residue_v1_org-1") == std::optional<Json>(Json(true)));
    EXPECT_EQ(cache().getterRaw("audit_customer_transactions_v1"), Json(true));

    // Flags set: a third phase runs only the purge.
    QCoro::waitFor(initPowerSync(false));
    ASSERT_EVENTUALLY(purges == 3);
    EXPECT_EQ(audits, 2);
    EXPECT_EQ(sweeps, 1);
}

TEST_F(StartFlowTest, AFailedOpenRegistersNoControllerAndStillCompletes)
{
    databasePhaseHooks().addController<Probe>("Probe");
    registry->lazy<Probe>([](Registry &) { return std::make_unique<Probe>(); });
    // A folder where the database file should be: the open fails.
    QDir().mkpath(PowerSyncManager::_getDatabasePath());
    secrets.available = false;
    QCoro::waitFor(initPowerSync(true));
    EXPECT_FALSE(registry->isControllerRegistered<Probe>());
    EXPECT_FALSE(cache().getterRaw("migrate_stocktaking_types_v1"));
}

TEST_F(StartFlowTest, ThePhaseStartsTheParkedUploadsAndTheWatchdog)
{
    QCoro::waitFor(initPowerSync(false));
    EXPECT_TRUE(registry->get<SidelinedUploadsService>().isInitialized());
    PendingUploadWatchdog &watchdog = registry->get<PendingUploadWatchdog>();
    EXPECT_TRUE(watchdog.isStarted());
    QCoro::waitFor(initPowerSync(false)); // a second phase keeps the one watchdog, back-off fresh
    EXPECT_TRUE(watchdog.isStarted());
    EXPECT_EQ(watchdog.state(), WatchdogState{});
}

// A first connect that the server turns away for a moment (the sync token or the stream answering
// 503), with a data controller of the phase to watch.
class FirstConnectTurnedAway : public StartFlowTest, public ::testing::WithParamInterface<const char *> {
protected:
    void runPhaseTurnedAwayAt(const char *path)
    {
        databasePhaseHooks().addController<Probe>("Probe");
        registry->lazy<Probe>([](Registry &) { return std::make_unique<Probe>(); });
        ASSERT_TRUE(QCoro::waitFor(registry->get<AuthController>().login(kDemoManager, kDemoPassword)));
        const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
        QCoro::waitFor(cache().setter(CacheKeys::selectedRole, user->roles->first().toJson(), true));
        server->scriptNext("POST", path, {503, R"({"message":"The server is failing."})"});
        QCoro::waitFor(initPowerSync(true));
        EXPECT_FALSE(registry->isControllerRegistered<Probe>()); // this phase ended at the failed connect
    }
};

// The sync client's own retries bring the connection, and the database phase then completes as after
// a first connect that worked: the data controllers, the parked uploads and the watchdog.
TEST_P(FirstConnectTurnedAway, EndsConnectedWithTheDatabasePhaseComplete)
{
    runPhaseTurnedAwayAt(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->hasSynced.value_or(false),
                             60000);
    ASSERT_EVENTUALLY(registry->isControllerRegistered<Probe>());
    EXPECT_TRUE(PowerSyncManager::isInitializedNotifier().get());
    EXPECT_TRUE(registry->get<SidelinedUploadsService>().isInitialized());
    EXPECT_TRUE(registry->get<PendingUploadWatchdog>().isStarted());
}

INSTANTIATE_TEST_SUITE_P(TokenOrStream, FirstConnectTurnedAway, ::testing::Values("powersync/token", "sync/stream"));

// A sign-out while the phase waits for its connection ends the wait: the next connection does not
// bring the old session's controllers back.
TEST_F(FirstConnectTurnedAway, ATeardownEndsTheWaitForTheConnection)
{
    runPhaseTurnedAwayAt("sync/stream");
    ASSERT_FALSE(HasFatalFailure());
    sessionInvalidatingObs().set(true);
    sessionInvalidatingObs().set(false);
    ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->connected, 60000);
    QTest::qWait(200);
    EXPECT_FALSE(registry->isControllerRegistered<Probe>());
}

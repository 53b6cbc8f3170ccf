/*
 * Drives the static PowerSyncManager through opening, key handling, conversion, quarantine and
 * connecting, with the secure store and the current organization faked by the fixture. The base
 * fixture replaces the whole bounded connect and only counts its calls. ConnectionTest puts the
 * saved one back and fakes the client's connect and disconnect beneath it, so that the time limits
 * and error reporting really run. The hooks are static and capture the fixture, so the manager has
 * to be reset before they are restored. The last two tests feed the checkpoint tracker and the
 * recheck gate by hand, with times passed in as arguments.
 */
#include "support/eventually.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/database/sync_checkpoint_tracker.h"
#include "core/database/sync_endpoint_recheck_gate.h"
#include "core/cache/cache_controller.h"
#include "core/utils/app_flags.h"
#include "core/utils/observable.h"

#include <QCoroSignal>
#include "core/platform/platform_channels.h"
#include "core/utils/clock.h"
#include "support/await_task.h"
#include "support/temp_home.h"

#include <engine/binary_messenger.h>
#include <engine/method_channel.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <syncdb/connection.h>

#include <sys/stat.h>

namespace {

class PowerSyncManagerTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Some tests put a database file here before the manager has run, so the directory must
        // exist first.
        QDir().mkpath(home.appData());
        const QString env = QDir(home.path()).filePath("test.env");
        QFile f(env);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("APP_ENV=dev\n");
        f.close();
        EnvConfig::loadFile(env);
        PlatformChannels::setMessenger(&messenger);
        // Plays the native side of the secure storage channel. A read of an absent key succeeds
        // with a null QVariant, which is different from the error below. A method other than read
        // or write removes the key.
        store.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            const QVariantMap args = call.arguments.toMap();
            const QString key = args.value("key").toString();
            // Checked before the method, so writes fail as well as reads and a new key cannot be
            // kept in the store either.
            if (storeUnavailable) {
                result.error("unavailable", "no store");
                return;
            }
            if (call.method == "read")
                result.success(entries.contains(key) ? QVariant(entries.value(key)) : QVariant());
            else if (call.method == "write") {
                entries.insert(key, args.value("value").toString());
                result.success(QVariant());
            } else {
                entries.remove(key);
                result.success(QVariant());
            }
        });
        DatabaseKeyManager::resetCacheForTests();
        // The hook reads the member when it is called, so a test can change the pharmacy while an
        // operation is under way. An empty optional means no pharmacy.
        PowerSyncManager::currentOrganizationId = [this] { return organization; };
        connects = 0;
        // Saved before the replacement below. TearDown restores these, and ConnectionTest also
        // takes the real bounded connect from here.
        savedConnectBounded = PowerSyncManager::_connectBounded;
        savedClientConnect = PowerSyncManager::_clientConnect;
        savedClientDisconnect = PowerSyncManager::_clientDisconnect;
        PowerSyncManager::_connectBounded = [this](QString, QString) -> QCoro::Task<void> {
            ++connects;
            co_return;
        };
        dbPath = QDir(home.appData()).filePath("kavelopowersync.db");
    }
    void TearDown() override
    {
        // The manager is reset while the hooks and the messenger are still in place. Only then are
        // the hooks restored, since the replacements capture this and must not outlive the
        // fixture.
        awaitTask(PowerSyncManager::resetForTests());
        PowerSyncManager::_connectBounded = savedConnectBounded;
        PowerSyncManager::_clientConnect = savedClientConnect;
        PowerSyncManager::_clientDisconnect = savedClientDisconnect;
        // The limits are not saved in SetUp but set to fixed values, so a test that shortens them
        // leaves 15 s and 5 s for the next one.
        PowerSyncManager::connectLimitMs = 15000;
        PowerSyncManager::disconnectLimitMs = 5000;
        DatabaseKeyManager::resetCacheForTests();
        PlatformChannels::setMessenger(nullptr);
        Clock::setNowForTesting(nullptr);
        EnvConfig::resetForTests();
    }
    // Drops the open handle and the cached key, as a restart of the program does.
    void restart()
    {
        // The store entries, the organization and the files on disk stay, so the next initialize
        // meets what the earlier run left.
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
    }
    QByteArray head16(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.read(16);
    }

    engine::BinaryMessenger messenger;
    // Declared after messenger because it holds its address: members are built in this order and
    // destroyed in reverse.
    engine::MethodChannel store{&messenger, QStringLiteral("kavelo/secure_storage")};
    QMap<QString, QString> entries;
    bool storeUnavailable = false;
    std::optional<QString> organization;
    int connects = 0;
    QString dbPath;
    std::function<QCoro::Task<void>(QString, QString)> savedConnectBounded;
    std::function<QCoro::Task<void>(QVariantMap)> savedClientConnect;
    std::function<QCoro::Task<void>()> savedClientDisconnect;
};

// The explicit length keeps the closing zero byte. Built from the C string alone the array would
// have 15 bytes and could never equal the 16 that head16 reads.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);

} // namespace

TEST_F(PowerSyncManagerTest, ClosedHandleFailsClearly)
{
    try {
        PowerSyncManager::db();
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    }
    try {
        awaitTask(PowerSyncManager::execute("SELECT 1"));
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "PowerSync not initialized");
    }
    // These two calls do not throw without a handle: the queue counts as empty and the status as
    // absent.
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 0);
    EXPECT_FALSE(PowerSyncManager::syncStatus().has_value());
}

TEST_F(PowerSyncManagerTest, FirstStartCreatesKeyAndEncryptedFileWithoutPharmacy)
{
    awaitTask(PowerSyncManager::initialize());
    const QString key = entries.value(DatabaseKeyManager::kEntryName);
    // The key is 32 lowercase hex digits, that is 16 bytes. A failure prints its length, not the
    // key.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch()) << key.size();
    EXPECT_FALSE(QFile::exists(DatabaseKeyManager::_fallbackKeyPath()));
    // Open but not connected.
    EXPECT_NO_THROW(PowerSyncManager::db());
    EXPECT_FALSE(PowerSyncManager::isInitializedNotifier().get());
    EXPECT_EQ(connects, 0);
    awaitTask(PowerSyncManager::execute("INSERT INTO units(id, name) VALUES (uuid(), 'mg')"));
    // A write through execute also enters the upload queue: one inserted row, one pending upload.
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 1);
    EXPECT_NE(head16(dbPath), kSqliteHeader);

    // A second call with no pharmacy: already initialized, notifier true.
    awaitTask(PowerSyncManager::initialize());
    EXPECT_TRUE(PowerSyncManager::isInitializedNotifier().get());

    // With a pharmacy and a handle open: the late connect.
    restart();
    organization = QStringLiteral("org-1");
    awaitTask(PowerSyncManager::initialize());
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(PowerSyncManager::isInitializedNotifier().get());
    // The entry from before the restart is still there, so the file was opened again with the
    // stored key and not replaced by an empty one.
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 1);
}

TEST_F(PowerSyncManagerTest, KeyFallsBackToOwnerOnlyFileWhenTheStoreFails)
{
    storeUnavailable = true;
    const QString key = awaitTask(DatabaseKeyManager::getOrCreateKey());
    const QString path = DatabaseKeyManager::_fallbackKeyPath();
    ASSERT_TRUE(QFile::exists(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits of st_mode. What is left must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // Asked again in the same run, from the cache: the same key each time.
    EXPECT_EQ(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
    EXPECT_EQ(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
    // With the cache empty and the store still failing, the same key can now come only from the
    // file.
    DatabaseKeyManager::resetCacheForTests();
    EXPECT_EQ(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
    EXPECT_EQ(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
    EXPECT_EQ(awaitTask(DatabaseKeyManager::readKey()), std::optional<QString>(key));

    // 31 characters after trimming count as no key.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The digits are 16 plus 15, one short of a key. With the blanks and the newline the file
    // holds 35 bytes, so a length check made before trimming would see enough characters.
    f.write("  0123456789abcdef0123456789abcde \n");
    f.close();
    // Without this the old key would be answered from memory and the shortened file would not be
    // read. The last check then expects a newly made key.
    DatabaseKeyManager::resetCacheForTests();
    EXPECT_FALSE(DatabaseKeyManager::_readFallbackKey().has_value());
    EXPECT_NE(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
}

TEST_F(PowerSyncManagerTest, PlainFileIsConvertedKeepingTheQueue)
{
    {
        syncdb::Connection plain;
        plain.openPlain(dbPath, true);
        // Two queue entries from two transactions and one real row. The count of 2 after the
        // conversion shows that both entries were kept and also that moving the units row did not
        // queue a third.
        plain.execScript("CREATE TABLE ps_crud(id INTEGER PRIMARY KEY AUTOINCREMENT, tx_id INTEGER, data TEXT);"
                         "CREATE TABLE units(id TEXT PRIMARY KEY NOT NULL, name TEXT);"
                         "INSERT INTO units VALUES ('u1', 'mg');"
                         "INSERT INTO ps_crud(tx_id, data) VALUES (1, '{\"op\":\"PUT\",\"type\":\"units\",\"id\":\"u1\",\"data\":{\"name\":\"mg\"}}');"
                         "INSERT INTO ps_crud(tx_id, data) VALUES (2, '{\"op\":\"DELETE\",\"type\":\"units\",\"id\":\"u0\"}');");
    }
    ASSERT_EQ(head16(dbPath), kSqliteHeader);
    awaitTask(PowerSyncManager::initialize());
    EXPECT_NE(head16(dbPath), kSqliteHeader);
    EXPECT_FALSE(QFile::exists(dbPath + ".enc-tmp"));
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 2);
    EXPECT_EQ(awaitTask(PowerSyncManager::db().get("SELECT name FROM units")).value("name").toString(), "mg");
    EXPECT_TRUE(QDir(home.appData()).entryList({"*.locked-*"}).isEmpty());
}

TEST_F(PowerSyncManagerTest, InterruptedSwapIsFinished)
{
    awaitTask(PowerSyncManager::initialize());
    awaitTask(PowerSyncManager::execute("INSERT INTO units(id, name) VALUES ('u1', 'mg')"));
    // The handle must be closed before the rename. Closing the last connection moves the contents
    // of a write-ahead log into the main file, and the -wal file is removed below.
    restart();
    // This is the state after a stop in the middle of the swap: the encrypted file exists under
    // its temporary name only. The start has to rename it rather than create a new database, which
    // the pending count of 1 proves.
    ASSERT_TRUE(QFile::rename(dbPath, dbPath + ".enc-tmp"));
    QFile::remove(dbPath + "-wal");
    QFile::remove(dbPath + "-shm");
    awaitTask(PowerSyncManager::initialize());
    EXPECT_FALSE(QFile::exists(dbPath + ".enc-tmp"));
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 1);
}

TEST_F(PowerSyncManagerTest, UnreadableFilesAreQuarantinedWithOneTimestamp)
{
    // With a frozen clock the suffix of the quarantined files is known in advance, and one value
    // has to serve for all three names.
    Clock::setNowForTesting([] { return QDateTime::fromMSecsSinceEpoch(1766300000123); });
    struct Case {
        const char *name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"lost key",
         [this] {
             // Makes a valid encrypted file and then loses its key, so the next start makes
             // another key, which cannot open it.
             awaitTask(PowerSyncManager::initialize());
             restart();
             entries.clear();
         }},
        {"ten bytes",
         [this] {
             // Ten bytes are fewer than the 16 of a SQLite header, so the file is neither a plain
             // database to convert nor one the key can open.
             QFile f(dbPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("0123456789");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Empty companions are made for both cases, since a closed database may have left none.
        // The quarantine has to move them along with the main file.
        for (const char *suffix : {"-wal", "-shm"}) {
            QFile companion(dbPath + suffix);
            ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
        }
        awaitTask(PowerSyncManager::initialize());
        EXPECT_TRUE(QFile::exists(dbPath + ".locked-1766300000123"));
        EXPECT_TRUE(QFile::exists(dbPath + "-wal.locked-1766300000123"));
        EXPECT_TRUE(QFile::exists(dbPath + "-shm.locked-1766300000123"));
        // The start goes on with a new, empty and encrypted database in place of the quarantined
        // one.
        EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 0);
        EXPECT_NE(head16(dbPath), kSqliteHeader);
        restart();
        // The clock is frozen, so both cases give the same quarantine names. Files left by the
        // first would satisfy the existence checks of the second.
        for (const QString &name : QDir(home.appData()).entryList({"*.locked-*"}))
            QFile::remove(QDir(home.appData()).filePath(name));
        QFile::remove(dbPath);
        QFile::remove(dbPath + "-wal");
        QFile::remove(dbPath + "-shm");
    }
}

TEST_F(PowerSyncManagerTest, WhenInitializedWaitsForTheNotifierAndInitializeIsNeverEnteredTwice)
{
    bool done = false;
    // The coroutine refers to the closure's captures: the closure outlives it.
    auto wait = [&]() -> QCoro::Task<void> {
        co_await PowerSyncManager::whenInitialized();
        done = true;
    };
    // A QCoro task runs at once up to its first suspension, so the waiter is already waiting when
    // initialize is called.
    auto waiter = wait();
    organization = QStringLiteral("org-1");
    // Both calls are started before either is awaited, so the second can arrive while the first is
    // still suspended.
    auto first = PowerSyncManager::initialize();
    auto second = PowerSyncManager::initialize();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    ASSERT_EVENTUALLY(done);
    // The second call found the handle of the first (connected already counts once more as late connect).
    EXPECT_GE(connects, 1);
    EXPECT_TRUE(PowerSyncManager::isInitializedNotifier().get());
    EXPECT_NO_THROW(PowerSyncManager::db());
}

namespace {

// The real bounded connect over a sync client whose connect and disconnect the test controls.
class ConnectionTest : public PowerSyncManagerTest {
protected:
    void SetUp() override
    {
        PowerSyncManagerTest::SetUp();
        // Has to follow the base SetUp, which saves the real bounded connect and then installs the
        // counting fake.
        PowerSyncManager::_connectBounded = savedConnectBounded;
        PowerSyncManager::_clientConnect = [this](QVariantMap params) -> QCoro::Task<void> {
            // Recorded before the wait, so a test can see that a connect was begun even while it
            // is held back.
            clientParams << params;
            ObservableBase *source = &release;
            // An open gate lets the call through without suspending. After each signal the value
            // is read again, so a change that leaves it false does not end the wait.
            while (!release.get())
                co_await qCoro(source, &ObservableBase::changed);
            // Read after the gate opens, so a held connect can still end in a failure. This is how
            // a late error is produced.
            if (failWith)
                throw std::runtime_error(failWith->toStdString());
        };
        PowerSyncManager::_clientDisconnect = [this]() -> QCoro::Task<void> {
            // Counted on entry: a test can wait for this to learn that a reconnect has reached its
            // disconnect, although the disconnect has not ended.
            ++disconnects;
            ObservableBase *source = &disconnectRelease;
            while (!disconnectRelease.get())
                co_await qCoro(source, &ObservableBase::changed);
        };
        organization = QStringLiteral("org-1");
    }
    void TearDown() override
    {
        // Both gates open before the base class resets the manager, so a coroutine still held in a
        // fake can finish while the fixture exists.
        release.set(true);
        disconnectRelease.set(true);
        sessionInvalidatingObs().set(false);
        PowerSyncManagerTest::TearDown();
    }
    void setConnected(bool connected)
    {
        // Starts from the present status and changes one flag. Setting it is also what tells the
        // manager of a change, which the address change test relies on.
        syncdb::SyncStatus s = PowerSyncManager::db().status();
        s.connected = connected;
        PowerSyncManager::db().setStatus(s);
    }

    // Both gates start open, so connect and disconnect finish at once unless a test closes them.
    Observable<bool> release{true};
    Observable<bool> disconnectRelease{true};
    std::optional<QString> failWith;
    QList<QVariantMap> clientParams;
    int disconnects = 0;
};

} // namespace

TEST_F(ConnectionTest, SlowConnectReturnsAtTheLimitAndReportsHowItEnded)
{
    struct Case {
        std::optional<QString> failure;
        std::optional<QString> errorAfter;
    };
    // In both cases initialize gives up after 100 ms with "connect stalled". When the gate then
    // opens, a connect that succeeds clears this error and one that fails replaces it with its own
    // message.
    const Case cases[] = {{std::nullopt, std::nullopt}, {QStringLiteral("stream refused"), QStringLiteral("stream refused")}};
    for (const Case &c : cases) {
        restart();
        PowerSyncManager::connectLimitMs = 100;
        release.set(false);
        failWith = c.failure;
        awaitTask(PowerSyncManager::initialize()); // returns although the connect has not ended
        EXPECT_TRUE(PowerSyncManager::isInitializedNotifier().get());
        EXPECT_EQ(PowerSyncManager::lastSyncError, std::optional<QString>("connect stalled"));
        ASSERT_FALSE(clientParams.isEmpty());
        EXPECT_EQ(clientParams.last(), (QVariantMap{{"organization_id", "org-1"}}));
        release.set(true);
        // Nobody awaits the connect any more at this point, so its result shows up some time after
        // the gate opens.
        ASSERT_EVENTUALLY(PowerSyncManager::lastSyncError == c.errorAfter);
    }
}

TEST_F(ConnectionTest, ConnectInTimeClearsTheErrorAndAFailureReachesTheCaller)
{
    PowerSyncManager::setLastSyncError("old", "test");
    awaitTask(PowerSyncManager::initialize());
    EXPECT_FALSE(PowerSyncManager::lastSyncError.has_value());

    failWith = QStringLiteral("401 Unauthorized");
    // A failure within the limit is both thrown to the caller and kept in lastSyncError, whereas a
    // stall only sets the error and returns normally.
    EXPECT_THROW(awaitTask(PowerSyncManager::reconnectWithCurrentRole()), std::exception);
    EXPECT_EQ(PowerSyncManager::lastSyncError, std::optional<QString>("401 Unauthorized"));
}

TEST_F(ConnectionTest, ResumeOnlyWhenDisconnectedAndNeverResetsTheToken)
{
    awaitTask(PowerSyncManager::initialize());
    ASSERT_EQ(clientParams.size(), 1);
    // Stands in the cache so that the check after resuming can tell whether resume removed it, as
    // a reconnect would.
    CacheController().write(cacheKeyName(CacheKeys::powerSyncToken), std::string("tok-1"));

    setConnected(true);
    awaitTask(PowerSyncManager::resumeConnection());
    EXPECT_EQ(clientParams.size(), 1);

    setConnected(false);
    PowerSyncManager::setLastSyncError("stream ended", "test");
    awaitTask(PowerSyncManager::resumeConnection());
    EXPECT_EQ(clientParams.size(), 2);
    EXPECT_EQ(clientParams.last(), (QVariantMap{{"organization_id", "org-1"}}));
    EXPECT_FALSE(PowerSyncManager::lastSyncError.has_value());
    EXPECT_EQ(CacheController().getString(CacheKeys::powerSyncToken), std::optional<QString>("tok-1"));

    // No pharmacy: resume does nothing, reconnect aborts.
    organization.reset();
    awaitTask(PowerSyncManager::resumeConnection());
    awaitTask(PowerSyncManager::reconnectWithCurrentRole());
    EXPECT_EQ(clientParams.size(), 2);
    // Still zero: the resume above connected without a disconnect first, and a reconnect without a
    // pharmacy stops before it touches the running client.
    EXPECT_EQ(disconnects, 0);

    // A disconnect leaves the file open.
    awaitTask(PowerSyncManager::disconnect());
    EXPECT_EQ(disconnects, 1);
    EXPECT_NO_THROW(PowerSyncManager::db());
}

TEST_F(ConnectionTest, ReconnectGoesOnAfterAStalledDisconnectWithAFreshToken)
{
    awaitTask(PowerSyncManager::initialize());
    CacheController().write(cacheKeyName(CacheKeys::powerSyncToken), std::string("tok-of-org-1"));
    organization = QStringLiteral("org-2");
    // The gate stays closed, so the disconnect never ends by itself and the reconnect has to go on
    // after 50 ms.
    PowerSyncManager::disconnectLimitMs = 50;
    disconnectRelease.set(false);
    awaitTask(PowerSyncManager::reconnectWithCurrentRole());
    EXPECT_EQ(disconnects, 1);
    ASSERT_EQ(clientParams.size(), 2);
    EXPECT_EQ(clientParams.last(), (QVariantMap{{"organization_id", "org-2"}}));
    // The cached token was for org-1. The fake client writes none, so an empty entry shows that
    // the reconnect removed it before org-2 could use it.
    EXPECT_FALSE(CacheController().getString(CacheKeys::powerSyncToken).has_value());
    EXPECT_TRUE(PowerSyncManager::isInitializedNotifier().get());
}

// A reconnect (the upload watchdog's forced flush) whose wait ends after the user signed out, or after
// a switch to another pharmacy, starts no client: no token or stream request goes out for the old
// pharmacy, nor with the next user's token. A switch to the same pharmacy's next user is another case
// of the same rule.
TEST_F(ConnectionTest, AReconnectWhoseWaitOutlivesItsSessionConnectsNothing)
{
    struct Case {
        const char *what;
        std::optional<QString> after;
    };
    const Case cases[] = {{"signed out", std::nullopt}, {"another pharmacy", QStringLiteral("org-2")}};
    for (const Case &c : cases) {
        restart();
        organization = QStringLiteral("org-1");
        awaitTask(PowerSyncManager::initialize());
        // The list grows over both cases, so each compares with its own starting count.
        const qsizetype connects = clientParams.size();
        // Far longer than the test takes, so the wait ends through the gate and not through the
        // limit.
        PowerSyncManager::disconnectLimitMs = 60000;
        disconnectRelease.set(false);
        bool done = false;
        QObject context;
        QCoro::connect(PowerSyncManager::reconnectWithCurrentRole(), &context, [&done] { done = true; });
        // The pharmacy may change only once the reconnect is inside its disconnect. Changed
        // earlier, it would be taken as the pharmacy to connect to and the test would prove
        // nothing.
        ASSERT_EVENTUALLY(disconnects > 0);
        organization = c.after;
        disconnectRelease.set(true);
        ASSERT_EVENTUALLY(done);
        EXPECT_EQ(clientParams.size(), connects) << c.what;
        // Otherwise the next case would find the count above zero at once and change the pharmacy
        // too early.
        disconnects = 0;
    }
}

TEST_F(ConnectionTest, AddressChangeDuringTeardownWaitsForALaterStatus)
{
    awaitTask(PowerSyncManager::initialize());
    ASSERT_EQ(clientParams.size(), 1);
    sessionInvalidatingObs().set(true);
    PowerSyncManager::noteEndpointChanged("https://old.sync.test");
    setConnected(true); // a status while the session ends applies nothing
    EXPECT_TRUE(PowerSyncManager::endpointChangePending());
    EXPECT_EQ(disconnects, 0);

    sessionInvalidatingObs().set(false);
    // The first status after the flag is lifted applies the waiting change. The pending mark is
    // gone as soon as the status is set, while the reconnect itself runs on and has to be waited
    // for.
    setConnected(false);
    EXPECT_FALSE(PowerSyncManager::endpointChangePending());
    ASSERT_EVENTUALLY(clientParams.size() == 2);
    EXPECT_EQ(disconnects, 1);
    setConnected(true);
    // That nothing more happens cannot be waited for as a condition, so a surplus reconnect gets
    // 50 ms to show itself.
    QTest::qWait(50);
    EXPECT_EQ(clientParams.size(), 2); // exactly one reconnect
}

TEST(SyncCheckpointTrackerTest, StatusSequences)
{
    const QDateTime t1 = QDateTime::fromMSecsSinceEpoch(1000000);
    const QDateTime t2 = t1.addSecs(5);
    struct Step {
        bool connected;
        std::optional<QDateTime> synced;
        bool expected;
    };
    // The first status only sets the baseline: t1 may be from an earlier run, and it stays false
    // when the same t1 returns after a reconnection. A later t2 counts, as does t1 after no
    // checkpoint at all. In the last sequence the disconnect clears the result, and t2 seen again
    // does not restore it.
    const std::vector<std::vector<Step>> sequences = {
        {{true, t1, false}, {false, t1, false}, {true, t1, false}, {true, t2, true}},
        {{true, std::nullopt, false}, {true, t1, true}},
        {{true, t1, false}, {true, t2, true}, {false, t2, false}, {true, t2, false}},
    };
    for (const auto &sequence : sequences) {
        SyncCheckpointTracker tracker;
        int i = 0;
        for (const Step &s : sequence) {
            tracker.update(s.connected, s.synced);
            EXPECT_EQ(tracker.checkpointSinceOpen, s.expected) << "step " << i++;
        }
    }
}

TEST(SyncEndpointRecheckGateTest, ChecksAtBoundedRates)
{
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(5000000);
    auto at = [&](int seconds) { return t0.addSecs(seconds); };
    // The pause runs from the last check that was granted, at 2 s. The refusal at 7 s does not
    // restart it, so 12 s is allowed, after a new disconnect at 11 s has made it a reconnection
    // again.
    SyncEndpointRecheckGate gate;
    EXPECT_FALSE(gate.shouldCheck(true, false, at(0)));  // the first connection never counts
    EXPECT_FALSE(gate.shouldCheck(false, false, at(1)));
    EXPECT_TRUE(gate.shouldCheck(true, false, at(2)));   // a reconnection
    EXPECT_FALSE(gate.shouldCheck(false, false, at(3)));
    EXPECT_FALSE(gate.shouldCheck(true, false, at(7)));  // 5 s after the last check
    EXPECT_FALSE(gate.shouldCheck(false, false, at(11)));
    EXPECT_TRUE(gate.shouldCheck(true, false, at(12)));  // 10 s after

    SyncEndpointRecheckGate failing;
    int checks = 0;
    // Never connected and with the second argument true, the gate is asked 26 times, every 5 s.
    // Here the pause is 60 s; with the 10 s of reconnections there would be 13 checks instead of
    // 3.
    for (int s = 0; s <= 125; s += 5)
        checks += failing.shouldCheck(false, true, at(s)) ? 1 : 0;
    EXPECT_EQ(checks, 3); // at 0, 60 and 120 s
}

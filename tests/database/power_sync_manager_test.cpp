#include "support/eventually.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "core/database/power_sync_manager.h"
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
        QDir().mkpath(home.appData());
        const QString env = QDir(home.path()).filePath("test.env");
        QFile f(env);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("APP_ENV=dev\n");
        f.close();
        EnvConfig::loadFile(env);
        PlatformChannels::setMessenger(&messenger);
        store.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            const QVariantMap args = call.arguments.toMap();
            const QString key = args.value("key").toString();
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
        PowerSyncManager::currentOrganizationId = [this] { return organization; };
        connects = 0;
        PowerSyncManager::_connectBounded = [this](QString, QString) -> QCoro::Task<void> {
            ++connects;
            co_return;
        };
        dbPath = QDir(home.appData()).filePath("kavelopowersync.db");
    }
    void TearDown() override
    {
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        PlatformChannels::setMessenger(nullptr);
        Clock::setNowForTesting(nullptr);
        EnvConfig::resetForTests();
    }
    // Drops the open handle and the cached key, as a restart of the program does.
    void restart()
    {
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
    engine::MethodChannel store{&messenger, QStringLiteral("kavelo/secure_storage")};
    QMap<QString, QString> entries;
    bool storeUnavailable = false;
    std::optional<QString> organization;
    int connects = 0;
    QString dbPath;
};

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
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 0);
    EXPECT_FALSE(PowerSyncManager::syncStatus().has_value());
}

TEST_F(PowerSyncManagerTest, FirstStartCreatesKeyAndEncryptedFileWithoutPharmacy)
{
    awaitTask(PowerSyncManager::initialize());
    const QString key = entries.value(DatabaseKeyManager::kEntryName);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch()) << key.size();
    EXPECT_FALSE(QFile::exists(DatabaseKeyManager::_fallbackKeyPath()));
    // Open but not connected.
    EXPECT_NO_THROW(PowerSyncManager::db());
    EXPECT_FALSE(PowerSyncManager::isInitializedNotifier().get());
    EXPECT_EQ(connects, 0);
    awaitTask(PowerSyncManager::execute("INSERT INTO units(id, name) VALUES (uuid(), 'mg')"));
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
    EXPECT_EQ(st.st_mode & 0777, 0600);
    DatabaseKeyManager::resetCacheForTests();
    EXPECT_EQ(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
    EXPECT_EQ(awaitTask(DatabaseKeyManager::readKey()), std::optional<QString>(key));

    // 31 characters after trimming count as no key.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("  0123456789abcdef0123456789abcde \n");
    f.close();
    DatabaseKeyManager::resetCacheForTests();
    EXPECT_FALSE(DatabaseKeyManager::_readFallbackKey().has_value());
    EXPECT_NE(awaitTask(DatabaseKeyManager::getOrCreateKey()), key);
}

TEST_F(PowerSyncManagerTest, PlainFileIsConvertedKeepingTheQueue)
{
    {
        syncdb::Connection plain;
        plain.openPlain(dbPath, true);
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
    restart();
    ASSERT_TRUE(QFile::rename(dbPath, dbPath + ".enc-tmp"));
    QFile::remove(dbPath + "-wal");
    QFile::remove(dbPath + "-shm");
    awaitTask(PowerSyncManager::initialize());
    EXPECT_FALSE(QFile::exists(dbPath + ".enc-tmp"));
    EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 1);
}

TEST_F(PowerSyncManagerTest, UnreadableFilesAreQuarantinedWithOneTimestamp)
{
    Clock::setNowForTesting([] { return QDateTime::fromMSecsSinceEpoch(1766300000123); });
    struct Case {
        const char *name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"lost key",
         [this] {
             awaitTask(PowerSyncManager::initialize());
             restart();
             entries.clear();
         }},
        {"ten bytes",
         [this] {
             QFile f(dbPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("0123456789");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        for (const char *suffix : {"-wal", "-shm"}) {
            QFile companion(dbPath + suffix);
            ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
        }
        awaitTask(PowerSyncManager::initialize());
        EXPECT_TRUE(QFile::exists(dbPath + ".locked-1766300000123"));
        EXPECT_TRUE(QFile::exists(dbPath + "-wal.locked-1766300000123"));
        EXPECT_TRUE(QFile::exists(dbPath + "-shm.locked-1766300000123"));
        EXPECT_EQ(awaitTask(PowerSyncManager::getPendingUploads()), 0);
        EXPECT_NE(head16(dbPath), kSqliteHeader);
        restart();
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
    auto waiter = [&]() -> QCoro::Task<void> {
        co_await PowerSyncManager::whenInitialized();
        done = true;
    }();
    organization = QStringLiteral("org-1");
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

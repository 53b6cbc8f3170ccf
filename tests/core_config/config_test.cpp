/*
 * Checks how the flavour, environment and version settings become the values the program reads.
 * The config classes keep their state in statics, so the fixture resets storage and environment
 * around each of its tests and the version after it. Most environment tests write a small env
 * file, load it and compare the getters; others load the packaged files by flavour or put a stored
 * sync address in front of the loaded one. The last test swaps Qt's message handler to compare the
 * printed lines in order.
 */
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/config/flavor_config.h"
#include "core/config/version_config.h"
#include "support/fake_secure_storage.h"
#include "support/temp_home.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts with nothing loaded, which LoaderErrors relies on, and leaves no static state
// behind for the next one.
class ConfigTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        AppStorage::resetForTests();
        EnvConfig::resetForTests();
    }
    void TearDown() override
    {
        AppStorage::resetForTests();
        EnvConfig::resetForTests();
        // Two empty values bring back the placeholder version "1.0.0 (1)", which VersionTexts
        // expects at its start and PrintedConfigurationAndVersion prints.
        VersionConfig::setForTests(std::nullopt, std::nullopt);
    }

    // Writes one reused file in dir and loads it, so a second call in a test replaces the first
    // content. A failed ASSERT leaves only this helper, not the calling test. Exceptions from
    // loadFile pass through to the caller.
    void loadEnv(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("env"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // QFile buffers its writes; loadFile gets only the path, so the bytes have to be on disk
        // before it reads.
        f.close();
        EnvConfig::loadFile(path);
    }

    QTemporaryDir dir;
};

TEST(FlavorConfigTest, NormalisesTheSource)
{
    // Outer spaces and letter case do not count, but the whole word must match: " Prod " gives
    // "production", while the cut-off "producti" falls to "dev", as does an empty source.
    const std::pair<const char *, const char *> cases[] = {
        {" Prod ", "production"}, {"production", "production"}, {"PRODUCTION", "production"}, {"prod", "production"},
        {"test", "dev"},          {"", "dev"},                  {"dev", "dev"},               {"producti", "dev"},
    };
    for (const auto &[source, expected] : cases)
        EXPECT_EQ(FlavorConfig::normalize(QString::fromUtf8(source)), QLatin1String(expected)) << source;
    EXPECT_EQ(FlavorConfig::source(), QStringLiteral(KAVELO_BUILT_FLAVOR)); // the configured source
    // waitFor runs the event loop until the coroutine is done, so an asynchronous answer can be
    // checked in a plain test.
    EXPECT_FALSE(QCoro::waitFor(FlavorConfig::resolveIsPlayStoreBuild()));
}

TEST_F(ConfigTest, SwitchesAreOnOnlyForTrueInAnyCase)
{
    const std::pair<const char *, bool> cases[] = {
        {"TRUE", true}, {"true", true}, {"True", true}, {"1", false}, {"yes", false}, {"", false}, {"on", false},
    };
    for (const auto &[value, on] : cases) {
        // Both keys get the same text in one file, which shows that they follow one rule: "True"
        // turns both on, "1" leaves both off.
        loadEnv(QByteArray("ENABLE_LOGGING=") + value + "\nDEBUG_MODE=" + value + "\n");
        EXPECT_EQ(EnvConfig::enableLogging(), on) << value;
        EXPECT_EQ(EnvConfig::debugMode(), on) << value;
    }
}

TEST_F(ConfigTest, EnvironmentNamesCompareExactly)
{
    // Unlike the switches, letter case matters here: "Production" is neither production nor dev,
    // so both answers are false. The development side accepts two spellings, "dev" and
    // "development".
    const std::tuple<const char *, bool, bool> cases[] = {
        {"production", true, false}, {"Production", false, false}, {"dev", false, true}, {"development", false, true},
        {"DEV", false, false},
    };
    for (const auto &[env, prod, dev] : cases) {
        loadEnv(QByteArray("APP_ENVIRONMENT=") + env + "\n");
        EXPECT_EQ(EnvConfig::isProduction(), prod) << env;
        EXPECT_EQ(EnvConfig::isDev(), dev) << env;
    }
}

TEST_F(ConfigTest, AbsentKeysGiveTheDefaultsAndEachLoadStartsAfresh)
{
    // One file covers a quoted value, a comment line and a switch. The quotes are dropped from the
    // name.
    loadEnv("API_BASE_URL=http://a/api/v1/\nAPP_NAME=\"Quoted Name\"\n# comment\nENABLE_SYNC=true\n");
    EXPECT_EQ(EnvConfig::apiBaseUrl(), QStringLiteral("http://a/api/v1/"));
    EXPECT_EQ(EnvConfig::appName(), QStringLiteral("Quoted Name"));
    EXPECT_TRUE(EnvConfig::enableSync());
    // The file holds a key, so it does not count as empty, but none that is read below. Values of
    // the first load must not show through: sync was true and has to be false again.
    loadEnv("OTHER=1\n");
    EXPECT_EQ(EnvConfig::apiBaseUrl(), EnvConfig::kProductionApiBaseUrl);
    EXPECT_TRUE(EnvConfig::apiBaseUrl().endsWith(QStringLiteral("/api/v1/")));
    EXPECT_EQ(EnvConfig::databaseName(), QStringLiteral("kavelopowersync.db"));
    EXPECT_EQ(EnvConfig::appName(), QStringLiteral("Kavelo"));
    EXPECT_EQ(EnvConfig::appEnvironment(), QStringLiteral("development"));
    EXPECT_FALSE(EnvConfig::enableSync());
    EXPECT_EQ(EnvConfig::powerSyncUrl(), EnvConfig::kProductionPowerSyncUrl);
}

TEST_F(ConfigTest, LoaderErrors)
{
    // Before a load the getters throw instead of giving their defaults; defaults are for keys
    // absent from a loaded file.
    EXPECT_THROW(EnvConfig::apiBaseUrl(), EnvNotInitializedError);
    EXPECT_THROW(EnvConfig::enableLogging(), EnvNotInitializedError);
    EXPECT_THROW(EnvConfig::loadFile(dir.filePath(QStringLiteral("missing"))), EnvFileNotFoundError);
    // White space alone counts as an empty file.
    EXPECT_THROW(loadEnv(" \n"), EnvEmptyFileError);
    // Neither failed load may leave the configuration marked as loaded.
    EXPECT_FALSE(EnvConfig::isLoaded());
}

TEST_F(ConfigTest, PackagedFilesOfBothFlavours)
{
    QCoro::waitFor(EnvConfig::load(QStringLiteral("production")));
    EXPECT_EQ(EnvConfig::appEnvironment(), QStringLiteral("production"));
    EXPECT_TRUE(EnvConfig::apiBaseUrl().endsWith(QStringLiteral("/api/v1/")));

    // "staging" is held to the same expectations as "dev": local addresses and isDev() true.
    for (const char *flavour : {"dev", "staging"}) {
        QCoro::waitFor(EnvConfig::load(QString::fromUtf8(flavour)));
        const QString api = EnvConfig::apiBaseUrl();
        const QString sync = EnvConfig::powerSyncUrl();
        EXPECT_TRUE(api.startsWith(QStringLiteral("http://127.0.0.1:"))) << flavour;
        EXPECT_TRUE(api.endsWith(QStringLiteral("/api/v1/")));
        // Neither address may contain the other, so the two are separate endpoints and not one
        // address with a path added.
        EXPECT_FALSE(api.contains(sync));
        EXPECT_FALSE(sync.contains(api));
        EXPECT_TRUE(EnvConfig::isDev());
    }
}

// A stand-in on ports of its own is told to the development flavour by two variables; the production
// flavour never reads them, and an address that is no http(s) one is not taken.
TEST_F(ConfigTest, DevelopmentAddressesFromTheEnvironment)
{
    // taken is the expected outcome for both addresses of a case.
    struct Case {
        const char *flavour, *api, *sync;
        bool taken;
    };
    for (const Case &c : {Case{"dev", "http://127.0.0.1:41001/api/v1/", "http://127.0.0.1:41002", true},
                          Case{"production", "http://127.0.0.1:41001/api/v1/", "http://127.0.0.1:41002", false},
                          Case{"dev", "file:///etc/passwd", "127.0.0.1:41002", false}}) {
        // The variables are set just around the load, so they cannot reach the next case or
        // another test. The checks come after their removal, so an accepted address must have been
        // kept by load itself.
        qputenv("KAVELO_DEV_API_BASE_URL", c.api);
        qputenv("KAVELO_DEV_POWERSYNC_URL", c.sync);
        QCoro::waitFor(EnvConfig::load(QString::fromUtf8(c.flavour)));
        qunsetenv("KAVELO_DEV_API_BASE_URL");
        qunsetenv("KAVELO_DEV_POWERSYNC_URL");
        // Where taken is false only a difference is required, not a certain value. In the last
        // case one address has the wrong scheme and the other has none.
        EXPECT_EQ(EnvConfig::apiBaseUrl() == QLatin1String(c.api), c.taken) << c.flavour << " " << c.api;
        EXPECT_EQ(EnvConfig::powerSyncUrl() == QLatin1String(c.sync), c.taken) << c.flavour << " " << c.sync;
    }
}

TEST_F(ConfigTest, StoredSyncEndpointComesFirst)
{
    // Storage is opened but no environment file is loaded, which the first check below depends on.
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController cache;
    QCoro::waitFor(cache.setter(CacheKeys::powerSyncEndpoint, QString("https://stored.example/sync")));
    // The stored address needs no environment file.
    EXPECT_EQ(EnvConfig::powerSyncUrl(), QStringLiteral("https://stored.example/sync"));
    loadEnv("POWERSYNC_URL=http://env.example\n");
    EXPECT_EQ(EnvConfig::powerSyncUrl(), QStringLiteral("https://stored.example/sync"));
    // An empty stored text counts as no address, so the loaded file's one comes through.
    QCoro::waitFor(cache.setter(CacheKeys::powerSyncEndpoint, QString("")));
    EXPECT_EQ(EnvConfig::powerSyncUrl(), QStringLiteral("http://env.example"));
    // A stored value of another type is passed over in the same way, without an error.
    QCoro::waitFor(cache.setter(CacheKeys::powerSyncEndpoint, 42));
    EXPECT_EQ(EnvConfig::powerSyncUrl(), QStringLiteral("http://env.example"));
}

TEST_F(ConfigTest, VersionTexts)
{
    EXPECT_EQ(VersionConfig::fullVersion(), QStringLiteral("1.0.0 (1)"));
    EXPECT_FALSE(VersionConfig::isInitialized());
    // Without a patch number the label has no patch part, while the header value is still sent as
    // "0".
    VersionConfig::setForTests(VersionConfig::PackageInfo{"Kavelo", "pkg", "2.0.7", "8"}, std::nullopt);
    EXPECT_EQ(VersionConfig::fullVersion(), QStringLiteral("2.0.7 (8)"));
    EXPECT_EQ(VersionConfig::label(), QStringLiteral("V 2.0.7 (8)"));
    EXPECT_EQ(VersionConfig::patchHeaderValue(), QStringLiteral("0"));
    VersionConfig::setForTests(VersionConfig::PackageInfo{"Kavelo", "pkg", "2.0.7", "8"}, 3);
    EXPECT_EQ(VersionConfig::label(), QStringLiteral("V 2.0.7 (8) · patch 3"));
    EXPECT_EQ(VersionConfig::patchHeaderValue(), QStringLiteral("3"));
    // Empty texts count as absent and give the placeholders, not " ()".
    VersionConfig::setForTests(VersionConfig::PackageInfo{"Kavelo", "pkg", "", ""}, std::nullopt);
    EXPECT_EQ(VersionConfig::fullVersion(), QStringLiteral("1.0.0 (1)"));

    QCoro::waitFor(VersionConfig::initialize());
    EXPECT_TRUE(VersionConfig::isInitialized());
    // The build's text joins version and build number with a plus sign: "2.0.7+8" becomes "2.0.7
    // (8" by the replacement, and the bracket is closed after it.
    EXPECT_EQ(VersionConfig::fullVersion(), QStringLiteral(KAVELO_VERSION_TEXT).replace(QLatin1Char('+'), QStringLiteral(" (")) + QLatin1Char(')'));
}

} // namespace

namespace {

// Qt takes a plain function as message handler, which cannot capture a local list, so the lines
// are kept in a static one.
QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines() << message;
}

TEST_F(ConfigTest, PrintedConfigurationAndVersion)
{
    loadEnv("ENABLE_LOGGING=false\n");
    // The static list outlives a test, so old lines are dropped first.
    capturedLines().clear();
    // The handler applies to the whole process; the previous one is kept and put back before the
    // comparison. The second loadEnv runs under it too, so the exact comparison also shows that
    // loading prints nothing.
    auto previous = qInstallMessageHandler(capture);
    EnvConfig::printConfig();
    EXPECT_TRUE(capturedLines().isEmpty());

    loadEnv("ENABLE_LOGGING=true\nAPP_ENVIRONMENT=dev\nAPI_BASE_URL=http://h/api/v1/\nPOWERSYNC_URL=http://sync.example\n");
    EnvConfig::printConfig();
    VersionConfig::printVersionInfo();
    qInstallMessageHandler(previous);
    // Keys absent from the file appear with their defaults, and the version part shows the
    // placeholders because nothing has initialised it.
    const QStringList expected{
        "=== Environment Configuration ===", "Environment: dev", "App Name: Kavelo", "API Base URL: http://h/api/v1/",
        "Database: kavelopowersync.db", "Logging: true", "Crashlytics: false", "Analytics: false", "Offline Mode: false",
        "Sync Enabled: false", "Debug Mode: false", QString(32, QLatin1Char('=')),
        "=== Version Information ===", "App Name: Kavelo", "Package Name: " + VersionConfig::kPlaceholderPackageName,
        "Version: 1.0.0", "Build Number: 1", "Full Version: 1.0.0 (1)", QString(26, QLatin1Char('=')),
    };
    EXPECT_EQ(capturedLines(), expected);
    // The sync address was loaded, yet it must not appear in the printed lines.
    EXPECT_FALSE(capturedLines().join('\n').contains(QStringLiteral("sync.example")));
}

} // namespace

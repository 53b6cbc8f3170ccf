#pragma once

// The start road against the stand-in server: a registry filled as at start-up, a page stack for the
// screens, an own home with settings and credential store, and helpers to find and drive widgets.

#include "bindings/init_configuration.h"
#include "bindings/init_power_sync.h"
#include "bindings/registry.h"
#include "bindings/settings_access.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/app_flags.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/modal_layer.h"
#include "views/shell/screen_factories.h"
#include "services/auth/auth_service.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "support/eventually.h"
#include "core/session/session_context.h"
#include "support/page_stack_window.h"
#include "support/fake_secure_storage.h"
#include "support/temp_home.h"

#include "server.h"

#include <syncdb/sync_client.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

inline const char *kDemoManager = "manager@demo.kavelo.test";
inline const char *kDemoPassword = "Kavelo-Demo-2026";
inline const char *kDemoCashier = "employee@demo.kavelo.test";

// Reachability as the test sets it.
class SwitchableNetwork : public NetworkInfo {
public:
    explicit SwitchableNetwork(bool *online) : online_(online) {}
    QCoro::Task<bool> isConnected() override { co_return *online_; }

private:
    bool *online_;
};

// The app's own connect, as it stands when the program starts its tests, before any fixture replaces it.
// It is read by a test environment when the tests start, not while the program loads: the library that
// holds it may not have been initialised then.
inline std::function<QCoro::Task<void>(QString, QString)> &appConnectBounded()
{
    static std::function<QCoro::Task<void>(QString, QString)> atStart;
    return atStart;
}
class AppConnectAtStart : public ::testing::Environment {
public:
    void SetUp() override { appConnectBounded() = PowerSyncManager::_connectBounded; }
};
inline ::testing::Environment *const kAppConnectAtStart = ::testing::AddGlobalTestEnvironment(new AppConnectAtStart);

class StartFlowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        standin::Options options;
        options.dataDir = QDir(home.path()).filePath("standin").toStdString();
        options.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
        options.passwordIterations = 1000;
        server = std::make_unique<standin::Server>(options);
        seededOn = QDate::currentDate();
        server->start();
        writeEnv(server->restBaseUrl(), server->syncUrl());

        activeLanguageObs().set(AppLanguage::Arabic);
        sessionInvalidatingObs().set(false);
        initCompleteObs().set(false);
        hasOpenedHomeObs().set(false);
        dbInitControllerReadyObs().set(false);
        DbInitializationController::firstSyncCompleted = false;
        AppSnackBar::setTiming({50, 0, 60});
        ModalLayer::slideDurationMs() = 0;
        CustomButton::fadeDurationMs() = 0;
        DatabaseKeyManager::resetCacheForTests();
        databasePhaseHooks() = DatabasePhaseHooks{};
        // The pharmacy of the selected role, as in the app: a test before this one in the process
        // may have pinned another.
        PowerSyncManager::currentOrganizationId = [] { return currentOrganizationIdFromCache(); };
        // The app's own connect: a test before may have left one that holds its fixture's sync client,
        // or one that connects nothing.
        PowerSyncManager::_connectBounded = appConnectBounded();
        // The indexes of another test's database were refreshed moments ago, not this one's.
        ProductSearchIndexService::_freshness().resetForTests();
        ProductCodeIndexService::_freshness().resetForTests();

        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        registerCoreServices(*registry);
        registerControllers(*registry, SettingsAccess::cache());
        registry->lazy<NetworkInfo>([this](Registry &) { return std::make_unique<SwitchableNetwork>(&online); });
        putStartupControllers(*registry);
        wireStartRoad(*registry);

        stack = showPageStackWindow(window);
    }

    void TearDown() override
    {
        delete stack;
        stack = nullptr;
        QCoreApplication::processEvents();
        settleWorkInFlight();
        registry.reset();
        StorageBox::flushAll();
        AppStorage::resetForTests();
        activeLanguageObs().set(AppLanguage::Arabic);
    }

    // What the screens began and did not wait for (a profile refresh, the shell's chain check, a read
    // of the database) resumes into the registry's services: it ends while they stand, as at a
    // sign-out in the app. The database closes and the server goes, so that what still waits on
    // either fails at once; the requests of the process-wide client end before the registry goes.
    void settleWorkInFlight()
    {
        // A refresh of the product indexes reads and writes the database: it ends before the database
        // closes, or its coroutine would wait for it to the end of the process.
        const auto indexing = [] {
            return ProductSearchIndexService::_freshness().isRefreshing() || ProductCodeIndexService::_freshness().isRefreshing();
        };
        settle(indexing);
        EXPECT_FALSE(indexing()) << "an index refresh still runs at the end of the test";
        QCoro::waitFor(PowerSyncManager::resetForTests());
        server->stop();
        const auto requestsLeft = [] { return !HttpClient::shared().findChildren<QNetworkReply *>().isEmpty(); };
        settle(requestsLeft);
        EXPECT_FALSE(requestsLeft()) << "a request still runs at the end of the test";
        QCoreApplication::processEvents();
    }
    // Runs the event loop while busy() holds, within bounds.
    template <typename Busy>
    static void settle(Busy busy)
    {
        QDeadlineTimer deadline(10'000 * kaveloTimeScale());
        while (busy() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
    }

    void writeEnv(const std::string &api, const std::string &sync)
    {
        const QString envPath = QDir(home.path()).filePath(".env.test");
        QFile env(envPath);
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write(("API_BASE_URL=" + api + "\nPOWERSYNC_URL=" + sync +
                   "\nAPP_ENVIRONMENT=development\nENABLE_LOGGING=false\n").c_str());
        env.close();
        EnvConfig::loadFile(envPath);
    }

    CacheController &cache() { return registry->get<CacheController>(); }

    // User "user-7" signed in locally with the given roles, the first one's pharmacy selected.
    void storeSignedInUser(const nlohmann::ordered_json &roles)
    {
        const nlohmann::ordered_json userJson = {{"id", "user-7"}, {"name", "Sam"}, {"email", "sam@x.io"}, {"roles", roles}};
        AuthService &service = registry->get<AuthService>();
        QCoro::waitFor(service.saveAuth(User::fromJson(userJson)));
        QCoro::waitFor(service.saveToken(QStringLiteral("tok")));
        QCoro::waitFor(cache().setter(CacheKeys::selectedRole, Roles::fromJson(roles[0]).toJson(), true));
        AuthController &auth = registry->get<AuthController>();
        auth.user = User::fromJson(userJson);
        auth.isLoggedIn = true;
        emit auth.changed();
    }
    // The same with one role in pharmacy "org-a".
    void storeSignedInUser()
    {
        const nlohmann::ordered_json role = {{"id", "role-1"}, {"type", "employee"}, {"name", "Sam"},
                                             {"organization", {{"id", "org-a"}, {"name", "Pharmacy A"}, {"is_active", true}}}};
        storeSignedInUser(nlohmann::ordered_json::array({role}));
    }
    // The demo manager signed in on the first of its pharmacies, that pharmacy's rows downloaded.
    void signInDemoManagerAndSync()
    {
        AuthController &auth = registry->get<AuthController>();
        ASSERT_TRUE(QCoro::waitFor(auth.login(kDemoManager, kDemoPassword)));
        const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
        QCoro::waitFor(cache().setter(CacheKeys::selectedRole, user->roles->first().toJson(), true));
        demoOrganizationId = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
        ASSERT_FALSE(demoOrganizationId.isEmpty());
        QCoro::waitFor(PowerSyncManager::initialize());
        ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->hasSynced.value_or(false),
                                 30000);
    }
    QString demoOrganizationId;
    // A demo account signs in with its first pharmacy, published as the session; that pharmacy's
    // rows downloaded. Gives the pharmacy id.
    QString signInPublishAndSync(const char *email)
    {
        AuthController &auth = registry->get<AuthController>();
        EXPECT_TRUE(QCoro::waitFor(auth.login(email, kDemoPassword)));
        const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
        if (!user || !user->roles || user->roles->isEmpty()) {
            ADD_FAILURE() << "no roles for " << email;
            return {};
        }
        QCoro::waitFor(cache().setter(CacheKeys::selectedRole, user->roles->first().toJson(), true));
        const QString org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
        SessionState session;
        session.userId = user->id.value_or(QString());
        session.organizationId = org;
        SessionContext::publish(session);
        QCoro::waitFor(PowerSyncManager::initialize());
        [] { ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus() && PowerSyncManager::syncStatus()->hasSynced.value_or(false), 30000); }();
        return org;
    }

    QString route() const { return stack && stack->currentWidget() ? stack->currentWidget()->objectName() : QString(); }

    // On the page shown first (earlier pages may wait for deletion), then anywhere in the window.
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        if (stack && stack->currentWidget())
            if (T *w = stack->currentWidget()->findChild<T *>(name))
                return w;
        return window.findChild<T *>(name);
    }

    // The demo manager signs in against the stand-in with the first pharmacy; the home entry waits
    // until its first download is complete. The sync client lives in client.
    void signInDemoManagerAndSync(std::unique_ptr<syncdb::SyncClient> &client) { signInDemoAndSync(client, kDemoManager); }
    // The same for another demo account.
    void signInDemoAndSync(std::unique_ptr<syncdb::SyncClient> &client, const char *email)
    {
        PowerSyncManager::_connectBounded = [&client](QString organizationId, QString) -> QCoro::Task<void> {
            client = std::make_unique<syncdb::SyncClient>(&PowerSyncManager::db());
            QVariantMap parameters{{"organization_id", organizationId}};
            co_await client->connect(PowerSyncManager::connector, parameters);
        };
        ASSERT_TRUE(QCoro::waitFor(registry->get<AuthController>().login(email, kDemoPassword)));
        const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
        QCoro::waitFor(registry->get<AuthService>().saveSelectedRole(user->roles->first()));
        AppNavigator::clearAndShow("HomeEntry", ScreenFactories::homeEntry()());
        ASSERT_EVENTUALLY_WITHIN(registry->isControllerRegistered<DbInitializationController>(), 30'000);
        ASSERT_EVENTUALLY_WITHIN(registry->get<DbInitializationController>().stage == InitializationStage::completed, 30'000);
    }

public:
    static void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        const QPoint c = w->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    // Types text one character at a time (Arabic-safe).
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

protected:
    QString snackTitle() const
    {
        AppSnackBarView *bar = AppSnackBar::currentBar();
        return bar ? bar->title() : QString();
    }

    bool online = true;
    FakeSecureStorage secrets;
    std::unique_ptr<standin::Server> server;
    // The day the stand-in seeded its demo (its sales of "today" are of that day, even when a test
    // runs past midnight).
    QDate seededOn;
    std::unique_ptr<Registry> registry;
    QWidget window;
    QStackedWidget *stack = nullptr;
};

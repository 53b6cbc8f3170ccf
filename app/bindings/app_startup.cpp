/*
 * Prepares the desktop application step by step and ends by handing a root view to the engine
 * host. standard() fills a struct of callables, and run() awaits them in a fixed order, noting
 * each name in trace. Several callables share one flavour string that the first of them writes and
 * later ones read, so they cannot be reordered freely. Once the registry is filled, run() joins
 * its controllers to the root view through callbacks and installs the handler that can hold a
 * window close. A std::exception reaching the outer catch gives a null result.
 */
#include "bindings/app_startup.h"

#include "core/widgets/popup_background.h"

#include "views/sync/global_sync_banner.h"
#include "views/sync/pending_uploads_badge.h"
#include "views/chat/widgets/floating_chat_button.h"
#include "views/terminal/terminal_lock_overlay.h"

#include "controllers/maintenance/maintenance_controller.h"
#include "views/auth/splash_screen.h"
#include "views/maintenance/maintenance_overlay.h"

#include "bindings/init_configuration.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/theme/theme_controller.h"
#include "core/cache/app_storage.h"
#include "services/sync/power_sync_manager.h"
#include "core/config/env_config.h"
#include "core/config/firebase_config.h"
#include "core/utils/detach.h"
#include "services/notifications/notification_topics_service.h"
#include "core/config/flavor_config.h"
#include "core/config/version_config.h"
#include "core/styles/theme_manager.h"
#include "core/utils/responsive.h"
#include "engine/app_host.h"
#include "views/my_app.h"

// Has to stand before the include: the SQLCipher header declares its key functions only when this
// macro is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <syncdb/connection.h>

#include <QDebug>
#include <QPointer>

// Throws std::runtime_error when no connection can be opened; run() catches that and returns null,
// so no later step works with an unusable library.
void prepareNativeSqlite()
{
    // SQLite accepts global configuration only until it is initialised, and sqlite3_open
    // initialises it, so this call has to stay ahead of the open.
    syncdb::configureLibrary();
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        // SQLite leaves the handle null when it could not allocate one. The error text belongs to
        // the handle, so it is copied before the close below.
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open can still return a handle that must be released; closing a null handle
        // does nothing.
        sqlite3_close(db);
        throw std::runtime_error(("the SQLite library cannot be used: " + message).toStdString());
    }
    sqlite3_close(db);
}

AppStartup AppStartup::standard()
{
    AppStartup s;
    // Shared because the callables outlive this function. The string stays empty until
    // resolveFlavor has finished, so the storage and environment steps must come after it.
    auto flavour = std::make_shared<QString>();
    // The capture lives in the lambda, not in the coroutine's frame. The AppStartup object that
    // stores the callable must therefore stay alive until the awaited step has finished.
    s.resolveFlavor = [flavour]() -> QCoro::Task<void> { *flavour = co_await FlavorConfig::resolveFlavor(); };
    s.resolveIsPlayStoreBuild = []() -> QCoro::Task<void> { co_await FlavorConfig::resolveIsPlayStoreBuild(); };
    s.initAppStorage = [flavour]() -> QCoro::Task<void> { co_await AppStorage::init(*flavour); };
    // The background upload scheduler's start-up hooks have nothing to do on the desktop.
    s.persistActiveFlavor = []() -> QCoro::Task<void> { co_return; };
    s.markForeground = []() -> QCoro::Task<void> { co_return; };
    s.loadEnv = [flavour]() -> QCoro::Task<void> { co_await EnvConfig::load(*flavour); };
    s.initializeVersion = []() -> QCoro::Task<void> { co_await VersionConfig::initialize(); };
    s.printConfig = []() -> QCoro::Task<void> {
        if (EnvConfig::debugMode() || EnvConfig::isDev() || EnvConfig::isProduction()) {
            EnvConfig::printConfig();
            VersionConfig::printVersionInfo();
        }
        co_return;
    };
    s.initializeCloudServices = []() -> QCoro::Task<void> { co_await FirebaseConfig::initialize(); };
    s.subscribePlatformTopics = [] {
        if (Registry::hasInstance() && Registry::instance().isRegistered<NotificationTopicsService>())
            startDetached(Registry::instance().get<NotificationTopicsService>().subscribePlatform());
    };
    s.settings = SettingsAccess(); // bound once the settings container is open (see run)
    s.useCacheSettings = true;
    return s;
}

namespace {
// The name is noted before the step starts, so after a failure the last entry of trace tells where
// it happened. An unset step is noted and passed over. The parameters are references, so the task
// has to be awaited in the expression that creates it, while the name still exists.
QCoro::Task<void> runStep(QStringList &trace, const QString &name, const AppStartup::Step &step)
{
    trace << name;
    if (step)
        co_await step();
}
} // namespace

QCoro::Task<MyApp *> AppStartup::run(engine::AppHost *host, Registry &registry)
{
    try {
        trace << QStringLiteral("binding"); // 1: the engine has bound the toolkit when it calls us
        trace << QStringLiteral("sqlite");  // 2
        prepareNativeSqlite();
        trace << QStringLiteral("legacyDatabaseFactory"); // 3: the legacy file uses the same native library
        co_await runStep(trace, QStringLiteral("resolveFlavor"), resolveFlavor);
        co_await runStep(trace, QStringLiteral("resolveIsPlayStoreBuild"), resolveIsPlayStoreBuild);
        co_await runStep(trace, QStringLiteral("initAppStorage"), initAppStorage);
        co_await runStep(trace, QStringLiteral("persistActiveFlavor"), persistActiveFlavor);
        co_await runStep(trace, QStringLiteral("markForeground"), markForeground);
        co_await runStep(trace, QStringLiteral("loadEnv"), loadEnv);
        co_await runStep(trace, QStringLiteral("initializeVersion"), initializeVersion);
        co_await runStep(trace, QStringLiteral("printConfig"), printConfig);
        // The inner try keeps a std::exception of this one step away from the outer catch, which
        // would end start-up.
        try {
            co_await runStep(trace, QStringLiteral("initializeCloudServices"), initializeCloudServices);
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ Cloud services failed to start:" << error.what(); // never fatal
        }
        trace << QStringLiteral("initConfiguration");
        // The container is bound only now, after initAppStorage has run. With the flag off, the
        // settings given by the caller go on to initConfiguration unchanged.
        if (useCacheSettings)
            settings = SettingsAccess::cache();
        co_await initConfiguration(registry, settings);
        trace << QStringLiteral("subscribePlatformTopics");
        if (subscribePlatformTopics) {
            try {
                subscribePlatformTopics();
            } catch (...) {
            }
        }
        trace << QStringLiteral("overlayStyle");
        // Read once, so that the overlay style and the application theme below are chosen from the
        // same value.
        const bool dark = registry.get<ThemeController>().isDark();
        ThemeManager::applyOverlayStyle(ThemeManager::overlayStyleFor(dark));
        ThemeManager::loadFonts();
        ThemeManager::applyToApplication(dark);
        PopupBackground::install();
        AppScrollBehavior::install();

        trace << QStringLiteral("rootView");
        MyApp::Parts parts;
        // Null when the registry has no such controller; the uses below test for it. The callback
        // keeps the plain pointer, so the controller has to outlive the root view.
        AuthController *auth = registry.isRegistered<AuthController>() ? &registry.get<AuthController>() : nullptr;
        parts.isLoggedIn = [auth] { return auth && auth->isLoggedIn; };
        parts.home = [] { return static_cast<QWidget *>(new SplashScreen()); };
        parts.globalSyncBanner = [] { return static_cast<QWidget *>(new GlobalSyncBanner()); };
        parts.pendingUploadsBadge = [] { return static_cast<QWidget *>(new PendingUploadsBadge()); };
        parts.floatingChatButton = [] { return static_cast<QWidget *>(new FloatingChatButton()); };
        parts.terminalLockOverlay = [] { return static_cast<QWidget *>(new TerminalLockOverlay()); };
        // The overlay and the test for showing it are set together or not at all.
        if (registry.isRegistered<MaintenanceController>()) {
            MaintenanceController *maintenance = &registry.get<MaintenanceController>();
            parts.maintenanceOverlay = [maintenance] { return static_cast<QWidget *>(new MaintenanceOverlay(*maintenance)); };
            parts.isMaintenanceOn = [maintenance] { return maintenance->isLocked(); };
        }
        parts.sync.isDatabaseOpen = [] { return PowerSyncManager::isInitializedNotifier().get(); };
        parts.sync.getPendingUploads = [] { return PowerSyncManager::getPendingUploads(); };
        // Both run in the background; neither throws.
        parts.sync.disconnect = [] { PowerSyncManager::disconnect(); };
        parts.sync.resumeConnection = [] { PowerSyncManager::resumeConnection(); };
        auto *root = new MyApp(std::move(parts));
        // A user already signed in when the root view is made has the user and pharmacy topics renewed.
        if (auth && auth->isLoggedIn && registry.isRegistered<NotificationTopicsService>())
            startDetached(registry.get<NotificationTopicsService>().resubscribeCurrent(), root);
        if (auth)
            QObject::connect(auth, &AuthController::changed, root, &MyApp::refreshOverlays);
        QWidget *window = host->window();
        root->closeApplication = [window = QPointer<QWidget>(window)] {
            if (window)
                window->close();
        };
        if (window)
            root->watchWindow(window);
        QPointer<MyApp> rootGuard(root);
        // Shared by the handler and the answer that arrives later. First close: the flag is false,
        // the user is asked and the handler returns true. On a yes the flag turns true and close()
        // is called again; this time the handler returns false and the window goes. On a no the
        // flag stays false, so the next close asks again.
        auto confirmed = std::make_shared<bool>(false);
        host->setCloseRequestHandler([rootGuard, confirmed, window = QPointer<QWidget>(window)]() -> bool {
            if (*confirmed || !rootGuard)
                return false; // let the window close
            // The root view is the context object, so the answer is dropped if the view is
            // destroyed while the question is open.
            QCoro::connect(rootGuard->handleExitRequest(), rootGuard.data(), [confirmed, window](bool exit) {
                if (!exit || !window)
                    return;
                *confirmed = true;
                window->close();
            });
            return true; // held while the user is asked
        });
        host->setRootWidget(root);
        co_return root;
    } catch (const std::exception &error) {
        qCritical().noquote() << "❌ Start-up failed:" << error.what();
        co_return nullptr;
    }
}

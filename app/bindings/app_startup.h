#pragma once

#include "bindings/registry.h"
#include "bindings/settings_access.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {
class AppHost;
}
class MyApp;

// The start-up of the application, strictly in order; each awaited step starts when the one before
// has completed. Steps whose services are not part of the application yet complete at once. A step
// that throws ends start-up; the root view is then not shown.
struct AppStartup {
    using Step = std::function<QCoro::Task<void>()>;
    Step resolveFlavor, resolveIsPlayStoreBuild, initAppStorage, persistActiveFlavor, markForeground, loadEnv,
        initializeVersion, printConfig, initializeCloudServices;
    std::function<void()> subscribePlatformTopics; // not awaited
    SettingsAccess settings;                        // for the language and theme controllers
    bool useCacheSettings = false;                  // bind them to the settings container instead

    // The steps of the real application.
    static AppStartup standard();

    // The name of every step as it starts.
    QStringList trace;

    // Runs every step and hands the root view to the host. Returns the root view, or null when a
    // step failed (the error is printed).
    QCoro::Task<MyApp *> run(engine::AppHost *host, Registry &registry);
};

// Opens an in-memory SQLite database and closes it at once, so the native library is loaded.
void prepareNativeSqlite();

#pragma once

// The start of a benchmark program on its own database: an own home (set before the application
// object exists), the offscreen platform, the development environment and the open local database.

#include "core/config/env_config.h"
#include "core/database/power_sync_manager.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Call before creating the application.
inline void enterBenchHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
}

// Call after creating the application.
inline void openBenchDatabase(const QTemporaryDir &home)
{
    const QString env = QDir(home.path()).filePath("bench.env");
    QFile f(env);
    if (f.open(QIODevice::WriteOnly))
        f.write("APP_ENV=dev\n");
    f.close();
    EnvConfig::loadFile(env);
    PowerSyncManager::currentOrganizationId = [] { return std::optional<QString>(); };
    QCoro::waitFor(PowerSyncManager::initialize());
}

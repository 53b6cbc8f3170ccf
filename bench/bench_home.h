#pragma once

// The surroundings of a benchmark program: a temporary home for its files, and the local database
// of the dev environment opened in it.

#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points HOME and the XDG folders at the temporary folder (call before the application object).
inline void useBenchHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
}

// Loads the dev environment and opens the local database without a sync connection.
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

#pragma once

// A benchmark's own home, the dev environment and an open local database; and awaiting a task's
// value from a benchmark body.

#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>

template <typename T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto body = [&out](QCoro::Task<T> t) -> QCoro::Task<void> { out.emplace(co_await std::move(t)); };
    QCoro::waitFor(body(std::move(task)));
    return std::move(*out);
}

// Points HOME and the XDG folders into the temporary home; call before the application object.
inline void useBenchHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
}

// The dev environment and the local database of no selected pharmacy.
inline void openBenchDatabase(const QTemporaryDir &home)
{
    const QString env = QDir(home.path()).filePath("bench.env");
    QFile f(env);
    f.open(QIODevice::WriteOnly);
    f.write("APP_ENV=dev\n");
    f.close();
    EnvConfig::loadFile(env);
    PowerSyncManager::currentOrganizationId = [] { return std::optional<QString>(); };
    QCoro::waitFor(PowerSyncManager::initialize());
}

// Seeds the open database (saying how long it took), runs the registered benchmarks and closes it.
inline int runSeededBenchmarks(int &argc, char **argv, const std::function<void()> &seed)
{
    QElapsedTimer t;
    t.start();
    seed();
    std::fprintf(stderr, "seeded in %lld ms\n", static_cast<long long>(t.elapsed()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return 0;
}

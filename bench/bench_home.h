#pragma once

// The surroundings of a benchmark program: its home, the dev environment and the open local database.
#include "bench_database.h"

#include <QApplication>

// A widget bench programme on its own home: the application, the database, the bench manager of the
// pharmacy signed in, the rows written, the registered cases run and the database closed.
inline int runSignedInBench(int &argc, char **argv, const QString &organizationId, const std::function<void()> &seed)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(organizationId, QStringLiteral("bench-user"));
    return runSeededBenchmarks(argc, argv, seed);
}

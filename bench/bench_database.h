#pragma once

// A benchmark's own home, the dev environment and an open local database; awaiting a task's value
// from a benchmark body; and running the registered cases, a case that fails its check failing the
// program.

#include "bench_report.h"

#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "services/sync/power_sync_manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The task's value; its type need not have a default value. A task that fails rethrows here: the event
// loop that waits for it would otherwise never be told that it ended, and the bench would hang.
template <typename T>
T wait(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        auto body = [&failure](QCoro::Task<void> t) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                failure = std::current_exception();
            }
        };
        QCoro::waitFor(body(std::move(task)));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> out;
        auto body = [&out, &failure](QCoro::Task<T> t) -> QCoro::Task<void> {
            try {
                out.emplace(co_await std::move(t));
            } catch (...) {
                failure = std::current_exception();
            }
        };
        QCoro::waitFor(body(std::move(task)));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*out);
    }
}

// The head of an INSERT … SELECT that gives one row per i from 0 to n − 1 (a recursive series named n).
inline QString benchSeries(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1);
}

// Points HOME and the XDG folders into the temporary home (and draws offscreen unless told otherwise);
// call before the application object.
inline void useBenchHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
}

// The dev environment and the local database of no selected pharmacy.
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

// The pharmacy selected in the cache, where the repositories read it.
inline void selectBenchPharmacy(const QString &organizationId)
{
    CacheController().write(QStringLiteral("selectedRole"),
                            JsonQt::Json{{"id", "role-1"}, {"organization", {{"id", organizationId.toStdString()}}}}, true);
}

// The session of the pharmacy without a signed-in person, for the services that read it.
inline void publishBenchPharmacy(const QString &organizationId)
{
    SessionState session;
    session.organizationId = organizationId;
    SessionContext::publish(session);
}

// A manager of the pharmacy signed in: the session the services read and, unless told otherwise, the
// selected role the repositories read from the cache.
inline void signInBenchManager(const QString &organizationId, const QString &userId = QStringLiteral("u1"),
                               bool cacheSelectedRole = true)
{
    if (cacheSelectedRole)
        selectBenchPharmacy(organizationId);
    SessionState session;
    session.userId = userId;
    session.roleType = QStringLiteral("manager");
    session.organizationId = organizationId;
    SessionContext::publish(session);
}

// Moves the write-ahead log that a data load left into the database file, as it stands in a pharmacy
// between two sessions: otherwise the first timed write waits behind the move of the whole load.
inline void settleBenchLog()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw(
        [](syncdb::Connection &c) { c.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
}

// Seeds the open database, saying how long it took, and settles its log.
inline void seedTimed(const std::function<void()> &seed)
{
    QElapsedTimer t;
    t.start();
    seed();
    settleBenchLog();
    std::fprintf(stderr, "seeded in %lld ms\n", static_cast<long long>(t.elapsed()));
}

// The display reporter of Google Benchmark, which also notes the cases that ended with
// state.SkipWithError as failures of the bench (Google Benchmark itself still exits 0 then).
class BenchFailureReporter : public benchmark::BenchmarkReporter
{
public:
    explicit BenchFailureReporter(benchmark::BenchmarkReporter *display) : display_(display) {}
    bool ReportContext(const Context &context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.error_occurred)
                benchFailures() << QString::fromStdString(run.benchmark_name() + ": " + run.error_message);
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

private:
    benchmark::BenchmarkReporter *display_;
};

// In a Google Benchmark case: whether a count of its result is the one expected; else the case ends
// with the error, which fails the bench.
inline bool caseCheckCount(benchmark::State &state, const QString &what, long long got, long long expected)
{
    const std::optional<QString> wrong = benchMiscount(what, got, expected);
    if (wrong)
        state.SkipWithError(wrong->toStdString().c_str());
    return !wrong;
}

// Runs the registered benchmarks selected by the command line (Initialize has read it).
inline void runBenchmarkCases()
{
    BenchFailureReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Reads the command line, runs the registered benchmarks and shuts Google Benchmark down.
inline void runBenchmarkMain(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    benchmark::Shutdown();
}

// Runs the registered benchmarks and closes the database; the program's exit code.
inline int runBenchmarksAndClose(int &argc, char **argv)
{
    runBenchmarkMain(argc, argv);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

// Seeds the open database (saying how long it took), runs the registered benchmarks and closes it.
inline int runSeededBenchmarks(int &argc, char **argv, const std::function<void()> &seed)
{
    seedTimed(seed);
    return runBenchmarksAndClose(argc, argv);
}

// The first column of every row of a statement, as text.
inline QStringList benchColumn(const QString &sql)
{
    QStringList out;
    for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(sql)))
        out << r.first().toString();
    return out;
}

// The statements started at once and awaited in turn, as a report that reads its statements side by
// side does: each goes to the next free one of the database's readers, the same connections the
// report's reads share; a statement given a lane of `lanes` (by position) goes to that lane's readers.
// Gives each statement's rows.
inline std::vector<syncdb::RowGrid> gridsSideBySide(const std::vector<std::pair<QString, QVariantList>> &statements,
                                                    const std::vector<syncdb::ReadLane> &lanes = {})
{
    std::vector<QCoro::Task<syncdb::RowGrid>> reads;
    reads.reserve(statements.size());
    for (size_t i = 0; i < statements.size(); ++i)
        reads.push_back(PowerSyncManager::db().getGrid(statements[i].first, statements[i].second,
                                                       i < lanes.size() ? lanes[i] : syncdb::ReadLane::general));
    std::vector<syncdb::RowGrid> grids;
    for (QCoro::Task<syncdb::RowGrid> &read : reads)
        grids.push_back(wait(std::move(read)));
    return grids;
}

// The same, giving each statement's number of rows.
inline std::vector<int> rowCountsSideBySide(const std::vector<std::pair<QString, QVariantList>> &statements,
                                            const std::vector<syncdb::ReadLane> &lanes = {})
{
    std::vector<int> counts;
    for (const syncdb::RowGrid &grid : gridsSideBySide(statements, lanes))
        counts.push_back(int(grid.rowCount()));
    return counts;
}

// Writes the bench's rows straight into the open database in one transaction, capture off, then
// analyses the tables so that the planner sees their real sizes.
inline void benchWriteAnalysed(const std::function<void(syncdb::Connection &)> &rows)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([rows](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        rows(c);
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

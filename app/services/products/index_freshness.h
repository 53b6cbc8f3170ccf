#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One refresh run, shared by everyone who waits for it: a coroutine task can be awaited once, this
// completion any number of times.
class IndexRefreshRun : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;
    void finish(std::exception_ptr e)
    {
        done = true;
        error = e;
        emit finished();
    }
signals:
    void finished();
};

// The freshness machinery of a local index derived from the catalogue: at most one refresh in
// flight, which every caller (a forced one too) waits on; non-forced refreshes skipped for a while
// after the last one finished; a usable check once per opening of the database; a warm-up at every
// opening. Errors of refreshes nobody waits for are reported under "<name>.warmUp" and
// "<name>.ensureUsable".
class IndexFreshness {
public:
    struct Hooks {
        std::function<QCoro::Task<void>()> refresh;
        std::function<QCoro::Task<bool>()> hasRows; // "SELECT 1 AS x FROM <table> LIMIT 1"
    };
    IndexFreshness(QString name, Hooks hooks);

    QCoro::Task<void> ensureFresh(bool force = false);
    QCoro::Task<void> ensureUsable();
    void warmUp();
    // Once per process: warms up at every opening of the local database, and at once when it is open.
    void attachWarmup();
    void _onPowerSyncInit();

    bool isRefreshing() const { return static_cast<bool>(inFlight_); }
    // Non-forced refreshes are skipped this long after the last one finished.
    qint64 skipMs = 30000;
    void resetForTests();

private:
    using Run = IndexRefreshRun;
    static QCoro::Task<void> awaitRun(std::shared_ptr<Run> run);
    QCoro::Task<void> drive(std::shared_ptr<Run> run);
    void background(const QString &context);

    QString name_;
    Hooks hooks_;
    std::shared_ptr<Run> inFlight_;
    std::optional<qint64> lastRefreshMs_;
    bool usableChecked_ = false;
    bool warmupAttached_ = false;
};

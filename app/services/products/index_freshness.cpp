#include "services/products/index_freshness.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <QCoroSignal>

#include <syncdb/database.h>

#include <QHash>

#include <utility>

IndexFreshness::IndexFreshness(QString name, Hooks hooks) : name_(std::move(name)), hooks_(std::move(hooks)) {}

QCoro::Task<void> IndexFreshness::awaitRun(std::shared_ptr<Run> run)
{
    if (!run->done)
        co_await qCoro(run.get(), &Run::finished);
    if (run->error)
        std::rethrow_exception(run->error);
}

QCoro::Task<void> IndexFreshness::drive(std::shared_ptr<Run> run)
{
    std::exception_ptr error;
    recordThisRefresh_ = true;
    try {
        std::optional<WriteCounts> before;
        if (hooks_.writeCounts)
            before = co_await hooks_.writeCounts();
        if (!before || !before->known() || before != seenCounts_) {
            seenCounts_.reset();
            co_await hooks_.refresh();
            // Written meanwhile by others: the counts as the refresh began make the next one look.
            if (before && before->known() && recordThisRefresh_) {
                const WriteCounts after = co_await hooks_.writeCounts();
                seenCounts_ = WriteCounts{before->sources, after.own};
            }
        }
    } catch (...) {
        seenCounts_.reset();
        error = std::current_exception();
    }
    if (!error && recordThisRefresh_)
        lastRefreshMs_ = Clock::nowMs();
    if (inFlight_ == run)
        inFlight_.reset();
    // A forced refresh asked for meanwhile starts before the waiters of this one resume, so that a
    // waiter asking again joins it.
    if (queued_ && !inFlight_)
        start(std::exchange(queued_, nullptr));
    run->finish(error);
}

void IndexFreshness::start(std::shared_ptr<Run> run)
{
    inFlight_ = run;
    startDetached(drive(std::move(run)));
}

std::shared_ptr<IndexRefreshRun> IndexFreshness::request(bool force)
{
    if (inFlight_) {
        if (!force)
            return inFlight_;
        // The running refresh may have read the data before what the caller wants it to see.
        if (!queued_)
            queued_ = std::make_shared<Run>();
        return queued_;
    }
    if (!force && lastRefreshMs_ && Clock::nowMs() - *lastRefreshMs_ < skipMs)
        return nullptr;
    auto run = std::make_shared<Run>();
    start(run);
    return run;
}

QCoro::Task<void> IndexFreshness::ensureFresh(bool force)
{
    const std::shared_ptr<Run> run = request(force);
    if (run)
        co_await awaitRun(run);
}

void IndexFreshness::background(const QString &context, std::shared_ptr<Run> run)
{
    if (!run)
        return;
    auto body = [](std::shared_ptr<Run> run, QString context) -> QCoro::Task<void> {
        try {
            co_await awaitRun(run);
        } catch (const std::exception &e) {
            AppErrors::report(e, context);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), context);
        }
    };
    startDetached(body(std::move(run), context));
}

QCoro::Task<void> IndexFreshness::ensureUsable()
{
    // The first download has just ended: its refresh holds every downloaded row once it is done.
    if (afterFirstDownload_ && !afterFirstDownload_->done) {
        co_await awaitRun(afterFirstDownload_);
        co_return;
    }
    if (!usableChecked_) {
        const bool hasRows = co_await hooks_.hasRows();
        usableChecked_ = true;
        if (!hasRows) {
            // An empty index is built now even if a refresh ran moments ago: the warm-up at opening
            // may have seen no products, just before the first download brought them.
            co_await ensureFresh(true);
            co_return;
        }
    }
    background(name_ + QStringLiteral(".ensureUsable"), request(false));
}

void IndexFreshness::warmUp() { background(name_ + QStringLiteral(".warmUp"), request(false)); }

void IndexFreshness::attachWarmup()
{
    if (warmupAttached_)
        return;
    warmupAttached_ = true;
    Observable<bool> &notifier = PowerSyncManager::isInitializedNotifier();
    QObject::connect(&notifier, &ObservableBase::changed, &notifier, [this] { _onPowerSyncInit(); });
    _onPowerSyncInit();
}

void IndexFreshness::_onPowerSyncInit()
{
    if (!PowerSyncManager::isInitializedNotifier().get())
        return;
    usableChecked_ = false;
    seenCounts_.reset();
    watchFirstDownload();
    // The last refresh was of the database opened before; one still running reads that one, so the
    // warm-up of this one runs after it.
    lastRefreshMs_.reset();
    background(name_ + QStringLiteral(".warmUp"), request(true));
}

void IndexFreshness::watchFirstDownload()
{
    QObject::disconnect(statusConnection_);
    afterFirstDownload_.reset();
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    hasSynced_ = db && db->status().hasSynced.value_or(false);
    if (!db)
        return;
    statusConnection_ = QObject::connect(db, &syncdb::Database::statusChanged, db, [this](const syncdb::SyncStatus &status) {
        _onSyncStatus(status.hasSynced.value_or(false));
    });
}

void IndexFreshness::_onSyncStatus(bool hasSynced)
{
    const bool firstEnd = hasSynced && !hasSynced_;
    hasSynced_ = hasSynced;
    if (!firstEnd)
        return;
    afterFirstDownload_ = request(true);
    background(name_ + QStringLiteral(".warmUp"), afterFirstDownload_);
}

void IndexFreshness::resetForTests()
{
    // A forced refresh queued behind the one in flight still runs when that one ends, so that its
    // waiters resume.
    inFlight_.reset();
    afterFirstDownload_.reset();
    lastRefreshMs_.reset();
    usableChecked_ = false;
    seenCounts_.reset();
}

QString IndexSql::normalizedTime(const QString &expression)
{
    return QStringLiteral("REPLACE(") + expression + QStringLiteral(", 'T', ' ')");
}

QString IndexSql::placeholders(int n)
{
    return n <= 0 ? QString() : QStringLiteral("?, ").repeated(n - 1) + QStringLiteral("?");
}

QString IndexSql::rowPlaceholders(int n, int perRow)
{
    const QString one = QStringLiteral("(") + placeholders(perRow) + QStringLiteral(")");
    QStringList all;
    all.reserve(n);
    for (int i = 0; i < n; ++i)
        all << one;
    return all.join(QStringLiteral(", "));
}

QCoro::Task<void> IndexSql::writePage(QString table, QString keyColumn, QStringList deleteKeys, QStringList columns,
                                      QList<QVariantList> rows)
{
    QList<QVariantList> deletes;
    deletes.reserve(deleteKeys.size());
    for (const QString &key : deleteKeys)
        deletes.append(QVariantList{key});
    const QString remove = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ?");
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (") + placeholders(int(columns.size())) + QStringLiteral(")");
    // One hop to the writer for the whole page (multi-row inserts under the parameter limit): the
    // writer is held only while the statements run.
    const auto work = [remove, insert, deletes, rows](syncdb::WriteScope &w) {
        w.executeMany(remove, deletes);
        w.executeMany(insert, rows);
    };
    co_await PowerSyncManager::db().writeBatch(work);
}

QCoro::Task<QString> IndexSql::writeCountsOf(QStringList tables)
{
    const QString sql = QStringLiteral("SELECT id, writes FROM catalogue_write_counts WHERE id IN (") +
                        placeholders(int(tables.size())) + QLatin1Char(')');
    const QVariantList params(tables.cbegin(), tables.cend());
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, syncdb::ReadLane::lookup);
    QHash<QString, QString> counts;
    for (const syncdb::Row &row : rows)
        counts.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("writes")).toString());
    QStringList parts;
    for (const QString &table : tables) {
        if (!counts.contains(table))
            co_return QString();
        parts << table + QLatin1Char('=') + counts.value(table);
    }
    co_return parts.join(QLatin1Char(' '));
}

QCoro::Task<int> IndexSql::forEachPage(QString sql, QVariantList leading, bool keyset, int pageSize,
                                       std::function<QCoro::Task<void>(QList<QVariantMap>)> write)
{
    syncdb::Database &db = PowerSyncManager::db();
    QString cursor = QLatin1String("");
    int read = 0;
    while (true) {
        QVariantList params = leading;
        if (keyset)
            params << cursor;
        params << pageSize;
        const syncdb::Rows page = co_await db.getAll(sql, params);
        if (page.isEmpty())
            break;
        read += int(page.size());
        cursor = page.last().value(QStringLiteral("id")).toString();
        co_await write(page);
    }
    co_return read;
}

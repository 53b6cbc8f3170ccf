#include "services/products/index_freshness.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <QCoroSignal>

#include <syncdb/database.h>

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
        co_await hooks_.refresh();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error && recordThisRefresh_)
        lastRefreshMs_ = Clock::nowMs();
    if (inFlight_ == run)
        inFlight_.reset();
    run->finish(error);
}

QCoro::Task<void> IndexFreshness::ensureFresh(bool force)
{
    std::shared_ptr<Run> run = inFlight_;
    if (!run) {
        if (!force && lastRefreshMs_ && Clock::nowMs() - *lastRefreshMs_ < skipMs)
            co_return;
        run = std::make_shared<Run>();
        inFlight_ = run;
        startDetached(drive(run));
    }
    co_await awaitRun(run);
}

void IndexFreshness::background(const QString &context)
{
    auto body = [](IndexFreshness *self, QString context) -> QCoro::Task<void> {
        try {
            co_await self->ensureFresh();
        } catch (const std::exception &e) {
            AppErrors::report(e, context);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), context);
        }
    };
    startDetached(body(this, context));
}

QCoro::Task<void> IndexFreshness::ensureUsable()
{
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
    background(name_ + QStringLiteral(".ensureUsable"));
}

void IndexFreshness::warmUp() { background(name_ + QStringLiteral(".warmUp")); }

void IndexFreshness::attachWarmup()
{
    if (warmupAttached_)
        return;
    warmupAttached_ = true;
    Observable<bool> &notifier = PowerSyncManager::isInitializedNotifier();
    QObject::connect(&notifier, &ObservableBase::changed, &notifier, [this] { _onPowerSyncInit(); });
    if (notifier.get())
        warmUp();
}

void IndexFreshness::_onPowerSyncInit()
{
    if (!PowerSyncManager::isInitializedNotifier().get())
        return;
    usableChecked_ = false;
    warmUp();
}

void IndexFreshness::resetForTests()
{
    inFlight_.reset();
    lastRefreshMs_.reset();
    usableChecked_ = false;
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

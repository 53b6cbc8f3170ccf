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
            co_await ensureFresh();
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
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [&table, &keyColumn, &deleteKeys, &columns, &rows](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        for (qsizetype start = 0; start < deleteKeys.size(); start += kMaxParams) {
            const QStringList chunk = deleteKeys.mid(start, kMaxParams);
            QVariantList params;
            params.reserve(chunk.size());
            for (const QString &key : chunk)
                params << key;
            const QString sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyColumn +
                                QStringLiteral(" IN (") + placeholders(int(chunk.size())) + QStringLiteral(")");
            co_await tx.execute(sql, params);
        }
        const int perRow = int(columns.size());
        const int perStatement = kMaxParams / perRow;
        const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(") VALUES ");
        for (qsizetype start = 0; start < rows.size(); start += perStatement) {
            const qsizetype n = std::min<qsizetype>(perStatement, rows.size() - start);
            QVariantList params;
            params.reserve(n * perRow);
            for (qsizetype i = start; i < start + n; ++i)
                params.append(rows[i]);
            co_await tx.execute(insert + rowPlaceholders(int(n), perRow), params);
        }
    };
    co_await PowerSyncManager::db().writeTransaction(body);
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

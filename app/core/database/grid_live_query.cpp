#include "core/database/grid_live_query.h"

#include <syncdb/database.h>

#include <QDateTime>
#include <QMetaObject>

GridLiveQuery::GridLiveQuery(syncdb::Database *db, QString sql, QVariantList params, QStringList tables, QObject *parent,
                             int throttleMs)
    : QObject(parent), db_(db), sql_(std::move(sql)), params_(std::move(params)), tables_(tables.cbegin(), tables.cend()),
      throttleMs_(throttleMs)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { run(); });
    connect(db, &syncdb::Database::tablesChanged, this, &GridLiveQuery::onTablesChanged);
    // Started from the event loop, so that callers can connect to the signals first.
    QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
}

void GridLiveQuery::onTablesChanged(const QSet<QString> &changed)
{
    if (!tables_.intersects(changed))
        return;
    dirty_ = true;
    schedule();
}

void GridLiveQuery::schedule()
{
    if (running_ || timer_.isActive())
        return;
    const qint64 wait = lastRunMs_ + throttleMs_ - QDateTime::currentMSecsSinceEpoch();
    if (wait <= 0)
        run();
    else
        timer_.start(int(wait));
}

QCoro::Task<void> GridLiveQuery::run()
{
    if (running_ || !db_ || !dirty_)
        co_return;
    QPointer<GridLiveQuery> self(this);
    running_ = true;
    dirty_ = false;
    lastRunMs_ = QDateTime::currentMSecsSinceEpoch();
    try {
        const syncdb::RowGrid grid = co_await db_->getGrid(sql_, params_);
        if (!self)
            co_return;
        emit results(grid);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        emit error(QString::fromUtf8(e.what()));
    }
    // A slot may have deleted this query.
    if (!self)
        co_return;
    running_ = false;
    if (dirty_)
        schedule();
}

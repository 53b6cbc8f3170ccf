/*
 * Reads a fixed query as a grid at the start and again when one of the given tables changes. Both
 * paths end in run, which goes on only when gate_.begin() allows it, and deliverLiveResult does
 * the reading and delivering.
 */
#include "core/database/grid_live_query.h"

#include <syncdb/database.h>
#include <syncdb/live_query_steps.h>

#include <QMetaObject>

GridLiveQuery::GridLiveQuery(syncdb::Database *db, QString sql, QVariantList params, QStringList tables, QObject *parent,
                             int throttleMs)
    : QObject(parent), db_(db), sql_(std::move(sql)), params_(std::move(params)), tables_(tables.cbegin(), tables.cend()),
      gate_(this, throttleMs, [this] { run(); })
{
    // Asked for before the queued run, which consults the gate first.
    gate_.want();
    connect(db, &syncdb::Database::tablesChanged, this, &GridLiveQuery::onTablesChanged);
    // Started from the event loop, so that callers can connect to the signals first.
    QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
}

void GridLiveQuery::onTablesChanged(const QSet<QString> &changed)
{
    if (!tables_.intersects(changed))
        return;
    gate_.changed();
}

QCoro::Task<void> GridLiveQuery::run()
{
    if (!db_ || !gate_.begin())
        co_return;
    QPointer<GridLiveQuery> self(this);
    const auto read = [this] { return db_->getGrid(sql_, params_); };
    // When this is false the coroutine leaves without touching gate_.
    const bool stands = co_await syncdb::deliverLiveResult(self, read);
    if (!stands)
        co_return;
    gate_.end();
}

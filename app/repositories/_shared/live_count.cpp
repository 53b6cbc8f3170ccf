/*
 * Turns a database watch into a stream of plain integers, sending results and errors through the
 * same policy so that listeners receive only counts.
 */
#include "repositories/_shared/live_count.h"

#include "core/error/failure.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"

#include <QTimer>

#include <memory>

LiveCount *LiveCount::watch(syncdb::Database &db, QString sql, QVariantList params, QStringList tables, QString label,
                            QObject *parent, int throttleMs)
{
    syncdb::WatchOptions options;
    options.tables = std::move(tables);
    options.throttleMs = throttleMs;
    // Freed again when the database refuses the watch (not open, say).
    std::unique_ptr<LiveCount> owned(new LiveCount(parent));
    LiveCount *out = owned.get();
    syncdb::Watch *source = db.watch(std::move(sql), std::move(params), options, out);
    const auto policy = emitOnError(std::move(label));
    // An empty result counts as 0 and is not treated as an error.
    QObject::connect(source, &syncdb::Watch::results, out, [out, policy](const syncdb::Rows &rows) {
        emit out->count(policy(Result<int>(rows.isEmpty() ? 0 : int(RowValues::toInt(rows.first().value(QStringLiteral("cnt")))))));
    });
    QObject::connect(source, &syncdb::Watch::error, out, [out, policy](const QString &message) {
        emit out->count(policy(Result<int>(Failure(Failure::Kind::Database, message))));
    });
    // Ownership passes to the parent if there is one, otherwise to the caller.
    return owned.release();
}

LiveCount *LiveCount::zero(QObject *parent)
{
    auto *out = new LiveCount(parent);
    // The emission waits for the event loop, giving the caller time to connect. With out as
    // context, it is dropped if the object is destroyed first.
    QTimer::singleShot(0, out, [out] { emit out->count(0); });
    return out;
}

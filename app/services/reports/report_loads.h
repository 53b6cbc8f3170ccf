#pragma once

#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QVariantMap>
#include <QtConcurrent>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// How the report data services run their statements: loads started at once and read later, the
// first failure raised after all are read, and large row sets turned into records off the UI thread.
namespace ReportLoads {

// A load started at once whose outcome is read later: its value or its exception.
template <typename T>
struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// The first failure among settled loads, raised once all of them are read.
struct FirstError {
    std::exception_ptr error;
    template <typename T>
    T take(Settled<T> &s)
    {
        if (s.error && !error)
            error = s.error;
        return s.value ? std::move(*s.value) : T{};
    }
    void raise() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// Thousands of rows become records on a worker thread, and are freed there, so that the UI thread
// does not stall.
template <typename T>
QCoro::Task<T> inWorker(syncdb::Rows rows, T (*convert)(const syncdb::Rows &))
{
    QFuture<T> converting = QtConcurrent::run([rows = std::move(rows), convert]() mutable {
        T out = convert(std::as_const(rows));
        rows = syncdb::Rows();
        return out;
    });
    co_return co_await converting;
}

// The same with a conversion that carries its own arguments.
template <typename T>
QCoro::Task<T> inWorkerWith(syncdb::Rows rows, std::function<T(const syncdb::Rows &)> convert)
{
    QFuture<T> converting = QtConcurrent::run([rows = std::move(rows), convert = std::move(convert)]() mutable {
        T out = convert(std::as_const(rows));
        rows = syncdb::Rows();
        return out;
    });
    co_return co_await converting;
}

inline QList<QVariantMap> asMaps(const syncdb::Rows &rows)
{
    return QList<QVariantMap>(rows.begin(), rows.end());
}

// One statement on the local database; throws "PowerSync not initialized. Call
// PowerSyncManager.initialize() first." when the database is not open.
inline QCoro::Task<syncdb::Rows> getAll(QString sql, QVariantList params = {})
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getAll(sql, params);
}

// Each row read by the record's fromMap, in row order.
template <typename M>
QList<M> mapped(const syncdb::Rows &rows)
{
    QList<M> out;
    out.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        out.append(M::fromMap(row));
    return out;
}

} // namespace ReportLoads

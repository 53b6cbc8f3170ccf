#pragma once

// What the report data services share to run several statements at once and to fold many rows off
// the UI thread.

#include "services/reports/report_rows.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QtConcurrent>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ReportTasks {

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

// The values of two reads already started, once both are in; the first failure is raised after both
// ended.
template <typename A, typename B>
QCoro::Task<std::pair<A, B>> both(QCoro::Task<A> first, QCoro::Task<B> second)
{
    QCoro::Task<Settled<A>> firstRead = settle(std::move(first));
    QCoro::Task<Settled<B>> secondRead = settle(std::move(second));
    Settled<A> a = co_await std::move(firstRead);
    Settled<B> b = co_await std::move(secondRead);
    FirstError failure;
    std::pair<A, B> out{failure.take(a), failure.take(b)};
    failure.raise();
    co_return out;
}

// The function's value, worked out on a worker thread so that the UI thread does not stall. The
// function owns what it captures.
template <typename F>
QCoro::Task<std::invoke_result_t<F &>> offThread(F fn)
{
    QFuture<std::invoke_result_t<F &>> running = QtConcurrent::run(std::move(fn));
    co_return co_await running;
}

// Frees the value on a worker thread: what a report drops of a year's lines or invoices is hundreds of
// thousands of allocations, too many to free between two frames of the UI thread.
template <typename T>
void freeOffThread(T value)
{
    QFuture<void> freeing = QtConcurrent::run([v = std::move(value)]() mutable { v = T(); });
    Q_UNUSED(freeing);
}

// Thousands of rows become records on a worker thread; they are freed on another once the records
// are handed back (freeing a million row maps takes a good part of a second). Rows are row maps or
// one grid.
template <typename T, typename Rows>
QCoro::Task<T> inWorker(Rows rows, T (*convert)(const Rows &))
{
    QFuture<T> converting = QtConcurrent::run([rows = std::move(rows), convert]() mutable {
        T out = convert(std::as_const(rows));
        freeOffThread(std::move(rows));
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
        freeOffThread(std::move(rows));
        return out;
    });
    co_return co_await converting;
}

// One statement on the local database; throws "PowerSync not initialized. Call
// PowerSyncManager.initialize() first." when the database is not open.
inline QCoro::Task<syncdb::Rows> getAll(QString sql, QVariantList params = {})
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getAll(sql, params);
}

// The same read as one grid of cells (see syncdb::RowGrid): the cheap form of a read of many rows.
inline QCoro::Task<syncdb::RowGrid> getGrid(QString sql, QVariantList params = {})
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getGrid(sql, params);
}

// The records of a grid read, one per row with the record's reader of a grid row, made on a worker
// thread; the grid is freed off the UI thread.
template <typename M>
QCoro::Task<QList<M>> recordsInWorker(syncdb::RowGrid grid)
{
    return inWorker<QList<M>, syncdb::RowGrid>(std::move(grid), &mappedGrid<M>);
}

// The same, read through the days' offsets (mappedDatedGrid).
template <typename M>
QCoro::Task<QList<M>> datedRecordsInWorker(syncdb::RowGrid grid)
{
    return inWorker<QList<M>, syncdb::RowGrid>(std::move(grid), &mappedDatedGrid<M>);
}

} // namespace ReportTasks

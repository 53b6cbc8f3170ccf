#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

// Reads started side by side and awaited one after the other: a read that fails gives its default
// and keeps the first failure, so that every read is awaited (none outlives what it fills) before
// the caller throws that failure.
template <typename T>
QCoro::Task<T> settle(QCoro::Task<T> &task, std::exception_ptr &failure)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    co_return T{};
}

inline QCoro::Task<void> settle(QCoro::Task<void> &task, std::exception_ptr &failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

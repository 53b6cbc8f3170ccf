#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

// Waits for a task in a nested event loop (tests only) and rethrows what it threw. QCoro::waitFor
// never returns when the task throws.
template <typename T>
T awaitTask(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            value = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void awaitTask(QCoro::Task<void> &&task)
{
    awaitTask([&]() -> QCoro::Task<bool> {
        co_await task;
        co_return true;
    }());
}

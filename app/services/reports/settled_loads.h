#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// Loads started at once whose outcomes are read later, so that every load has ended before the first
// failure is raised.

// A load's value or its exception.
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

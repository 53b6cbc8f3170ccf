#pragma once

// Data sources for controller tests: an answer ready at once, and answers the test releases (or
// fails) one by one, to order them.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QPromise>

#include <exception>
#include <memory>

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

template <typename T>
struct Held {
    QList<std::shared_ptr<QPromise<T>>> answers;
    QCoro::Task<T> next()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        answers.append(promise);
        QFuture<T> future = promise->future();
        co_return co_await future;
    }
    void release(int index, T value)
    {
        answers.at(index)->addResult(std::move(value));
        answers.at(index)->finish();
    }
    void fail(int index, std::exception_ptr error)
    {
        answers.at(index)->setException(error);
        answers.at(index)->finish();
    }
};

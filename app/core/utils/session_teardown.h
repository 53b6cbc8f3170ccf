#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "core/utils/observable.h"

#include <exception>
#include <functional>
#include <optional>

// Set by a forced session end that keeps the upload queue for its owner; the next sync teardown
// reads it and clears it.
inline bool preserveUploadQueueOnTeardown = false;

enum class TeardownStepStatus { ok, timedOut, failed };

QString teardownStepStatusName(TeardownStepStatus status);

// How one step of a sign-out or pharmacy switch ended.
struct TeardownStepResult {
    QString name;
    TeardownStepStatus status = TeardownStepStatus::ok;
    std::optional<QString> error; // none when ok

    // "TeardownStepResult(name: status, error)", the error part only when there is one.
    QString toString() const;
};

// Runs teardown steps under a time limit and reports how they ended instead of failing, so that a
// teardown always runs to its end.
class SessionTeardown {
public:
    using Action = std::function<QCoro::Task<void>()>;
    // The text of a caught error.
    static QString describe(std::exception_ptr failure);
    // Never fails. A step that passes its limit is not cancelled; its later outcome is ignored.
    static QCoro::Task<TeardownStepResult> step(QString name, Action action, int limitMs);

    // Sets the flag while the action runs and clears it afterwards, also when the action fails
    // (the error is passed on).
    template <typename T>
    static QCoro::Task<T> guarded(Observable<bool> &flag, std::function<QCoro::Task<T>()> action)
    {
        flag.set(true);
        std::exception_ptr error;
        std::optional<T> value;
        try {
            value.emplace(co_await action());
        } catch (...) {
            error = std::current_exception();
        }
        flag.set(false);
        if (error)
            std::rethrow_exception(error);
        T result = std::move(*value);
        co_return result;
    }
};

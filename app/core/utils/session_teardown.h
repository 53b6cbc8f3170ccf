#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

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
    // Never fails. A step that passes its limit is not cancelled; its later outcome is ignored.
    static QCoro::Task<TeardownStepResult> step(QString name, Action action, int limitMs);
};

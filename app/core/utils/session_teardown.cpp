/*
 * Runs a teardown step as a race between its action and a timer. Both report to one shared
 * StepState, where the first report wins, and the step waits for that state's signal before
 * returning the result. Errors thrown by the action become text in the result.
 */
#include "core/utils/session_teardown.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

// The step's outcome: whichever of the action and the time limit comes first.
class StepState : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    TeardownStepStatus status = TeardownStepStatus::ok;
    std::optional<QString> error;

    void finish(TeardownStepStatus s, std::optional<QString> e)
    {
        // The loser of the race ends here, so the first outcome stands and done is emitted at most
        // once.
        if (finished)
            return;
        // All fields are set before the signal, because done resumes the waiting step, which reads
        // them.
        finished = true;
        status = s;
        error = std::move(e);
        emit done();
    }
signals:
    void done();
};

} // namespace

// Needs a non-null exception pointer, as rethrowing a null one is undefined.
QString SessionTeardown::describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace {

// Both parameters are taken by value: the coroutine's frame then owns the state and the action,
// with whatever the action captured, even after the step has returned.
QCoro::Task<void> runAction(std::shared_ptr<StepState> state, SessionTeardown::Action action)
{
    try {
        co_await action();
        state->finish(TeardownStepStatus::ok, std::nullopt);
    } catch (...) {
        // No one awaits this task, so a failure has to be recorded in the state to be seen.
        state->finish(TeardownStepStatus::failed, SessionTeardown::describe(std::current_exception()));
    }
}

} // namespace

QString teardownStepStatusName(TeardownStepStatus status)
{
    switch (status) {
    case TeardownStepStatus::ok: return QStringLiteral("ok");
    case TeardownStepStatus::timedOut: return QStringLiteral("timedOut");
    case TeardownStepStatus::failed: return QStringLiteral("failed");
    }
    return QString();
}

QString TeardownStepResult::toString() const
{
    QString text = QStringLiteral("TeardownStepResult(") + name + QStringLiteral(": ") + teardownStepStatusName(status);
    if (error)
        text += QStringLiteral(", ") + *error;
    return text + QLatin1Char(')');
}

QCoro::Task<TeardownStepResult> SessionTeardown::step(QString name, Action action, int limitMs)
{
    auto state = std::make_shared<StepState>();
    // A negative limit runs as 0. The timer's function also holds the state, which therefore lives
    // at least until the timer fires, even when the action ends early.
    QTimer::singleShot(std::max(0, limitMs), state.get(), [state, limitMs] {
        state->finish(TeardownStepStatus::timedOut,
                      QStringLiteral("Timed out after %1 ms: the step did not complete").arg(limitMs));
    });
    // The action may finish after the limit; it keeps the state alive and its outcome is then ignored.
    runAction(state, std::move(action));
    // An action that ends without suspending has already emitted done; waiting for it now would
    // never resume.
    if (!state->finished)
        co_await qCoro(state.get(), &StepState::done);
    co_return TeardownStepResult{name, state->status, state->error};
}

#include "session_teardown.moc"

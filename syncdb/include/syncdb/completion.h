#pragma once

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <memory>

// At global scope, as the application names it (its headers declare it ahead).

// A one-shot result slot. Pages, dialogs and sheets report into a Completion owned by the
// coroutine that awaits them, so the awaiter resumes even when the reporting widget is destroyed.
class Completion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return done_; }
    QVariant value() const { return value_; }
    // Records the result; later calls are ignored.
    void complete(const QVariant &value = QVariant())
    {
        if (done_)
            return;
        done_ = true;
        value_ = value;
        emit completed(value);
    }

signals:
    void completed(const QVariant &value);

private:
    bool done_ = false;
    QVariant value_;
};

// Awaits the completion (at once when it is already done) and gives its value.
inline QCoro::Task<QVariant> awaitCompletion(std::unique_ptr<Completion> sink)
{
    if (!sink->isDone())
        co_await qCoro(sink.get(), &Completion::completed);
    co_return sink->value();
}

#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Delays an action (a list search) until calls have paused for the delay, 300 ms by default.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(int delayMs = 300, QObject *parent = nullptr);
    // Cancels the pending action and schedules this one.
    void call(std::function<void()> action);
    // Cancels the pending action; it never runs.
    void dispose();
    bool isPending() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> action_;
};

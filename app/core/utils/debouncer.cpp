/*
 * Keeps the latest action behind a single-shot timer; a new call replaces it and restarts the full
 * delay.
 */
#include "core/utils/debouncer.h"

Debouncer::Debouncer(int delayMs, QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Emptied before it runs, so an action that itself uses call() keeps its newly scheduled
        // one.
        auto action = std::move(action_);
        action_ = nullptr;
        if (action)
            action();
    });
}

void Debouncer::call(std::function<void()> action)
{
    action_ = std::move(action);
    timer_.start();
}

void Debouncer::dispose()
{
    timer_.stop();
    action_ = nullptr;
}

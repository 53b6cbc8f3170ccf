/*
 * Turns bursts of changes into spaced runs: changed() marks and schedules one, begin() claims it,
 * and end() schedules another when marked meanwhile.
 */
#include "core/database/rerun_gate.h"

#include <QDateTime>

RerunGate::RerunGate(QObject *owner, int throttleMs, std::function<void()> run) : run_(std::move(run)), throttleMs_(throttleMs)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, owner, [this] { run_(); });
}

void RerunGate::changed()
{
    dirty_ = true;
    schedule();
}

bool RerunGate::begin()
{
    if (running_ || !dirty_)
        return false;
    running_ = true;
    // Cleared at the start, so a change during the read stays marked for end().
    dirty_ = false;
    lastRunMs_ = QDateTime::currentMSecsSinceEpoch();
    return true;
}

void RerunGate::end()
{
    running_ = false;
    if (dirty_)
        schedule();
}

void RerunGate::schedule()
{
    if (running_ || timer_.isActive())
        return;
    // A begin 100 ms ago with a throttle of 300 leaves 200 to wait.
    const qint64 wait = lastRunMs_ + throttleMs_ - QDateTime::currentMSecsSinceEpoch();
    if (wait <= 0)
        run_();
    else
        timer_.start(int(wait));
}

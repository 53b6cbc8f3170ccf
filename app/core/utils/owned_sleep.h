#pragma once

#include <QObject>
#include <QCoro/QCoroTask>

// Waits `ms` milliseconds on the event loop, or less when `owner` is destroyed first: the wait then
// ends on the loop's next turn, so that a coroutine sleeping for a screen, a controller or a bar
// never outlives it suspended. True when the whole time passed with `owner` still there; false when
// it went (or was gone already), and the caller ends without touching it. A null owner only sleeps.
QCoro::Task<bool> sleepWhileAlive(const QObject *owner, int ms);

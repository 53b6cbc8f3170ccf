#pragma once

#include <QCoroTask>

#include <functional>

// The upload drain of a background task runner: a fresh process without UI opens the database by
// itself, drains the queue once and closes everything. Nothing schedules it on the desktop build.

// The entry given to the background task runner: registers a handler that returns the result of
// runBackgroundUploadDrain.
void callbackDispatcher();

// True: the task is done (also when there was nothing to do or another drain runs); false: try again
// later.
QCoro::Task<bool> runBackgroundUploadDrain();

class BackgroundUploadScheduler {
public:
    BackgroundUploadScheduler() = delete;
    static void markForeground();
    static QCoro::Task<void> persistActiveFlavor() { co_return; }
};

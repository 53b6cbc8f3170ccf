#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>

// Starts a task without waiting for it ("start" in the start-up and repair steps). It runs to its
// end on the event loop; its result is dropped.
inline void startDetached(QCoro::Task<void> task, QObject *context = nullptr)
{
    QCoro::connect(std::move(task), context ? context : QCoreApplication::instance(), [] {});
}

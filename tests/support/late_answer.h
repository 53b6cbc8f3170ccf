#pragma once

// A step that answers late: it waits on a timer of its own, then marks `ended`. The flag is shared with
// the coroutine's frame, so a wait its caller gave up on ends harmlessly after the case.

#include <QCoro/QCoroTimer>
#include <QCoroTask>
#include <QTimer>

#include <memory>

inline QCoro::Task<void> answerAfter(int ms, std::shared_ptr<bool> ended = {})
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    if (ended)
        *ended = true;
}

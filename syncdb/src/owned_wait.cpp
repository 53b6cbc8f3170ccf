#include "syncdb/owned_wait.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

QCoro::Task<bool> sleepWhileAlive(const QObject *owner, int ms)
{
    const bool owned = owner != nullptr;
    QPointer<const QObject> alive(owner);
    if (owned && alive.isNull())
        co_return false;
    QTimer timer;
    timer.setSingleShot(true);
    // Not at once from the owner's destructor: what awaits this coroutine resumes only once the
    // destruction has ended.
    if (owned)
        QObject::connect(owner, &QObject::destroyed, &timer, [&timer] { timer.start(0); });
    timer.start(std::max(0, ms));
    co_await timer;
    co_return !owned || !alive.isNull();
}

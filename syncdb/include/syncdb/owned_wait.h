#pragma once

#include "syncdb/completion.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

#include <memory>

// Waits that end when what they wait for goes, so that a coroutine waiting for a screen, a controller,
// a bar, a reply or a sync client never outlives it suspended. When the owner or sender is destroyed first, the wait
// ends on the event loop's next turn, once the destruction is over, not from within it.

// Waits `ms` milliseconds on the event loop, or less when `owner` is destroyed first. True when the
// whole time passed with `owner` still there; false when it went (or was gone already), and the
// caller ends without touching it. A null owner only sleeps.
QCoro::Task<bool> sleepWhileAlive(const QObject *owner, int ms);

// Completes slot with value on the event loop's next turn after owner is destroyed (once the destruction
// is over), unless something completed it before: a wait for what owner would report ends with it.
inline void completeWhenDestroyed(Completion *slot, const QObject *owner, const QVariant &value = QVariant())
{
    if (owner)
        QObject::connect(owner, &QObject::destroyed, slot, [slot, value] { slot->complete(value); }, Qt::QueuedConnection);
}

// Waits for `signal` of `sender`, or until `sender` (or `owner`, when given) is destroyed first. True
// when the signal came and both are still there as the wait ends: the waiter resumes a turn after the
// signal, and what went in between is not handed back as there.
template <typename Sender, typename Signal>
QCoro::Task<bool> signalWhileAlive(const Sender *sender, Signal signal, const QObject *owner = nullptr)
{
    const QPointer<const QObject> senderAlive(sender);
    const QPointer<const QObject> ownerAlive(owner);
    auto sink = std::make_unique<Completion>();
    Completion *slot = sink.get();
    QObject::connect(sender, signal, slot, [slot] { slot->complete(true); });
    completeWhenDestroyed(slot, sender, false);
    completeWhenDestroyed(slot, owner, false);
    const QVariant came = co_await awaitCompletion(std::move(sink));
    co_return came.toBool() && senderAlive && (!owner || ownerAlive);
}

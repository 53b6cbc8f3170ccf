/*
 * Mirrors the reachability checker's two signals into the observable online and slow flags, and
 * lets a caller ask for a new probe through recheck(). The signals are followed only between
 * onInit() and onClose(), which listening_ pairs so that a repeated call of either does nothing.
 */
#include "controllers/network/network_controller.h"

#include "core/api_helper/reachability_checker.h"

#include <QPointer>

namespace {
NetworkController *&current()
{
    static NetworkController *c = nullptr;
    return c;
}
} // namespace

NetworkController::NetworkController(ReachabilityChecker &checker, QObject *parent) : QObject(parent), checker_(checker)
{
    current() = this;
}

NetworkController::~NetworkController()
{
    onClose();
    // A controller constructed later has already taken the slot, so it is emptied only while it
    // still points here.
    if (current() == this)
        current() = nullptr;
}

NetworkController *NetworkController::to()
{
    return current();
}

void NetworkController::onInit()
{
    if (listening_)
        return;
    listening_ = true;
    subscription_ = connect(&checker_, &ReachabilityChecker::statusChanged, this,
                            [this](bool connected) { isOnline.set(connected); });
    slowSubscription_ = connect(&checker_, &ReachabilityChecker::slowChanged, this, [this](bool slow) { isServerSlow.set(slow); });
    checker_.listen();
}

void NetworkController::onClose()
{
    if (!listening_)
        return;
    listening_ = false;
    disconnect(subscription_);
    disconnect(slowSubscription_);
    checker_.unlisten();
}

QCoro::Task<bool> NetworkController::recheck()
{
    QPointer<NetworkController> self(this);
    bool result = isOnline.get();
    try {
        result = co_await checker_.probe();
    } catch (...) {
        co_return self ? isOnline.get() : result;
    }
    if (self) {
        // Set first, so the slow flag is already current when isOnline changes.
        isServerSlow.set(checker_.lastSlow());
        isOnline.set(result);
    }
    co_return result;
}

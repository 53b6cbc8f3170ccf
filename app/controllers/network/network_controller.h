#pragma once

#include "core/utils/observable.h"

#include <QCoroTask>
#include <QObject>

class ReachabilityChecker;

// The observable online flag: true from start until a probe or a link change says otherwise, then
// following the newest probe made anywhere in the application.
class NetworkController : public QObject {
    Q_OBJECT
public:
    explicit NetworkController(ReachabilityChecker &checker, QObject *parent = nullptr);
    ~NetworkController() override;

    // The instance put into the registry at start-up.
    static NetworkController *to();

    Observable<bool> isOnline{true};
    // The servers took the last probe on an open connection but did not answer in time: online,
    // and the words say the server is slow to answer.
    Observable<bool> isServerSlow{false};

    // Subscribes to the checker's status changes / cancels the subscription.
    void onInit();
    void onClose();

    // A fresh probe, stored in isOnline; the current flag when the probe itself fails.
    QCoro::Task<bool> recheck();

private:
    ReachabilityChecker &checker_;
    QMetaObject::Connection subscription_;
    QMetaObject::Connection slowSubscription_;
    bool listening_ = false;
};

#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// When a live list reads again: after a change of its tables, at most one read at a time, at most
// once per throttle time, and once more when changes came in while a read ran.
class RerunGate {
public:
    RerunGate(QObject *owner, int throttleMs, std::function<void()> run);

    // Its tables changed: a read is wanted, now or once the throttle time or the running read ends.
    void changed();
    // A read is wanted at the next start, without scheduling one.
    void want() { dirty_ = true; }
    // Whether a read may begin now (one is wanted and none runs); when so, it has begun.
    bool begin();
    // The read has ended: the next one is scheduled when changes came in meanwhile.
    void end();

private:
    void schedule();

    std::function<void()> run_;
    int throttleMs_;
    bool running_ = false;
    bool dirty_ = false;
    qint64 lastRunMs_ = 0;
    QTimer timer_;
};

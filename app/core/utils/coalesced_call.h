#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

// A call run once on the next turn of the event loop however often it is asked for before then: a
// screen renders once after several changes in one turn. Dropped with its owner (the context).
class CoalescedCall {
public:
    CoalescedCall(QObject *context, std::function<void()> call) : context_(context), call_(std::move(call)) {}
    CoalescedCall(const CoalescedCall &) = delete;
    CoalescedCall &operator=(const CoalescedCall &) = delete;

    void schedule()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, context_, [this] {
            pending_ = false;
            call_();
        });
    }

    bool pending() const { return pending_; }

private:
    QObject *context_;
    std::function<void()> call_;
    bool pending_ = false;
};

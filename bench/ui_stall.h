#pragma once

#include "bench_report.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

// Runs the event loop until cond holds, at most the given time; whether it holds.
template <typename Cond>
bool runEventsUntil(Cond cond, int maxMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < maxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return cond();
}

// The processor time the calling (UI) thread has used, in milliseconds: beside a wall-clock figure on a
// busy machine it tells the work itself from the waiting for a processor.
inline double threadCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// Turns of the event loop (deleting what was left for deletion, as the main loop does) until done()
// holds; false after 3 minutes.
inline bool turnUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 180000) {
            benchFail(QStringLiteral("gave up waiting after 3 minutes"));
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the task that start() returns on the event loop and measures the longest gap between ticks of
// a 5 ms timer: the longest stall of the UI thread meanwhile.
template <typename F>
double longestStallMs(F start)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    ticker.start();
    QCoro::waitFor(start());
    worst = std::max(worst, clock.elapsed() - last);
    return double(worst);
}

// The same measure around work already running on the event loop: the longest gap between ticks
// of a 5 ms timer from start() to stop().
class UiStallProbe {
public:
    UiStallProbe()
    {
        ticker_.setInterval(5);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        cpu_ = qint64(threadCpuMs());
        ticker_.start();
    }
    void stop()
    {
        tick();
        ticker_.stop();
    }
    qint64 longestStallMs() const { return worst_; }

private:
    void tick()
    {
        const qint64 now = clock_.elapsed();
        const qint64 cpu = qint64(threadCpuMs());
        if (now - last_ > 40 && qEnvironmentVariableIsSet("KAVELO_BENCH_STALLS"))
            std::fprintf(stderr, "stall %lld ms ending at %lld ms, UI thread on the processor %lld ms of it\n", static_cast<long long>(now - last_),
                         static_cast<long long>(now), static_cast<long long>(cpu - cpu_));
        cpu_ = cpu;
        worst_ = std::max(worst_, now - last_);
        last_ = now;
    }
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_ = 0, worst_ = 0, cpu_ = 0;
};

// Draws one label off screen. The running application has drawn its shell's text long before any report
// opens, so the one-time start of the text machinery (the font database, the first glyphs shaped) belongs
// to start-up, not to the first widget a bench times: a bench that builds widgets without having shown any
// calls this first.
inline void drawTextOnce()
{
    QLabel label(QStringLiteral("12:00 - 1:00 AM \u0661\u0662:\u0660\u0660 Öğle"));
    label.resize(label.sizeHint());
    QPixmap pixmap(label.size());
    label.render(&pixmap);
}

#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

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

#pragma once

#include <QDateTime>

#include <functional>

// The time of the application. Tests set a fixed or stepped clock; everything that stamps, ages or
// compares with "now" reads it here.
class Clock {
public:
    static QDateTime now();
    static QDateTime nowUtc() { return now().toUTC(); }
    static qint64 nowMs() { return now().toMSecsSinceEpoch(); }
    // Microseconds since the epoch. A test clock set by setNowForTesting reads as its milliseconds
    // × 1000; one set by setNowMicrosForTesting also gives now() (to the millisecond).
    static qint64 nowMicros();
    // A null function restores the system clock.
    static void setNowForTesting(std::function<QDateTime()> now);
    static void setNowMicrosForTesting(std::function<qint64()> nowMicros);
};

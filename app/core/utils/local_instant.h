#pragma once

#include <QDateTime>
#include <QString>

// A local date-time to the microsecond: the date-time to the millisecond and the microseconds
// beyond it (0–999). Its text is the stored form "yyyy-MM-ddTHH:mm:ss.mmm", followed by three
// more digits when the microseconds are not zero; such texts sort as the instants do.
struct LocalInstant {
    QDateTime time;
    int micros = 0;

    // The application clock (Clock::nowMicros) in local time.
    static LocalInstant now();
    static LocalInstant fromMicros(qint64 microsSinceEpoch);
    QString text() const;

    bool operator==(const LocalInstant &other) const { return time == other.time && micros == other.micros; }
};

#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <optional>

// The offset from UTC of local time on a calendar day, worked out once per day (a date-time in local
// time asks the C library, which reads the zone again at every call): local wall-clock times of such
// a day are read by arithmetic alone. None for a day with a clock change, whose times take the full
// conversion.
class LocalDayOffsets {
public:
    // Seconds east of UTC.
    std::optional<int> of(QDate date)
    {
        const qint64 day = date.toJulianDay();
        auto found = offsets_.constFind(day);
        if (found == offsets_.constEnd())
            found = offsets_.insert(day, uniformOffset(date));
        return *found;
    }

private:
    // The day's offset when its start, its last millisecond and the next day's start share it.
    static std::optional<int> uniformOffset(QDate date)
    {
        const QDateTime start(date, QTime(0, 0), Qt::LocalTime);
        const QDateTime last(date, QTime(23, 59, 59, 999), Qt::LocalTime);
        const QDateTime next(date.addDays(1), QTime(0, 0), Qt::LocalTime);
        if (!start.isValid() || !last.isValid() || !next.isValid())
            return std::nullopt;
        const int offset = start.offsetFromUtc();
        if (last.offsetFromUtc() != offset || next.offsetFromUtc() != offset)
            return std::nullopt;
        return offset;
    }

    QHash<qint64, std::optional<int>> offsets_; // by Julian day
};

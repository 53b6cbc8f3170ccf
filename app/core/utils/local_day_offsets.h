#pragma once

#include "core/utils/row_values.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringView>
#include <QTime>
#include <QTimeZone>

#include <optional>

// The offset from UTC of local time on a calendar day, worked out once per day (a date-time in local
// time asks the C library, which reads the zone again at every call): local wall-clock times of such
// a day are read by arithmetic alone. None for a day with a clock change, whose times take the full
// conversion.
class LocalDayOffsets {
public:
    // The system's zone as it is now; its rules are used only while they give local time's offset of
    // this moment (a zone the rules read otherwise is asked through local time, day by day).
    LocalDayOffsets() : zone_(QTimeZone::systemTimeZone())
    {
        const QDateTime now = QDateTime::currentDateTime();
        useZone_ = zone_.isValid() && zone_.offsetFromUtc(now) == now.offsetFromUtc();
    }

    // Seconds east of UTC.
    std::optional<int> of(QDate date)
    {
        const qint64 day = date.toJulianDay();
        auto found = offsets_.constFind(day);
        if (found == offsets_.constEnd())
            found = offsets_.insert(day, useZone_ ? zoneOffset(date) : uniformOffset(date));
        return *found;
    }

private:
    // The day's offset when the zone's rules change it at no moment near the day: from 15 hours before
    // its start as UTC reads it to 15 hours after its end, a span holding the day in any zone.
    std::optional<int> zoneOffset(QDate date) const
    {
        const QDateTime utcStart(date, QTime(0, 0), QTimeZone::utc());
        const QDateTime from = utcStart.addSecs(-15 * 3600);
        const QDateTime until = utcStart.addSecs(39 * 3600);
        if (zone_.hasTransitions()) {
            const QTimeZone::OffsetData next = zone_.nextTransition(from);
            if (next.atUtc.isValid() && next.atUtc <= until)
                return uniformOffset(date);
        } else if (zone_.offsetFromUtc(from) != zone_.offsetFromUtc(until)) {
            return uniformOffset(date);
        }
        return zone_.offsetFromUtc(utcStart.addSecs(12 * 3600));
    }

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

    QTimeZone zone_;
    bool useZone_ = false;
    QHash<qint64, std::optional<int>> offsets_; // by Julian day
};

// The date-times of local wall-clock times, made by arithmetic on a day without a clock change. Each
// is the same moment with the same date and time of day as the local date-time (its date() is its
// local date); a day with a clock change (or a time the change skips) takes the full conversion.
class LocalDateTimes {
public:
    std::optional<QDateTime> of(QDate date, QTime time)
    {
        if (const std::optional<int> offset = offsets_.of(date))
            return QDateTime(date, time, Qt::OffsetFromUTC, *offset);
        const QDateTime at(date, time, Qt::LocalTime);
        return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
    }

    // The moment RowValues::parseIsoLocal reads from the text (a text with a zone is converted in
    // full); none when blank or unparsable.
    std::optional<QDateTime> parse(QStringView text)
    {
        const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(text);
        if (!parts)
            return std::nullopt;
        if (parts->hasZone)
            return RowValues::parseIsoLocal(text);
        const QDate date(parts->year, parts->month, parts->day);
        const QTime time(parts->hour, parts->minute, parts->second, parts->msec);
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return of(date, time);
    }

    // The local calendar day of a moment: its own date when it is given in local time, or at the
    // offset local time keeps all that day; else converted in full.
    QDate localDate(const QDateTime &at)
    {
        const Qt::TimeSpec kind = at.timeSpec();
        if (kind == Qt::LocalTime)
            return at.date();
        if (kind == Qt::OffsetFromUTC || kind == Qt::UTC) {
            const std::optional<int> offset = offsets_.of(at.date());
            if (offset && *offset == at.offsetFromUtc())
                return at.date();
        }
        return at.toLocalTime().date();
    }

private:
    LocalDayOffsets offsets_;
};

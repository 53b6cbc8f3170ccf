/*
 * Writes date-times as text and builds the bounds of a local day, dayStart as text and dayEnd as a
 * date-time.
 */
#include "core/utils/local_iso.h"

#include "core/utils/clock.h"

QString LocalIso::format(const QDateTime &value)
{
    static const QString pattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    if (value.timeSpec() == Qt::UTC)
        return value.toString(pattern) + QLatin1Char('Z');
    // A value with a fixed offset is shifted to local time, as no zone is written.
    return value.toLocalTime().toString(pattern);
}

QString LocalIso::now()
{
    return format(Clock::now());
}

QDateTime LocalIso::dayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59, 999), Qt::LocalTime);
}

QDateTime LocalIso::todayEnd()
{
    return dayEnd(Clock::now().date());
}

QString LocalIso::dayStart(const QDate &day)
{
    return format(QDateTime(day, QTime(0, 0), Qt::LocalTime));
}

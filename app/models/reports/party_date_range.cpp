/*
 * Builds report periods from the clock's current time. The day, week and month presets end at the
 * midnight that begins today, so their end names the last day and not its last moment, while all
 * time runs to the present moment. An unknown key, "custom" included, comes back as "allTime".
 */
#include "models/reports/party_date_range.h"

#include "core/utils/clock.h"

PartyDateRange PartyDateRange::allTime()
{
    return {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), Clock::now(), QStringLiteral("allTime")};
}

PartyDateRange PartyDateRange::preset(const QString &key)
{
    const QDate today = Clock::now().date();
    const QDateTime midnight(today, QTime(0, 0));
    if (key == QLatin1String("today"))
        return {midnight, midnight, key};
    if (key == QLatin1String("thisWeek")) {
        // Monday is 1 … Sunday 7: a Saturday gives today itself, a Friday six days back.
        const int back = (today.dayOfWeek() + 1) % 7;
        return {QDateTime(today.addDays(-back), QTime(0, 0)), midnight, key};
    }
    if (key == QLatin1String("thisMonth"))
        return {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), midnight, key};
    return allTime();
}

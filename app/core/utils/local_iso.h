#pragma once

#include <QDateTime>
#include <QString>

// The one text form of stored date-times: ISO-8601 local time "YYYY-MM-DDTHH:MM:SS.mmm" without a
// zone; a UTC date-time keeps its clock and ends in "Z".
class LocalIso {
public:
    LocalIso() = delete;
    static QString format(const QDateTime &value);
    // Clock::now() in that form.
    static QString now();
    // Local midnight of the day of the given date-time.
    static QString dayStart(const QDate &day);
    // The last instant of the day as the stored time texts count it (23:59:59.999 local): what a
    // figure "as of" that day reads up to, on every screen that reads one.
    static QDateTime dayEnd(const QDate &day);
    // The end of the day the clock stands in: "as of today".
    static QDateTime todayEnd();
};

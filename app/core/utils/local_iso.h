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
};

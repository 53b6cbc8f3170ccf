#pragma once

#include <QDateTime>
#include <QVariant>

#include <optional>

class LocalDateTimes;

// Tolerant readers of numbers and dates in report rows.
class ModelUtils {
public:
    static double parseDouble(const QVariant &value);   // 0 when unreadable
    static qint64 parseInt(const QVariant &value);      // 0 when unreadable; "3.5" does not read
    static std::optional<QDateTime> parseDate(const QVariant &value);
    // The same moment, a text of the stored local form read through `times` (a calendar day's offset
    // from UTC worked out once; the result's date() is its local date).
    static std::optional<QDateTime> parseDate(const QVariant &value, LocalDateTimes &times);
};

// Short labels for chart axes and journal tables: at most 8 characters, then "…".
QString truncateChars(const QString &text);

#pragma once

#include <QDateTime>
#include <QVariant>

#include <optional>

// Tolerant readers of numbers and dates in report rows.
class ModelUtils {
public:
    static double parseDouble(const QVariant &value);   // 0 when unreadable
    static qint64 parseInt(const QVariant &value);      // 0 when unreadable; "3.5" does not read
    static std::optional<QDateTime> parseDate(const QVariant &value);
};

// Short labels for chart axes and journal tables: at most 8 characters, then "…".
QString truncateChars(const QString &text);

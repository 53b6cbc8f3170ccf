#pragma once

#include "core/utils/text_edit_value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Dates typed as day/month/year with any separators or none ("15/01/2025", "15-01-2025", "15012025").
// Impossible dates (31/02, day 00) are refused, never rolled over.
std::optional<QDateTime> tryParseDdMmYyyy(const QString &text);

// Day/month/year first, then ISO-8601 (with a zone: that instant in UTC; without: local time).
std::optional<QDateTime> tryParseAnyDate(const QString &text);

// "yyyy-MM-dd" of tryParseAnyDate, or none.
std::optional<QString> toIsoDateOrNull(const QString &text);

// "dd/MM/yyyy".
QString formatDdMmYyyy(const QDate &date);
QString formatDdMmYyyy(const QDateTime &date);

// Keeps at most eight digits and shows them as dd/mm/yyyy while typing, the caret after the same digit.
class DateInputFormatter {
public:
    static TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue);
};

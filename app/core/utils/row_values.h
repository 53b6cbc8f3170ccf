#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Reading loosely typed values out of query rows and parked row data: numbers may come as numbers or
// as texts, dates as ISO-8601 texts with or without a zone.
class RowValues {
public:
    RowValues() = delete;

    // A number, or a text parsed as a decimal; 0 when missing, null or unparsable.
    static double toDouble(const QVariant &value);
    // Like toDouble, but absent (nullopt) when missing, null or unparsable.
    static std::optional<double> toOptionalDouble(const QVariant &value);
    // An integer, a number truncated towards zero, or a text parsed as an integer; else 0.
    static qint64 toInt(const QVariant &value);
    // The value's text; the empty text for a missing or null value.
    static QString toText(const QVariant &value);
    // The value's text; none for a missing or null value.
    static std::optional<QString> toOptionalText(const QVariant &value)
    {
        if (isNull(value))
            return std::nullopt;
        return value.toString();
    }
    // True for a missing or null value.
    static bool isNull(const QVariant &value);
    // True when the value is held as a number (integers, decimals and truth values).
    static bool isNumber(const QVariant &value);

    // How a text reads as a truth value: true only for "1", "true" (and "t" where listed), or true
    // unless it is "0" or "false" (trimmed); compared in lower case.
    enum class FlagTexts { oneTrueOrT, oneOrTrue, unlessZeroOrFalse };
    // A truth value of a row or JSON field: a truth value as it is, a number true when not 0, a text
    // by `texts`; `whenNull` for a missing or null value. The records differ only in these two rules.
    static bool toFlag(const QVariant &value, bool whenNull, FlagTexts texts);

    // The fields of an ISO-8601 date-time text.
    struct IsoParts {
        int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
        bool hasZone = false;  // "Z" or an offset was given
        int offsetSeconds = 0; // east of UTC
    };

    // Parses "yyyy-MM-dd" or "yyyyMMdd", optionally followed by "T", "t" or a blank and a time
    // "HH[:mm[:ss[.fraction]]]" (colons optional) and a zone "Z" or "±HH[[:]mm]". The text is trimmed.
    static std::optional<IsoParts> parseIsoParts(QStringView text);
    // The date-time in local time (a text with a zone is converted; one without is taken as local time);
    // nullopt when blank or unparsable.
    static std::optional<QDateTime> parseIsoLocal(QStringView text);
    static std::optional<QDateTime> parseIsoLocalValue(const QVariant &value)
    {
        return parseIsoLocal(QStringView(toText(value)));
    }

    // Seconds since the epoch of a zoned IsoParts (days counted on the proleptic Gregorian calendar).
    static qint64 epochSecondsOf(const IsoParts &parts);
};

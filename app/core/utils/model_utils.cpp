/*
 * Reads loosely typed row values as numbers and dates, and shortens labels. Each reader chooses
 * its path by the variant's stored type: the number readers fall back to 0, the date readers to
 * none. Both parseDate overloads share parseDateWith and differ only in the callable that turns a
 * wall-clock date and time into a date-time.
 */
#include "core/utils/model_utils.h"

#include "core/utils/business_math.h"
#include "core/utils/local_day_offsets.h"

#include <QRegularExpression>

#include <cmath>

namespace {
bool isNumber(const QVariant &v)
{
    // Bool is not listed, so parseDouble and parseInt read true as 0.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
bool isInteger(const QVariant &v)
{
    return isNumber(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}
// The text "yyyy-MM-ddTHH:mm:ss.zzz" as a local date and time, "yyyy-MM-dd" as its midnight; none
// for any other form or an invalid date or time (which the general parser then reads as it does).
std::optional<std::pair<QDate, QTime>> plainWallClock(QStringView t)
{
    static constexpr char kForm[] = "dddd-dd-ddTdd:dd:dd.ddd";
    constexpr qsizetype kDay = 10;
    // Only the full 23 characters or the 10 of a bare date can match, so most other texts are
    // turned away before any character is read.
    if (t.size() != qsizetype(sizeof(kForm) - 1) && t.size() != kDay)
        return std::nullopt;
    // The form's first ten characters are the date shape, so one loop checks both lengths. A 'd'
    // stands for one ASCII digit; anything else must match exactly.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (kForm[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(kForm[i]))
            return std::nullopt;
    }
    // Needs no check of its own, because the loop above has proved these positions to be digits:
    // "2024" builds up as 2, 20, 202, 2024.
    const auto digits = [&t](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i)
            n = n * 10 + (t[i].unicode() - u'0');
        return n;
    };
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    const QTime time = t.size() == kDay ? QTime(0, 0) : QTime(digits(11, 2), digits(14, 2), digits(17, 2), digits(20, 3));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair{date, time};
}

// The value as parseDate reads it, a text of the plain form read by `plain`.
template <typename Plain>
std::optional<QDateTime> parseDateWith(const QVariant &value, Plain plain)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // The stored form ("2024-03-01T09:00:00.000", local time) is read without Qt's general parser:
    // the same date and time, without its per-call set-up (reports read a million of them).
    if (const std::optional<std::pair<QDate, QTime>> wall = plainWallClock(text))
        if (const std::optional<QDateTime> at = plain(wall->first, wall->second))
            return at;
    // Also reached when the text had the plain form but `plain` gave none, as for a time that a
    // clock change skips.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0));
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}
} // namespace

double ModelUtils::parseDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumber(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : 0;
    }
    if (value.metaType().id() == QMetaType::QString)
        return parseFlexibleDouble(value.toString());
    return 0;
}

qint64 ModelUtils::parseInt(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    // Integers skip the double path below, which would lose digits beyond 2^53.
    if (isInteger(value))
        return value.toLongLong();
    if (isNumber(value)) {
        const double d = std::trunc(value.toDouble());
        // Casting a double outside the qint64 range is undefined, so the limit stays just under
        // 2^63 (about 9.22e18). Fractions are cut toward zero: −3.7 gives −3.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(d) : 0;
    }
    if (value.metaType().id() == QMetaType::QString) {
        // Text is stricter than a double: the value 3.5 reads as 3, the text "3.5" as 0. Digits
        // too many for 64 bits pass the pattern but fail the conversion, and give 0 too.
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString().trimmed();
        if (!integer.match(text).hasMatch())
            return 0;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

std::optional<QDateTime> ModelUtils::parseDate(const QVariant &value)
{
    return parseDateWith(value, [](QDate date, QTime time) -> std::optional<QDateTime> {
        const QDateTime at(date, time);
        return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
    });
}

std::optional<QDateTime> ModelUtils::parseDate(const QVariant &value, LocalDateTimes &times)
{
    // `times` is captured by reference and keeps the offsets it has worked out, so passing the
    // same object for many rows saves repeating that work.
    return parseDateWith(value, [&times](QDate date, QTime time) { return times.of(date, time); });
}

QString truncateChars(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The ellipsis comes on top of the eight characters: "paracetamol" becomes "paraceta…", nine
    // in all.
    if (trimmed.size() > 8)
        return trimmed.left(8) + QChar(0x2026);
    return trimmed;
}

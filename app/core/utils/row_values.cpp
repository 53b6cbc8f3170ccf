/*
 * Turns loosely typed row values into numbers, flags, texts and date-times, giving a default or
 * nullopt instead of an error. The scalar readers test for null first, then for a value held as a
 * number, and parse text last. Dates go through parseIsoParts, which checks the whole text by
 * moving a cursor over it once; its fields then become either an instant, when a zone was given,
 * or a local wall-clock time.
 */
#include "core/utils/row_values.h"

#include "core/utils/business_math.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

bool RowValues::isNull(const QVariant &value) { return !value.isValid() || value.isNull(); }

QString RowValues::toText(const QVariant &value)
{
    if (isNull(value))
        return {};
    return value.toString();
}

bool RowValues::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool RowValues::toFlag(const QVariant &value, bool whenNull, FlagTexts texts)
{
    if (isNull(value))
        return whenNull;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    const QString lower = value.toString().toLower();
    // Only the last rule trims: " 1 " is false under the first two, while " 0 " is still false
    // under the last. An empty or unknown text is false under the first two and true under the
    // last.
    switch (texts) {
    case FlagTexts::oneTrueOrT:
        return lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("t");
    case FlagTexts::oneOrTrue:
        return lower == QLatin1String("1") || lower == QLatin1String("true");
    case FlagTexts::unlessZeroOrFalse: {
        const QString t = lower.trimmed();
        return t != QLatin1String("false") && t != QLatin1String("0");
    }
    }
    return false;
}

std::optional<double> RowValues::toOptionalDouble(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    if (isNumber(value)) {
        const double v = value.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    const std::optional<double> v = parseDecimalText(value.toString());
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

double RowValues::toDouble(const QVariant &value) { return toOptionalDouble(value).value_or(0.0); }

qint64 RowValues::toInt(const QVariant &value)
{
    if (isNull(value))
        return 0;
    if (isNumber(value)) {
        const double v = value.toDouble();
        // Casting a double outside the qint64 range is undefined, so the limit stays a little
        // below the maximum of about 9.22e18. It holds for integers too: beyond 9.0e18 either way
        // the result is 0.
        if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
            return 0;
        // Decimals are cut, not rounded: 2.7 gives 2 and -2.7 gives -2.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return static_cast<qint64>(std::trunc(v));
        // Integers are read again directly, because a double holds whole numbers exactly only up
        // to 2^53.
        return value.toLongLong();
    }
    bool ok = false;
    // The whole trimmed text must be an integer: " 42 " gives 42, but "12.5" gives 0, not 12.
    const qint64 v = value.toString().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

namespace {

// A forward-only reading position over a text it does not own, so the text must outlive it.
struct Cursor {
    QStringView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    // The null character at the end equals no separator or sign, so callers can compare without
    // testing for the end first.
    QChar peek() const { return atEnd() ? QChar() : s[i]; }
    bool digit() const { return !atEnd() && s[i] >= u'0' && s[i] <= u'9'; }
    // Reads exactly n digits.
    bool digits(int n, int &out)
    {
        // On failure `out` keeps its value, but the digits already read stay consumed. The callers
        // give up at once in that case, so nothing is rewound.
        int v = 0;
        for (int k = 0; k < n; ++k) {
            if (!digit())
                return false;
            v = v * 10 + (s[i].unicode() - u'0');
            ++i;
        }
        out = v;
        return true;
    }
    bool eat(QChar c)
    {
        if (!atEnd() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
};

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, as it indexes the table.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe =
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is shifted first to round down: -1 falls
    // in era -1 with yoe 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11; the unsigned sum with -3 wraps round to the
    // right value. The fraction gives the days before each month: 0, 31, 61, 92 and so on.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

} // namespace

std::optional<RowValues::IsoParts> RowValues::parseIsoParts(QStringView text)
{
    Cursor c{text.trimmed()};
    if (c.s.isEmpty())
        return std::nullopt;
    IsoParts p;
    if (!c.digits(4, p.year))
        return std::nullopt;
    // The first dash decides about the second, so "2024-0115" and "202401-15" are both refused.
    const bool dashed = c.eat(u'-');
    if (!c.digits(2, p.month))
        return std::nullopt;
    if (dashed && !c.eat(u'-'))
        return std::nullopt;
    if (!c.digits(2, p.day))
        return std::nullopt;
    // The month is tested before daysInMonth uses it. 2024-02-29 passes and 2023-02-29 does not.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > daysInMonth(p.year, p.month))
        return std::nullopt;
    if (!c.atEnd()) {
        const QChar sep = c.peek();
        if (sep != u'T' && sep != u't' && sep != u' ')
            return std::nullopt;
        ++c.i;
        if (!c.digits(2, p.hour))
            return std::nullopt;
        const bool colon = c.eat(u':');
        // Minutes and seconds may be left out, but a colon must be followed by digits: "10" is
        // 10:00, while "10:" is refused.
        if (c.digit()) {
            if (!c.digits(2, p.minute))
                return std::nullopt;
            const bool colon2 = c.eat(u':');
            if (c.digit()) {
                if (!c.digits(2, p.second))
                    return std::nullopt;
                if (c.eat(u'.') || c.eat(u',')) {
                    if (!c.digit())
                        return std::nullopt;
                    // The scale runs 100, 10, 1 and then 0, so digits past the third add nothing:
                    // ".5" gives 500 and ".123987" gives 123.
                    int scale = 100;
                    while (c.digit()) {
                        p.msec += (c.s[c.i].unicode() - u'0') * scale;
                        scale /= 10;
                        ++c.i;
                    }
                }
            } else if (colon2) {
                return std::nullopt;
            }
        } else if (colon) {
            return std::nullopt;
        }
        // Hour 24 and a leap second written as 60 are refused.
        if (p.hour > 23 || p.minute > 59 || p.second > 59)
            return std::nullopt;
        while (c.eat(u' ')) {
        }
        if (c.eat(u'Z') || c.eat(u'z')) {
            p.hasZone = true;
        } else if (!c.atEnd() && (c.peek() == u'+' || c.peek() == u'-')) {
            // East is positive: "+03:30" gives 12600 and "-05:00" gives -18000.
            const int sign = c.peek() == u'-' ? -1 : 1;
            ++c.i;
            int oh = 0, om = 0;
            if (!c.digits(2, oh))
                return std::nullopt;
            c.eat(u':');
            if (c.digit() && !c.digits(2, om))
                return std::nullopt;
            if (oh > 23 || om > 59)
                return std::nullopt;
            p.hasZone = true;
            p.offsetSeconds = sign * (oh * 3600 + om * 60);
        }
        // Anything left over refuses the whole text rather than giving a partly read date.
        if (!c.atEnd())
            return std::nullopt;
    }
    return p;
}

qint64 RowValues::epochSecondsOf(const IsoParts &p)
{
    const qint64 days = daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
    // Subtracting the offset leads to UTC: 1970-01-01T02:00+02:00 gives 7200 - 7200 = 0. Parts
    // without a zone have offset 0 and so count as UTC. Milliseconds are left to the caller.
    return days * 86400 + p.hour * 3600 + p.minute * 60 + p.second - p.offsetSeconds;
}

std::optional<QDateTime> RowValues::parseIsoLocal(QStringView text)
{
    const auto parts = parseIsoParts(text);
    if (!parts)
        return std::nullopt;
    if (parts->hasZone) {
        const qint64 ms = epochSecondsOf(*parts) * 1000 + parts->msec;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    }
    QDateTime local(QDate(parts->year, parts->month, parts->day),
                    QTime(parts->hour, parts->minute, parts->second, parts->msec), Qt::LocalTime);
    // The fields are in range by now, but year 0000 passes parseIsoParts and QDate has no year 0.
    if (!local.isValid())
        return std::nullopt;
    return local;
}


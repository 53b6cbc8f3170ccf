/*
 * Reads, writes and live-formats dates typed day first, and also reads ISO text. tryParseAnyDate
 * tries the day-first reading and then the ISO one, and toIsoDateOrNull builds on it to give
 * normalized text. The input formatter validates nothing: it just places slashes between digits
 * while the user types. Failed parses come back as an empty optional.
 */
#include "core/utils/date_input_formatter.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

QString asciiDigits(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits += c;
    }
    return digits;
}

// The sign goes before the zeros, so -44 at width 4 is "-0044". A longer number is not cut.
QString pad(int value, int width)
{
    if (value < 0)
        return QLatin1Char('-') + QString::number(-value).rightJustified(width, QLatin1Char('0'));
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

std::optional<QDateTime> parseIso(const QString &text)
{
    // Groups 1 to 3 hold the date, 4 to 7 the time and its fraction, 8 the whole zone, and 9 to 11
    // the sign, hours and minutes of an offset. Later code relies on this numbering.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // \d matches other scripts' digits too: dates are ASCII only.
    for (QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.month() != m.captured(2).toInt() || date.day() != m.captured(3).toInt())
        return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // The fraction is cut or filled to three digits: ".5" is 500 ms and ".123456" is 123 ms.
    const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;
    // Text without a zone is local time, while text with one is returned in UTC.
    if (m.captured(8).isEmpty())
        return QDateTime(date, time);
    int offsetSeconds = 0;
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "10:00+03:00" has an offset of 10800 seconds and becomes 07:00 UTC. For "Z" the sign
        // group is empty and the offset stays 0.
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    QDateTime instant(date, time, Qt::OffsetFromUTC, offsetSeconds);
    return instant.toUTC();
}

} // namespace

std::optional<QDateTime> tryParseDdMmYyyy(const QString &text)
{
    // Separators are dropped, so "05/03/2024" and "05032024" read alike, but leading zeros are
    // required: "5/3/2024" has just six digits.
    const QString digits = asciiDigits(text);
    if (digits.size() != 8)
        return std::nullopt;
    const int day = digits.mid(0, 2).toInt();
    const int month = digits.mid(2, 2).toInt();
    const int year = digits.mid(4, 4).toInt();
    // The lower year limit keeps ISO dates out: "2012-12-19" would read as day 20, month 12, year
    // 1219.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 9999)
        return std::nullopt;
    // The range check lets 31/02 through; the calendar check refuses it.
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

std::optional<QDateTime> tryParseAnyDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto date = tryParseDdMmYyyy(trimmed))
        return date;
    return parseIso(trimmed);
}

std::optional<QString> toIsoDateOrNull(const QString &text)
{
    // A plain valid "yyyy-MM-dd" is already the answer (as a day-first date its year would be
    // under 1900, so no other reading applies); a large invoice passes hundreds of them.
    const QString trimmed = text.trimmed();
    if (trimmed.size() == 10 && trimmed[4] == QLatin1Char('-') && trimmed[7] == QLatin1Char('-')) {
        bool digits = true;
        for (qsizetype i = 0; i < 10 && digits; ++i)
            digits = i == 4 || i == 7 || isAsciiDigit(trimmed[i]);
        // An impossible day such as "2024-02-30" falls through to the general parser, which
        // refuses it too.
        if (digits && QDate(trimmed.left(4).toInt(), trimmed.mid(5, 2).toInt(), trimmed.mid(8, 2).toInt()).isValid())
            return trimmed;
    }
    const std::optional<QDateTime> parsed = tryParseAnyDate(text);
    if (!parsed)
        return std::nullopt;
    const QDate date = parsed->date();
    return pad(date.year(), 4) + QLatin1Char('-') + pad(date.month(), 2) + QLatin1Char('-') + pad(date.day(), 2);
}

QString formatDdMmYyyy(const QDate &date)
{
    return pad(date.day(), 2) + QLatin1Char('/') + pad(date.month(), 2) + QLatin1Char('/') + pad(date.year(), 4);
}

QString formatDdMmYyyy(const QDateTime &date)
{
    return formatDdMmYyyy(date.date());
}

// Rebuilds the field from its digits on each edit and ignores the old value. The caret is kept by
// counting the digits before it, since slashes may appear or vanish around it.
TextEditValue DateInputFormatter::formatEditUpdate(const TextEditValue &, const TextEditValue &newValue)
{
    const QString digits = asciiDigits(newValue.text).left(8);
    QString display;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A slash is added once a digit follows it. After "12" there is none, so deleting back
        // past a slash does not bring it back.
        if (i == 2 || i == 4)
            display += QLatin1Char('/');
        display += digits[i];
    }
    // Clamping keeps the loop below inside the text when the selection is negative or beyond the
    // end.
    const int caret = std::clamp(newValue.selectionEnd < 0 ? 0 : newValue.selectionEnd, 0,
                                 int(newValue.text.size()));
    int before = 0;
    for (int i = 0; i < caret; ++i) {
        if (isAsciiDigit(newValue.text[i]))
            ++before;
    }
    // The caret may stand after digits that the limit of eight has dropped.
    const int keep = std::min(before, int(digits.size()));
    int position = 0;
    if (keep > 0) {
        // Just after the keep-th digit: its index plus the slashes before it.
        position = keep + (keep > 2 ? 1 : 0) + (keep > 4 ? 1 : 0);
    }
    return TextEditValue::collapsed(display, position);
}

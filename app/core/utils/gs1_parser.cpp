/*
 * Splits scanned text into GS1 fields and turns the GTIN, expiry and batch fields into typed
 * values. The parse method drops a leading symbology prefix, then picks one of two splitters
 * depending on whether the text holds an opening parenthesis. Both splitters walk the text once
 * and hand each identifier with its raw data to Fields::store, which keeps three of them.
 * Conversion comes last, so a bad GTIN or date leaves only its own result absent. A second entry
 * point runs the same parse, but only for text that is not already a GTIN.
 */
#include "core/utils/gs1_parser.h"

#include "core/utils/gtin_helper.h"

namespace {

constexpr char16_t kGroupSeparator = 0x1D;

// ASCII digits only: QChar::isDigit also accepts digits of other scripts, which would break the
// subtraction of '0' in fixedLength.
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Identifiers starting with 31 to 36 are four digits long, so the first two already tell the
// splitter to read two more.
bool isMeasureAi(QStringView twoDigits)
{
    return twoDigits.size() >= 2 && twoDigits[0] == u'3' && twoDigits[1] >= u'1' && twoDigits[1] <= u'6';
}

// Data length of a fixed-length identifier, or -1 for variable data.
int fixedLength(QStringView ai)
{
    if (ai.size() == 4)
        return isMeasureAi(ai) ? 6 : -1;
    // Both characters must be digits before the arithmetic below; anything else is treated as
    // variable data.
    if (ai.size() != 2 || !isDigit(ai[0]) || !isDigit(ai[1]))
        return -1;
    const int code = (ai[0].unicode() - u'0') * 10 + (ai[1].unicode() - u'0');
    switch (code) {
    case 0: return 18;
    case 1: case 2: return 14;
    case 11: case 12: case 13: case 15: case 16: case 17: return 6;
    case 20: return 2;
    default: return -1;
    }
}

} // namespace

const Gs1ScanResult &Gs1ScanResult::empty()
{
    static const Gs1ScanResult instance;
    return instance;
}

// Other identifiers are dropped here, yet the splitters must still measure them to find where the
// next one starts. A repeated identifier overwrites the earlier value.
void Gs1Parser::Fields::store(QStringView ai, QStringView data)
{
    if (ai == u"01")
        ai01 = data.toString();
    else if (ai == u"17")
        ai17 = data.toString();
    else if (ai == u"10")
        ai10 = data.toString();
}

// In a 30-character text "01" + 14 digits + "17" + 6 digits + "10AB12", the fields start at 0, 16
// and 24; the last has no separator and runs to the end.
Gs1Parser::Fields Gs1Parser::_parseFnc1(QStringView text)
{
    Fields fields;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        // A separator may lead the text or follow a field of either sort, so it is skipped
        // wherever an identifier could begin.
        if (text[pos] == kGroupSeparator) {
            ++pos;
            continue;
        }
        if (n - pos < 2)
            break;
        QStringView ai = text.mid(pos, 2);
        // With fewer than four characters left the two-digit identifier stays, counts as variable
        // and takes the rest.
        if (isMeasureAi(ai) && n - pos >= 4)
            ai = text.mid(pos, 4);
        const qsizetype start = pos + ai.size();
        const int length = fixedLength(ai);
        qsizetype end;
        if (length >= 0) {
            // A truncated last field is cut at the end of the text; its short data is then refused
            // by the GTIN or date conversion.
            end = std::min(n, start + length);
        } else {
            end = text.indexOf(QChar(kGroupSeparator), start);
            if (end < 0)
                end = n;
        }
        fields.store(ai, text.mid(start, end - start));
        // The end lies at least two characters past the old position, so the loop always advances.
        pos = end;
    }
    return fields;
}

Gs1Parser::Fields Gs1Parser::_parseParenthesised(QStringView text)
{
    // Each "(AI)" of 2 to 4 digits and its data up to the next "("; text outside them is ignored.
    Fields fields;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        if (text[pos] != u'(') {
            ++pos;
            continue;
        }
        qsizetype digitsEnd = pos + 1;
        // Counting stops at five, one more than allowed, which is enough to reject a longer run
        // without scanning it all.
        while (digitsEnd < n && digitsEnd - pos - 1 < 5 && isDigit(text[digitsEnd]))
            ++digitsEnd;
        const qsizetype digits = digitsEnd - pos - 1;
        if (digits < 2 || digits > 4 || digitsEnd >= n || text[digitsEnd] != u')') {
            // Moves on by one character only, so a real identifier right after a stray parenthesis
            // is still found.
            ++pos;
            continue;
        }
        const QStringView ai = text.mid(pos + 1, digits);
        const qsizetype dataStart = digitsEnd + 1;
        qsizetype dataEnd = text.indexOf(u'(', dataStart);
        if (dataEnd < 0)
            dataEnd = n;
        QString data = text.mid(dataStart, dataEnd - dataStart).toString();
        data.remove(QChar(kGroupSeparator));
        // The view points into the local string; store makes its own copy before that string goes
        // away.
        fields.store(ai, QStringView(data).trimmed());
        pos = dataEnd;
    }
    return fields;
}

// Years fall in 2000 to 2099, and day 00 means the last day of the month: "260200" gives
// 2026-02-28, while "260231" gives 2026-03-03.
std::optional<QDate> Gs1Parser::_parseYyMmDd(const QString &text)
{
    if (text.size() != 6)
        return std::nullopt;
    for (QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
    }
    const int yy = text.mid(0, 2).toInt();
    const int mm = text.mid(2, 2).toInt();
    const int dd = text.mid(4, 2).toInt();
    if (mm < 1 || mm > 12 || dd > 31)
        return std::nullopt;
    const QDate first(2000 + yy, mm, 1);
    if (dd == 0)
        return QDate(first.year(), mm, first.daysInMonth());
    // Days past the month's end roll over into the next month.
    return first.addDays(dd - 1);
}

Gs1ScanResult Gs1Parser::parse(const QString &text)
{
    if (text.isEmpty())
        return Gs1ScanResult::empty();
    QStringView body(text);
    // The prefix is "]" plus two characters, such as "]d2"; left in place, it would be read as an
    // identifier.
    if (body.startsWith(u']') && body.size() >= 3)
        body = body.mid(3);
    const Fields fields = body.contains(u'(') ? _parseParenthesised(body) : _parseFnc1(body);
    Gs1ScanResult result;
    if (fields.ai01)
        result.gtin = GtinHelper::normalizeGtin(*fields.ai01);
    if (fields.ai17)
        result.expiry = _parseYyMmDd(*fields.ai17);
    if (fields.ai10 && !fields.ai10->isEmpty())
        result.batch = fields.ai10;
    return result;
}

std::optional<QString> Gs1Parser::embeddedGtin(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text holding just "(01)" and a valid GTIN also counts as a GTIN and gives none. With
    // "(17)260531" behind it there are 20 digits, so it goes on to parse.
    if (trimmed.isEmpty() || GtinHelper::normalizeGtin(trimmed))
        return std::nullopt;
    return parse(trimmed).gtin;
}

/*
 * Converts between fractional box quantities, whole packaging units and the text of number fields.
 * Splitting works from the largest unit down, each step taking whole units out of the remainder,
 * and succeeds when almost nothing is left. Parsing checks the grammar first and converts
 * afterwards, so strtod sees nothing but plain decimal text.
 */
#include "core/utils/business_math.h"


#include <cmath>
#include <cstdlib>

namespace {
constexpr double kEpsilon = 0.000001;
// Rounding to thousandths moves a quantity by at most 0.0005 box; the tolerance is just above
// that.
constexpr double kSplitTolerance = 0.000501;
} // namespace

double PackagingMath::roundToLedgerScale(double quantity)
{
    if (!std::isfinite(quantity))
        return quantity;
    return std::round(quantity * 1000.0) / 1000.0;
}

std::optional<BoxSplit> PackagingMath::splitBoxes(double quantity, double pillsPerBox, double stripsPerBox)
{
    if (!std::isfinite(quantity) || quantity < 0)
        return std::nullopt;
    if (!std::isfinite(pillsPerBox) || pillsPerBox < 0)
        pillsPerBox = 0;
    if (!std::isfinite(stripsPerBox) || stripsPerBox < 0)
        stripsPerBox = 0;
    // The epsilon lets 2.9999999 count as 3 boxes, which leaves a tiny negative rest that the
    // later steps ignore.
    const double boxes = std::floor(quantity + kEpsilon);
    double rest = quantity - boxes;
    double strips = 0;
    if (stripsPerBox > 0 && rest > kEpsilon) {
        // With pills to take the remainder, strips are rounded down: 1.75 boxes of 2 strips and 20
        // pills give 1 box, 1 strip and 5 pills. Without pills, strips are rounded to the nearest,
        // so 0.333 of a 3-strip box is 1 strip.
        strips = pillsPerBox > 0 ? std::floor(rest * stripsPerBox + kEpsilon) : std::round(rest * stripsPerBox);
        rest -= strips / stripsPerBox;
    }
    double pills = 0;
    if (pillsPerBox > 0 && rest != 0 && std::fabs(rest) > kEpsilon) {
        pills = std::round(rest * pillsPerBox);
        rest -= pills / pillsPerBox;
    }
    if ((rest == 0 || std::fabs(rest) <= kSplitTolerance) && strips >= 0 && pills >= 0)
        return BoxSplit{boxes, pills, strips};
    return std::nullopt;
}

QString formatEditableNumber(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QString();
    // Below 9.0e15 a whole double is exact and fits a qint64; larger ones take the two-decimal
    // form.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

namespace {
// Whether the text is [+-]?(D+.?D*|.D+)([eE][+-]?D+)? with D an ASCII digit (a report reads a
// million of them: no regular expression).
bool isDecimalText(QStringView t)
{
    const auto digit = [&t](qsizetype i) { return i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; };
    const auto sign = [&t](qsizetype i) { return i < t.size() && (t[i] == u'+' || t[i] == u'-'); };
    qsizetype i = sign(0) ? 1 : 0;
    qsizetype whole = 0;
    while (digit(i))
        ++i, ++whole;
    qsizetype fraction = 0;
    bool point = false;
    if (i < t.size() && t[i] == u'.') {
        point = true;
        ++i;
        while (digit(i))
            ++i, ++fraction;
    }
    // "5." and ".5" pass, a lone "." does not.
    if (whole == 0 && !(point && fraction > 0))
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (sign(i))
            ++i;
        qsizetype exponent = 0;
        while (digit(i))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == t.size();
}
} // namespace

std::optional<double> parseDecimalText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !isDecimalText(trimmed))
        return std::nullopt;
    // The grammar check has left ASCII characters alone, so the Latin-1 conversion loses nothing.
    const QByteArray latin = trimmed.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

double parseFlexibleDouble(const QString &text)
{
    const std::optional<double> value = parseDecimalText(text);
    if (!value || !std::isfinite(*value))
        return 0;
    return *value;
}

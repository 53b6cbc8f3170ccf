/*
 * Writes doubles in plain decimal notation without an exponent; infinities and NaN get no decimal
 * point added.
 */
#include "core/utils/decimal_text.h"

#include <QLocale>

#include <cmath>

QString DecimalText::shortest(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Also true for -0.0, so negative zero yields "0".
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString DecimalText::withPoint(double value)
{
    QString text = shortest(value);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

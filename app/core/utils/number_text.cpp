/*
 * Writes doubles as decimal text, with or without a forced ".0".
 */
#include "core/utils/number_text.h"

#include <QLocale>

#include <cmath>

namespace NumberText {

QString plain(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString wholeOrPlain(double value)
{
    // The finite and size checks keep the cast to qint64 in range; 1e15 itself goes to plain.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return plain(value);
}

} // namespace NumberText

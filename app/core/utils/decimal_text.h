#pragma once

#include <QLocale>
#include <QString>

// A real number as its shortest decimal text that reads back as the same number ("1.5", "12", "0.1"), never in exponent form.
inline QString shortestDecimalText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

#pragma once

#include <QChar>
#include <QString>

// The number of an amount as a screen shows it: its symbol and grouping left out, "−" or "-" a minus.
inline double shownAmountOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() || c == QLatin1Char('.'))
            digits += c;
        else if (c == QChar(0x2212) || c == QLatin1Char('-'))
            digits += QLatin1Char('-');
    return digits.toDouble();
}

/*
 * Turns quantities into display text. formatQty rounds and trims one number and serves the counts
 * printed here; withRetail appends the parts of a fractional box quantity, which
 * formatRetailBreakdown splits and formatPackBreakdown joins. When there is no breakdown,
 * withRetail shows the number alone.
 */
#include "core/utils/quantity_formatter.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"

#include <QStringList>

#include <cmath>

QString formatQty(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("0");
    const double rounded = PackagingMath::roundToLedgerScale(quantity);
    // The test runs on the rounded value, so 1.9996 counts as whole and gives 2.
    if (rounded == std::floor(rounded)) {
        // For very large values the cast to qint64 could overflow, so they are printed directly.
        if (std::fabs(rounded) < 9.0e15)
            return QString::number(qint64(rounded));
        return QString::number(rounded, 'f', 0);
    }
    QString text = QString::number(rounded, 'f', 3);
    // The text has three decimals, so the loop stops at the point at the latest and cannot eat
    // zeros of the whole part: 10.500 gives 10.5.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString formatQty(std::optional<double> quantity)
{
    return formatQty(quantity.value_or(0.0));
}

QString formatPackBreakdown(double boxes, double pills, double strips, const QString &packSuffix,
                            const QString &stripSuffix, const QString &pillSuffix, const QString &separator)
{
    // The parameters take pills before strips, but the text shows strips first.
    QStringList parts;
    if (boxes != 0)
        parts << formatQty(boxes) + packSuffix;
    if (strips != 0)
        parts << formatQty(strips) + stripSuffix;
    if (pills != 0)
        parts << formatQty(pills) + pillSuffix;
    return parts.join(separator);
}

QString formatRetailBreakdown(double quantity, double pillsPerBox, double stripsPerBox, const QString &boxWord,
                              const QString &stripWord, const QString &pillWord)
{
    if (!std::isfinite(quantity) || quantity == std::floor(quantity))
        return QString();
    const std::optional<BoxSplit> split = PackagingMath::splitBoxes(quantity, pillsPerBox, stripsPerBox);
    if (!split || (split->strips == 0 && split->pills == 0))
        return QString();
    return formatPackBreakdown(split->boxes, split->pills, split->strips, boxWord, stripWord, pillWord,
                               QStringLiteral(" + "));
}

QString withRetail(double quantity, double pillsPerBox, double stripsPerBox)
{
    // The space belongs to the unit word because formatPackBreakdown joins count and suffix
    // directly.
    const QString box = QLatin1Char(' ') + boxUnitName();
    const QString strip = QLatin1Char(' ') + stripUnitName();
    const QString pill = QLatin1Char(' ') + pillUnitName();
    const QString breakdown = formatRetailBreakdown(quantity, pillsPerBox, stripsPerBox, box, strip, pill);
    if (breakdown.isEmpty())
        return formatQty(quantity);
    return formatQty(quantity) + QStringLiteral(" (") + breakdown + QLatin1Char(')');
}

QString boxUnitName() { return tx(u"علبة", u"Box", u"Kutu"); }
QString stripUnitName() { return tx(u"شريط", u"Strip", u"Serit"); }
QString pillUnitName() { return tx(u"حبة", u"Pill", u"Tablet"); }

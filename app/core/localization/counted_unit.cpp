/*
 * Joins a count to its unit; only English looks at the number, so 1 takes enOne while 0 takes
 * enMany.
 */
#include "core/localization/counted_unit.h"

QString countedUnit(AppLanguage language, qint64 count, QStringView ar, QStringView enOne, QStringView enMany,
                    QStringView tr)
{
    QStringView unit = ar;
    if (language == AppLanguage::English)
        unit = count == 1 ? enOne : enMany;
    else if (language == AppLanguage::Turkish)
        unit = tr;
    return QString::number(count) + QLatin1Char(' ') + unit.toString();
}

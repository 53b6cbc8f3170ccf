/*
 * Trims a scan, then checks its length, its characters and last its check digit through
 * GtinHelper.
 */
#include "core/utils/barcode_validator.h"

#include "core/utils/gtin_helper.h"

bool BarcodeValidator::_checkDigitValid(QStringView digits)
{
    return GtinHelper::checkDigitOfDigits(digits);
}

bool BarcodeValidator::isPlausible(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype n = trimmed.size();
    if (n != 8 && n != 12 && n != 13)
        return false;
    for (QChar c : trimmed) {
        // Compared by code unit because QChar::isDigit would also accept Arabic-Indic digits.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return _checkDigitValid(trimmed);
}

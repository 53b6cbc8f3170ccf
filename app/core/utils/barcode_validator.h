#pragma once

#include <QString>

// Whether a scan is a plausible retail barcode: 8, 12 or 13 digits with a valid check digit.
class BarcodeValidator {
public:
    static bool isPlausible(const QString &text);

private:
    static bool _checkDigitValid(QStringView digits);
};

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One meaning for every scanned or typed product code: GTINs in their 14-digit form, the canonical form
// under which codes are stored and looked up, and the older forms under which a row may hold a code.
class GtinHelper {
public:
    static QString digitsOnly(const QString &text);
    // The digits (at least 8) end in a correct GS1 check digit.
    static bool isValidCheckDigit(const QString &text);
    // EAN-8, UPC-A, EAN-13 or GTIN-14 (also after "(01)") as 14 digits with a valid check digit.
    static std::optional<QString> normalizeGtin(const QString &text);
    static QString canonicalCode(const QString &text);
    // As scanned, digits only, GTIN-14, then the 13-, 12- and 8-digit forms; no text twice.
    static QStringList equivalentForms(const QString &text);

    // Check digit of an all-ASCII-digit text (the last digit), weights 3, 1, 3, … from the right.
    static bool checkDigitOfDigits(QStringView digits);
};

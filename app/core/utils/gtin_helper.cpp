/*
 * Reduces product codes to comparable forms, with normalizeGtin at the centre. It strips the text
 * to digits, checks the length, pads to 14 and verifies the check digit. The canonical form and
 * the list of equivalent forms both build on its answer and fall back to the trimmed text when it
 * gives none.
 */
#include "core/utils/gtin_helper.h"

QString GtinHelper::digitsOnly(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits += c;
    }
    return digits;
}

// For "12345670" the weighted sum of the first seven digits is 60, so the expected digit is 0. The
// outer modulo turns the 10 that such a sum would give into 0. The caller must pass digits only.
bool GtinHelper::checkDigitOfDigits(QStringView digits)
{
    if (digits.size() < 2)
        return false;
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 2; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    const int expected = (10 - sum % 10) % 10;
    return digits.back().unicode() - u'0' == expected;
}

bool GtinHelper::isValidCheckDigit(const QString &text)
{
    const QString digits = digitsOnly(text);
    return digits.size() >= 8 && checkDigitOfDigits(digits);
}

std::optional<QString> GtinHelper::normalizeGtin(const QString &text)
{
    const qsizetype marker = text.indexOf(QLatin1String("(01)"));
    // Everything after the marker counts, so further fields behind the GTIN push the length past
    // 14 and give none.
    const QString digits = digitsOnly(marker >= 0 ? text.mid(marker + 4) : text);
    const qsizetype n = digits.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return std::nullopt;
    // Leading zeros add nothing to the sum and the weights run from the right, so padding cannot
    // change the check result.
    const QString gtin = digits.rightJustified(14, QLatin1Char('0'));
    if (!checkDigitOfDigits(gtin))
        return std::nullopt;
    return gtin;
}

// "12345670" becomes "00000012345670", a digit text that is no GTIN stays as typed, and " ABC-1 "
// becomes "abc-1".
QString GtinHelper::canonicalCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (auto gtin = normalizeGtin(trimmed))
        return *gtin;
    if (digitsOnly(trimmed).size() == trimmed.size())
        return trimmed;
    return trimmed.toLower();
}

QStringList GtinHelper::equivalentForms(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList forms{trimmed};
    auto add = [&forms](const QString &form) {
        if (!form.isEmpty() && !forms.contains(form))
            forms << form;
    };
    add(digitsOnly(trimmed));
    const std::optional<QString> gtin = normalizeGtin(trimmed);
    if (!gtin)
        return forms;
    add(*gtin);
    for (int length : {13, 12, 8}) {
        const int zeros = 14 - length;
        // A shorter form exists only if the digits cut off are all zeros: "00000012345670" yields
        // all three, a code starting with 1 yields none.
        if (gtin->left(zeros) == QString(zeros, QLatin1Char('0')))
            add(gtin->mid(zeros));
    }
    return forms;
}

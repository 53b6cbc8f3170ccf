#include "core/utils/arabic_digits_input_formatter.h"

QString ArabicDigitsInputFormatter::convert(const QString &text)
{
    // Every digit is one code unit and becomes one code unit, so surrogate pairs pass untouched.
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u == 0x066B)
            c = QLatin1Char('.');
    }
    return out;
}

TextEditValue ArabicDigitsInputFormatter::formatEditUpdate(const TextEditValue &, const TextEditValue &newValue)
{
    const QString converted = convert(newValue.text);
    if (converted == newValue.text)
        return newValue;
    return {converted, newValue.selectionStart, newValue.selectionEnd};
}

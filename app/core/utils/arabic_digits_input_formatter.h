#pragma once

#include "core/utils/text_edit_value.h"

#include <QString>

// Turns Arabic-Indic and Persian digits (and the Arabic decimal separator) into ASCII while typing.
class ArabicDigitsInputFormatter {
public:
    static QString convert(const QString &text);
    static TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue);
};

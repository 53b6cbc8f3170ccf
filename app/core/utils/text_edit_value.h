#pragma once

#include <QString>

// The text of an input field with its selection, as input formatters see it. A selection of -1 is absent.
struct TextEditValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    static TextEditValue collapsed(const QString &text, int caret) { return {text, caret, caret}; }
    bool operator==(const TextEditValue &) const = default;
};

#pragma once

#include <QString>

#include <optional>

// Field validators: none for an acceptable value, otherwise the message to show, in the active language.

std::optional<QString> validateEmail(const std::optional<QString> &text);
// An empty value is acceptable; otherwise exactly nine ASCII digits.
std::optional<QString> validateNineDigitIdNumber(const std::optional<QString> &text);
std::optional<QString> validatePhoneNumber(const std::optional<QString> &text, bool required = false);
// 7 to 15 ASCII digits, with nothing but "+", blanks and dashes between them.
bool isStructurallyValidPhone(const QString &text);

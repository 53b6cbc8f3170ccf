#pragma once

#include "core/localization/app_language.h"

#include <QString>

#include <optional>

// The short form of large numbers for overview panels ("1.23K", "12.5M"): the value divided by the
// greatest of thousand, million, billion and trillion it reaches, with at most three significant
// digits (trailing zeros dropped) and the language's suffix. Below a thousand the number keeps up to
// two decimals. Arabic writes its suffix as a word after a space, Turkish and English as letters.
class CompactNumber {
public:
    static QString format(double value, std::optional<AppLanguage> language = std::nullopt);
    // The compact number followed by a space and the currency symbol (none when symbol is empty).
    static QString currency(double value, const QString &symbol, std::optional<AppLanguage> language = std::nullopt);
};

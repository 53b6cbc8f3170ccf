#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Picks the text of the user's language out of a catalogue value holding one text per language,
// given as a map or as the JSON text of one.
class LocalizationHelper {
public:
    // A null value gives "_". Without a language code the application's current locale decides.
    static QString parseLocalized(const QVariant &value, const std::optional<QString> &languageCode = std::nullopt);
};

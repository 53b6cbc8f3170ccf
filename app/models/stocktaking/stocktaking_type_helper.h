/*
 * Maps stocktaking types between the stored word and the label shown to a user, through static
 * functions that keep no object state. The language parameters default to activeLanguage(), which
 * is evaluated anew at each call, so a label made before a language switch has to be read back
 * with the language it was made in.
 */
#pragma once

#include "core/localization/app_language.h"

#include <QString>

#include <optional>

struct StocktakingModel;

// The canonical stocktaking type words ("primary", "seasonal", "custom") and their labels in the three
// languages, the partial stocktaking's label, and the opening-count test.
class StocktakingTypeHelper {
public:
    // Inline statics give one shared object across all translation units. They are built at
    // start-up, so static initialisers elsewhere must not count on them being ready.
    static inline const QString kPrimary = QStringLiteral("primary");
    static inline const QString kSeasonal = QStringLiteral("seasonal");
    static inline const QString kCustom = QStringLiteral("custom");

    static QString canonicalFromAnyLabel(const QString &label);
    static std::optional<QString> canonicalFromLabel(const QString &label, AppLanguage language = activeLanguage());
    static QString labelFromCanonical(const QString &word, AppLanguage language = activeLanguage());
    static QString displayLabel(const QString &word, bool isPartial, AppLanguage language = activeLanguage());
    static bool isPartialLabel(const QString &label, AppLanguage language = activeLanguage());
    static bool isPrimary(const std::optional<QString> &type);
    static bool isOpeningJard(const std::optional<QString> &type, bool isPartial);
    static QString parentLabel(const StocktakingModel &stocktaking, AppLanguage language = activeLanguage());
    static QString describedLabel(const QString &word, bool isPartial, const std::optional<QString> &parentName,
                                  AppLanguage language = activeLanguage());

    static QString partialLabel(AppLanguage language = activeLanguage());
};

#pragma once

#include "core/localization/app_language.h"

#include <QString>

#include <optional>

// One text in the three languages, Arabic first, as tx() takes them.
struct TextTriple {
    const char16_t *ar;
    const char16_t *en;
    const char16_t *tr;
};

// Every text the application gives in its three languages: those of its sources (gathered at build
// time), the keyed tables, and those added at run time. It tells, for a text shown in one language,
// the same text in another, so that a screen already built turns to a new language in place, keeping
// what was typed and chosen in it.
class TextCatalogue {
public:
    // Adds a text whose three forms are known only at run time.
    static void add(const QString &ar, const QString &en, const QString &tr);

    // The text in language `to`, when `text` is a known text (or a known text with figures or names
    // put in its place holders, or known texts joined by separators such as ": ") of language `from`,
    // or of a third language still shown from an earlier switch. Nothing when the text is unknown or
    // already reads in `to`.
    static std::optional<QString> translate(const QString &text, AppLanguage from, AppLanguage to);
};

// The gathered texts of the sources (made at build time).
extern const TextTriple kSourceTextTriples[];
extern const int kSourceTextTripleCount;

#pragma once

#include <QString>

// The one folding of search text, so that spellings with or without hamza forms, diacritics, tatweel,
// Turkish capitals or Arabic-Indic digits compare equal. normalizeTerm folds in memory; fold gives the
// same folding as an SQL expression, for a LIKE against a folded term. Both lower-case every script the
// plain, locale-independent way (the local database's lower() does the same), then apply the map.
class ArabicSearch {
public:
    static QString normalizeTerm(const QString &text);
    // A parenthesised SQL expression (a scalar subquery) of the folded, lower-cased expression, for the
    // local database (whose lower() is the Unicode-aware one of normalizeTerm).
    // The expression is inserted verbatim: pass column names or expressions from code only, and bind the
    // search term as a parameter.
    static QString fold(const QString &expression);
    // The same folding for a LIKE against one folded term alone: only the replacements that can change
    // whether the term occurs are applied (those that remove a letter and those whose result is a
    // letter of the term; a folded term holds none of the letters replaced).
    static QString foldFor(const QString &expression, const QString &foldedTerm);

private:
    static QString _lower(const QString &text);
};

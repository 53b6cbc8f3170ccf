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

private:
    static QString _lower(const QString &text);
};

#pragma once

#include <QString>

#include <optional>

// The system's own mail domain, used for placeholder addresses and known to the typo check.
QString systemMailDomain();

// For a mistyped well-known mail domain (one or two edits away), the address with that domain; the local
// part stays as typed. None when the domain is known or nothing is close.
std::optional<QString> suggestEmailDomainFix(const std::optional<QString> &text);

// A placeholder address for a person created without one: the name's letters and digits, a random part and
// the system's mail domain, e.g. "sara.ali.1f3a9c0d@…".
QString generateEmailFromName(const QString &name);

// Restricted Damerau-Levenshtein distance over UTF-16 code units.
int _damerauLevenshtein(const QString &a, const QString &b);

#pragma once

#include <QString>

// Tidies the free-text descriptions of customer and supplier ledger rows and re-words the known ones
// into the reader's language (the active language).
class TransactionDescriptionHelper {
public:
    // Record ids and the dangling "#"/"رقم"/"no." left after them are removed.
    static QString clean(const QString &description);
    static QString localize(const QString &description);
};

#pragma once

#include <QString>
#include <QStringView>

// Tidies the free-text descriptions of customer and supplier ledger rows and re-words the known ones
// into the reader's language (the active language).
class TransactionDescriptionHelper {
public:
    // Record ids and the dangling "#"/"رقم"/"no." left after them are removed.
    static QString clean(const QString &description);
    static QString localize(const QString &description);
    // Where the first record id (8-4-4-4-12 hexadecimal digits, either case) begins; -1 when none.
    static qsizetype findRecordId(QStringView text);
};

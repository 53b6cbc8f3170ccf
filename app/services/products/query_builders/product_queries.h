#pragma once

#include <QString>

// The SQL of the shared catalogue's code lookups.
class ProductQueries {
public:
    ProductQueries() = delete;

    // The distinct ids (at most 10) of the live products whose bar_code or qr_code is one of n forms,
    // and of the live products with a live identifier whose value is one of them. Parameters: the n
    // forms three times.
    static QString buildFindProductIdsByExactCode(int n);
    // The id and name of the first live product, other than the excluded id, whose column (bar_code
    // or qr_code; anything else throws std::invalid_argument) is one of three forms. Parameters: the
    // three forms, then the excluded id ("" excludes nothing).
    static QString findCodeOwnerInColumn(const QString &column);
    // The same through a live product_identifiers row whose value is one of three forms.
    static QString findCodeOwnerByIdentifier();
    // The same through a whole element of the lower-cased alternative barcodes. Parameters: the
    // quoted lower-cased code, then the excluded id.
    static QString findCodeOwnerByAlternativeBarcode();
    // Every column of the live products among n ids with the three ranking flags of a scan in an
    // organization: scan_rank_in_org, scan_rank_has_balance, scan_rank_accepted; flags first, then
    // name; at most 10. Parameters: the organization id twice, then the n ids.
    static QString buildFindByScannedCodeByIds(int n);
    // The text between double quotes: one whole element of a JSON list of texts.
    static QString jsonQuoted(const QString &text);
};

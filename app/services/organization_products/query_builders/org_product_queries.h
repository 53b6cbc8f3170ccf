#pragma once

#include <QString>

// The point-of-sale product shape: every catalogue product, left-joined with the pharmacy's live
// organization_products row, with its prices, the expiry to pre-fill and the stock on hand in the
// main storage. Numbered parameters: ?1 the organization id, ?2 and ?3 the main storage id.
class OrgProductQueries {
public:
    OrgProductQueries() = delete;

    // The typed search of the point of sale. Parameters: organization id, main storage id, main
    // storage id, organization id, the LIKE pattern, the LIKE pattern, the term's GTIN-14 (or null),
    // then the n ingredient product ids. In stock first, then below zero, then none; by name, product
    // id and row id; 100 rows.
    static QString buildPosCatalogSearch(int ingredientProductIds);
    // The same shape for rows already ranked, in their order, with their stock and latest movement
    // expiry given. Parameters: organization id, main storage id, main storage id, then per row the
    // product id, the pharmacy's row id (or null), the stock and the latest movement expiry (or null).
    static QString buildPosCatalogRows(int rows);
    // One live product. Parameters: organization id, main storage id, main storage id, organization
    // id, product id.
    static QString buildPosCatalogProductById();
    // The owners of a canonical code in the code index with scan_code_type, ranked for the point of
    // sale. Parameters: organization id, main storage id, main storage id, canonical code,
    // organization id.
    static QString buildResolveByCode();

    // The shape's columns over products p and organization_products op; the stock on hand is given
    // as an expression, and so may the latest expiry of the product's movements be.
    static QString _columns(const QString &quantity, bool withStatus, const QString &latestMovementExpiry = QString());
    // The signed stock over every live organization_products row of ?1 and p.id in the main storage.
    static const QString kMainStorageQuantity;
    // In stock, below zero, none.
    static QString _stockTier(const QString &quantity);
};

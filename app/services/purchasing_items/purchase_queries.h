#pragma once

#include <QString>
#include <QStringList>

// The SQL of the purchase product search and of the lookup of several products by id. Id lists are
// bound as one delimited text (idList), so that any number of ids fits in one statement.
class PurchaseQueries {
public:
    PurchaseQueries() = delete;

    // Parameters: organization id, pattern, pattern, GTIN-14 (or empty), [ingredient id list],
    // [excluded id list], prefix pattern. A list parameter is present only when its count is above 0.
    // With prefixOnly, only the products whose name begins with the term are read (see the .cpp).
    static QString buildSearchPurchaseProducts(int excludedCount, int ingredientMatchedCount, bool prefixOnly = false);
    // The number of live products whose index text begins with the term, counted up to 30.
    // Parameters: prefix pattern, [excluded id list].
    static QString countPrefixCandidates(int excludedCount);
    // Parameters: organization id, organization id, the id list.
    static QString buildGetPurchaseProductByCodeByIds(int idCount);
    // Parameters: organization id, organization id, product id.
    static QString getPurchaseProductById();

    // The one text an id list is bound as: each id between two unit separators.
    static QString idList(const QStringList &ids);
    // The SQL test that `column` is in a list bound as idList at this place.
    static QString inIdList(const QString &column);
};

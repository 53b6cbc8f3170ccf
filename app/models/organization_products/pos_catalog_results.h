#pragma once

#include "models/organization_products/organization_product_model.h"

#include <QHash>
#include <QList>
#include <QString>

// The point of sale's typed search: the matching products in result order, and for those found
// through an active ingredient the folded names of the matching ingredients they use.
struct PosCatalogSearchResult {
    QList<OrganizationProductModel> products;
    QHash<QString, QString> ingredientMatches;
    static const PosCatalogSearchResult &empty()
    {
        static const PosCatalogSearchResult none;
        return none;
    }
};

// The point of sale's scan: the matching products best first (each product once), their code types
// when found by code, and whether they own the code (false: they come from the typed search).
struct PosScanResolution {
    QList<OrganizationProductModel> products;
    QList<int> codeTypes;
    bool matchedByCode = false;
    bool isEmpty() const { return products.isEmpty(); }
    static const PosScanResolution &empty()
    {
        static const PosScanResolution none;
        return none;
    }
};

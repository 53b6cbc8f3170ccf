#pragma once

#include <QString>

// The SQL of equivalent products.
class EquivalenceQueries {
public:
    EquivalenceQueries() = delete;

    // The product's dosage form with each of its live ingredient links. Parameter: the product id.
    static QString buildProductSignature();
    // Every live link (product_id, dosage_form_id, ingredient_id, strength, unit_id) of every live
    // product other than the given one that links at least one of n ingredients. Parameters: the
    // product id, then the n ingredient ids.
    static QString buildSharedIngredientSignatures(int n);
    // Price, stock on hand and earliest in-stock expiry in one pharmacy of n live candidates, by stock
    // descending then name. Parameters: the organization id four times, then the n candidate ids.
    static QString buildCandidateData(int n);
};

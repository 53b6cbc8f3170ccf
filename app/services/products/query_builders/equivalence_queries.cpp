/*
 * Builds the SQL for finding products equivalent to a given one and for showing them in one
 * organization; nothing is bound or run here. The first query gives a product's dosage form and
 * ingredient links, the second gives the same columns for other products that share an ingredient,
 * so both sides can be compared field by field, and the third adds price, stock and expiry to
 * chosen candidates. Parameters are positional, so values must be bound in the order the question
 * marks appear in the text.
 */
#include "services/products/query_builders/equivalence_queries.h"

#include "services/products/index_freshness.h"

namespace {
// Needs an enclosing query that names the movements t. An "in" of 10 and an "out" of 3 sum to 7,
// and other types add 0. Over no rows SUM gives NULL, which is why both uses wrap it in COALESCE.
const QString kSigned = QStringLiteral(
    "SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END)");
}

QString EquivalenceQueries::buildProductSignature()
{
    // The link's deleted_at test sits in the ON clause, so a product whose links are all deleted
    // still gives one row, with null ingredient columns. A missing or deleted product gives no
    // row.
    return QStringLiteral("SELECT p.dosage_form_id AS dosage_form_id, l.active_ingredient_id AS ingredient_id, "
                          "l.strength AS strength, l.unit_id AS unit_id FROM products p "
                          "LEFT JOIN product_active_ingredients l ON l.product_id = p.id AND l.deleted_at IS NULL "
                          "WHERE p.id = ? AND p.deleted_at IS NULL");
}

// Read from the ingredients' links outwards (CROSS JOIN keeps that order): left to itself, the
// planner walks every live product and tests each against the linked set.
QString EquivalenceQueries::buildSharedIngredientSignatures(int n)
{
    // The inner query only picks products; the join then brings in every live link of each. Asked
    // for ingredient A, a product made of A and B gives two rows, so its whole composition can be
    // compared. DISTINCT stops a product that matches on two ingredients from having its rows
    // doubled.
    return QStringLiteral("SELECT l.product_id AS product_id, p.dosage_form_id AS dosage_form_id, "
                          "l.active_ingredient_id AS ingredient_id, l.strength AS strength, l.unit_id AS unit_id "
                          "FROM (SELECT DISTINCT product_id FROM product_active_ingredients WHERE deleted_at IS NULL "
                          "AND product_id <> ? AND active_ingredient_id IN (") +
           IndexSql::placeholders(n) +
           QStringLiteral(")) c CROSS JOIN product_active_ingredients l ON l.product_id = c.product_id AND l.deleted_at IS NULL "
                          "CROSS JOIN products p ON p.id = l.product_id AND p.deleted_at IS NULL");
}

QString EquivalenceQueries::buildCandidateData(int n)
{
    // An empty price reads as NULL, and LIMIT 1 takes it from the most recently updated live row.
    // A batch counts for the expiry only while its own signed sum is above zero: 5 in and 5 out
    // leaves 0, so its date is passed over. The unary plus keeps SQLite from using an index on
    // deleted_at, leaving the id list to drive the search.
    return QStringLiteral(
               "SELECT p.id AS product_id, p.name AS product_name, "
               "(SELECT NULLIF(o.sell_price, '') FROM organization_products o WHERE o.product_id = p.id "
               "AND o.organization_id = ? AND o.deleted_at IS NULL ORDER BY o.updated_at DESC LIMIT 1) AS sell_price, "
               "COALESCE((SELECT ") + kSigned + QStringLiteral(" FROM organization_products o "
               "JOIN organization_product_transactions t ON t.organization_product_id = o.id "
               "WHERE o.product_id = p.id AND o.organization_id = ? AND o.deleted_at IS NULL AND t.deleted_at IS NULL), 0) AS on_hand, "
               "(SELECT MIN(b.expire_date) FROM organization_products o JOIN product_batches b ON b.organization_product_id = o.id "
               "WHERE o.product_id = p.id AND o.organization_id = ? AND o.deleted_at IS NULL AND b.deleted_at IS NULL "
               "AND (SELECT COALESCE(") + kSigned + QStringLiteral(", 0) FROM organization_product_transactions t "
               "WHERE t.batch_id = b.id AND t.organization_id = ? AND t.deleted_at IS NULL) > 0) AS earliest_expiry "
               "FROM products p WHERE +p.deleted_at IS NULL AND p.id IN (") +
           IndexSql::placeholders(n) + QStringLiteral(") ORDER BY on_hand DESC, product_name ASC");
}

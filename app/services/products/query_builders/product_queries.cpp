/*
 * Builds the SQL that leads from a product code to the products carrying it, without running
 * anything. One lookup gathers candidate ids by exact code, and another loads and ranks products
 * by id for an organization. The remaining lookups each search one place for another product that
 * already holds a code: a column of products, the identifiers table or the alternative barcodes.
 */
#include "services/products/query_builders/product_queries.h"

#include "services/products/index_freshness.h"

#include <stdexcept>

QString ProductQueries::buildFindProductIdsByExactCode(int n)
{
    // The same list goes into the text three times, so n = 2 makes six placeholders.
    const QString forms = QStringLiteral("(") + IndexSql::placeholders(n) + QStringLiteral(")");
    // UNION ALL may give the same product from both halves; the outer DISTINCT merges them before
    // LIMIT counts, so ten means ten different products. The unary plus on deleted_at rules out an
    // index on that column, leaving the code columns to narrow the search.
    return QStringLiteral("SELECT DISTINCT id FROM ("
                          "SELECT id FROM products WHERE +deleted_at IS NULL AND (bar_code IN ") +
           forms + QStringLiteral(" OR qr_code IN ") + forms +
           QStringLiteral(") UNION ALL SELECT i.product_id AS id FROM product_identifiers i "
                          "JOIN products p ON p.id = i.product_id "
                          "WHERE i.deleted_at IS NULL AND +p.deleted_at IS NULL AND i.value IN ") +
           forms + QStringLiteral(") WHERE id IS NOT NULL LIMIT 10");
}

// The quotes make a substring search match whole elements: "123" with its quotes is not found in
// ["91234"], while the bare digits would be.
QString ProductQueries::jsonQuoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString ProductQueries::findCodeOwnerInColumn(const QString &column)
{
    // A column name cannot be a bound parameter and is joined into the SQL text, so only these two
    // fixed names may pass.
    if (column != QLatin1String("bar_code") && column != QLatin1String("qr_code"))
        throw std::invalid_argument("findCodeOwnerInColumn: unknown column");
    return QStringLiteral("SELECT id, name FROM products WHERE deleted_at IS NULL AND ") + column +
           QStringLiteral(" IN (?, ?, ?) AND id <> ? LIMIT 1");
}

QString ProductQueries::findCodeOwnerByIdentifier()
{
    // The exclusion compares the product's id, not the identifier row's, so none of the excluded
    // product's own identifiers counts as a conflict.
    return QStringLiteral("SELECT p.id AS id, p.name AS name FROM product_identifiers i "
                          "JOIN products p ON p.id = i.product_id AND p.deleted_at IS NULL "
                          "WHERE i.deleted_at IS NULL AND i.value IN (?, ?, ?) AND p.id <> ? LIMIT 1");
}

QString ProductQueries::findCodeOwnerByAlternativeBarcode()
{
    // Only the column is lowered here; the bound code must already be in lower case or it will not
    // match.
    return QStringLiteral("SELECT id, name FROM products WHERE deleted_at IS NULL "
                          "AND instr(lower(alternative_barcodes), ?) > 0 AND id <> ? LIMIT 1");
}

QString ProductQueries::buildFindByScannedCodeByIds(int n)
{
    // Each flag is 0 or 1 and an earlier flag outweighs all later ones: a product the organization
    // carries without stock comes before an accepted one it does not carry. Movements of 10 in and
    // 10 out sum to 0, so scan_rank_has_balance is 0.
    return QStringLiteral(
               "SELECT p.*, "
               "CASE WHEN EXISTS (SELECT 1 FROM organization_products op WHERE op.product_id = p.id "
               "AND op.organization_id = ? AND op.deleted_at IS NULL) THEN 1 ELSE 0 END AS scan_rank_in_org, "
               "CASE WHEN COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
               "WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END) "
               "FROM organization_product_transactions t JOIN organization_products op ON op.id = t.organization_product_id "
               "WHERE op.product_id = p.id AND op.organization_id = ? AND op.deleted_at IS NULL AND t.deleted_at IS NULL), 0) > 0 "
               "THEN 1 ELSE 0 END AS scan_rank_has_balance, "
               "CASE WHEN p.status = 'accepted' OR p.is_active = 1 THEN 1 ELSE 0 END AS scan_rank_accepted "
               "FROM products p WHERE p.deleted_at IS NULL AND p.id IN (") +
           IndexSql::placeholders(n) +
           QStringLiteral(") ORDER BY scan_rank_in_org DESC, scan_rank_has_balance DESC, scan_rank_accepted DESC, "
                          "p.name ASC LIMIT 10");
}

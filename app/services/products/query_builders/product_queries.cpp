#include "services/products/query_builders/product_queries.h"

#include "services/products/index_freshness.h"

QString ProductQueries::buildFindProductIdsByExactCode(int n)
{
    const QString forms = QStringLiteral("(") + IndexSql::placeholders(n) + QStringLiteral(")");
    return QStringLiteral("SELECT DISTINCT id FROM ("
                          "SELECT id FROM products WHERE deleted_at IS NULL AND (bar_code IN ") +
           forms + QStringLiteral(" OR qr_code IN ") + forms +
           QStringLiteral(") UNION ALL SELECT i.product_id AS id FROM product_identifiers i "
                          "JOIN products p ON p.id = i.product_id "
                          "WHERE i.deleted_at IS NULL AND p.deleted_at IS NULL AND i.value IN ") +
           forms + QStringLiteral(") WHERE id IS NOT NULL LIMIT 10");
}

QString ProductQueries::buildFindProductIdsByLowerCode()
{
    return QStringLiteral("SELECT id FROM products WHERE deleted_at IS NULL AND ("
                          "instr(lower(alternative_barcodes), ?) > 0 OR lower(bar_code) = ? OR lower(qr_code) = ?) LIMIT 10");
}

QString ProductQueries::jsonQuoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

#include "services/purchasing_items/purchase_queries.h"

namespace {

const QChar kSeparator(0x1F);

QString lookupColumns(bool withAlternativeBarcodes)
{
    return QStringLiteral("SELECT p.id AS product_id, p.name AS product_name, p.bar_code, p.qr_code, ") +
           (withAlternativeBarcodes ? QStringLiteral("p.alternative_barcodes, ") : QString()) +
           QStringLiteral(
               "p.product_strips_count, p.product_pills_count, op.id AS organization_product_id, "
               "CAST(op.cost_price AS REAL) AS organization_cost_price, "
               "CAST(op.sell_price AS REAL) AS organization_sell_price, "
               "op.reorder_limit AS organization_reorder_limit, op.expire_date AS organization_expire_date, "
               "COALESCE((SELECT SUM(CASE WHEN opt.type = 'in' THEN CAST(opt.quantity AS REAL) "
               "WHEN opt.type = 'out' THEN -CAST(opt.quantity AS REAL) ELSE 0 END) "
               "FROM organization_product_transactions opt "
               "WHERE opt.organization_product_id = op.id AND opt.deleted_at IS NULL), 0) AS current_quantity, "
               "(SELECT CAST(TRIM(ori.cost_price) AS REAL) FROM order_request_items ori "
               "INNER JOIN organization_products op2 ON op2.id = ori.organization_product_id "
               "WHERE ori.organization_id = ? AND op2.product_id = p.id AND ori.deleted_at IS NULL "
               "AND ori.cost_price IS NOT NULL AND TRIM(ori.cost_price) <> '' "
               "ORDER BY COALESCE(ori.created_at, '') DESC, COALESCE(ori.id, '') DESC LIMIT 1) "
               "AS latest_order_request_cost_price "
               "FROM products p LEFT JOIN organization_products op ON op.product_id = p.id "
               "AND op.organization_id = ? AND op.deleted_at IS NULL WHERE p.deleted_at IS NULL ");
}

} // namespace

QString PurchaseQueries::idList(const QStringList &ids)
{
    return kSeparator + ids.join(kSeparator) + kSeparator;
}

QString PurchaseQueries::inIdList(const QString &column)
{
    return QStringLiteral("instr(?, char(31) || %1 || char(31)) > 0").arg(column);
}

QString PurchaseQueries::buildSearchPurchaseProducts(int excludedCount, int ingredientMatchedCount)
{
    QString sql = QStringLiteral(
        "SELECT p.id AS product_id, p.name AS product_name, p.bar_code, p.qr_code, p.alternative_barcodes, "
        "p.product_strips_count, p.product_pills_count, op.id AS organization_product_id, "
        "CAST(op.cost_price AS REAL) AS organization_cost_price, "
        "CAST(op.sell_price AS REAL) AS organization_sell_price, "
        "op.reorder_limit AS organization_reorder_limit, op.expire_date AS organization_expire_date, "
        "COALESCE(opq.qty, 0) AS current_quantity, NULL AS latest_order_request_cost_price "
        "FROM products p "
        "LEFT JOIN organization_products op ON op.product_id = p.id AND op.organization_id = ? "
        "AND op.deleted_at IS NULL "
        "LEFT JOIN (SELECT organization_product_id, SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) "
        "WHEN type = 'out' THEN -CAST(quantity AS REAL) ELSE 0 END) AS qty "
        "FROM organization_product_transactions WHERE deleted_at IS NULL GROUP BY organization_product_id) opq "
        "ON opq.organization_product_id = op.id "
        "LEFT JOIN product_search_index psi ON psi.id = p.id "
        "WHERE p.deleted_at IS NULL AND ("
        "p.id IN (SELECT id FROM product_search_index WHERE folded LIKE ? ESCAPE '\\') "
        "OR p.id IN (SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL "
        "AND (LOWER(value) LIKE ? ESCAPE '\\' OR value = ?))");
    if (ingredientMatchedCount > 0)
        sql += QStringLiteral(" OR ") + inIdList(QStringLiteral("p.id"));
    sql += QStringLiteral(")");
    if (excludedCount > 0)
        sql += QStringLiteral(" AND NOT ") + inIdList(QStringLiteral("p.id"));
    sql += QStringLiteral(
        " ORDER BY (psi.folded LIKE ? ESCAPE '\\') DESC, (op.id IS NOT NULL) DESC, "
        "(COALESCE(opq.qty, 0) > 0) DESC, "
        "(COALESCE(p.status, '') = 'accepted' OR COALESCE(p.is_active, 0) = 1) DESC, p.name ASC LIMIT 30");
    return sql;
}

QString PurchaseQueries::buildGetPurchaseProductByCodeByIds(int idCount)
{
    if (idCount <= 0)
        return lookupColumns(true) + QStringLiteral("AND 0 ORDER BY p.name ASC");
    return lookupColumns(true) + QStringLiteral("AND ") + inIdList(QStringLiteral("p.id")) +
           QStringLiteral(" ORDER BY p.name ASC");
}

QString PurchaseQueries::getPurchaseProductById()
{
    return lookupColumns(false) + QStringLiteral("AND p.id = ? LIMIT 1");
}

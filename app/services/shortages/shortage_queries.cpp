#include "services/shortages/shortage_queries.h"

#include <algorithm>

QString ShortageQueries::productIdsForOrgProducts(int n)
{
    QStringList marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    // "+organization_id" keeps SQLite 3.15 on the id key: from about five ids on, it would otherwise
    // walk the pharmacy's whole organization_id index (some 60 ms at 100,000 products).
    return QStringLiteral("SELECT id, product_id FROM organization_products WHERE +organization_id = ? AND id IN (") +
           marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

int ShortageQueries::chunkSize(int reserved) { return std::max(1, 999 - reserved); }

void ShortageQueries::forEachChunk(const QStringList &ids, int reserved,
                                   const std::function<void(const QStringList &)> &each)
{
    const int size = chunkSize(reserved);
    for (qsizetype start = 0; start < ids.size(); start += size)
        each(ids.mid(start, size));
}

// The derived columns are correlated subqueries over the listed products only. The purchase-order
// count starts from the order lines (by product id through ori_product, by the pharmacy's product
// rows through ori_op) and reaches their requests with a CROSS JOIN, which SQLite keeps in that
// order.
const QString ShortageQueries::watchShortages = QStringLiteral(
    "SELECT si.id, si.product_id, si.organization_product_id, "
    "COALESCE(NULLIF(p.name, ''), si.product_name) AS product_name, "
    "CAST(si.quantity AS REAL) AS quantity, si.note, si.created_by_employee_id, si.created_at, "
    "p.bar_code AS bar_code, u.name AS creator_name, "
    "(SELECT COALESCE(SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
    "  WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END), 0) "
    " FROM organization_products op JOIN organization_product_transactions t "
    "  ON t.organization_product_id = op.id AND t.type IN ('in', 'out') AND t.deleted_at IS NULL "
    " WHERE op.organization_id = si.organization_id AND op.product_id = si.product_id AND op.deleted_at IS NULL) "
    " AS current_quantity, "
    "(SELECT MAX(CAST(op.reorder_limit AS REAL)) FROM organization_products op "
    " WHERE op.organization_id = si.organization_id AND op.product_id = si.product_id AND op.deleted_at IS NULL) "
    " AS reorder_limit, "
    "(SELECT COUNT(DISTINCT orq.id) FROM ("
    "   SELECT ori.order_request_id AS rid FROM order_request_items ori "
    "   WHERE ori.product_id = si.product_id AND COALESCE(ori.deleted_at, '') = '' "
    "   UNION ALL "
    "   SELECT ori.order_request_id AS rid FROM organization_products op2 "
    "   CROSS JOIN order_request_items ori ON ori.organization_product_id = op2.id "
    "   WHERE op2.organization_id = si.organization_id AND op2.product_id = si.product_id "
    "   AND COALESCE(ori.product_id, '') = '' AND COALESCE(ori.deleted_at, '') = ''"
    " ) lines CROSS JOIN order_requests orq ON orq.id = lines.rid "
    " WHERE orq.organization_id = si.organization_id AND COALESCE(orq.deleted_at, '') = '' "
    " AND LOWER(COALESCE(orq.type, '')) <> 'return' "
    " AND LOWER(COALESCE(orq.status, '')) NOT IN ('cancelled', 'rejected') "
    " AND NOT EXISTS (SELECT 1 FROM order_requests parent WHERE parent.id = orq.parent_id "
    "  AND COALESCE(orq.parent_id, '') <> '' AND parent.status = 'cancelled')"
    ") AS purchase_order_count "
    "FROM shortage_items si "
    "LEFT JOIN products p ON p.id = si.product_id AND p.deleted_at IS NULL "
    "LEFT JOIN employees e ON e.id = si.created_by_employee_id AND e.deleted_at IS NULL "
    "LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
    "WHERE si.organization_id = ? AND si.deleted_at IS NULL "
    "ORDER BY si.created_at DESC");

/*
 * Assembles the SQL text for the point of sale's product reads; nothing here runs a query or binds
 * a value. The builders share one stock expression and one column list, so their rows carry the
 * same aliases, apart from the optional status columns and the scan's code type. The shared
 * fragments claim ?1 for the pharmacy and ?2 and ?3 for the storage, so each builder numbers its
 * own parameters from ?4. They also expect products under the alias p and the pharmacy's row under
 * op.
 */
#include "services/organization_products/query_builders/org_product_queries.h"

#include <QStringList>

// Ins minus outs over all live rows the pharmacy has for the product, so two rows of one product
// both show the same total. A movement without a storage counts as well: in 10 and out 3, both
// with a null storage, give 7, while a movement of another storage adds 0. The outer COALESCE
// turns "no movements" into 0; the result can be negative.
const QString OrgProductQueries::kMainStorageQuantity = QStringLiteral(
    "COALESCE((SELECT SUM(CASE "
    "WHEN t.type = 'in' AND (t.storage_id IS NULL OR t.storage_id = ?2) THEN CAST(t.quantity AS REAL) "
    "WHEN t.type = 'out' AND (t.storage_id IS NULL OR t.storage_id = ?3) THEN -CAST(t.quantity AS REAL) ELSE 0 END) "
    "FROM organization_products o JOIN organization_product_transactions t ON t.organization_product_id = o.id "
    "WHERE o.organization_id = ?1 AND o.product_id = p.id AND o.deleted_at IS NULL AND t.deleted_at IS NULL), 0)");

// Sorts positive stock first, then negative, then zero: 5, -2, 0 get tiers 0, 1, 2. The quantity
// text is pasted in twice, so callers pass a column name rather than the whole stock subquery.
QString OrgProductQueries::_stockTier(const QString &quantity)
{
    return QStringLiteral("CASE WHEN ") + quantity + QStringLiteral(" > 0 THEN 0 WHEN ") + quantity +
           QStringLiteral(" < 0 THEN 1 ELSE 2 END");
}

QString OrgProductQueries::_columns(const QString &quantity, bool withStatus, const QString &latestMovementExpiry)
{
    // The expiry to pre-fill: the latest batch expiry of the pharmacy's rows of the product, else the
    // latest movement expiry, else the joined row's own.
    const QString movementExpiry =
        !latestMovementExpiry.isEmpty()
            ? latestMovementExpiry
            : QStringLiteral("(SELECT MAX(t.expire_date) FROM organization_products o JOIN organization_product_transactions t "
                             "ON t.organization_product_id = o.id WHERE o.organization_id = ?1 AND o.product_id = p.id "
                             "AND o.deleted_at IS NULL AND t.deleted_at IS NULL AND t.expire_date IS NOT NULL "
                             "AND t.expire_date <> '')");
    // Empty strings are filtered out along with nulls, because COALESCE would accept an empty
    // string and never reach the next source.
    const QString expiry = QStringLiteral(
        "COALESCE("
        "(SELECT MAX(b.expire_date) FROM organization_products o JOIN product_batches b ON b.organization_product_id = o.id "
        "WHERE o.organization_id = ?1 AND o.product_id = p.id AND o.deleted_at IS NULL AND b.deleted_at IS NULL "
        "AND b.expire_date IS NOT NULL AND b.expire_date <> ''), ") + movementExpiry + QStringLiteral(", op.expire_date)");
    // The pharmacy id comes from ?1 and not from op, so it is filled even when the left join finds
    // no row and op_id is null.
    QString columns = QStringLiteral(
        "op.id AS op_id, ?1 AS organization_id, p.id AS product_id, op.cost_price AS cost_price, "
        "op.avg_cost_price AS avg_cost_price, op.last_purchase_cost AS last_purchase_cost, op.sell_price AS sell_price, "
        "op.reorder_limit AS reorder_limit, ") + expiry + QStringLiteral(" AS op_expire_date, ") + quantity +
        QStringLiteral(" AS product_quantity, p.name AS product_name, p.description AS product_description, "
                       "p.image AS product_image, p.product_strips_count AS product_strips_count, "
                       "p.product_pills_count AS product_pills_count, p.bar_code AS bar_code, p.qr_code AS qr_code, "
                       "p.alternative_barcodes AS alternative_barcodes, ");
    if (withStatus)
        columns += QStringLiteral("p.status AS product_status, p.is_active AS product_is_active, ");
    return columns + QStringLiteral("p.created_at AS created_at, p.updated_at AS updated_at");
}

// Parameters: ?5 is the pattern for the folded index, ?6 the pattern for lowercased identifier
// values, ?7 the exact identifier value, and the ingredient products follow from ?8. UNION drops
// duplicates, so a product matched by both name and identifier is ranked once.
QString OrgProductQueries::buildPosCatalogSearch(int ingredientProductIds)
{
    // The matching ids first (the folded index, identifier values, ingredient products), then the
    // ranking over them with the stock computed once per row, then the shape's columns for the 100
    // rows kept.
    QString matches = QStringLiteral(
        "SELECT id AS mid FROM product_search_index WHERE folded LIKE ?5 ESCAPE '\\' "
        "UNION SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL "
        "AND (lower(value) LIKE ?6 ESCAPE '\\' OR value = ?7)");
    // Three ids become ?8, ?9 and ?10; the caller must bind exactly as many values as the count it
    // passes.
    if (ingredientProductIds > 0) {
        QStringList ids;
        for (int k = 0; k < ingredientProductIds; ++k)
            ids << QStringLiteral("?") + QString::number(8 + k);
        matches += QStringLiteral(" UNION SELECT id FROM products WHERE id IN (") + ids.join(QStringLiteral(", ")) +
                   QStringLiteral(")");
    }
    // LIMIT -1 OFFSET 0 removes no rows, but it keeps SQLite from merging the inner select into
    // the outer one, which would repeat the stock subquery wherever qty is used in the sort.
    const QString ranked = QStringLiteral(
        "SELECT pid, opid, qty, pname FROM ("
        "SELECT p.id AS pid, op.id AS opid, p.name AS pname, ") + kMainStorageQuantity + QStringLiteral(" AS qty "
        "FROM m JOIN products p ON p.id = m.mid AND p.deleted_at IS NULL "
        "LEFT JOIN organization_products op ON op.product_id = p.id AND op.organization_id = ?4 AND op.deleted_at IS NULL "
        "LIMIT -1 OFFSET 0) ORDER BY ") + _stockTier(QStringLiteral("qty")) + QStringLiteral(", pname, pid, opid LIMIT 100");
    // The order is stated again because a join does not promise to keep that of r. Joining op by
    // r.opid picks the very row that was ranked.
    return QStringLiteral("WITH m(mid) AS (") + matches + QStringLiteral("), r AS (") + ranked +
           QStringLiteral(")\nSELECT ") + _columns(QStringLiteral("r.qty"), true) +
           QStringLiteral("\nFROM r JOIN products p ON p.id = r.pid LEFT JOIN organization_products op ON op.id = r.opid "
                          "ORDER BY ") + _stockTier(QStringLiteral("r.qty")) + QStringLiteral(", p.name, p.id, r.opid");
}

// Row k binds product id, row id, quantity and movement expiry at ?4+4k to ?7+4k: row 0 uses ?4 to
// ?7, row 1 uses ?8 to ?11. At least one row is required, since an empty VALUES list is not valid
// SQL.
QString OrgProductQueries::buildPosCatalogRows(int rows)
{
    // The listed rows lead the join (CROSS JOIN keeps that order): each product is read by its key.
    QStringList ranked;
    for (int k = 0; k < rows; ++k)
        ranked << QStringLiteral("(%1, ?%2, ?%3, ?%4, ?%5)").arg(k).arg(4 + 4 * k).arg(5 + 4 * k).arg(6 + 4 * k).arg(7 + 4 * k);
    // The quantity and movement expiry are taken as bound, so neither is computed from the
    // movements again. A null expiry falls through to the row's own. The unary + keeps SQLite from
    // using an index on deleted_at.
    return QStringLiteral("WITH r(pos, pid, opid, qty, mexp) AS (VALUES ") + ranked.join(QStringLiteral(", ")) +
           QStringLiteral(")\nSELECT ") + _columns(QStringLiteral("r.qty"), true, QStringLiteral("r.mexp")) +
           QStringLiteral("\nFROM r CROSS JOIN products p ON p.id = r.pid AND +p.deleted_at IS NULL "
                          "LEFT JOIN organization_products op ON op.id = r.opid ORDER BY r.pos");
}

QString OrgProductQueries::buildPosCatalogProductById()
{
    // The left join keeps a product the pharmacy does not carry, with null prices and stock 0.
    return QStringLiteral("SELECT ") + _columns(kMainStorageQuantity, false) +
           QStringLiteral("\nFROM products p LEFT JOIN organization_products op ON op.product_id = p.id "
                          "AND op.organization_id = ?4 AND op.deleted_at IS NULL "
                          "WHERE p.id = ?5 AND p.deleted_at IS NULL LIMIT 1");
}

// Here ?4 is the code and the join's pharmacy id is ?5, unlike the other builders.
QString OrgProductQueries::buildResolveByCode()
{
    // Grouping leaves one entry per product with its highest code type. That type outranks
    // everything else: an uncarried product of type 2 comes before a stocked one of type 1. Ties
    // go to carried products, then stocked, then accepted or active ones, then by name.
    return QStringLiteral("SELECT ") + _columns(kMainStorageQuantity, true) +
           QStringLiteral(", c.scan_code_type AS scan_code_type\n"
                          "FROM (SELECT product_id, MAX(code_type) AS scan_code_type FROM product_code_index WHERE code = ?4 "
                          "GROUP BY product_id) c JOIN products p ON p.id = c.product_id AND p.deleted_at IS NULL "
                          "LEFT JOIN organization_products op ON op.product_id = p.id AND op.organization_id = ?5 "
                          "AND op.deleted_at IS NULL "
                          "ORDER BY scan_code_type DESC, CASE WHEN op_id IS NULL THEN 1 ELSE 0 END, "
                          "CASE WHEN product_quantity > 0 THEN 0 ELSE 1 END, "
                          "CASE WHEN p.status = 'accepted' OR p.is_active = 1 THEN 0 ELSE 1 END, product_name LIMIT 10");
}

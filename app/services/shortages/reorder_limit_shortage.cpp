/*
 * Lists products whose stock a write has just carried down to their reorder limit. The rows taken
 * from are filtered and summed, resolved to products in chunks, and merged so that several rows of
 * one product are judged together. Each product's state is then read on the caller's write
 * context, and the stock before the write is worked out by adding back what was taken. The stock
 * movements must therefore already be written on that context when addCrossed runs.
 */
#include "services/shortages/reorder_limit_shortage.h"

#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"
#include "services/shortages/shortage_queries.h"

#include <syncdb/database.h>

#include <QHash>
#include <QUuid>

namespace {

// Slack for comparing sums of doubles, so that a rounding remainder does not decide whether stock
// stands at the limit or above it.
constexpr double kTolerance = 0.000001;

// One aggregated read per product: the largest live reorder limit, the stock on hand over the live
// product rows (read through opt_op_type), the catalogue name and whether it is already listed.
const QString kProductState = QStringLiteral(
    "SELECT "
    "(SELECT MAX(CAST(op.reorder_limit AS REAL)) FROM organization_products op "
    " WHERE op.organization_id = ?1 AND op.product_id = ?2 AND op.deleted_at IS NULL) AS reorder_limit, "
    "(SELECT COALESCE(SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
    "  WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END), 0) "
    " FROM organization_products op JOIN organization_product_transactions t "
    "  ON t.organization_product_id = op.id AND t.type IN ('in', 'out') AND t.deleted_at IS NULL "
    " WHERE op.organization_id = ?1 AND op.product_id = ?2 AND op.deleted_at IS NULL) AS on_hand, "
    "(SELECT p.name FROM products p WHERE p.id = ?2 AND p.deleted_at IS NULL LIMIT 1) AS product_name, "
    "EXISTS (SELECT 1 FROM shortage_items si WHERE si.organization_id = ?1 AND si.product_id = ?2 "
    " AND si.deleted_at IS NULL) AS parked");

const QString kInsert = QStringLiteral(
    "INSERT INTO shortage_items (id, organization_id, product_id, organization_product_id, product_name, quantity, "
    "note, created_by_employee_id, created_at, updated_at, deleted_at) "
    "VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?, NULL)");

struct ProductTotal {
    QString productId;
    QString organizationProductId; // of its first row
    double takenOut = 0;
};

} // namespace

QCoro::Task<QStringList> ReorderLimitShortage::addCrossed(syncdb::WriteContext &tx, QString organizationId,
                                                          QuantitiesTaken quantitiesTaken)
{
    // 1-2: keep the entries that name a row and take something out, several of one row summed.
    QStringList ids;
    QHash<QString, double> taken;
    for (const QPair<QString, double> &entry : quantitiesTaken) {
        // Written as !(x > 0) so that a NaN quantity is dropped along with zero and negative ones.
        if (entry.first.isEmpty() || !(entry.second > 0))
            continue;
        // The hash has no order, so ids records each row once, at its first appearance.
        if (!taken.contains(entry.first))
            ids << entry.first;
        taken[entry.first] += entry.second;
    }
    if (organizationId.isEmpty() || ids.isEmpty())
        co_return QStringList();

    // 3: resolve every row to its product, in chunks that fit one statement, in the callers' order.
    QList<QStringList> chunks;
    // One parameter is reserved for the organization id, which leaves 998 ids per statement. The
    // chunks are collected first because the plain callback cannot await the query.
    ShortageQueries::forEachChunk(ids, 1, [&chunks](const QStringList &chunk) { chunks << chunk; });
    QHash<QString, QString> productOfRow;
    for (const QStringList &chunk : chunks) {
        QVariantList params{organizationId};
        for (const QString &id : chunk)
            params << id;
        const syncdb::Rows rows = co_await tx.getAll(ShortageQueries::productIdsForOrgProducts(int(chunk.size())), params);
        for (const syncdb::Row &row : rows) {
            const QString rowId = RowValues::toText(row.value(QStringLiteral("id")));
            const QString productId = RowValues::toText(row.value(QStringLiteral("product_id")));
            if (!rowId.isEmpty() && !productId.isEmpty())
                productOfRow.insert(rowId, productId);
        }
    }
    QList<ProductTotal> products;
    QHash<QString, qsizetype> productIndex;
    // Walking ids rather than the query result keeps the order of first appearance. A row that
    // resolved to no product is passed over.
    for (const QString &rowId : ids) {
        const auto found = productOfRow.constFind(rowId);
        if (found == productOfRow.cend())
            continue;
        const auto at = productIndex.constFind(*found);
        if (at == productIndex.cend()) {
            productIndex.insert(*found, products.size());
            products << ProductTotal{*found, rowId, taken.value(rowId)};
        } else {
            // Another row of a known product only adds to its total: 2 from one row and 3 from
            // another give one entry with 5, which still carries the first row's id.
            products[*at].takenOut += taken.value(rowId);
        }
    }

    // 4-8
    const QString now = LocalTimestamp::now();
    QStringList added;
    for (const ProductTotal &product : products) {
        const QVariantList stateParams{organizationId, product.productId};
        // The statement selects without an outer FROM, so it yields one row even when the product
        // has no live rows.
        const syncdb::Row state = co_await tx.get(kProductState, stateParams);
        const double limit = RowValues::toDouble(state.value(QStringLiteral("reorder_limit")));
        const double after = RowValues::toDouble(state.value(QStringLiteral("on_hand")));
        // on_hand already includes this write's movements, so adding the quantity back gives the
        // earlier stock.
        const double before = after + product.takenOut;
        // Without a positive limit there is nothing to cross, and a product with a live shortage
        // row must not get a second one.
        if (limit <= 0 || RowValues::toInt(state.value(QStringLiteral("parked"))) != 0)
            continue;
        // Only the crossing itself counts. With a limit of 10, taking 5 and leaving 8 means 13
        // before, so the product is listed; taking 1 and leaving 8 means 9 before, already under
        // the limit, so it is not.
        if (!(before > limit + kTolerance) || !(after <= limit + kTolerance))
            continue;
        const QVariant name = state.value(QStringLiteral("product_name"));
        const QVariantList insertParams{QUuid::createUuid().toString(QUuid::WithoutBraces), organizationId,
                                        product.productId, product.organizationProductId,
                                        RowValues::isNull(name) ? QVariant() : name, now, now};
        co_await tx.execute(kInsert, insertParams);
        added << product.productId;
    }
    co_return added;
}

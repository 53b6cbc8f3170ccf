// What the pharmacy paid for a product before: the purchase price history of the line editor.
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/error/app_errors.h"
#include "core/forms/usual_quantity.h"
#include "services/sync/power_sync_manager.h"

#include <algorithm>

namespace {

// One branch per way a line names its product: by its own product id (served by ori_product), or,
// with that id empty, through its pharmacy product row (org_products_product, then ori_op).
QString historyBranch(const QString &from, const QString &productFilter)
{
    // Each branch binds the product id first and the organization id second. The left joins keep a
    // purchase whose supplier is missing or soft deleted, with a null supplier_name. A null type
    // does not pass the <> 'return' test, so such an order is left out along with the returns.
    return QStringLiteral(
               "SELECT r.id AS order_request_id, r.invoice_number, r.invoice_date, r.created_at, r.type, "
               "ori.cost_price, ori.unit_price, ori.quantity, ori.bonus, ori.discount, u.name AS supplier_name "
               "%1 JOIN order_requests r ON r.id = ori.order_request_id "
               "LEFT JOIN suppliers s ON s.id = r.supplier_id AND s.deleted_at IS NULL "
               "LEFT JOIN users u ON u.id = s.user_id "
               "WHERE %2 AND ori.deleted_at IS NULL AND r.organization_id = ? AND r.type <> 'return' "
               "AND r.deleted_at IS NULL")
        .arg(from, productFilter);
}

} // namespace

QCoro::Task<QList<QVariantMap>> PurchasingItemsService::getProductPurchaseHistory(QString organizationId, QString productId)
{
    // An empty product id would equal the empty ori.product_id of lines that name their product
    // through the pharmacy row, and so bring back unrelated products.
    if (organizationId.isEmpty() || productId.isEmpty())
        co_return QList<QVariantMap>{};
    // UNION ALL cannot repeat a line: one with its own product id matches only the first branch,
    // one without only the second. The cast makes prices sort as numbers, since as text '10' comes
    // before '9'.
    static const QString sql =
        QStringLiteral("SELECT * FROM (") + historyBranch(QStringLiteral("FROM order_request_items ori"), QStringLiteral("ori.product_id = ?")) +
        QStringLiteral(" UNION ALL ") +
        historyBranch(QStringLiteral("FROM organization_products op JOIN order_request_items ori "
                                     "ON ori.organization_product_id = op.id"),
                      QStringLiteral("op.product_id = ? AND (ori.product_id IS NULL OR ori.product_id = '')")) +
        QStringLiteral(") ORDER BY CAST(cost_price AS REAL) ASC, created_at DESC");
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{productId, organizationId, productId, organizationId};
        const syncdb::Rows rows = co_await db.getAll(sql, parameters);
        co_return QList<QVariantMap>(rows.begin(), rows.end());
    } catch (const std::exception &e) {
        // After a failed read the caller gets the same empty list as for a product never bought.
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getProductPurchaseHistory"));
    }
    co_return QList<QVariantMap>{};
}

std::optional<double> PurchasingItemsService::usualQuantityOf(QList<QVariantMap> history)
{
    // The history arrives cheapest first, so it is put in date order here. The dates are compared
    // as text, which needs a created_at format that sorts like time; a missing one reads as empty
    // and goes last.
    std::stable_sort(history.begin(), history.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("created_at")).toString() > b.value(QStringLiteral("created_at")).toString();
    });
    QList<double> newestFirst;
    for (const QVariantMap &row : history) {
        bool ok = false;
        // A null or unreadable quantity is skipped rather than counted as zero; a stored zero is
        // kept.
        const double q = row.value(QStringLiteral("quantity")).toString().toDouble(&ok);
        if (ok)
            newestFirst.append(q);
    }
    return UsualQuantity::of(newestFirst);
}

QCoro::Task<std::optional<double>> PurchasingItemsService::usualPurchaseQuantity(QString organizationId, QString productId)
{
    co_return usualQuantityOf(co_await getProductPurchaseHistory(organizationId, productId));
}

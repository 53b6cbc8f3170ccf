/*
 * Reads the stock movements of one catalogue product in one pharmacy. The SQL from query takes
 * organization, product and limit in that order, movements binds them so, and fromRow picks the
 * cells by the SQL's aliases, so an alias changed in one has to change in the other.
 */
#include "services/reports/item_movement_service.h"

#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

QString ItemMovementService::query()
{
    // The time is cut to 19 characters and its T replaced: 2024-03-05T08:09:10.123Z reads
    // 2024-03-05 08:09:10, with the zone dropped and not converted. A cost of zero or less becomes
    // NULL, so that it reads as unknown. The storage is outer-joined to keep movements without
    // one, and the id orders movements of equal time, so that the limit cuts at a repeatable
    // place.
    return QStringLiteral(
        "SELECT REPLACE(SUBSTR(COALESCE(opt.created_at, ''), 1, 19), 'T', ' ') AS at, opt.type AS type, "
        "COALESCE(CAST(opt.quantity AS REAL), 0) AS qty, "
        "CASE WHEN COALESCE(CAST(opt.cost_price AS REAL), 0) > 0 THEN CAST(opt.cost_price AS REAL) ELSE NULL END AS unit_cost, "
        "COALESCE(s.name, '') AS storage_name, COALESCE(opt.description, '') AS description, "
        "CASE WHEN opt.stocktaking_id IS NOT NULL THEN 1 ELSE 0 END AS is_stocktaking, "
        "CASE WHEN opt.transfer_id IS NOT NULL OR opt.chain_transfer_id IS NOT NULL THEN 1 ELSE 0 END AS is_transfer "
        "FROM organization_products op "
        "JOIN organization_product_transactions opt ON opt.organization_product_id = op.id AND opt.deleted_at IS NULL "
        "LEFT JOIN organization_storages s ON s.id = opt.storage_id "
        "WHERE op.organization_id = ? AND op.product_id = ? AND op.deleted_at IS NULL "
        "AND (opt.organization_id IS NULL OR opt.organization_id = op.organization_id) "
        "ORDER BY opt.created_at DESC, opt.id DESC LIMIT ?");
}

ItemMovement ItemMovementService::fromRow(const QVariantMap &row)
{
    ItemMovement m;
    m.at = RowValues::toText(row.value(QStringLiteral("at")));
    m.incoming = RowValues::toText(row.value(QStringLiteral("type"))) == QLatin1String("in");
    m.quantity = RowValues::toDouble(row.value(QStringLiteral("qty")));
    m.unitCost = RowValues::toOptionalDouble(row.value(QStringLiteral("unit_cost")));
    m.storageName = RowValues::toText(row.value(QStringLiteral("storage_name")));
    m.description = RowValues::toText(row.value(QStringLiteral("description")));
    m.stocktaking = RowValues::toInt(row.value(QStringLiteral("is_stocktaking"))) != 0;
    m.transfer = RowValues::toInt(row.value(QStringLiteral("is_transfer"))) != 0;
    return m;
}

QCoro::Task<QList<ItemMovement>> ItemMovementService::movements(QString organizationId, QString productId, int limit)
{
    QList<ItemMovement> out;
    // SQLite takes a negative LIMIT as no limit, so such a value ends here and never reaches the
    // statement.
    if (organizationId.isEmpty() || productId.isEmpty() || limit <= 0)
        co_return out;
    QString sql = query();
    QVariantList params{organizationId, productId, limit};
    const syncdb::Rows rows = co_await PowerSyncManager::execute(std::move(sql), std::move(params));
    out.reserve(rows.size());
    for (const auto &row : rows)
        out.append(fromRow(row));
    co_return out;
}

/*
 * Lists product records with stock and reorder limit, and counts those running low, both from one
 * SQL statement. The count wraps the list query as a subquery, so a change to the list's joins or
 * filters changes the counts too. Both reads take the pharmacy from the session cache and return
 * before touching the database when there is none.
 */
#include "services/reports/reorder_point_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/reports/stock_report_sql.h"

// The deleted_at test on products sits in the join, so a record whose product is deleted stays
// listed with a null name; in the WHERE it would drop the record. A missing limit or stock row
// reads as 0.
QString _ReorderPointReportService::_itemsQuery()
{
    // Parameters: the pharmacy id for the stock, then for the records.
    return QStringLiteral("SELECT p.name AS product_name, COALESCE(op.reorder_limit, 0) AS reorder_limit, "
                          "COALESCE(st.quantity, 0) AS current_quantity "
                          "FROM organization_products op "
                          "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
                          "LEFT JOIN %1 st ON st.organization_product_id = op.id "
                          "WHERE op.deleted_at IS NULL AND op.organization_id = ? ORDER BY p.name ASC")
        .arg(StockReportSql::stockPerRecord());
}

QString _ReorderPointReportService::_statisticsQuery()
{
    // The two tests are independent: quantity 3 with limit 5 counts only as reorder, quantity 1
    // with limit 0 only as out of stock, and 0 with 0 as both. The outer COALESCE turns the null
    // SUM of an empty list into 0.
    return QStringLiteral("SELECT COALESCE(SUM(CASE WHEN current_quantity <= reorder_limit THEN 1 ELSE 0 END), 0) "
                          "AS reorder_count, COALESCE(SUM(CASE WHEN current_quantity <= 1 THEN 1 ELSE 0 END), 0) "
                          "AS out_of_stock_count FROM (%1)")
        .arg(_itemsQuery());
}

QCoro::Task<QList<ReorderPointReportModel>> _ReorderPointReportService::getReorderPointItems()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<ReorderPointReportModel>{};
    // One id per placeholder, stock subquery first; the statement fails to match its parameters if
    // either query gains or loses one.
    const QVariantList params{*organizationId, *organizationId};
    syncdb::Rows rows = co_await ReportTasks::getAll(_itemsQuery(), params);
    co_return co_await ReportTasks::inWorker(std::move(rows), &mapped<ReorderPointReportModel>);
}

QCoro::Task<QMap<QString, int>> _ReorderPointReportService::getReorderStatistics()
{
    // Both keys are set up front, so callers find them on the early return as well.
    QMap<QString, int> counts{{QStringLiteral("reorder"), 0}, {QStringLiteral("outOfStock"), 0}};
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return counts;
    const QVariantList params{*organizationId, *organizationId};
    const syncdb::Rows rows = co_await ReportTasks::getAll(_statisticsQuery(), params);
    if (!rows.isEmpty()) {
        counts.insert(QStringLiteral("reorder"), int(RowValues::toInt(rows.first().value(QStringLiteral("reorder_count")))));
        counts.insert(QStringLiteral("outOfStock"),
                      int(RowValues::toInt(rows.first().value(QStringLiteral("out_of_stock_count")))));
    }
    co_return counts;
}

#include "services/reports/per_item_profitability_report_service.h"

#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/profitability_report_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <algorithm>

QString PerItemProfitabilityReportQueries::buildRows(const QString &ordersCondition)
{
    return QStringLiteral(
               "WITH inv_totals AS (SELECT oi.order_id AS order_id, COALESCE(SUM(COALESCE(CAST(oi.total AS REAL), 0)), 0) "
               "AS inv_items_total FROM order_items oi WHERE oi.deleted_at IS NULL GROUP BY oi.order_id), "
               "per_line AS (SELECT oi.organization_product_id AS op_id, o.id AS order_id, "
               "COALESCE(p.name, '') AS product_name, COALESCE(p.bar_code, '') AS bar_code, "
               "CASE WHEN LOWER(COALESCE(o.type, '')) = 'return' THEN -1 ELSE 1 END AS sign, "
               "COALESCE(CAST(oi.total_quantity AS REAL), 0) AS qty, COALESCE(CAST(oi.total AS REAL), 0) AS revenue, "
               "CASE WHEN it.inv_items_total > 0 THEN COALESCE(CAST(o.discount AS REAL), 0) * "
               "COALESCE(CAST(oi.total AS REAL), 0) / it.inv_items_total ELSE 0 END AS disc_share "
               "FROM order_items oi JOIN orders o ON o.id = oi.order_id AND o.deleted_at IS NULL "
               "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
               "JOIN inv_totals it ON it.order_id = o.id "
               "WHERE oi.deleted_at IS NULL AND LOWER(COALESCE(o.type, '')) IN ('purchase', 'return')%1%2) "
               "SELECT op_id, MAX(product_name) AS product_name, MAX(bar_code) AS bar_code, "
               "COALESCE(SUM(sign * qty), 0) AS net_qty, COALESCE(SUM(CASE WHEN sign = 1 THEN qty ELSE 0 END), 0) AS sold_qty, "
               "COALESCE(SUM(CASE WHEN sign = -1 THEN qty ELSE 0 END), 0) AS returned_qty, "
               "COALESCE(SUM(sign * revenue), 0) AS net_revenue, "
               "COALESCE(SUM(CASE WHEN sign = -1 THEN revenue ELSE 0 END), 0) AS returned_value, "
               "COALESCE(SUM(sign * disc_share), 0) AS allocated_discount, "
               "COUNT(DISTINCT CASE WHEN sign = 1 THEN order_id END) AS invoice_count "
               "FROM per_line GROUP BY op_id ORDER BY net_revenue DESC")
        .arg(ReportRowGuards::realOrders(QStringLiteral("o")).chopped(1), ordersCondition);
}

QCoro::Task<QHash<QString, _PerItemProfitabilityReportService::_PerProductCost>>
_PerItemProfitabilityReportService::_costsByProduct(Dates from, Dates to)
{
    const QList<_CostedSaleLine> lines = co_await _ProfitabilityReportService::_costedSaleLines(from, to);
    QHash<QString, _PerProductCost> out;
    for (const _CostedSaleLine &line : lines) {
        _PerProductCost &cost = out[line.opId];
        cost.netCost += line.sign() * line.cost;
        cost.grossProfit += line.sign() * (line.revenue - line.unpricedRevenue - line.cost);
        if (line.pricedShare < 1)
            cost.linesWithoutCost += line.lineCount;
    }
    co_return out;
}

QCoro::Task<PerItemProfitReportData> _PerItemProfitabilityReportService::getReport(Dates from, Dates to)
{
    const std::optional<_ProfitabilityReportService::Condition> orders =
        _ProfitabilityReportService::_scoped(QStringLiteral("o"), from, to);
    if (!orders)
        co_return PerItemProfitReportData{};
    const QString sql = PerItemProfitabilityReportQueries::buildRows(orders->first);
    syncdb::Database &db = PowerSyncManager::db();
    const syncdb::Rows rows = co_await db.getAll(sql, orders->second);
    const QHash<QString, _PerProductCost> costs = co_await _costsByProduct(from, to);
    PerItemProfitReportData data;
    data.rows.reserve(rows.size());
    for (const syncdb::Row &row : rows) {
        QVariantMap map = row;
        const _PerProductCost cost = costs.value(RowValues::toText(row.value(QStringLiteral("op_id"))));
        map.insert(QStringLiteral("net_cost"), cost.netCost);
        map.insert(QStringLiteral("gross_profit"), cost.grossProfit);
        map.insert(QStringLiteral("lines_without_cost"), cost.linesWithoutCost);
        data.rows.append(PerItemProfitRowModel::fromMap(map));
    }
    std::stable_sort(data.rows.begin(), data.rows.end(), [](const PerItemProfitRowModel &a, const PerItemProfitRowModel &b) {
        const double pa = a.grossProfit - a.allocatedDiscount;
        const double pb = b.grossProfit - b.allocatedDiscount;
        if (pa != pb)
            return pa > pb;
        return a.netRevenue > b.netRevenue;
    });
    data.summary = PerItemProfitSummaryModel::fromRows(data.rows);
    co_return data;
}

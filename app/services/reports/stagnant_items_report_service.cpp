#include "services/reports/stagnant_items_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/report_tasks.h"
#include "services/reports/stock_report_sql.h"

namespace {
// The first 19 characters of a time with "T" as a blank: the latest row whatever the separator.
QString timeKey(const QString &column)
{
    return QStringLiteral("replace(substr(COALESCE(%1, ''), 1, 19), 'T', ' ')").arg(column);
}
} // namespace

QString StagnantItemsReportQueries::build()
{
    // SQLite takes the other columns of a MAX() aggregate from the row that holds the maximum.
    const QString lastSale = QStringLiteral("(SELECT oi.organization_product_id AS organization_product_id, MAX(%1) AS sale_key, "
                                            "o.created_at AS last_sale_at FROM order_items oi "
                                            "JOIN orders o ON o.id = oi.order_id AND o.deleted_at IS NULL "
                                            "WHERE oi.deleted_at IS NULL AND LOWER(COALESCE(o.type, '')) = 'purchase'")
                                 .arg(timeKey(QStringLiteral("o.created_at"))) +
                             ReportRowGuards::realOrders(QStringLiteral("o")) +
                             QStringLiteral("GROUP BY oi.organization_product_id)");
    const QString returnOrders = QStringLiteral("SELECT o.id FROM orders o WHERE o.deleted_at IS NULL "
                                                "AND LOWER(COALESCE(o.type, '')) = 'return'") +
                                 ReportRowGuards::realOrders(QStringLiteral("o"));
    // The latest receipt reads most rows of the movements: one pass over the table and a sort beat
    // walking a record index that fetches each row from elsewhere in the file.
    const QString lastReceipt =
        QStringLiteral("(SELECT t.organization_product_id AS organization_product_id, MAX(%1) AS receipt_key, "
                       "t.created_at AS last_stock_in_at FROM organization_product_transactions t NOT INDEXED "
                       "WHERE t.deleted_at IS NULL AND t.type = 'in' AND COALESCE(t.transfer_id, '') = '' "
                       "AND COALESCE(t.stocktaking_id, '') = '' AND CAST(COALESCE(t.quantity, '0') AS REAL) > 0 "
                       "AND substr(COALESCE(t.description, ''), -36) NOT IN (%2) GROUP BY t.organization_product_id)")
            .arg(timeKey(QStringLiteral("t.created_at")), returnOrders);
    return QStringLiteral("SELECT op.id AS organization_product_id, COALESCE(p.name, '') AS product_name, "
                          "COALESCE(p.bar_code, '') AS bar_code, st.quantity AS quantity, "
                          "CAST(COALESCE(op.avg_cost_price, op.cost_price, 0) AS REAL) AS unit_cost, "
                          "ls.last_sale_at AS last_sale_at, li.last_stock_in_at AS last_stock_in_at, "
                          "op.created_at AS product_created_at "
                          "FROM organization_products op "
                          "JOIN %1 st ON st.organization_product_id = op.id AND st.quantity > 0 "
                          "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
                          "LEFT JOIN %2 ls ON ls.organization_product_id = op.id "
                          "LEFT JOIN %3 li ON li.organization_product_id = op.id "
                          "WHERE op.deleted_at IS NULL AND op.organization_id = ? ORDER BY COALESCE(p.name, '') ASC")
        .arg(StockReportSql::stockPerRecord(), lastSale, lastReceipt);
}

StagnantItemsReportData _StagnantItemsReportService::fold(const syncdb::Rows &rows, const QDateTime &now, When from,
                                                          std::optional<int> maxDays, When to)
{
    QList<StagnantItemRowModel> kept;
    for (const syncdb::Row &row : rows) {
        StagnantItemRowModel item = StagnantItems::fromSqlRow(row, now);
        if (StagnantItems::matchesWindow(item, from, maxDays, to))
            kept.append(std::move(item));
    }
    StagnantItemsReportData data;
    data.rows = StagnantItems::sortMostStagnant(kept);
    data.summary = StagnantItemsSummaryModel::fromRows(data.rows);
    return data;
}

QCoro::Task<StagnantItemsReportData> _StagnantItemsReportService::getReport(When from, std::optional<int> maxDays, When to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return StagnantItemsReportData{};
    const QVariantList params{*organizationId, *organizationId};
    syncdb::Rows rows = co_await ReportTasks::getAll(StagnantItemsReportQueries::build(), params);
    const QDateTime now = Clock::now();
    std::function<StagnantItemsReportData(const syncdb::Rows &)> folding = [now, from, maxDays, to](const syncdb::Rows &r) {
        return fold(r, now, from, maxDays, to);
    };
    co_return co_await ReportTasks::inWorkerWith(std::move(rows), std::move(folding));
}

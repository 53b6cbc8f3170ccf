#pragma once

// Stock report loads through their controllers beside the same rows read by hand, on the data of
// bench_stock.h: what item_movement_bench and stock_reports_bench both time.

#include "bench_database.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "controllers/reports/stagnant_items_report_controller.h"

#include <QString>
#include <QVariantList>

#include <utility>
#include <vector>

// The slow-moving report's rows written by hand: each record of the pharmacy with stock on hand (its
// kept balance) with its product, unit cost and last real sale; and each record's last receipt (a
// positive "in" movement that is no transfer, no count and no return's restock) for each record with
// stock, its movements walked from the newest back to the first receipt. Parameters: the pharmacy.
inline const QString kBenchRawSlowRecords = QStringLiteral(
    "SELECT op.id, p.name, p.bar_code, ROUND(k.balance, 9) AS quantity, COALESCE(op.avg_cost_price, op.cost_price, 0), ls.at, op.created_at "
    "FROM product_movement_totals k JOIN organization_products op ON op.id = k.organization_product_id "
    "AND op.deleted_at IS NULL AND op.organization_id = ?1 LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "LEFT JOIN (SELECT i.organization_product_id AS id, MAX(o.created_at) AS at FROM orders o JOIN order_items i "
    "ON i.order_id = o.id AND i.deleted_at IS NULL WHERE o.type = 'purchase' AND o.deleted_at IS NULL "
    "AND COALESCE(o.status, '') != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) "
    "GROUP BY i.organization_product_id) ls ON ls.id = op.id "
    "WHERE k.organization_id = ?1 AND k.movements > 0 AND ROUND(k.balance, 9) > 0 ORDER BY p.name");
inline const QString kBenchRawSlowReceipts = QStringLiteral(
    "SELECT k.organization_product_id, (SELECT t.created_at FROM organization_product_transactions t INDEXED BY opt_op_created "
    "WHERE t.organization_product_id = k.organization_product_id AND t.deleted_at IS NULL AND t.type = 'in' "
    "AND COALESCE(t.transfer_id, '') = '' AND COALESCE(t.stocktaking_id, '') = '' AND CAST(t.quantity AS REAL) > 0 "
    "AND substr(COALESCE(t.description, ''), -36) NOT IN "
    "(SELECT r.id FROM orders r WHERE r.type = 'return' AND r.deleted_at IS NULL AND COALESCE(r.status, '') != 'cancelled') "
    "ORDER BY t.created_at DESC LIMIT 1) FROM product_movement_totals k "
    "WHERE k.organization_id = ?1 AND k.movements > 0 AND ROUND(k.balance, 9) > 0");

// The slow-moving report's all-time load through its controller, as its screen waits for it: its
// rows come with one read (its first rows are all its rows), each record's stock from the kept
// totals; in turn with the same rows read by hand, its two statements started at once on the
// readers as the load starts its own (checked: the same records and their summed stock); with the
// longest stall of the UI thread meanwhile.
inline void benchSlowMovingFirstRows(const QString &org, const QString &size)
{
    const std::vector<std::pair<QString, QVariantList>> statements{{kBenchRawSlowRecords, {org}}, {kBenchRawSlowReceipts, {org}}};
    StagnantItemsReportController controller;
    controller.canViewReport = [] { return true; };
    firstRowsAgainstRaw({QStringLiteral("Slow-moving items (all time)"), size, benchRuns(5), [&] { controller.rows.mutableValue().clear(); },
                         [&] { return controller.load(); },
                         [&] { return !controller.rows.get().isEmpty() || !controller.errorMessage.get().isEmpty(); },
                         [&] {
                             double stock = 0;
                             for (const StagnantItemRowModel &row : controller.rows.get())
                                 stock += row.quantity;
                             return std::pair<long long, double>(controller.rows.get().size(), stock);
                         },
                         [&] { return gridRowsAndSum(gridsSideBySide(statements).front(), QStringLiteral("quantity")); }});
    benchCheck(controller.errorMessage.get().isEmpty(), QStringLiteral("the slow-moving report failed: ") + controller.errorMessage.get());
}

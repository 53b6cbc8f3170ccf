/*
 * Builds the SQL for the profitability of each product and turns its rows into a sorted report
 * with a summary. Two statements work the figures out from orders and their lines; a third sums
 * kept buckets of years, months and days, and it is the one the report path here runs. On that
 * path the pharmacy id is taken from the session cache, the period is cut into buckets, the query
 * runs, and the rows go to a worker for mapping and sorting. SQL text and parameter list grow side
 * by side, so a placeholder and its value must be added or moved together.
 */
#include "services/reports/per_item_profitability_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/local_iso.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/report_tasks.h"

#include <syncdb/database.h>

#include <QStringList>

#include <algorithm>

// The discount of an order is split by line total: a discount of 10 over lines of 60 and 40 gives
// shares of 6 and 4, and an order whose lines total zero or less gives none. Counting distinct
// order ids makes a product on two lines of one invoice count once. The condition is joined
// straight after the guard, so it must bring its own leading " AND ".
QString PerItemProfitabilityReportQueries::buildRows(const QString &ordersCondition)
{
    // The range's orders come first, each with the total of its items (the base of its discount
    // shares), and their lines are read through the order: "LIMIT -1" keeps the orders a subquery of
    // their own (so each order's total is summed once) and CROSS JOIN keeps them the outer loop, so
    // that only the pharmacy's orders of the range are read, never every line of the file.
    return QStringLiteral(
               "WITH sales AS (SELECT o.id AS order_id, CASE WHEN LOWER(COALESCE(o.type, '')) = 'return' THEN -1 ELSE 1 END AS sign, "
               "COALESCE(CAST(o.discount AS REAL), 0) AS discount, "
               "(SELECT COALESCE(SUM(COALESCE(CAST(x.total AS REAL), 0)), 0) FROM order_items x "
               "WHERE x.order_id = o.id AND x.deleted_at IS NULL) AS inv_items_total "
               "FROM orders o WHERE o.deleted_at IS NULL AND LOWER(COALESCE(o.type, '')) IN ('purchase', 'return')%1%2 LIMIT -1), "
               "per_line AS (SELECT oi.organization_product_id AS op_id, s.order_id AS order_id, s.sign AS sign, "
               "COALESCE(CAST(oi.total_quantity AS REAL), 0) AS qty, COALESCE(CAST(oi.total AS REAL), 0) AS revenue, "
               "CASE WHEN s.inv_items_total > 0 THEN s.discount * COALESCE(CAST(oi.total AS REAL), 0) / s.inv_items_total "
               "ELSE 0 END AS disc_share "
               "FROM sales s CROSS JOIN order_items oi ON oi.order_id = s.order_id AND oi.deleted_at IS NULL), "
               "per_product AS (SELECT op_id, COALESCE(SUM(sign * qty), 0) AS net_qty, "
               "COALESCE(SUM(CASE WHEN sign = 1 THEN qty ELSE 0 END), 0) AS sold_qty, "
               "COALESCE(SUM(CASE WHEN sign = -1 THEN qty ELSE 0 END), 0) AS returned_qty, "
               "COALESCE(SUM(sign * revenue), 0) AS net_revenue, "
               "COALESCE(SUM(CASE WHEN sign = -1 THEN revenue ELSE 0 END), 0) AS returned_value, "
               "COALESCE(SUM(sign * disc_share), 0) AS allocated_discount, "
               "COUNT(DISTINCT CASE WHEN sign = 1 THEN order_id END) AS invoice_count FROM per_line GROUP BY op_id) "
               // The names once per product.
               "SELECT g.op_id AS op_id, COALESCE(p.name, '') AS product_name, COALESCE(p.bar_code, '') AS bar_code, "
               "g.net_qty AS net_qty, g.sold_qty AS sold_qty, g.returned_qty AS returned_qty, g.net_revenue AS net_revenue, "
               "g.returned_value AS returned_value, g.allocated_discount AS allocated_discount, g.invoice_count AS invoice_count "
               "FROM per_product g LEFT JOIN organization_products op ON op.id = g.op_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL ORDER BY g.net_revenue DESC")
        .arg(ReportRowGuards::realOrders(QStringLiteral("o")).chopped(1), ordersCondition);
}

// Quantities, revenue and discounts take sales and returns only, while cost, gross profit and the
// lines without cost take every order type. Gross profit leaves out revenue without a cost:
// revenue 100, of which 30 uncosted, and cost 50 give 100 - 30 - 50 = 20. A group with quantity 10
// of which 6 is costed has 6 / 10 < 1, so all its lines count as lines without cost, the costed
// ones too.
QString PerItemProfitabilityReportQueries::buildReport(const QString &ordersCondition)
{
    // A null becomes 0 and the value a real, so sums skip nothing and the divisions below are not
    // integer ones.
    const auto real = [](const char *column) { return QStringLiteral("COALESCE(CAST(%1 AS REAL), 0)").arg(QLatin1String(column)); };
    return QStringLiteral(
               // The range's orders with the total of their items (the base of the discount shares).
               "WITH sales AS (SELECT o.id AS order_id, LOWER(COALESCE(o.type, '')) AS order_type, %4 AS order_discount, "
               "(SELECT COALESCE(SUM(%5), 0) FROM order_items x WHERE x.order_id = o.id AND x.deleted_at IS NULL) AS inv_items_total "
               "FROM orders o WHERE o.deleted_at IS NULL%6%7 GROUP BY o.id), "
               // One row per invoice and product, of every order type.
               "per_group AS (SELECT s.order_id, COALESCE(oi.organization_product_id, '') AS op_id, s.order_type, "
               "CASE WHEN s.order_type = 'return' THEN -1 ELSE 1 END AS sign, s.order_discount, s.inv_items_total, "
               "COUNT(*) AS line_count, COALESCE(SUM(%1), 0) AS revenue, COALESCE(SUM(%2), 0) AS qty, "
               "COALESCE(SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN %3 * %2 END), 0) AS cost, "
               "COALESCE(SUM(CASE WHEN oi.unit_cost IS NOT NULL THEN %2 END), 0) AS priced_qty, "
               "COALESCE(SUM(CASE WHEN oi.unit_cost IS NULL THEN %1 END), 0) AS unpriced_revenue "
               "FROM sales s JOIN order_items oi ON oi.order_id = s.order_id AND oi.deleted_at IS NULL "
               "GROUP BY s.order_id, COALESCE(oi.organization_product_id, '')), "
               // The sales and returns among them.
               "counted AS (SELECT *, order_type IN ('purchase', 'return') AS sold, "
               "CASE WHEN inv_items_total > 0 THEN order_discount * revenue / inv_items_total ELSE 0 END AS disc_share, "
               "CASE WHEN qty > 0 THEN priced_qty / qty < 1 ELSE unpriced_revenue != 0 END AS not_costed FROM per_group), "
               "per_product AS (SELECT op_id, "
               "COALESCE(SUM(CASE WHEN sold THEN sign * qty END), 0) AS net_qty, "
               "COALESCE(SUM(CASE WHEN order_type = 'purchase' THEN qty END), 0) AS sold_qty, "
               "COALESCE(SUM(CASE WHEN order_type = 'return' THEN qty END), 0) AS returned_qty, "
               "COALESCE(SUM(CASE WHEN sold THEN sign * revenue END), 0) AS net_revenue, "
               "COALESCE(SUM(CASE WHEN order_type = 'return' THEN revenue END), 0) AS returned_value, "
               "COALESCE(SUM(CASE WHEN sold THEN sign * disc_share END), 0) AS allocated_discount, "
               "COUNT(CASE WHEN order_type = 'purchase' THEN 1 END) AS invoice_count, "
               "COALESCE(SUM(sign * cost), 0) AS net_cost, "
               "COALESCE(SUM(sign * (revenue - unpriced_revenue - cost)), 0) AS gross_profit, "
               "COALESCE(SUM(CASE WHEN not_costed THEN line_count END), 0) AS lines_without_cost "
               "FROM counted GROUP BY op_id HAVING MAX(sold) = 1) "
               // The names once per product.
               "SELECT g.*, COALESCE(p.name, '') AS product_name, COALESCE(p.bar_code, '') AS bar_code FROM per_product g "
               "LEFT JOIN organization_products op ON op.id = g.op_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL ORDER BY g.net_revenue DESC")
        .arg(real("oi.total"), real("oi.total_quantity"), real("oi.unit_cost"), real("o.discount"), real("x.total"),
             ReportRowGuards::realOrders(QStringLiteral("o")).chopped(1), ordersCondition);
}

namespace {

// A run of whole buckets of one level (0 years, 1 months, 2 days), by their keys.
struct Span {
    int level;
    // Both ends belong to the run; a single bucket has the same key twice.
    QString from, to;
};

// The zero padding makes text order equal date order, which the bucket comparisons in SQL rely on:
// "2024-09" sorts before "2024-10".
QString keyOf(int level, const QDate &day)
{
    if (level == 0)
        return QString::asprintf("%04d", day.year());
    if (level == 1)
        return QString::asprintf("%04d-%02d", day.year(), day.month());
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QDate startOf(int level, const QDate &day)
{
    return level == 0 ? QDate(day.year(), 1, 1) : level == 1 ? QDate(day.year(), day.month(), 1) : day;
}

// Stepping to the next bucket's first day and back one day gets month lengths and leap years
// right: February 2024 goes to 1 March, then to the 29th.
QDate endOf(int level, const QDate &day)
{
    return level == 2 ? day : startOf(level, day).addMonths(level == 0 ? 12 : 1).addDays(-1);
}

// The days from..to as whole years, then months, then days at either end.
void spansOf(const QDate &from, const QDate &to, int level, QList<Span> &out)
{
    // Ends the recursion for an empty head or tail, as when the range starts exactly on a bucket;
    // a reversed period gives no spans for the same reason.
    if (from > to)
        return;
    if (level == 2) {
        out.append({2, keyOf(2, from), keyOf(2, to)});
        return;
    }
    // The first and last whole buckets inside the range. For 2023-11-15 to 2025-02-10 the year
    // level finds 2024 alone; the head becomes the days 15 to 30 November and the month 2023-12,
    // the tail the month 2025-01 and the days 1 to 10 February.
    const QDate first = startOf(level, from) == from ? from : endOf(level, from).addDays(1);
    const QDate last = endOf(level, to) == to ? to : startOf(level, to).addDays(-1);
    // No whole bucket fits, so the undivided range goes one level finer. Splitting it here would
    // make head and tail overlap and count days twice.
    if (first > last) {
        spansOf(from, to, level + 1, out);
        return;
    }
    spansOf(from, first.addDays(-1), level + 1, out);
    out.append({level, keyOf(level, first), keyOf(level, last)});
    spansOf(last.addDays(1), to, level + 1, out);
}

} // namespace

// Each part pushes its parameters in the order of its own placeholders, and the parts are joined
// in the order they were added, so the flat list fits the final statement.
std::pair<QString, QVariantList> PerItemProfitabilityReportQueries::fromTotals(const QString &organizationId,
                                                                               std::optional<QDate> from, std::optional<QDate> to)
{
    QStringList parts;
    QVariantList params;
    // The figures each kept row holds, the counts summed as integers; sold_groups only picks the rows.
    static const QStringList totals{"net_qty",      "sold_qty", "returned_qty", "net_revenue",  "returned_value",
                                    "allocated_discount", "net_cost", "gross_profit"};
    static const QStringList counts{"invoice_count", "lines_without_cost"};
    const QString rows = QStringLiteral("SELECT organization_product_id, %1, %2, sold_groups FROM product_sale_totals "
                                        "WHERE organization_id = ? AND level = ?")
                             .arg(totals.join(QStringLiteral(", ")), counts.join(QStringLiteral(", ")));
    if (!from && !to) {
        // All of it: the years, with the orders without a time.
        parts << rows;
        // There is no bucket condition, so a year row counts whatever its key holds.
        params << organizationId << 0;
    } else {
        QList<Span> spans;
        // An open side is widened to a year boundary, so it adds no partial months or days: up to
        // 2024-03-31 gives the years 0001 to 2023 and the months 2024-01 to 2024-03.
        spansOf(from.value_or(QDate(1, 1, 1)), to.value_or(QDate(9999, 12, 31)), 0, spans);
        for (const Span &span : spans) {
            parts << rows + QStringLiteral(" AND bucket >= ? AND bucket <= ?");
            params << organizationId << span.level << span.from << span.to;
        }
        // The orders whose time names no day, by the text range of the statements over the orders.
        QString window = rows;
        // These two values belong to the placeholders already in the row text and must go in
        // before those of the bounds.
        params << organizationId << 3;
        if (from) {
            window += QStringLiteral(" AND bucket >= ?");
            params << LocalIso::dayStart(*from);
        }
        if (to) {
            window += QStringLiteral(" AND bucket < ?");
            // The upper bound is the start of the following day and is exclusive, which keeps the
            // whole last day in.
            params << LocalIso::dayStart(to->addDays(1));
        }
        // Added even when there are no spans, so the union below is never empty text.
        parts << window;
    }
    QStringList sums;
    // TOTAL gives 0.0 where SUM would give null, and one argument fills both markers.
    for (const QString &column : totals)
        sums << QStringLiteral("TOTAL(t.%1) AS %1").arg(column);
    for (const QString &column : counts)
        sums << QStringLiteral("SUM(t.%1) AS %1").arg(column);
    // UNION ALL matters, since equal rows from two spans must both count. The HAVING looks at the
    // sum over all parts: a product sold in just one span keeps its figures from the others. The
    // left joins keep a product whose record is deleted, with a blank name.
    return {QStringLiteral("SELECT g.*, COALESCE(p.name, '') AS product_name, COALESCE(p.bar_code, '') AS bar_code FROM "
                           "(SELECT t.organization_product_id AS op_id, %1 FROM (%2) t GROUP BY t.organization_product_id "
                           "HAVING SUM(t.sold_groups) > 0) g "
                           "LEFT JOIN organization_products op ON op.id = g.op_id AND op.deleted_at IS NULL "
                           "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL ORDER BY g.net_revenue DESC")
                .arg(sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL "))),
            params};
}

namespace {

// The rows mapped, best profit after discounts first (then revenue), with their summary: on a worker.
PerItemProfitReportData reportOfRows(const syncdb::Rows &rows)
{
    PerItemProfitReportData data;
    data.rows.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        data.rows.append(PerItemProfitRowModel::fromMap(row));
    // The sort is stable, so rows equal in both figures keep the order of the query.
    std::stable_sort(data.rows.begin(), data.rows.end(), [](const PerItemProfitRowModel &a, const PerItemProfitRowModel &b) {
        const double pa = a.grossProfit - a.allocatedDiscount;
        const double pb = b.grossProfit - b.allocatedDiscount;
        // The comparison is exact on purpose of ordering: a tolerance could make a equal b and b
        // equal c but not a equal c, which the sort does not allow.
        if (pa != pb)
            return pa > pb;
        return a.netRevenue > b.netRevenue;
    });
    data.summary = PerItemProfitSummaryModel::fromRows(data.rows);
    return data;
}

} // namespace

QCoro::Task<std::optional<syncdb::Rows>> PerItemProfitabilityReportQueries::readTotals(std::optional<QDate> from, std::optional<QDate> to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return std::nullopt;
    const auto [sql, params] = fromTotals(*organizationId, from, to);
    co_return co_await ReportTasks::getAll(sql, params);
}

QCoro::Task<PerItemProfitReportData> _PerItemProfitabilityReportService::getReport(Dates from, Dates to)
{
    std::optional<syncdb::Rows> rows = co_await PerItemProfitabilityReportQueries::readTotals(from, to);
    // No value means no pharmacy; an empty result still goes on to the worker.
    if (!rows)
        co_return PerItemProfitReportData{};
    // The rows are moved, as nothing here needs them afterwards.
    co_return co_await ReportTasks::inWorker(std::move(*rows), &reportOfRows);
}

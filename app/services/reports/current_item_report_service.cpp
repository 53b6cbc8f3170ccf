/*
 * Reads the live product records of the selected pharmacy, with catalogue data, stock and costs,
 * and returns them by product name. One query text is built around a condition, so the full form
 * and the half form differ only in the records they keep. The load runs the half form twice, for
 * half 0 and half 1, and joins the two sorted lists on a worker.
 */
#include "services/reports/current_item_report_service.h"

#include "core/session/session_context.h"
#include "services/reports/report_tasks.h"
#include "services/reports/stock_report_sql.h"

// The condition stands inside the subselect on organization_products, where its bare column names
// cannot clash with those of the joined tables. This also puts its placeholders ahead of the stock
// join's, so its values are bound first. A deleted product, category or dosage form leaves nulls
// and keeps the record, because the check sits in the join and not in a WHERE.
QString CurrentItemReportQueries::buildCurrentItems(const QString &condition)
{
    // cost_price takes the average cost even when it is 0, while display_cost_price takes the
    // first cost above zero, or null when there is none. With an average of 0, a cost of 5 and a
    // last purchase of 4 they give 0 and 5.
    return QStringLiteral(
               "SELECT p.name AS name, p.description AS description, p.product_strips_count AS product_strips_count, "
               "p.product_pills_count AS product_pills_count, p.bar_code AS bar_code, p.qr_code AS qr_code, "
               "p.image AS image, p.company AS manufacturer_company, COALESCE(st.quantity, 0) AS quantity, "
               "COALESCE(op.avg_cost_price, op.cost_price) AS cost_price, "
               "CASE WHEN op.avg_cost_price > 0 THEN op.avg_cost_price WHEN op.cost_price > 0 THEN op.cost_price "
               "WHEN op.last_purchase_cost > 0 THEN op.last_purchase_cost END AS display_cost_price, "
               "op.last_purchase_cost AS last_purchase_cost, op.avg_cost_price AS avg_cost_price, "
               "op.sell_price AS sell_price, op.reorder_limit AS reorder_limit, op.expire_date AS expire_date, "
               "op.created_at AS created_at, c.name AS category_name, df.name AS dosage_form, "
               "%1 AS active_ingredient_name "
               "FROM (SELECT id, product_id, cost_price, last_purchase_cost, avg_cost_price, sell_price, "
               "reorder_limit, expire_date, created_at FROM organization_products WHERE %3) op "
               "LEFT JOIN %2 st ON st.organization_product_id = op.id "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
               "LEFT JOIN categories c ON c.id = p.category_id AND c.deleted_at IS NULL "
               "LEFT JOIN dosage_forms df ON df.id = p.dosage_form_id AND df.deleted_at IS NULL "
               "ORDER BY p.name ASC")
        .arg(StockReportSql::ingredientText(QStringLiteral("op.product_id"), true), StockReportSql::stockPerRecord(),
             condition);
}

QString _CurrentItemReportService::buildCurrentItemsQuery()
{
    return CurrentItemReportQueries::buildCurrentItems(QStringLiteral("deleted_at IS NULL AND organization_id = ?"));
}

QString _CurrentItemReportService::buildCurrentItemsHalfQuery()
{
    return CurrentItemReportQueries::buildCurrentItems(
        QStringLiteral("deleted_at IS NULL AND organization_id = ? AND (rowid % 2) = ?"));
}

QList<CurrentItemReportModel> _CurrentItemReportService::mergeByName(const QList<CurrentItemReportModel> &first,
                                                                     const QList<CurrentItemReportModel> &second)
{
    QList<CurrentItemReportModel> out;
    out.reserve(first.size() + second.size());
    qsizetype i = 0, j = 0;
    // Both lists must already be in the order of compareSqlText. The strict comparison gives ties
    // to the first list: A, C and B, C become A, B, the first list's C, then the second's.
    while (i < first.size() && j < second.size())
        out.append(compareSqlText(second.at(j).name, first.at(i).name) < 0 ? second.at(j++) : first.at(i++));
    // At most one of the two lists still has records here, and they all sort after what was taken.
    while (i < first.size())
        out.append(first.at(i++));
    while (j < second.size())
        out.append(second.at(j++));
    return out;
}

QCoro::Task<QList<CurrentItemReportModel>> _CurrentItemReportService::getCurrentItems()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<CurrentItemReportModel>{};
    // The records are read in two halves side by side, each on a reader of its own (every other
    // record of the pharmacy, each half by name), and merged by name on a worker: the ingredients
    // and joins of twenty thousand records take one reader the better part of half a second.
    const QString sql = buildCurrentItemsHalfQuery();
    // The values follow the placeholders in the text: the pharmacy and the half for the condition,
    // then the pharmacy again for the stock sum.
    QCoro::Task<syncdb::RowGrid> even = ReportTasks::getGrid(sql, {*organizationId, 0, *organizationId});
    QCoro::Task<syncdb::RowGrid> odd = ReportTasks::getGrid(sql, {*organizationId, 1, *organizationId});
    std::pair<syncdb::RowGrid, syncdb::RowGrid> halves = co_await ReportTasks::both(std::move(even), std::move(odd));
    const auto merge = [halves = std::move(halves)]() mutable {
        QList<CurrentItemReportModel> merged =
            mergeByName(mappedDatedGrid<CurrentItemReportModel>(halves.first), mappedDatedGrid<CurrentItemReportModel>(halves.second));
        halves = {};
        return merged;
    };
    co_return co_await ReportTasks::offThread(std::move(merge));
}

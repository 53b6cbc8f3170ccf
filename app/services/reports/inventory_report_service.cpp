/*
 * Reads the stocktakings of the selected pharmacy as cards, sums up the approved ones, and lists
 * the counted lines of one stocktaking with the names of those who counted. The query builders
 * return SQL with "?" marks, and the service methods bind the values in the same order. Only the
 * line list takes several steps: lines and counter ids are read together, the ids are turned into
 * names, and the models are made off the calling thread. Without a selected pharmacy the three
 * public reports return empty results and run no statement.
 */
#include "services/reports/inventory_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/row_values.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

// The counted value is the sum over the stocktaking's live lines of counted stock times cost: 12
// at 2.5 and 4 at 10 give 70, and no lines give 0. Stocktakings without a creation time sort last,
// because an empty text is the lowest and the order is descending.
QString InventoryReportQueries::buildCards()
{
    return QStringLiteral(
        "SELECT s.id AS stocktaking_id, COALESCE(s.title, '') AS title, COALESCE(s.status, 'pending') AS status, "
        "COALESCE(s.type, '') AS type, COALESCE(s.is_partial, 0) AS is_partial, COALESCE(s.difference, 0) AS quantity, "
        "COALESCE(s.difference_cost, 0) AS difference_cost, "
        "COALESCE((SELECT SUM(COALESCE(sp.products_count_in_stock, 0) * COALESCE(sp.cost_price, 0)) "
        "FROM stocktaking_products sp WHERE sp.stocktaking_id = s.id AND sp.deleted_at IS NULL), 0) AS counted_value, "
        "s.notes AS notes, s.created_at AS created_at, s.approved_at AS approved_at "
        "FROM stocktakings s WHERE s.deleted_at IS NULL AND s.organization_id = ? "
        "ORDER BY COALESCE(s.created_at, '') DESC, COALESCE(s.title, '') ASC");
}

// Each inner select gives one row, so the pair is one row too, with zeros when nothing is
// approved. The quantity and cost sums are signed: differences of -5 and 3 give -2. A product that
// differs on two lines counts once, known by its pharmacy product id or else by its product id.
// The ABS test counts shortages and surpluses alike and passes over differences of 0.0005 or less.
QString InventoryReportQueries::buildSummary()
{
    return QStringLiteral(
        "SELECT a.total_lost_quantity AS total_lost_quantity, a.total_cost_of_difference AS total_cost_of_difference, "
        "b.items_with_differences AS items_with_differences "
        "FROM (SELECT COALESCE(SUM(COALESCE(difference, 0)), 0) AS total_lost_quantity, "
        "COALESCE(SUM(COALESCE(difference_cost, 0)), 0) AS total_cost_of_difference FROM stocktakings "
        "WHERE deleted_at IS NULL AND organization_id = ? AND LOWER(COALESCE(status, '')) = 'approved') a, "
        "(SELECT COUNT(DISTINCT COALESCE(sp.organization_product_id, sp.product_id)) AS items_with_differences "
        "FROM stocktaking_products sp JOIN stocktakings s ON s.id = sp.stocktaking_id AND s.deleted_at IS NULL "
        "AND s.organization_id = ? AND LOWER(COALESCE(s.status, '')) = 'approved' "
        "WHERE sp.deleted_at IS NULL AND ABS(COALESCE(sp.difference, 0)) > 0.0005) b");
}

// Parameters: the stocktaking, then the pharmacy. The left joins keep a line whose product,
// storage or counter is gone; such a product gets an empty name. Lines of the main storage come
// first, and a line without a storage falls in the second group.
QString InventoryReportQueries::buildLines()
{
    // The name of the line's own counter: null for an employee no longer of the pharmacy, as the
    // names of the stocktaking's counters are read.
    return QStringLiteral(
        "SELECT sp.id AS stocktaking_product_id, sp.stocktaking_id AS stocktaking_id, COALESCE(p.name, '') AS product_name, "
        "COALESCE(sp.cost_price, 0) AS cost_price, COALESCE(sp.products_count, 0) AS products_count, "
        "COALESCE(sp.products_count_in_stock, 0) AS products_count_in_stock, "
        "COALESCE(sp.product_packs_count, 0) AS product_packs_count, COALESCE(sp.product_strips_count, 0) AS product_strips_count, "
        "COALESCE(sp.product_pills_count, 0) AS product_pills_count, COALESCE(sp.difference, 0) AS difference, "
        "COALESCE(sp.difference_cost, 0) AS difference_cost, sp.expire_date AS expire_date, sp.created_at AS created_at, "
        "sp.storage_id AS storage_id, st.name AS storage_name, "
        "CASE WHEN ce.id IS NULL THEN NULL ELSE COALESCE(cu.name, '') END AS counted_by_name "
        "FROM stocktaking_products sp "
        "LEFT JOIN products p ON p.id = sp.product_id AND p.deleted_at IS NULL "
        "LEFT JOIN organization_storages st ON st.id = sp.storage_id AND st.deleted_at IS NULL "
        "LEFT JOIN employees ce ON ce.id = sp.employee_id AND ce.deleted_at IS NULL "
        "LEFT JOIN users cu ON cu.id = ce.user_id AND cu.deleted_at IS NULL "
        "WHERE sp.stocktaking_id = ? AND sp.organization_id = ? AND sp.deleted_at IS NULL "
        "ORDER BY CASE WHEN st.is_main = 1 THEN 0 ELSE 1 END, COALESCE(st.name, '~'), COALESCE(p.name, ''), "
        "COALESCE(sp.created_at, '')");
}

// An aggregate without grouping gives one row even when nobody is assigned. Its value is then
// null, which _parseJsonIds turns into an empty list.
QString InventoryReportQueries::buildCounters()
{
    return QStringLiteral("SELECT group_concat(se.employee_id, ',') AS employees_ids FROM stocktaking_employees se "
                          "WHERE se.stocktaking_id = ?");
}

// A count of 3 gives "?, ?, ?", and exactly that many ids must be bound. A live employee without a
// live user still gets a row, with an empty name.
QString InventoryReportQueries::buildEmployeeNameMap(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("SELECT e.id AS id, COALESCE(u.name, '') AS name FROM employees e "
                          "LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
                          "WHERE e.deleted_at IS NULL AND e.id IN (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {
// Strips what is left of a JSON array after a split at the commas: `["e1"` becomes `e1`.
QString cleanId(const QString &element)
{
    QString id = element;
    id.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    return id.trimmed();
}
QStringList cleaned(const QStringList &elements)
{
    QStringList ids;
    for (const QString &e : elements) {
        const QString id = cleanId(e);
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}
} // namespace

// Accepts a list value, the text of a JSON array, or ids joined by commas. Order and duplicates
// are kept, blank ids are dropped, and null or blank input gives an empty list.
QStringList _InventoryReportService::_parseJsonIds(const QVariant &value)
{
    if (RowValues::isNull(value))
        return {};
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        QStringList elements;
        for (const QVariant &v : value.toList())
            elements << v.toString();
        return cleaned(elements);
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON that is not an array goes on to the comma split, as does text that does not
    // parse.
    if (error.error == QJsonParseError::NoError && json.isArray()) {
        QStringList ids;
        for (const QJsonValue &v : json.array()) {
            // Going through a variant keeps numeric ids: the element 15 becomes "15", while
            // QJsonValue's own toString() would give an empty text for it.
            const QString id = v.toVariant().toString().trimmed();
            if (!id.isEmpty())
                ids << id;
        }
        return ids;
    }
    // The usual way for the joined text of buildCounters: "e1,e2" is no JSON and gives e1 and e2.
    return cleaned(text.split(QLatin1Char(',')));
}

// SQLite limits the number of bound values in a statement, so the ids are asked for in batches.
// With a limit of 500, 1200 ids would take three statements, of 500, 500 and 200. An empty list
// runs none, so the builder never gets a count of 0. Ids of deleted or unknown employees are
// simply missing from the result.
QCoro::Task<QHash<QString, QString>> _InventoryReportService::_getEmployeeNameMap(QStringList ids)
{
    QHash<QString, QString> names;
    for (qsizetype start = 0; start < ids.size(); start += InventoryReportQueries::kMaxIdsPerStatement) {
        const QStringList batch = ids.mid(start, InventoryReportQueries::kMaxIdsPerStatement);
        QVariantList params;
        for (const QString &id : batch)
            params << id;
        const QString sql = InventoryReportQueries::buildEmployeeNameMap(int(batch.size()));
        const syncdb::Rows rows = co_await ReportTasks::getAll(sql, params);
        for (const syncdb::Row &row : rows)
            names.insert(RowValues::toText(row.value(QStringLiteral("id"))), RowValues::toText(row.value(QStringLiteral("name"))));
    }
    co_return names;
}

QCoro::Task<QList<InventoryReportCardModel>> _InventoryReportService::getInventoryReportCards()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<InventoryReportCardModel>{};
    const QVariantList params{*organizationId};
    const syncdb::Rows rows = co_await ReportTasks::getAll(InventoryReportQueries::buildCards(), params);
    co_return mapped<InventoryReportCardModel>(rows);
}

QCoro::Task<InventoryReportSummaryModel> _InventoryReportService::getInventoryReportSummary()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return InventoryReportSummaryModel{};
    // The pharmacy is bound twice, once for the sums and once for the count of differing items.
    const QVariantList params{*organizationId, *organizationId};
    const syncdb::Rows rows = co_await ReportTasks::getAll(InventoryReportQueries::buildSummary(), params);
    co_return rows.isEmpty() ? InventoryReportSummaryModel{} : InventoryReportSummaryModel::fromMap(rows.first());
}

// The assigned counters, when at least one has a name, are shown on every line; only without them
// does a line's own counter matter.
QCoro::Task<QList<InventoryReportProductModel>> _InventoryReportService::getInventoryReportProducts(QString stocktakingId)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<InventoryReportProductModel>{};
    // The lines and the stocktaking's counters at once; the counters are the same for every line.
    const QVariantList lineParams{stocktakingId, *organizationId};
    const QVariantList counterParams{stocktakingId};
    QCoro::Task<syncdb::RowGrid> linesRead = ReportTasks::getGrid(InventoryReportQueries::buildLines(), lineParams);
    QCoro::Task<syncdb::Rows> countersRead = ReportTasks::getAll(InventoryReportQueries::buildCounters(), counterParams);
    std::pair<syncdb::RowGrid, syncdb::Rows> read = co_await ReportTasks::both(std::move(linesRead), std::move(countersRead));
    syncdb::RowGrid grid = std::move(read.first);
    const syncdb::Rows counters = std::move(read.second);
    // Without lines there is nothing to put names on, so the name lookup is skipped.
    if (grid.rowCount() == 0)
        co_return QList<InventoryReportProductModel>{};
    const QStringList ids = counters.isEmpty() ? QStringList{} : _parseJsonIds(counters.first().value(QStringLiteral("employees_ids")));
    const QHash<QString, QString> names = co_await _getEmployeeNameMap(ids);
    QStringList shown;
    for (const QString &id : ids) {
        // An id without a live employee gives an empty name and is left out. Two employees of the
        // same name show as one, and the names keep the order of the ids.
        const QString name = names.value(id).trimmed();
        if (!name.isEmpty() && !shown.contains(name))
            shown << name;
    }
    // A line without named counters shows its own counter, else "-".
    auto making = [grid = std::move(grid), listed = shown.join(QStringLiteral(", "))]() {
        // Made inside the closure, because the grid has been moved into it and the outer variable
        // no longer holds the rows.
        const GridColumns columns(grid);
        const int own = columns.of(QStringLiteral("counted_by_name"));
        // One object serves all lines of this run and stays local to it, so it is not shared
        // between threads.
        LocalDateTimes times;
        QList<InventoryReportProductModel> lines;
        lines.reserve(grid.rowCount());
        for (qsizetype row = 0; row < grid.rowCount(); ++row) {
            // A fresh copy for each line, as the text is moved into the model below.
            QString counted = listed;
            if (counted.isEmpty()) {
                const QVariant &counter = grid.at(row, own);
                // Null means that the line has no live employee as counter and shows "-". A live
                // employee without a name comes as an empty text and stays empty.
                counted = RowValues::isNull(counter) ? QStringLiteral("-") : RowValues::toText(counter);
            }
            lines.append(InventoryReportProductModel::fromGridRow(GridRow{&columns, row}, std::move(counted), times));
        }
        return lines;
    };
    // The closure owns the grid and the joined names by value, so the other thread touches none of
    // this coroutine's variables.
    co_return co_await ReportTasks::offThread(std::move(making));
}

#include "services/fifo_cogs_service/fifo_cogs_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QSet>

namespace {
// The movement time to the second, with a blank between date and time.
QString atOf(const QString &column)
{
    return QStringLiteral("REPLACE(SUBSTR(COALESCE(%1, ''), 1, 19), 'T', ' ')").arg(column);
}
const QString kTail = QStringLiteral("SUBSTR(COALESCE(opt.description, ''), -36)");
// The pharmacy's movements of the products that follow.
const QString kProductFilter = QStringLiteral(" AND opt.organization_id = ? AND opt.organization_product_id");
} // namespace

QString FifoCogsQueries::buildStockEvents(const QString &filter)
{
    const QString qty = QStringLiteral("COALESCE(CAST(opt.quantity AS REAL), 0)");
    const QString plain = QStringLiteral("opt.deleted_at IS NULL AND opt.transfer_id IS NULL AND opt.stocktaking_id IS NULL "
                                         "AND %1 > 0").arg(qty);
    return QStringLiteral(
               "WITH real_orders AS ("
               "SELECT o.id AS id, LOWER(COALESCE(o.type, '')) AS type FROM orders o "
               "WHERE o.deleted_at IS NULL AND o.organization_id = ?%7), "
               "jard AS ("
               "SELECT opt.organization_product_id AS op_id, %1 AS at, "
               "SUM(CASE WHEN opt.type = 'in' THEN 1 ELSE -1 END * %2) AS net_qty, "
               "SUM(CASE WHEN opt.type = 'in' THEN 1 ELSE -1 END * %2 * COALESCE(CAST(opt.cost_price AS REAL), 0)) AS net_value "
               "FROM organization_product_transactions opt "
               "WHERE opt.deleted_at IS NULL AND opt.stocktaking_id IS NOT NULL%3 "
               "GROUP BY opt.organization_product_id, opt.stocktaking_id) "
               "SELECT opt.organization_product_id AS op_id, %4 AS at, 0 AS sort_kind, 'acquisition' AS kind, %2 AS qty, "
               "CASE WHEN COALESCE(CAST(opt.cost_price AS REAL), 0) > 0 THEN CAST(opt.cost_price AS REAL) ELSE NULL END AS unit_cost, "
               "'' AS ref FROM organization_product_transactions opt "
               "WHERE opt.type = 'in' AND %5%3 "
               "AND NOT EXISTS (SELECT 1 FROM real_orders ro WHERE ro.type = 'return' AND ro.id = %6) "
               "UNION ALL "
               "SELECT opt.organization_product_id, %4, 1, 'sale_return', %2, NULL, %6 "
               "FROM organization_product_transactions opt "
               "WHERE opt.type = 'in' AND %5%3 "
               "AND EXISTS (SELECT 1 FROM real_orders ro WHERE ro.type = 'return' AND ro.id = %6) "
               "UNION ALL "
               "SELECT opt.organization_product_id, %4, 1, 'issue', %2, NULL, "
               "COALESCE((SELECT ro.id FROM real_orders ro WHERE ro.id = %6 AND ro.type != 'return'), '') "
               "FROM organization_product_transactions opt "
               "WHERE opt.type = 'out' AND %5%3 "
               "UNION ALL "
               "SELECT op_id, at, CASE WHEN net_qty > 0 THEN 0 ELSE 1 END, "
               "CASE WHEN net_qty > 0 THEN 'acquisition' ELSE 'issue' END, ABS(net_qty), "
               "CASE WHEN net_qty > 0 AND net_value > 0 THEN net_value / net_qty ELSE NULL END, '' "
               "FROM jard WHERE ABS(net_qty) > 0.000001 "
               "ORDER BY op_id, at, sort_kind")
        .arg(atOf(QStringLiteral("MAX(opt.created_at)")), qty, filter, atOf(QStringLiteral("opt.created_at")), plain, kTail,
             ReportRowGuards::realOrders(QStringLiteral("o")).chopped(1));
}

std::optional<StockEvent> FifoCogsService::_toEvent(const QVariantMap &row)
{
    const double qty = RowValues::toDouble(row.value(QStringLiteral("qty")));
    if (!(qty > 0))
        return std::nullopt;
    const QString ref = row.value(QStringLiteral("ref")).toString();
    const QString kind = row.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("acquisition")) {
        const QVariant cost = row.value(QStringLiteral("unit_cost"));
        return StockEvent::acquisition(cost.isNull() ? std::nullopt : std::optional<double>(RowValues::toDouble(cost)), qty);
    }
    if (kind == QLatin1String("sale_return"))
        return StockEvent::saleReturn(ref, qty);
    if (kind == QLatin1String("issue"))
        return StockEvent::issue(ref, qty);
    return std::nullopt;
}

QVariantList FifoCogsService::_eventParams(const QString &organizationId, const QVariantList &filterParams)
{
    QVariantList params{organizationId};
    for (int i = 0; i < 4; ++i) {
        params.append(organizationId);
        params.append(filterParams);
    }
    return params;
}

QList<StockEvent> FifoCogsService::_eventsOf(const syncdb::Rows &rows)
{
    QList<StockEvent> events;
    events.reserve(rows.size());
    for (const auto &row : rows)
        if (std::optional<StockEvent> event = _toEvent(row))
            events.append(*event);
    return events;
}

QCoro::Task<std::optional<double>> FifoCogsService::quoteUnitCost(QString organizationProductId)
{
    if (organizationProductId.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return std::nullopt;
    const QVariantList params = _eventParams(*organizationId, QVariantList{organizationProductId});
    // A read beside any write under way, on the lookup reader (the cost of one product). The events
    // of the one product in the statement's order, with only the columns an event is made of: a
    // long history is thousands of rows.
    const QString sql = QStringLiteral("SELECT kind, qty, unit_cost, ref FROM (") +
                        FifoCogsQueries::buildStockEvents(kProductFilter + QStringLiteral(" = ?")) + QLatin1Char(')');
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, syncdb::ReadLane::lookup);
    const IssueCost next = FifoCogs::quoteNext(_eventsOf(rows));
    if (next.costedQuantity > 0)
        co_return next.cost / next.costedQuantity;
    co_return std::nullopt;
}

FifoCogsService::Replays FifoCogsService::replayEventRows(const syncdb::Rows &rows)
{
    QHash<QString, QList<StockEvent>> byProduct;
    for (const syncdb::Row &row : rows) {
        const QString opId = RowValues::toText(row.value(QStringLiteral("op_id")));
        if (opId.isEmpty())
            continue;
        if (std::optional<StockEvent> event = _toEvent(row))
            byProduct[opId].append(*event);
    }
    Replays out;
    out.reserve(byProduct.size());
    for (auto it = byProduct.cbegin(); it != byProduct.cend(); ++it)
        out.insert(it.key(), FifoCogs::replay(it.value()));
    return out;
}

QCoro::Task<FifoCogsService::Replays> FifoCogsService::replayProducts(QStringList organizationProductIds)
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : std::as_const(organizationProductIds))
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    if (ids.isEmpty())
        co_return Replays{};
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return Replays{};
    Replays out;
    for (qsizetype start = 0; start < ids.size(); start += kReplayBatch) {
        const QStringList batch = ids.mid(start, kReplayBatch);
        QStringList marks;
        QVariantList filterParams;
        for (const QString &id : batch) {
            marks.append(QStringLiteral("?"));
            filterParams.append(id);
        }
        const QString sql =
            FifoCogsQueries::buildStockEvents(kProductFilter + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        const QVariantList params = _eventParams(*organizationId, filterParams);
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        // Each product's events are its own: the batches' maps never share a key.
        out.insert(replayEventRows(rows));
    }
    co_return out;
}

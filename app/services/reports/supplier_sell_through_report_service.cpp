#include "services/reports/supplier_sell_through_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QString sec(const QString &column)
{
    return QStringLiteral("REPLACE(substr(COALESCE(%1, ''), 1, 19), 'T', ' ')").arg(column);
}

// A request that is not cancelled or rejected and whose parent is not cancelled (alias r).
const QString kLiveRequest = QStringLiteral(
    "r.deleted_at IS NULL AND LOWER(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected') "
    "AND NOT EXISTS (SELECT 1 FROM order_requests pr WHERE pr.id = r.parent_id AND LOWER(COALESCE(pr.status, '')) = 'cancelled')");

QString marks(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

} // namespace

const QString SupplierSellThroughQueries::settlementLedger =
    QStringLiteral(
        "SELECT CAST(COALESCE(st.amount, 0) AS REAL) AS amount, CAST(COALESCE(st.discount, 0) AS REAL) AS discount, "
        "COALESCE(st.created_at, '') AS created_at, %1 AS sec, "
        "CASE WHEN LOWER(COALESCE(st.transaction_type, '')) = 'debit' AND (%1 IN (SELECT %2 FROM order_requests rr "
        "WHERE rr.supplier_id = ? AND rr.deleted_at IS NULL AND LOWER(COALESCE(rr.type, '')) = 'return') "
        "OR st.description LIKE 'مردود شراء % — إلغاء%' OR st.description LIKE 'Cancel of order request %') THEN 'purchase_return' "
        "WHEN LOWER(COALESCE(st.transaction_type, '')) = 'debit' THEN 'payment' "
        "WHEN LOWER(COALESCE(st.transaction_type, '')) = 'credit' AND (%1 IN (SELECT %3 FROM payments pp "
        "WHERE pp.supplier_id = ? AND pp.deleted_at IS NULL AND pp.direction = 'return') "
        "OR st.description LIKE 'استرداد دفعة % — إلغاء طلبية %') THEN 'payment_refund' "
        "WHEN LOWER(COALESCE(st.transaction_type, '')) = 'credit' THEN 'purchase' ELSE 'other' END AS kind "
        "FROM supplier_transactions st WHERE st.deleted_at IS NULL AND st.supplier_id = ? AND st.organization_id = ? "
        "ORDER BY st.created_at ASC")
        .arg(sec(QStringLiteral("st.created_at")), sec(QStringLiteral("rr.created_at")), sec(QStringLiteral("pp.created_at")));

const QString SupplierSellThroughQueries::purchaseGapRequests =
    QStringLiteral(
        "SELECT CASE WHEN LOWER(COALESCE(r.type, '')) = 'return' THEN 'return' ELSE 'purchase' END AS kind, "
        "CAST(COALESCE(r.discount, 0) AS REAL) AS discount, CAST(COALESCE(r.tax, 0) AS REAL) AS tax, "
        "CAST(COALESCE(r.total, 0) AS REAL) AS total, COALESCE(r.created_at, '') AS created_at, %1 AS sec "
        "FROM order_requests r WHERE r.supplier_id = ? AND r.organization_id = ? "
        "AND LOWER(COALESCE(r.type, '')) IN ('purchase', 'return') AND %2 "
        "UNION ALL "
        "SELECT 'void' AS kind, 0 AS discount, 0 AS tax, 0 AS total, COALESCE(r.created_at, '') AS created_at, %1 AS sec "
        "FROM order_requests r WHERE r.supplier_id = ? AND r.organization_id = ? AND r.deleted_at IS NULL "
        "AND LOWER(COALESCE(r.type, '')) = 'purchase' AND NOT (%2)")
        .arg(sec(QStringLiteral("r.created_at")), kLiveRequest);

const QString SupplierSellThroughQueries::productsForSupplier =
    QStringLiteral("SELECT DISTINCT i.organization_product_id AS op_id FROM order_request_items i "
                   "JOIN order_requests r ON r.id = i.order_request_id AND r.deleted_at IS NULL "
                   "WHERE i.deleted_at IS NULL AND COALESCE(i.organization_product_id, '') != '' "
                   "AND r.supplier_id = ? AND r.organization_id = ? AND LOWER(COALESCE(r.type, '')) = 'purchase' AND ") +
    kLiveRequest;

QString SupplierSellThroughQueries::buildEvents(int count)
{
    // The pharmacy is parameter 1 and the ids parameters 2 onwards, each bound once and read by the
    // movements and the request lines alike.
    QStringList numbered;
    numbered.reserve(count);
    for (int i = 0; i < count; ++i)
        numbered << QStringLiteral("?%1").arg(i + 2);
    const QString ids = numbered.join(QLatin1Char(','));
    // The movements and request lines are read through their product index: the pharmacy's index
    // ("+" keeps it out) would walk every movement of the pharmacy for each batch. A movement's real
    // order is joined once per row. Deliveries, refunds and departures are classified in one pass
    // over the movements (one pairing with the request lines), stocktakings netted per count apart;
    // the rows carry only what the replay reads: the time of acquisitions alone (the order keys stay
    // inside), no blank source or batch.
    return QStringLiteral(
               "WITH mv AS (SELECT opt.id AS id, opt.organization_product_id AS op_id, opt.type AS type, "
               "COALESCE(opt.transfer_id, '') AS transfer_id, COALESCE(opt.stocktaking_id, '') AS stocktaking_id, "
               "COALESCE(opt.description, '') AS description, COALESCE(opt.batch_id, '') AS batch_id, "
               "CAST(COALESCE(opt.quantity, 0) AS REAL) AS qty, CAST(COALESCE(opt.cost_price, 0) AS REAL) AS cost, "
               "opt.created_at AS created_at, %1 AS at, "
               "CASE WHEN o.id IS NULL THEN NULL ELSE LOWER(COALESCE(o.type, '')) END AS order_type "
               "FROM organization_product_transactions opt LEFT JOIN orders o ON o.id = substr(opt.description, -36) "
               "AND o.deleted_at IS NULL AND o.organization_id = ?1%2 "
               "WHERE opt.deleted_at IS NULL AND +opt.organization_id = ?1 "
               "AND opt.organization_product_id IN (%3)), "
               "pair AS (SELECT op_id, sec, dir, MIN(tag) AS source, COUNT(DISTINCT tag) AS n FROM ("
               "SELECT i.organization_product_id AS op_id, %4 AS sec, "
               "CASE WHEN LOWER(COALESCE(r.type, '')) = 'return' THEN 'out' ELSE 'in' END AS dir, "
               "CASE WHEN LOWER(COALESCE(r.status, '')) IN ('cancelled', 'rejected') THEN 'void:' || r.id "
               "ELSE COALESCE(r.supplier_id, '') END AS tag "
               "FROM order_request_items i JOIN order_requests r ON r.id = i.order_request_id "
               "WHERE i.deleted_at IS NULL AND r.deleted_at IS NULL AND +r.organization_id = ?1 "
               "AND i.organization_product_id IN (%3) "
               "AND NOT (LOWER(COALESCE(r.type, '')) = 'return' AND EXISTS (SELECT 1 FROM order_requests pr "
               "WHERE pr.id = r.parent_id AND LOWER(COALESCE(pr.status, '')) = 'cancelled'))) "
               "GROUP BY op_id, sec, dir), "
               // The counts read the movements apart, without their orders, in the creation index: it
               // holds the count's id, so that only a count's movements are read from the table.
               "counted AS (SELECT s.organization_product_id AS op_id, s.stocktaking_id AS stocktaking_id, MAX(s.created_at) AS last_at, "
               "SUM(CASE WHEN s.type = 'in' THEN CAST(COALESCE(s.quantity, 0) AS REAL) "
               "WHEN s.type = 'out' THEN -CAST(COALESCE(s.quantity, 0) AS REAL) ELSE 0 END) AS net_qty, "
               "SUM(CASE WHEN s.type = 'in' THEN CAST(COALESCE(s.quantity, 0) AS REAL) * CAST(COALESCE(s.cost_price, 0) AS REAL) "
               "WHEN s.type = 'out' THEN -CAST(COALESCE(s.quantity, 0) AS REAL) * CAST(COALESCE(s.cost_price, 0) AS REAL) ELSE 0 END) AS net_value "
               "FROM organization_product_transactions s INDEXED BY opt_op_created WHERE s.organization_product_id IN (%3) "
               "AND COALESCE(s.stocktaking_id, '') != '' AND s.deleted_at IS NULL AND +s.organization_id = ?1 "
               "GROUP BY s.organization_product_id, s.stocktaking_id), "
               "ev AS ("
               // Intake: deliveries, and sale refunds whose description ends with a real return order.
               // Departures: cancelled purchases, sales, returns to a supplier, anything else.
               "SELECT m.op_id AS op_id, m.at AS at, "
               "CASE WHEN m.type = 'in' AND m.order_type = 'return' THEN 1 WHEN m.type = 'in' THEN 0 ELSE 1 END AS sort_kind, "
               "CASE WHEN m.type = 'in' THEN (CASE WHEN m.order_type = 'return' THEN 'sale_return' ELSE 'acquisition' END) "
               "WHEN m.description LIKE 'Cancel of order request %' THEN 'supplier_return' "
               "WHEN m.order_type IS NOT NULL AND m.order_type != 'return' THEN 'sale' "
               "WHEN p.n = 1 THEN 'supplier_return' ELSE 'other_issue' END AS kind, m.qty AS qty, "
               "CASE WHEN m.type != 'in' OR m.order_type = 'return' THEN NULL WHEN m.cost > 0 THEN m.cost ELSE NULL END AS unit_cost, "
               "CASE WHEN m.type = 'in' THEN (CASE WHEN m.order_type = 'return' THEN '' WHEN p.n = 1 THEN p.source ELSE '' END) "
               "WHEN m.description LIKE 'Cancel of order request %' THEN 'void:' || substr(m.description, 25, 36) "
               "WHEN m.order_type IS NOT NULL AND m.order_type != 'return' THEN '' "
               "WHEN p.n = 1 THEN p.source ELSE '' END AS source, m.id AS opt_id, m.batch_id AS batch_id "
               "FROM mv m LEFT JOIN pair p ON p.op_id = m.op_id AND p.sec = m.at AND p.dir = m.type "
               "WHERE m.type IN ('in', 'out') AND m.transfer_id = '' AND m.stocktaking_id = '' AND m.qty > 0 "
               "UNION ALL "
               // Stocktakings, netted per count: a surplus comes in, a loss goes out.
               "SELECT c.op_id, %5, CASE WHEN c.net_qty > 0 THEN 0 ELSE 1 END, "
               "CASE WHEN c.net_qty > 0 THEN 'acquisition' ELSE 'other_issue' END, ABS(c.net_qty), "
               "CASE WHEN c.net_qty > 0 AND c.net_value > 0 THEN c.net_value / c.net_qty ELSE NULL END, '', "
               "c.stocktaking_id, '' FROM counted c WHERE ABS(c.net_qty) > 0.000001) "
               "SELECT op_id, CASE WHEN kind = 'acquisition' THEN at END AS at, kind, qty, unit_cost, "
               "NULLIF(source, '') AS source, NULLIF(batch_id, '') AS batch_id FROM ev "
               "ORDER BY op_id, ev.at, sort_kind, opt_id")
        .arg(sec(QStringLiteral("opt.created_at")), ReportRowGuards::realOrders(QStringLiteral("o")),
             ids, sec(QStringLiteral("i.created_at")), sec(QStringLiteral("c.last_at")));
}

QVariantList SupplierSellThroughQueries::eventParams(const QString &organizationId, const QStringList &ids)
{
    QVariantList params;
    params.reserve(ids.size() + 1);
    params << organizationId;
    for (const QString &id : ids)
        params << id;
    return params;
}

QString SupplierSellThroughQueries::buildNames(int count)
{
    return QStringLiteral("SELECT op.id AS op_id, COALESCE(p.name, '') AS product_name, COALESCE(p.bar_code, '') AS bar_code "
                          "FROM organization_products op LEFT JOIN products p ON p.id = op.product_id WHERE op.id IN (%1)")
        .arg(marks(count));
}

QString _SupplierSellThroughReportService::_day(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QList<QStringList> _SupplierSellThroughReportService::_batches(const QStringList &ids, int readers)
{
    // As few statements as the limit allows, of sizes as even as can be: the readers run them side by
    // side, so the largest of them sets the time. Three statements on two readers would leave one
    // reading the third alone: four smaller ones end sooner.
    const qsizetype per = SupplierSellThroughQueries::kIdsPerStatement;
    const qsizetype share = std::max(1, readers);
    qsizetype count = (ids.size() + per - 1) / per;
    if (count > 1 && count % share != 0)
        count = std::min<qsizetype>(ids.size(), (count / share + 1) * share);
    QList<QStringList> batches;
    qsizetype start = 0;
    for (qsizetype b = 0; b < count; ++b) {
        const qsizetype size = ids.size() / count + (b < ids.size() % count ? 1 : 0);
        batches << ids.mid(start, size);
        start += size;
    }
    return batches;
}

QHash<QString, SellThroughLine> _SupplierSellThroughReportService::_walk(const SupplierSellThroughContext &context)
{
    return FifoSellThrough::replayRows(context.rows, context.fromDay, context.supplierId, context.toDay);
}

SupplierSellThroughData _SupplierSellThroughReportService::fold(const QHash<QString, SellThroughLine> &lines,
                                                                const QHash<QString, SellThroughProductName> &names)
{
    // Products in id order, so that equal rows keep one order from run to run.
    QStringList ids = lines.keys();
    std::sort(ids.begin(), ids.end());
    QList<SupplierSellThroughRowModel> rows;
    rows.reserve(ids.size());
    for (const QString &id : ids) {
        const SellThroughLine &line = lines[id];
        const SellThroughProductName name = names.value(id);
        SupplierSellThroughRowModel row;
        row.itemName = name.name;
        row.barcode = name.barCode;
        row.bought = line.receivedQty;
        row.sold = line.soldQty;
        row.returnedToSupplier = line.returnedToSupplierQty;
        row.otherOut = line.otherOutQty;
        const double remaining = row.bought - row.sold - row.returnedToSupplier - row.otherOut;
        row.remaining = remaining > FifoSellThrough::kEpsilon ? remaining : 0.0;
        row.boughtValue = line.receivedCost;
        row.soldValue = line.soldCost;
        rows << row;
    }
    SupplierSellThroughData data;
    data.rows = SupplierSellThroughSorts::apply(SupplierSellThroughSort::soldShareLow, rows);
    data.summary = SupplierSellThroughSummaryModel::fromRows(data.rows);
    return data;
}

namespace {

// One part of a load's products: their lines, once replayed, and their names.
struct SellThroughPart {
    QCoro::Task<syncdb::RowGrid> events;
    QCoro::Task<syncdb::Rows> names;
};

SellThroughPart startPart(syncdb::Database &db, const QString &organizationId, const QStringList &batch)
{
    const QVariantList nameParams(batch.begin(), batch.end());
    // A grid of cells: no map per event row.
    return {db.getGrid(SupplierSellThroughQueries::buildEvents(int(batch.size())), SupplierSellThroughQueries::eventParams(organizationId, batch)),
            db.getAll(SupplierSellThroughQueries::buildNames(int(batch.size())), nameParams)};
}

void takeNames(const syncdb::Rows &rows, QHash<QString, SellThroughProductName> &names)
{
    for (const syncdb::Row &row : rows)
        names.insert(RowValues::toText(row.value(QStringLiteral("op_id"))),
                     {RowValues::toText(row.value(QStringLiteral("bar_code"))), RowValues::toText(row.value(QStringLiteral("product_name")))});
}

// The rows of the lines, sorted and settled on a worker (a thousand products take the UI thread
// several frames).
QCoro::Task<SupplierSellThroughData> settledOffThread(bool none, QHash<QString, SellThroughLine> lines, QHash<QString, SellThroughProductName> names,
                                                      const syncdb::Rows &ledgerRows, const syncdb::Rows &requestRows,
                                                      std::optional<QDateTime> fromTime, std::optional<QDateTime> toTime)
{
    std::function<SupplierSellThroughData()> finish = [none, lines = std::move(lines), names = std::move(names), ledgerRows, requestRows,
                                                       fromTime, toTime] {
        const SupplierSellThroughData folded = none ? SupplierSellThroughData::empty : _SupplierSellThroughReportService::fold(lines, names);
        return folded.settled(ledgerRows, fromTime, requestRows, toTime);
    };
    co_return co_await ReportTasks::offThread(std::move(finish));
}

} // namespace

QCoro::Task<SupplierSellThroughData> _SupplierSellThroughReportService::getReport(std::optional<QDate> from, QString supplierId,
                                                                                  std::optional<QDate> to, SupplierSellThroughFirstRows firstRows)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    const QString supplier = supplierId.trimmed();
    if (!organizationId || supplier.isEmpty())
        co_return SupplierSellThroughData::empty;
    syncdb::Database &db = PowerSyncManager::db();
    // The products, the ledger and the requests are read side by side.
    const QVariantList productParams{supplier, *organizationId};
    auto productLoad = db.getAll(SupplierSellThroughQueries::productsForSupplier, productParams);
    const QVariantList ledgerParams{supplier, supplier, supplier, *organizationId};
    auto ledgerLoad = db.getAll(SupplierSellThroughQueries::settlementLedger, ledgerParams);
    const QVariantList requestParams{supplier, *organizationId, supplier, *organizationId};
    auto requestLoad = db.getAll(SupplierSellThroughQueries::purchaseGapRequests, requestParams);
    const syncdb::Rows productRows = co_await std::move(productLoad);

    QStringList ids;
    QSet<QString> seen;
    for (const syncdb::Row &row : productRows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("op_id")));
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    const std::optional<QString> fromDay = from ? std::optional<QString>(_day(*from)) : std::nullopt;
    const std::optional<QString> toDay = to ? std::optional<QString>(_day(*to)) : std::nullopt;
    const std::optional<QDateTime> fromTime = from ? std::optional<QDateTime>(from->startOfDay()) : std::nullopt;
    const std::optional<QDateTime> toTime = to ? std::optional<QDateTime>(to->startOfDay()) : std::nullopt;
    // Every part's statements start at once, the first rows' few products first, so that the readers
    // take them before the long ones; a part's replay starts in the background as soon as its events
    // are in (the parts hold different products), while the later parts are still read.
    const bool early = firstRows && ids.size() > kFirstRowsProducts;
    QList<QStringList> batches = _batches(early ? ids.mid(kFirstRowsProducts) : ids, std::max(1, db.readerCount() - 1));
    if (early)
        batches.prepend(ids.mid(0, kFirstRowsProducts));
    std::vector<SellThroughPart> parts;
    parts.reserve(batches.size());
    for (const QStringList &batch : batches)
        parts.push_back(startPart(db, *organizationId, batch));
    std::vector<QCoro::Task<QHash<QString, SellThroughLine>>> replays;
    replays.reserve(parts.size());
    QHash<QString, SellThroughLine> lines;
    QHash<QString, SellThroughProductName> names;
    std::optional<syncdb::Rows> ledgerRows, requestRows;
    for (size_t i = 0; i < parts.size(); ++i) {
        replays.push_back(FifoSellThrough::replayGridInBackground(co_await std::move(parts[i].events), fromDay, supplier, toDay));
        if (!early || i != 0)
            continue;
        // The first rows with the whole settlement, while the other parts are read.
        ledgerRows = co_await std::move(ledgerLoad);
        requestRows = co_await std::move(requestLoad);
        takeNames(co_await std::move(parts[0].names), names);
        lines.insert(co_await std::move(replays[0]));
        firstRows(co_await settledOffThread(false, lines, names, *ledgerRows, *requestRows, fromTime, toTime));
    }
    if (!ledgerRows) {
        ledgerRows = co_await std::move(ledgerLoad);
        requestRows = co_await std::move(requestLoad);
    }
    for (size_t i = early ? 1 : 0; i < parts.size(); ++i) {
        takeNames(co_await std::move(parts[i].names), names);
        lines.insert(co_await std::move(replays[i]));
    }
    co_return co_await settledOffThread(ids.isEmpty(), std::move(lines), std::move(names), *ledgerRows, *requestRows, fromTime, toTime);
}

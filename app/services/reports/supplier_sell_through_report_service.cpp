#include "services/reports/supplier_sell_through_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>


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
    QStringLiteral("SELECT DISTINCT i.organization_product_id AS op_id, COALESCE(p.name, '') AS product_name, "
                   "COALESCE(p.bar_code, '') AS bar_code FROM order_request_items i "
                   "JOIN order_requests r ON r.id = i.order_request_id AND r.deleted_at IS NULL "
                   "LEFT JOIN organization_products op ON op.id = i.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
                   "WHERE i.deleted_at IS NULL AND COALESCE(i.organization_product_id, '') != '' "
                   "AND r.supplier_id = ? AND r.organization_id = ? AND LOWER(COALESCE(r.type, '')) = 'purchase' AND ") +
    kLiveRequest;

namespace {

// The pharmacy is parameter 1 and the ids parameters 2 onwards, each bound once.
QString numberedIds(int count)
{
    QStringList numbered;
    numbered.reserve(count);
    for (int i = 0; i < count; ++i)
        numbered << QStringLiteral("?%1").arg(i + 2);
    return numbered.join(QLatin1Char(','));
}

} // namespace

QString SupplierSellThroughQueries::buildEvents(int count)
{
    // One statement a part, so that the parts started at once spread over the readers. The movements
    // are read in the product and creation index with no sort: the replay orders and classifies each
    // product's events on its worker, so that a reader only walks the movements and finds each one's
    // real order (only its return test is read). A cancellation's source is cut from its description
    // here, where LIKE decides what is one. The request lines come grouped by second and
    // direction; the counts, netted, read apart from the orders in the creation index, which holds the
    // count's id, so that only a count's movements are read from the table.
    const QString ids = numberedIds(count);
    return QStringLiteral(
               "SELECT 0 AS part, opt.organization_product_id AS op_id, opt.type AS type, CAST(COALESCE(opt.quantity, 0) AS REAL) AS qty, "
               "CAST(COALESCE(opt.cost_price, 0) AS REAL) AS cost, opt.created_at AS created_at, "
               "CASE WHEN o.id IS NULL THEN NULL WHEN LOWER(COALESCE(o.type, '')) = 'return' THEN 1 ELSE 0 END AS order_kind, "
               "opt.id AS id, opt.batch_id AS batch_id, "
               "CASE WHEN opt.description LIKE 'Cancel of order request %' THEN 'void:' || substr(opt.description, 25, 36) END AS void_source "
               "FROM organization_product_transactions opt INDEXED BY opt_op_created LEFT JOIN orders o "
               "ON o.id = substr(opt.description, -36) AND o.deleted_at IS NULL AND o.organization_id = ?1%1"
               "WHERE opt.organization_product_id IN (%2) AND opt.deleted_at IS NULL AND +opt.organization_id = ?1 "
               "AND opt.type IN ('in', 'out') AND COALESCE(opt.transfer_id, '') = '' AND COALESCE(opt.stocktaking_id, '') = '' "
               "AND CAST(COALESCE(opt.quantity, 0) AS REAL) > 0 "
               "UNION ALL "
               // The returns of a cancelled purchase pair with nothing.
               "SELECT 1, op_id, dir, NULL, NULL, sec, COUNT(DISTINCT tag), NULL, MIN(tag), NULL FROM ("
               "SELECT i.organization_product_id AS op_id, %3 AS sec, "
               "CASE WHEN LOWER(COALESCE(r.type, '')) = 'return' THEN 'out' ELSE 'in' END AS dir, "
               "CASE WHEN LOWER(COALESCE(r.status, '')) IN ('cancelled', 'rejected') THEN 'void:' || r.id "
               "ELSE COALESCE(r.supplier_id, '') END AS tag "
               "FROM order_request_items i JOIN order_requests r ON r.id = i.order_request_id "
               "WHERE i.deleted_at IS NULL AND r.deleted_at IS NULL AND +r.organization_id = ?1 "
               "AND i.organization_product_id IN (%2) "
               "AND NOT (LOWER(COALESCE(r.type, '')) = 'return' AND EXISTS (SELECT 1 FROM order_requests pr "
               "WHERE pr.id = r.parent_id AND LOWER(COALESCE(pr.status, '')) = 'cancelled'))) "
               "GROUP BY op_id, sec, dir "
               "UNION ALL "
               "SELECT 2, op_id, CASE WHEN net_qty > 0 THEN 'acquisition' ELSE 'other_issue' END, ABS(net_qty), "
               "CASE WHEN net_qty > 0 AND net_value > 0 THEN net_value / net_qty ELSE NULL END, %4, "
               "CASE WHEN net_qty > 0 THEN 0 ELSE 1 END, stocktaking_id, NULL, NULL FROM ("
               "SELECT s.organization_product_id AS op_id, s.stocktaking_id AS stocktaking_id, MAX(s.created_at) AS last_at, "
               "SUM(CASE WHEN s.type = 'in' THEN CAST(COALESCE(s.quantity, 0) AS REAL) "
               "WHEN s.type = 'out' THEN -CAST(COALESCE(s.quantity, 0) AS REAL) ELSE 0 END) AS net_qty, "
               "SUM(CASE WHEN s.type = 'in' THEN CAST(COALESCE(s.quantity, 0) AS REAL) * CAST(COALESCE(s.cost_price, 0) AS REAL) "
               "WHEN s.type = 'out' THEN -CAST(COALESCE(s.quantity, 0) AS REAL) * CAST(COALESCE(s.cost_price, 0) AS REAL) ELSE 0 END) AS net_value "
               "FROM organization_product_transactions s INDEXED BY opt_op_created WHERE s.organization_product_id IN (%2) "
               "AND COALESCE(s.stocktaking_id, '') != '' AND s.deleted_at IS NULL AND +s.organization_id = ?1 "
               "GROUP BY s.organization_product_id, s.stocktaking_id) WHERE ABS(net_qty) > 0.000001")
        .arg(ReportRowGuards::realOrders(QStringLiteral("o")), ids, sec(QStringLiteral("i.created_at")), sec(QStringLiteral("last_at")));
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

namespace {

// The UTF-16 units of a time's first 19 characters: the part of it its second is cut from.
qsizetype secondUnits(const QString &time)
{
    qsizetype units = 0;
    for (int characters = 0; characters < 19 && units < time.size(); ++characters)
        units += (time.at(units).isHighSurrogate() && units + 1 < time.size() && time.at(units + 1).isLowSurrogate()) ? 2 : 1;
    return units;
}

// The second of a time as the statements cut it: its first 19 characters, each "T" a blank.
QString secondOf(const QString &time)
{
    QString second = time.left(secondUnits(time));
    second.replace(QLatin1Char('T'), QLatin1Char(' '));
    return second;
}

// A UTF-16 unit's place in the database's order of texts (the bytes of their UTF-8, that is their
// code points), which UTF-16 keeps but for the characters beyond the first plane.
int storedRank(char16_t u)
{
    return u >= 0xE000 ? u - 0x800 : (u >= 0xD800 ? u + 0x2000 : u);
}

// The first `na` and `nb` units of two texts compared in the database's order, each "T" read as a
// blank when `seconds` is set.
int compareStored(const QString &a, qsizetype na, const QString &b, qsizetype nb, bool seconds)
{
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (seconds) {
            x = x == u'T' ? u' ' : x;
            y = y == u'T' ? u' ' : y;
        }
        if (x != y)
            return storedRank(x) < storedRank(y) ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// An event with what orders it among its product's: the time its second is cut from (the second
// itself for a count), the intake before departures, the movement's id.
struct PlacedEvent {
    QString time;
    qsizetype secondLength = 0;
    int sortKind = 0;
    QString movementId;
    SellThroughEvent event;
};

bool placedBefore(const PlacedEvent &a, const PlacedEvent &b)
{
    const int bySecond = compareStored(a.time, a.secondLength, b.time, b.secondLength, true);
    if (bySecond != 0)
        return bySecond < 0;
    if (a.sortKind != b.sortKind)
        return a.sortKind < b.sortKind;
    return compareStored(a.movementId, a.movementId.size(), b.movementId, b.movementId.size(), false) < 0;
}

// The request lines of a product in one second and direction.
struct PairKey {
    QString product;
    QString second;
    QString direction;
    bool operator==(const PairKey &o) const { return product == o.product && second == o.second && direction == o.direction; }
};

size_t qHash(const PairKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.product, key.second, key.direction);
}

struct Pairing {
    QString source;
    qint64 tags = 0;
};

// A movement's event: the kind, source and cost its type, its real order, its cancellation and its
// request lines (asked for only where they count) give it.
template <typename PairingOf>
SellThroughEvent movementEvent(bool intake, const QVariant &orderKind, const QVariant &voidSource, double qty, double cost,
                               const PairingOf &pairing)
{
    const bool hasOrder = !RowValues::isNull(orderKind);
    const bool refund = hasOrder && RowValues::toInt(orderKind) == 1;
    SellThroughEvent e;
    e.quantity = qty;
    if (intake && refund) {
        e.kind = SellThroughKind::saleReturn;
    } else if (intake) {
        e.kind = SellThroughKind::acquisition;
        if (cost > 0)
            e.unitCost = cost;
        const Pairing *lines = pairing();
        if (lines && lines->tags == 1)
            e.source = lines->source;
    } else if (voidSource.isValid()) {
        e.kind = SellThroughKind::supplierReturn;
        e.source = RowValues::toText(voidSource);
    } else if (hasOrder && !refund) {
        e.kind = SellThroughKind::sale;
    } else if (const Pairing *lines = pairing(); lines && lines->tags == 1) {
        e.kind = SellThroughKind::supplierReturn;
        e.source = lines->source;
    } else {
        e.kind = SellThroughKind::otherIssue;
    }
    return e;
}

} // namespace

QHash<QString, QList<SellThroughEvent>> _SupplierSellThroughReportService::_events(const syncdb::RowGrid &rows)
{
    const int part = rows.column(QStringLiteral("part")), product = rows.column(QStringLiteral("op_id")),
              type = rows.column(QStringLiteral("type")), qty = rows.column(QStringLiteral("qty")), cost = rows.column(QStringLiteral("cost")),
              created = rows.column(QStringLiteral("created_at")), orderKind = rows.column(QStringLiteral("order_kind")),
              id = rows.column(QStringLiteral("id")), batch = rows.column(QStringLiteral("batch_id")), voidSource = rows.column(QStringLiteral("void_source"));
    enum Part { movementRow = 0, pairRow = 1, countRow = 2 };
    // The request lines first: the movements look them up.
    QHash<PairKey, Pairing> pairings;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        if (RowValues::toInt(rows.at(r, part)) == pairRow)
            pairings.insert({RowValues::toText(rows.at(r, product)), RowValues::toText(rows.at(r, created)), RowValues::toText(rows.at(r, type))},
                            {RowValues::toText(rows.at(r, batch)), RowValues::toInt(rows.at(r, orderKind))});
    QHash<QString, std::vector<PlacedEvent>> byProduct;
    std::vector<PlacedEvent> *events = nullptr;
    QString last;
    const QString in = QStringLiteral("in");
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const qint64 kindOfRow = RowValues::toInt(rows.at(r, part));
        const double quantity = RowValues::toDouble(rows.at(r, qty));
        const QString opId = RowValues::toText(rows.at(r, product));
        if (kindOfRow == pairRow || !(quantity > FifoSellThrough::kEpsilon) || opId.isEmpty())
            continue;
        PlacedEvent placed;
        placed.event.quantity = quantity;
        if (kindOfRow == countRow) {
            // A count stands by its id where a movement stands by its own.
            placed.time = RowValues::toText(rows.at(r, created));
            placed.secondLength = placed.time.size();
            placed.sortKind = int(RowValues::toInt(rows.at(r, orderKind)));
            placed.movementId = RowValues::toText(rows.at(r, id));
            placed.event.kind = RowValues::toText(rows.at(r, type)) == QLatin1String("acquisition") ? SellThroughKind::acquisition
                                                                                                   : SellThroughKind::otherIssue;
            const std::optional<double> unitCost = RowValues::toOptionalDouble(rows.at(r, cost));
            if (unitCost && *unitCost > 0)
                placed.event.unitCost = unitCost;
        } else {
            const QString direction = RowValues::toText(rows.at(r, type));
            const bool intake = direction == in;
            const bool refund = !RowValues::isNull(rows.at(r, orderKind)) && RowValues::toInt(rows.at(r, orderKind)) == 1;
            placed.time = RowValues::toText(rows.at(r, created));
            placed.secondLength = secondUnits(placed.time);
            placed.sortKind = intake && !refund ? 0 : 1;
            placed.movementId = RowValues::toText(rows.at(r, id));
            const auto pairing = [&pairings, &opId, &placed, &direction]() -> const Pairing * {
                const auto found = pairings.constFind({opId, secondOf(placed.time), direction});
                return found == pairings.constEnd() ? nullptr : &*found;
            };
            placed.event = movementEvent(intake, rows.at(r, orderKind), rows.at(r, voidSource), quantity, RowValues::toDouble(rows.at(r, cost)),
                                         pairing);
            placed.event.batchId = RowValues::toText(rows.at(r, batch));
        }
        if (placed.event.kind == SellThroughKind::acquisition)
            placed.event.at = kindOfRow == countRow ? placed.time : secondOf(placed.time);
        // Rows come in runs of one product: the run's list is found once.
        if (!events || opId != last) {
            events = &byProduct[opId];
            last = opId;
        }
        events->push_back(std::move(placed));
    }
    QHash<QString, QList<SellThroughEvent>> ordered;
    ordered.reserve(byProduct.size());
    for (auto it = byProduct.begin(); it != byProduct.end(); ++it) {
        std::vector<PlacedEvent> &list = it.value();
        std::sort(list.begin(), list.end(), placedBefore);
        QList<SellThroughEvent> &out = ordered[it.key()];
        out.reserve(qsizetype(list.size()));
        for (PlacedEvent &placed : list)
            out.append(std::move(placed.event));
    }
    return ordered;
}

QHash<QString, SellThroughLine> _SupplierSellThroughReportService::_replayPart(const syncdb::RowGrid &rows,
                                                                               const std::optional<QString> &fromDay,
                                                                               const QString &supplierId, const std::optional<QString> &toDay)
{
    const QHash<QString, QList<SellThroughEvent>> events = _events(rows);
    QHash<QString, SellThroughLine> lines;
    for (auto it = events.cbegin(); it != events.cend(); ++it) {
        const SellThroughLine line = FifoSellThrough::replay(it.value(), fromDay, supplierId, toDay);
        if (line.receivedQty > FifoSellThrough::kEpsilon)
            lines.insert(it.key(), line);
    }
    return lines;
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

// The replay of a part's rows on a worker, which also lets go of them.
QCoro::Task<QHash<QString, SellThroughLine>> replayInBackground(syncdb::RowGrid rows, std::optional<QString> fromDay, QString supplierId,
                                                                std::optional<QString> toDay)
{
    std::function<QHash<QString, SellThroughLine>()> replay = [rows = std::move(rows), fromDay = std::move(fromDay),
                                                               supplierId = std::move(supplierId), toDay = std::move(toDay)]() mutable {
        QHash<QString, SellThroughLine> lines = _SupplierSellThroughReportService::_replayPart(rows, fromDay, supplierId, toDay);
        rows = {};
        return lines;
    };
    co_return co_await ReportTasks::offThread(std::move(replay));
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
    // All three are in before the parts start: a reader is chosen by the reads it has in hand, so
    // that the parts, started on idle readers, alternate between them.
    const syncdb::Rows productRows = co_await std::move(productLoad);
    const syncdb::Rows ledgerRows = co_await std::move(ledgerLoad);
    const syncdb::Rows requestRows = co_await std::move(requestLoad);

    QStringList ids;
    QHash<QString, SellThroughProductName> names;
    for (const syncdb::Row &row : productRows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("op_id")));
        if (!id.isEmpty() && !names.contains(id)) {
            names.insert(id, {RowValues::toText(row.value(QStringLiteral("bar_code"))), RowValues::toText(row.value(QStringLiteral("product_name")))});
            ids << id;
        }
    }
    const std::optional<QString> fromDay = from ? std::optional<QString>(_day(*from)) : std::nullopt;
    const std::optional<QString> toDay = to ? std::optional<QString>(_day(*to)) : std::nullopt;
    const std::optional<QDateTime> fromTime = from ? std::optional<QDateTime>(from->startOfDay()) : std::nullopt;
    const std::optional<QDateTime> toTime = to ? std::optional<QDateTime>(to->startOfDay()) : std::nullopt;
    // Every part's statement starts at once, the first rows' few products first, so that the readers
    // take them before the long ones: one statement a part, so that the parts alternate between the
    // readers. A part's replay starts in the background as soon as its rows are in (the parts hold
    // different products), while the later parts are still read.
    const bool early = firstRows && ids.size() > kFirstRowsProducts;
    QList<QStringList> batches = _batches(early ? ids.mid(kFirstRowsProducts) : ids, std::max(1, db.readerCount() - 1));
    if (early)
        batches.prepend(ids.mid(0, kFirstRowsProducts));
    std::vector<QCoro::Task<syncdb::RowGrid>> parts;
    parts.reserve(batches.size());
    for (const QStringList &batch : batches)
        parts.push_back(db.getGrid(SupplierSellThroughQueries::buildEvents(int(batch.size())), SupplierSellThroughQueries::eventParams(*organizationId, batch)));
    std::vector<QCoro::Task<QHash<QString, SellThroughLine>>> replays;
    replays.reserve(parts.size());
    QHash<QString, SellThroughLine> lines;
    for (size_t i = 0; i < parts.size(); ++i) {
        replays.push_back(replayInBackground(co_await std::move(parts[i]), fromDay, supplier, toDay));
        if (!early || i != 0)
            continue;
        // The first rows with the whole settlement, while the other parts are read.
        lines.insert(co_await std::move(replays[0]));
        firstRows(co_await settledOffThread(false, lines, names, ledgerRows, requestRows, fromTime, toTime));
    }
    for (size_t i = early ? 1 : 0; i < parts.size(); ++i)
        lines.insert(co_await std::move(replays[i]));
    co_return co_await settledOffThread(ids.isEmpty(), std::move(lines), std::move(names), ledgerRows, requestRows, fromTime, toTime);
}

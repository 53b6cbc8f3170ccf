#include "services/fifo_cogs_service/fifo_cogs_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <vector>

namespace {
const QString kTail = QStringLiteral("SUBSTR(COALESCE(opt.description, ''), -36)");
// The pharmacy's movements of the products that follow. The pharmacy is compared without its index
// (unary +): that index holds every movement of the pharmacy, the product's holds only the product's.
const QString kProductFilter = QStringLiteral(" AND +opt.organization_id = ? AND opt.organization_product_id");

// The event rows in no particular order, with the stored time of each (stamp) in place of its time to
// the second, the kind as a number (0 an intake, 1 a sale return, 2 a departure) and no reference as
// NULL (thousands of rows without one read no text): one pass over the plain movements, each meeting
// the real order its description's tail names (if any) once, then the stocktakings netted per product
// (at the last movement's time). Both walk the products' movements in opt_op_created, which holds every
// column they read: no movement's row is read. The product's id (op_id) leads each row unless the
// filter names one product (oneProduct): a long history's rows are then read without it. Parameters:
// the pharmacy (of the real orders), then the filter's twice.
QString unorderedStockEvents(const QString &filter, bool oneProduct = false)
{
    const QString product = oneProduct ? QString() : QStringLiteral("opt.organization_product_id AS op_id, ");
    const QString qty = QStringLiteral("COALESCE(CAST(opt.quantity AS REAL), 0)");
    // A live real sale return of the pharmacy named by the tail.
    const QString saleReturn = QStringLiteral("(ro.id IS NOT NULL AND LOWER(COALESCE(ro.type, '')) = 'return')");
    return QStringLiteral(
               "SELECT %6opt.created_at AS stamp, "
               "CASE WHEN opt.type = 'out' THEN 2 WHEN %5 THEN 1 ELSE 0 END AS kind, %1 AS qty, "
               "CASE WHEN opt.type = 'in' AND NOT %5 AND COALESCE(CAST(opt.cost_price AS REAL), 0) > 0 "
               "THEN CAST(opt.cost_price AS REAL) ELSE NULL END AS unit_cost, "
               "CASE WHEN opt.type = 'in' THEN (CASE WHEN %5 THEN %4 END) "
               "WHEN ro.id IS NOT NULL AND LOWER(COALESCE(ro.type, '')) != 'return' THEN ro.id END AS ref "
               "FROM organization_product_transactions opt INDEXED BY opt_op_created "
               "LEFT JOIN orders ro ON ro.id = %4 AND ro.deleted_at IS NULL AND ro.organization_id = ?%3"
               "WHERE opt.type IN ('in', 'out') AND opt.deleted_at IS NULL AND opt.transfer_id IS NULL "
               "AND opt.stocktaking_id IS NULL AND %1 > 0%2 "
               "UNION ALL "
               "SELECT %7stamp, CASE WHEN net_qty > 0 THEN 0 ELSE 2 END, ABS(net_qty), "
               "CASE WHEN net_qty > 0 AND net_value > 0 THEN net_value / net_qty ELSE NULL END, NULL FROM ("
               "SELECT opt.organization_product_id AS op_id, MAX(opt.created_at) AS stamp, "
               "SUM(CASE WHEN opt.type = 'in' THEN 1 ELSE -1 END * %1) AS net_qty, "
               "SUM(CASE WHEN opt.type = 'in' THEN 1 ELSE -1 END * %1 * COALESCE(CAST(opt.cost_price AS REAL), 0)) AS net_value "
               "FROM organization_product_transactions opt INDEXED BY opt_op_created "
               "WHERE opt.deleted_at IS NULL AND opt.stocktaking_id IS NOT NULL%2 "
               "GROUP BY opt.organization_product_id, opt.stocktaking_id) jard WHERE ABS(net_qty) > 0.000001")
        .arg(qty, filter, ReportRowGuards::realOrders(QStringLiteral("ro")), kTail, saleReturn, product,
             oneProduct ? QString() : QStringLiteral("op_id, "));
}

// The time of a stamp to the second, with a blank between date and time (the event query's at), as a
// key that orders as that text does: its first 19 UTF-16 units with 'T' read as ' ', four to a word,
// then the length. Comparing a few words instead of texts keeps the sort of a long history cheap, and
// no text is made per row.
struct SecondKey {
    static constexpr int kUnits = 19;
    std::array<quint64, 5> words{};
    int length = 0;

    explicit SecondKey(const QVariant &stamp)
    {
        // A stored text is read in place; anything else as its text.
        const QString other = stamp.typeId() == QMetaType::QString ? QString() : RowValues::toText(stamp);
        const QString &text = stamp.typeId() == QMetaType::QString ? *static_cast<const QString *>(stamp.constData()) : other;
        length = int(std::min<qsizetype>(text.size(), kUnits));
        for (int i = 0; i < length; ++i) {
            const char16_t unit = text.at(i).unicode() == u'T' ? u' ' : text.at(i).unicode();
            words[size_t(i / 4)] |= quint64(unit) << (16 * (3 - i % 4));
        }
    }
    bool operator<(const SecondKey &other) const
    {
        return words != other.words ? words < other.words : length < other.length;
    }
    bool operator==(const SecondKey &other) const = default;
};
} // namespace

QString FifoCogsQueries::buildStockEvents(const QString &filter)
{
    return QStringLiteral("SELECT op_id, REPLACE(SUBSTR(COALESCE(stamp, ''), 1, 19), 'T', ' ') AS at, "
                          "CASE WHEN kind = 0 THEN 0 ELSE 1 END AS sort_kind, "
                          "CASE kind WHEN 0 THEN 'acquisition' WHEN 1 THEN 'sale_return' ELSE 'issue' END AS kind, qty, unit_cost, "
                          "COALESCE(ref, '') AS ref FROM (") +
           unorderedStockEvents(filter) + QStringLiteral(") ORDER BY op_id, at, sort_kind");
}

std::optional<StockEvent> FifoCogsService::_toEvent(const QVariantMap &row)
{
    const QString kind = row.value(QStringLiteral("kind")).toString();
    const std::optional<StockEventKind> of = kind == QLatin1String("acquisition")   ? std::optional(StockEventKind::acquisition)
                                             : kind == QLatin1String("sale_return") ? std::optional(StockEventKind::saleReturn)
                                             : kind == QLatin1String("issue")       ? std::optional(StockEventKind::issue)
                                                                                    : std::nullopt;
    if (!of)
        return std::nullopt;
    return _eventOf(*of, row.value(QStringLiteral("qty")), row.value(QStringLiteral("unit_cost")), row.value(QStringLiteral("ref")));
}

std::optional<StockEvent> FifoCogsService::_eventOf(StockEventKind kind, const QVariant &qtyValue, const QVariant &cost,
                                                    const QVariant &ref)
{
    const double qty = RowValues::toDouble(qtyValue);
    if (!(qty > 0))
        return std::nullopt;
    switch (kind) {
    case StockEventKind::acquisition:
        return StockEvent::acquisition(cost.isNull() ? std::nullopt : std::optional<double>(RowValues::toDouble(cost)), qty);
    case StockEventKind::saleReturn:
        return StockEvent::saleReturn(ref.toString(), qty);
    case StockEventKind::issue:
        return StockEvent::issue(ref.toString(), qty);
    }
    return std::nullopt;
}

QVariantList FifoCogsService::_eventParams(const QString &organizationId, const QVariantList &filterParams)
{
    QVariantList params{organizationId};
    for (int i = 0; i < 2; ++i) {
        params.append(organizationId);
        params.append(filterParams);
    }
    return params;
}

FifoCogsService::Replays FifoCogsService::_replayAll(const QHash<QString, QList<StockEvent>> &byProduct)
{
    Replays out;
    out.reserve(byProduct.size());
    for (auto it = byProduct.cbegin(); it != byProduct.cend(); ++it)
        out.insert(it.key(), FifoCogs::replay(it.value()));
    return out;
}

QHash<QString, QList<StockEvent>> FifoCogsService::_orderedEvents(const syncdb::RowGrid &grid, const QString &product)
{
    const int opColumn = grid.column(QStringLiteral("op_id")), stampColumn = grid.column(QStringLiteral("stamp")),
              kindColumn = grid.column(QStringLiteral("kind")),
              qtyColumn = grid.column(QStringLiteral("qty")), costColumn = grid.column(QStringLiteral("unit_cost")),
              refColumn = grid.column(QStringLiteral("ref"));
    // Each product's rows in the statement's order: by time to the second, intakes before sale
    // returns and departures of the same second; rows equal in both keep the order they were read in.
    static constexpr StockEventKind kKinds[] = {StockEventKind::acquisition, StockEventKind::saleReturn, StockEventKind::issue};
    struct Keyed {
        SecondKey at;
        int kind;
        qsizetype row;
    };
    QHash<QString, QList<Keyed>> rowsOf;
    // Rows of one product mostly follow each other: the list of the last one is kept at hand.
    QString lastOpId;
    QList<Keyed> *last = nullptr;
    for (qsizetype row = 0; row < grid.rowCount(); ++row) {
        const QString opId = opColumn < 0 ? product : RowValues::toText(grid.at(row, opColumn));
        if (opId.isEmpty())
            continue;
        if (!last || opId != lastOpId) {
            lastOpId = opId;
            last = &rowsOf[opId];
        }
        last->append(Keyed{SecondKey(grid.at(row, stampColumn)), grid.at(row, kindColumn).toInt(), row});
    }
    QHash<QString, QList<StockEvent>> out;
    out.reserve(rowsOf.size());
    for (auto it = rowsOf.begin(); it != rowsOf.end(); ++it) {
        QList<Keyed> &rows = it.value();
        std::stable_sort(rows.begin(), rows.end(), [](const Keyed &a, const Keyed &b) {
            return a.at == b.at ? (a.kind == 0) > (b.kind == 0) : a.at < b.at;
        });
        QList<StockEvent> &events = out[it.key()];
        events.reserve(rows.size());
        for (const Keyed &keyed : std::as_const(rows))
            if (keyed.kind >= 0 && keyed.kind <= 2)
                if (std::optional<StockEvent> event = _eventOf(kKinds[keyed.kind], grid.at(keyed.row, qtyColumn),
                                                               grid.at(keyed.row, costColumn), grid.at(keyed.row, refColumn)))
                    events.append(*event);
    }
    return out;
}

QCoro::Task<std::optional<double>> FifoCogsService::quoteUnitCost(QString organizationProductId)
{
    if (organizationProductId.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return std::nullopt;
    const QVariantList params = _eventParams(*organizationId, QVariantList{organizationProductId});
    // A read beside any write under way, on the lookup reader (the cost of one product). A long
    // history is thousands of rows: they are read as one grid, and put in the statement's order here.
    const syncdb::RowGrid grid = co_await PowerSyncManager::db().getGrid(unorderedStockEvents(kProductFilter + QStringLiteral(" = ?"), true),
                                                                        params, syncdb::ReadLane::lookup);
    const IssueCost next = FifoCogs::quoteNext(_orderedEvents(grid, organizationProductId).value(organizationProductId));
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
    return _replayAll(byProduct);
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
    // Products replay independently: a few statements of a share of them each, all started at once,
    // run side by side on the readers.
    const qsizetype size = std::min(kReplayBatch, (ids.size() + kReplayStatements - 1) / kReplayStatements);
    std::vector<QCoro::Task<Replays>> batches;
    for (qsizetype start = 0; start < ids.size(); start += size)
        batches.push_back(_replayBatch(*organizationId, ids.mid(start, size)));
    Replays out;
    // Each product's events are its own: the batches' maps never share a key.
    for (QCoro::Task<Replays> &batch : batches)
        out.insert(co_await std::move(batch));
    co_return out;
}

QCoro::Task<FifoCogsService::Replays> FifoCogsService::_replayBatch(QString organizationId, QStringList ids)
{
    const QString sql = unorderedStockEvents(kProductFilter + QStringLiteral(" IN (") +
                                             QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
    syncdb::RowGrid grid = co_await PowerSyncManager::db().getGrid(sql, _eventParams(organizationId, QVariantList(ids.cbegin(), ids.cend())));
    // Long histories are tens of thousands of rows: ordered, replayed and freed on a worker thread,
    // not between two frames of the UI thread.
    QFuture<Replays> replaying = QtConcurrent::run([grid = std::move(grid)]() mutable {
        Replays replays = _replayAll(_orderedEvents(grid));
        grid = syncdb::RowGrid();
        return replays;
    });
    co_return co_await replaying;
}

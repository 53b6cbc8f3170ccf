/*
 * Traces each product's units from the delivery they came in with to the sale, supplier return or
 * other departure that used them, then sums this for one supplier's deliveries. Rows, from maps or
 * a grid, are read into events and grouped by product; each group is replayed in row order through
 * a first-in first-out queue. Departures without stock wait for a later delivery, and sale returns
 * undo the newest sales. The day range picks which deliveries are summed, not which events are
 * replayed, so rows must include history outside the range and arrive in the order they took
 * effect.
 */
#include "core/utils/fifo_sell_through.h"

#include "core/utils/row_values.h"

#include <syncdb/connection.h>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double eps = FifoSellThrough::kEpsilon;

// One acquisition and the running account of where its units went. What is neither sold, returned
// nor otherwise out is still in stock, or back in it after a sale return.
struct _Delivery {
    QString source;
    QString batchId;
    std::optional<double> unitCost;
    QString at;
    double received = 0;
    double sold = 0;
    double soldCost = 0;
    double returnedToSupplier = 0;
    double otherOut = 0;
};

// Part of a delivery, either in stock or sold. The pointer is not owning: Replay holds each
// delivery through a unique_ptr, so its address stays the same while the vectors grow.
struct _Slice {
    _Delivery *delivery;
    double quantity;
};

// The uncovered rest of a departure. Kind and source are kept because the delivery that later
// covers it must be credited as if it had been there in time.
struct _Waiting {
    SellThroughKind kind;
    QString source;
    double quantity;
};

void creditDelivery(_Delivery &d, double q, SellThroughKind kind, const QString &source)
{
    switch (kind) {
    case SellThroughKind::sale:
        d.sold += q;
        if (d.unitCost)
            d.soldCost += q * *d.unitCost;
        break;
    case SellThroughKind::supplierReturn:
        // A supplier return may have to draw on another supplier's goods. Those units count there
        // as otherOut, so no supplier is shown a return that was made to someone else.
        if (source == d.source)
            d.returnedToSupplier += q;
        else
            d.otherOut += q;
        break;
    case SellThroughKind::otherIssue:
        d.otherOut += q;
        break;
    case SellThroughKind::acquisition:
    case SellThroughKind::saleReturn:
        break;
    }
}

struct Replay {
    std::vector<std::unique_ptr<_Delivery>> deliveries; // listed deliveries (credited to suppliers)
    std::vector<std::unique_ptr<_Delivery>> orphans;    // returned goods without origin
    std::deque<_Slice> queue;
    std::vector<_Slice> salesHistory;
    std::deque<_Waiting> waiting;

    // Takes up to the wanted quantity from the slices that pass the test, oldest first, and
    // returns what could not be covered. Slices that fail the test keep their place in the queue.
    double takeWhere(double wanted, SellThroughKind kind, const QString &source,
                     const std::function<bool(const _Delivery &)> &test)
    {
        for (auto it = queue.begin(); it != queue.end() && wanted > eps;) {
            if (!test(*it->delivery)) {
                ++it;
                continue;
            }
            const double t = std::min(wanted, it->quantity);
            creditDelivery(*it->delivery, t, kind, source);
            // Other departures stay out of this history, so a sale return can never bring back
            // units that went to a supplier or were written out.
            if (kind == SellThroughKind::sale)
                salesHistory.push_back({it->delivery, t});
            it->quantity -= t;
            wanted -= t;
            // Erasing from a deque invalidates its iterators, so the loop must go on from the one
            // erase returns.
            if (it->quantity <= eps)
                it = queue.erase(it);
            else
                ++it;
        }
        return wanted;
    }

    // Narrows from the best match to any stock: same batch and supplier, same batch, same
    // supplier, then the oldest of what is left. A return of 10 to S from batch B might take 4
    // from S's B, 3 from another supplier's B, 2 from S's other batches and 1 from the front of
    // the queue.
    double consume(double q, SellThroughKind kind, const QString &source, const std::optional<QString> &preferred,
                   const QString &batch)
    {
        if (!batch.isEmpty() && preferred)
            q = takeWhere(q, kind, source, [&](const _Delivery &d) { return d.batchId == batch && d.source == *preferred; });
        if (q > eps && !batch.isEmpty())
            q = takeWhere(q, kind, source, [&](const _Delivery &d) { return d.batchId == batch; });
        if (q > eps && preferred)
            q = takeWhere(q, kind, source, [&](const _Delivery &d) { return d.source == *preferred; });
        if (q > eps)
            q = takeWhere(q, kind, source, [](const _Delivery &) { return true; });
        return q;
    }

    void acquire(const SellThroughEvent &e)
    {
        auto owned = std::make_unique<_Delivery>();
        owned->source = e.source;
        owned->batchId = e.batchId;
        owned->unitCost = e.unitCost;
        owned->at = e.at;
        owned->received = e.quantity;
        _Delivery *d = owned.get();
        deliveries.push_back(std::move(owned));
        double q = e.quantity;
        // Waiting departures are served in the order they arose, without looking at batch or
        // preferred supplier. If 3 sold units are waiting, a delivery of 10 starts with 3 sold and
        // queues 7.
        while (q > eps && !waiting.empty()) {
            _Waiting &w = waiting.front();
            const double t = std::min(q, w.quantity);
            creditDelivery(*d, t, w.kind, w.source);
            if (w.kind == SellThroughKind::sale)
                salesHistory.push_back({d, t});
            w.quantity -= t;
            if (w.quantity <= eps)
                waiting.pop_front();
            q -= t;
        }
        if (q > eps)
            queue.push_back({d, q});
    }

    // Undoes the newest sales on the deliveries they were charged to. With 2 sold from A and then
    // 3 from B, a return of 4 leaves A with 1 sold and B with 0.
    void saleReturn(double q)
    {
        std::vector<_Slice> restored; // most recently sold first
        while (q > eps && !salesHistory.empty()) {
            _Slice &slice = salesHistory.back();
            const double t = std::min(q, slice.quantity);
            slice.delivery->sold -= t;
            // Must mirror the amount creditDelivery added, or soldCost would drift away from sold.
            if (slice.delivery->unitCost)
                slice.delivery->soldCost -= t * *slice.delivery->unitCost;
            restored.push_back({slice.delivery, t});
            slice.quantity -= t;
            if (slice.quantity <= eps)
                salesHistory.pop_back();
            q -= t;
        }
        // Newest sold is pushed first, so the earliest sold ends up in front and is the next to
        // leave again, as it was before the sale.
        for (const _Slice &slice : restored)
            queue.push_front(slice);
        // More came back than was ever sold. The surplus becomes stock that later departures can
        // use, but it stays out of deliveries and so out of every supplier's totals.
        if (q > eps) {
            orphans.push_back(std::make_unique<_Delivery>());
            queue.push_front({orphans.back().get(), q});
        }
    }

    // Whatever stock cannot cover is queued under waitSource, which is empty except for supplier
    // returns.
    void depart(const SellThroughEvent &e, const std::optional<QString> &preferred, const QString &waitSource)
    {
        const double rest = consume(e.quantity, e.kind, e.source, preferred, e.batchId);
        if (rest > eps)
            waiting.push_back({e.kind, waitSource, rest});
    }
};

// The columns an event is read from, in the order of kEventColumns.
enum EventColumn { qtyColumn, kindColumn, atColumn, unitCostColumn, sourceColumn, batchIdColumn, eventColumnCount };
// Must list the names in the same order as EventColumn, since the enum values index this array.
const std::array<QString, eventColumnCount> kEventColumns{QStringLiteral("qty"),       QStringLiteral("kind"),
                                                          QStringLiteral("at"),        QStringLiteral("unit_cost"),
                                                          QStringLiteral("source"),    QStringLiteral("batch_id")};
const QString kOpId = QStringLiteral("op_id");

// Matching is exact and case-sensitive; a row with another kind text yields no event and is
// dropped.
std::optional<SellThroughKind> kindOf(const QString &text)
{
    if (text == QLatin1String("acquisition"))
        return SellThroughKind::acquisition;
    if (text == QLatin1String("sale"))
        return SellThroughKind::sale;
    if (text == QLatin1String("sale_return"))
        return SellThroughKind::saleReturn;
    if (text == QLatin1String("supplier_return"))
        return SellThroughKind::supplierReturn;
    if (text == QLatin1String("other_issue"))
        return SellThroughKind::otherIssue;
    return std::nullopt;
}

// The event of one row: `cell` gives the value of one of its columns.
template <typename Cell>
std::optional<SellThroughEvent> readEvent(const Cell &cell)
{
    const double qty = RowValues::toDouble(cell(qtyColumn));
    const auto kind = kindOf(RowValues::toText(cell(kindColumn)));
    // The negated comparison also turns away a NaN quantity.
    if (!(qty > FifoSellThrough::kEpsilon) || !kind)
        return std::nullopt;
    SellThroughEvent e;
    e.at = RowValues::toText(cell(atColumn));
    e.quantity = qty;
    e.kind = *kind;
    const auto cost = RowValues::toOptionalDouble(cell(unitCostColumn));
    // A cost of zero or less counts as unknown: the units still enter the quantities, but not the
    // costed quantity or the cost sums.
    if (cost && *cost > 0)
        e.unitCost = cost;
    e.source = RowValues::toText(cell(sourceColumn));
    e.batchId = RowValues::toText(cell(batchIdColumn));
    return e;
}

} // namespace

// Looks columns up by name, so a missing key reads as an invalid QVariant rather than failing.
std::optional<SellThroughEvent> SellThroughEvent::fromRow(const QVariantMap &row)
{
    return readEvent([&row](EventColumn column) { return row.value(kEventColumns[column]); });
}

namespace {

// The events of each product in the order of their rows, and the products in the order they first
// appear; `row(i)` gives the product id of row i and its event.
template <typename RowAt>
QHash<QString, SellThroughLine> replayProducts(qsizetype count, const RowAt &row, const std::optional<QString> &fromDay,
                                               const QString &supplierId, const std::optional<QString> &toDay)
{
    QHash<QString, QList<SellThroughEvent>> byProduct;
    QList<QString> order;
    QString last;
    QList<SellThroughEvent> *events = nullptr;
    for (qsizetype i = 0; i < count; ++i) {
        QString opId;
        auto event = row(i, opId);
        if (opId.isEmpty() || !event)
            continue;
        // The rows come grouped by product: the product of the last row is found without a lookup.
        if (!events || opId != last) {
            // Inserting may move the hash's values, so the pointer is taken afresh in this branch,
            // the one place that inserts. Rows that are not grouped by product still land in the
            // right list, at the price of more lookups.
            auto it = byProduct.find(opId);
            if (it == byProduct.end()) {
                it = byProduct.insert(opId, {});
                order.append(opId);
            }
            events = &*it;
            last = opId;
        }
        events->append(std::move(*event));
    }
    QHash<QString, SellThroughLine> lines;
    for (const QString &opId : order) {
        const SellThroughLine line = FifoSellThrough::replay(byProduct.value(opId), fromDay, supplierId, toDay);
        // Products without a matching delivery from the supplier in the range get no entry, so
        // callers must expect missing keys.
        if (line.receivedQty > eps)
            lines.insert(opId, line);
    }
    return lines;
}

} // namespace

// Runs in two steps: every event is replayed first, and the supplier and day filters are applied
// to the finished deliveries afterwards. Filtering events earlier would change which units each
// departure takes.
SellThroughLine FifoSellThrough::replay(const QList<SellThroughEvent> &events, const std::optional<QString> &fromDay,
                                        const QString &supplierId, const std::optional<QString> &toDay)
{
    Replay r;
    for (const SellThroughEvent &e : events) {
        if (!(e.quantity > eps))
            continue;
        switch (e.kind) {
        case SellThroughKind::acquisition:
            r.acquire(e);
            break;
        case SellThroughKind::saleReturn:
            r.saleReturn(e.quantity);
            break;
        case SellThroughKind::supplierReturn:
            // An empty source means no preferred supplier; passing it on as a value would make the
            // replay look for deliveries with an empty source first.
            r.depart(e, e.source.isEmpty() ? std::nullopt : std::optional<QString>(e.source), e.source);
            break;
        case SellThroughKind::sale:
        case SellThroughKind::otherIssue:
            r.depart(e, std::nullopt, QString());
            break;
        }
    }

    SellThroughLine line;
    if (supplierId.isEmpty())
        return line;
    for (const auto &owned : r.deliveries) {
        const _Delivery &d = *owned;
        if (d.source != supplierId)
            continue;
        // The first ten characters are the day when the time is written as yyyy-MM-dd..., and such
        // texts sort like dates. Both bounds are inclusive. Sales after toDay still count for a
        // delivery that arrived within the range.
        const QString day = d.at.left(10);
        if (fromDay && day < *fromDay)
            continue;
        if (toDay && day > *toDay)
            continue;
        line.receivedQty += d.received;
        // Kept apart from receivedQty so that an average cost can be taken over the units whose
        // cost is known: 10 at 2.0 plus 5 without a cost gives 15 received, 10 costed and a cost
        // of 20.0.
        if (d.unitCost) {
            line.costedReceivedQty += d.received;
            line.receivedCost += d.received * *d.unitCost;
        }
        line.soldQty += d.sold;
        line.soldCost += d.soldCost;
        line.returnedToSupplierQty += d.returnedToSupplier;
        line.otherOutQty += d.otherOut;
    }
    return line;
}

QHash<QString, SellThroughLine> FifoSellThrough::replayRows(const QList<QVariantMap> &rows,
                                                            const std::optional<QString> &fromDay,
                                                            const QString &supplierId,
                                                            const std::optional<QString> &toDay)
{
    return replayProducts(
        rows.size(),
        [&rows](qsizetype i, QString &opId) {
            opId = RowValues::toText(rows.at(i).value(kOpId));
            // An empty id ends the work on this row early, as replayProducts skips it anyway.
            return opId.isEmpty() ? std::nullopt : SellThroughEvent::fromRow(rows.at(i));
        },
        fromDay, supplierId, toDay);
}

QHash<QString, SellThroughLine> FifoSellThrough::replayGrid(const syncdb::RowGrid &grid,
                                                            const std::optional<QString> &fromDay,
                                                            const QString &supplierId,
                                                            const std::optional<QString> &toDay)
{
    // Column positions are resolved once here, so that reading each cell needs an index and not a
    // search by name.
    const int product = grid.column(kOpId);
    std::array<int, eventColumnCount> columns{};
    for (int c = 0; c < eventColumnCount; ++c)
        columns[size_t(c)] = grid.column(kEventColumns[size_t(c)]);
    return replayProducts(
        grid.rowCount(),
        [&grid, product, &columns](qsizetype i, QString &opId) {
            opId = RowValues::toText(grid.at(i, product));
            if (opId.isEmpty())
                return std::optional<SellThroughEvent>();
            // Without the explicit reference return type, the lambda would hand back a copy of
            // each cell.
            return readEvent([&grid, i, &columns](EventColumn column) -> const QVariant & { return grid.at(i, columns[column]); });
        },
        fromDay, supplierId, toDay);
}

// Arguments are taken by value and moved into the worker's lambda, so the replay never depends on
// data the caller might change or destroy meanwhile.
QCoro::Task<QHash<QString, SellThroughLine>> FifoSellThrough::replayRowsInBackground(QList<QVariantMap> rows,
                                                                                    std::optional<QString> fromDay,
                                                                                    QString supplierId,
                                                                                    std::optional<QString> toDay)
{
    QFuture<QHash<QString, SellThroughLine>> future =
        QtConcurrent::run([rows = std::move(rows), fromDay = std::move(fromDay), supplierId = std::move(supplierId),
                           toDay = std::move(toDay)] { return replayRows(rows, fromDay, supplierId, toDay); });
    // Suspends this coroutine until the pool thread is done, without blocking the calling thread.
    co_return co_await future;
}

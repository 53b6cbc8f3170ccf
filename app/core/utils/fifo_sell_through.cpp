#include "core/utils/fifo_sell_through.h"

#include "core/utils/row_values.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double eps = FifoSellThrough::kEpsilon;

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

struct _Slice {
    _Delivery *delivery;
    double quantity;
};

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
            if (kind == SellThroughKind::sale)
                salesHistory.push_back({it->delivery, t});
            it->quantity -= t;
            wanted -= t;
            if (it->quantity <= eps)
                it = queue.erase(it);
            else
                ++it;
        }
        return wanted;
    }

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

    void saleReturn(double q)
    {
        std::vector<_Slice> restored; // most recently sold first
        while (q > eps && !salesHistory.empty()) {
            _Slice &slice = salesHistory.back();
            const double t = std::min(q, slice.quantity);
            slice.delivery->sold -= t;
            if (slice.delivery->unitCost)
                slice.delivery->soldCost -= t * *slice.delivery->unitCost;
            restored.push_back({slice.delivery, t});
            slice.quantity -= t;
            if (slice.quantity <= eps)
                salesHistory.pop_back();
            q -= t;
        }
        for (const _Slice &slice : restored)
            queue.push_front(slice);
        if (q > eps) {
            orphans.push_back(std::make_unique<_Delivery>());
            queue.push_front({orphans.back().get(), q});
        }
    }

    void depart(const SellThroughEvent &e, const std::optional<QString> &preferred, const QString &waitSource)
    {
        const double rest = consume(e.quantity, e.kind, e.source, preferred, e.batchId);
        if (rest > eps)
            waiting.push_back({e.kind, waitSource, rest});
    }
};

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

} // namespace

std::optional<SellThroughEvent> SellThroughEvent::fromRow(const QVariantMap &row)
{
    const double qty = RowValues::toDouble(row.value(QStringLiteral("qty")));
    const auto kind = kindOf(RowValues::toText(row.value(QStringLiteral("kind"))));
    if (!(qty > FifoSellThrough::kEpsilon) || !kind)
        return std::nullopt;
    SellThroughEvent e;
    e.at = RowValues::toText(row.value(QStringLiteral("at")));
    e.quantity = qty;
    e.kind = *kind;
    const auto cost = RowValues::toOptionalDouble(row.value(QStringLiteral("unit_cost")));
    if (cost && *cost > 0)
        e.unitCost = cost;
    e.source = RowValues::toText(row.value(QStringLiteral("source")));
    e.batchId = RowValues::toText(row.value(QStringLiteral("batch_id")));
    return e;
}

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
        const QString day = d.at.left(10);
        if (fromDay && day < *fromDay)
            continue;
        if (toDay && day > *toDay)
            continue;
        line.receivedQty += d.received;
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
    QHash<QString, QList<SellThroughEvent>> byProduct;
    QList<QString> order;
    for (const QVariantMap &row : rows) {
        const QString opId = RowValues::toText(row.value(QStringLiteral("op_id")));
        if (opId.isEmpty())
            continue;
        auto event = SellThroughEvent::fromRow(row);
        if (!event)
            continue;
        auto it = byProduct.find(opId);
        if (it == byProduct.end()) {
            it = byProduct.insert(opId, {});
            order.append(opId);
        }
        it->append(std::move(*event));
    }
    QHash<QString, SellThroughLine> lines;
    for (const QString &opId : order) {
        const SellThroughLine line = replay(byProduct.value(opId), fromDay, supplierId, toDay);
        if (line.receivedQty > eps)
            lines.insert(opId, line);
    }
    return lines;
}

QCoro::Task<QHash<QString, SellThroughLine>> FifoSellThrough::replayRowsInBackground(QList<QVariantMap> rows,
                                                                                    std::optional<QString> fromDay,
                                                                                    QString supplierId,
                                                                                    std::optional<QString> toDay)
{
    QFuture<QHash<QString, SellThroughLine>> future =
        QtConcurrent::run([rows = std::move(rows), fromDay = std::move(fromDay), supplierId = std::move(supplierId),
                           toDay = std::move(toDay)] { return replayRows(rows, fromDay, supplierId, toDay); });
    co_return co_await future;
}

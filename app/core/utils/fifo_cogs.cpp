/*
 * Works out what issued units cost by running one product's stock events in list order, oldest
 * goods leaving first. Acquisitions fill a queue of cost layers, issues take from its front, and
 * units issued without stock wait for a later acquisition to price them. Consumed slices also go
 * into a history, which sale returns walk backwards to put goods back. The order of the events
 * decides the result.
 */
#include "core/utils/fifo_cogs.h"

#include <deque>
#include <vector>

namespace {

// Units sharing one cost; without a unitCost they still move through the queue but add nothing to
// any total.
struct _Layer {
    double quantity;
    std::optional<double> unitCost;
};

struct _Waiting {
    int totals; // index into the totals list
    double quantity;
};

struct _Totals {
    double costedQuantity = 0;
    double cost = 0;
};

constexpr double eps = FifoCogs::kEpsilon;

// The replay's working state. Totals are kept in the order references first appear.
struct Replay {
    std::deque<_Layer> queue;
    std::deque<_Waiting> waiting;
    std::vector<_Layer> history; // consumed slices, most recent last
    std::vector<_Totals> totals;
    std::vector<QString> references;
    QHash<QString, int> indexOf;

    // Hands out an index rather than a pointer, because totals may reallocate as it grows while
    // waiting entries still refer to it.
    int totalsFor(const QString &reference)
    {
        auto it = indexOf.constFind(reference);
        if (it != indexOf.constEnd())
            return *it;
        const int index = static_cast<int>(totals.size());
        totals.push_back({});
        references.push_back(reference);
        indexOf.insert(reference, index);
        return index;
    }

    void credit(int index, double quantity, const std::optional<double> &unitCost)
    {
        // Uncosted units are left out of costedQuantity too, so cost divided by costedQuantity
        // stays a true average.
        if (!unitCost)
            return;
        totals[index].costedQuantity += quantity;
        totals[index].cost += quantity * *unitCost;
    }

    void acquire(double q, const std::optional<double> &cost)
    {
        // Earlier shortages are settled first: after an issue of 3 without stock, acquiring 5 at
        // 2.0 credits that issue with 6.0 and queues the other 2.
        while (q > eps && !waiting.empty()) {
            _Waiting &w = waiting.front();
            const double s = std::min(q, w.quantity);
            credit(w.totals, s, cost);
            history.push_back({s, cost});
            w.quantity -= s;
            if (w.quantity <= eps)
                waiting.pop_front();
            q -= s;
        }
        if (q > eps)
            queue.push_back({q, cost});
    }

    void issue(double q, int index)
    {
        while (q > eps && !queue.empty()) {
            _Layer &layer = queue.front();
            const double s = std::min(q, layer.quantity);
            credit(index, s, layer.unitCost);
            history.push_back({s, layer.unitCost});
            layer.quantity -= s;
            q -= s;
            if (layer.quantity <= eps)
                queue.pop_front();
        }
        if (q > eps)
            waiting.push_back({index, q});
    }

    // Takes the newest slices whatever reference consumed them, and credits the return's own
    // reference with positive amounts. After issues of 2 at 5.0 and 1 at 7.0, returning 2 credits
    // 12.0 and puts 1 at 5.0 ahead of 1 at 7.0.
    void saleReturn(double q, int index)
    {
        std::vector<_Layer> restored; // most recently taken first
        while (q > eps && !history.empty()) {
            _Layer &slice = history.back();
            const double s = std::min(q, slice.quantity);
            credit(index, s, slice.unitCost);
            restored.push_back({s, slice.unitCost});
            slice.quantity -= s;
            if (slice.quantity <= eps)
                history.pop_back();
            q -= s;
        }
        // The restored layers go to the head in the order they were first taken: pushing the most
        // recently taken first leaves the earliest taken in front.
        for (const _Layer &layer : restored)
            queue.push_front(layer);
        if (q > eps)
            queue.push_front({q, std::nullopt});
    }
};

} // namespace

QHash<QString, IssueCost> FifoCogs::replay(const QList<StockEvent> &events)
{
    Replay r;
    for (const StockEvent &e : events) {
        // Written as a negation so that a NaN quantity is skipped as well.
        if (!(e.quantity > eps))
            continue;
        switch (e.kind) {
        case StockEventKind::acquisition:
            r.acquire(e.quantity, e.unitCost);
            break;
        case StockEventKind::issue:
            r.issue(e.quantity, r.totalsFor(e.reference));
            break;
        case StockEventKind::saleReturn:
            r.saleReturn(e.quantity, r.totalsFor(e.reference));
            break;
        }
    }
    QHash<QString, IssueCost> result;
    result.reserve(static_cast<qsizetype>(r.totals.size()));
    for (size_t i = 0; i < r.totals.size(); ++i)
        result.insert(r.references[i], IssueCost{r.totals[i].costedQuantity, r.totals[i].cost});
    return result;
}

IssueCost FifoCogs::quoteNext(const QList<StockEvent> &events)
{
    QList<StockEvent> withQuote = events;
    // The extra unit may span layers: with 0.4 left at 5.0 and the next layer at 10.0, it costs
    // 2.0 + 6.0 = 8.0.
    withQuote.append(StockEvent::issue(kQuoteReference, 1));
    return replay(withQuote).value(kQuoteReference, IssueCost{});
}

// The demo product with receipts at three costs and a supplier return: after the first download its
// FIFO quote is the unit cost of its oldest remaining layer, as a replay of its movements by hand
// gives.
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "services/sync/power_sync_manager.h"
#include "start_fixture.h"

#include <syncdb/sync_client.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {
// Runs the service's coroutines to completion from plain test code. Both helpers pass a pointer to
// a local result into the coroutine, which is valid because waitFor does not return before the
// task has finished.
class FifoCostDemo : public StartFlowTest {
protected:
    static syncdb::Rows rowsOf(const QString &sql, const QVariantList &params)
    {
        std::optional<syncdb::Rows> rows;
        QCoro::waitFor([](std::optional<syncdb::Rows> *out, QString sql, QVariantList params) -> QCoro::Task<void> {
            *out = co_await PowerSyncManager::db().getAll(sql, params);
        }(&rows, sql, params));
        return *rows;
    }
    // An empty result means the service gave no quote; the caller asserts on that before
    // dereferencing.
    static std::optional<double> quoteOf(const QString &op)
    {
        std::optional<double> out;
        QCoro::waitFor([](std::optional<double> *out, QString op) -> QCoro::Task<void> {
            *out = co_await FifoCogsService::quoteUnitCost(op);
        }(&out, op));
        return out;
    }
};
} // namespace

TEST_F(FifoCostDemo, TheQuoteIsTheOldestRemainingLayerOfAHandReplay)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    syncdb::Rows product;
    // The assignment sits inside the awaited condition, so the query is repeated until the
    // download has brought the invoice's row, and product keeps that last result.
    ASSERT_EVENTUALLY_WITHIN(!(product = rowsOf("SELECT organization_product_id AS op, organization_id AS org FROM "
                                                "organization_product_transactions WHERE description = 'Purchase invoice CD-101'",
                                                {}))
                                  .isEmpty(),
                             30'000);
    const QString op = product.first().value("op").toString();
    const QString org = product.first().value("org").toString();
    // Deleted rows and transfers stay out of the replay. The casts make quantity and cost numeric
    // however they are stored.
    const syncdb::Rows moves = rowsOf("SELECT type, CAST(quantity AS REAL) AS q, CAST(cost_price AS REAL) AS c, description, "
                                      "stocktaking_id AS st, created_at AS at FROM organization_product_transactions "
                                      "WHERE organization_product_id = ? AND organization_id = ? AND deleted_at IS NULL "
                                      "AND transfer_id IS NULL ORDER BY created_at",
                                      {op, org});
    ASSERT_GE(moves.size(), 4);
    // By hand: a receipt is a layer at its cost (none when it has no cost), a departure takes from the
    // oldest layers; a count's rows are netted into one receipt or departure at its last row's time.
    struct Event {
        QString at;
        int order; // receipts before departures of the same second
        double qty;
        std::optional<double> cost; // receipts only
    };
    QList<Event> events;
    QHash<QString, Event> counts;
    // Cuts a timestamp to whole seconds in one format: "2024-05-01T10:20:30.123Z" becomes
    // "2024-05-01 10:20:30". Such strings sort chronologically, and moves within one second
    // compare equal.
    const auto second = [](const QString &at) { return at.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')); };
    for (const syncdb::Row &m : moves) {
        // The last 36 characters, the length of a UUID as text, are tried as the id of a return
        // order. The replay values a receipt by its own cost_price and has no rule for sale
        // returns, so it insists there are none.
        const QString tail = m.value("description").toString().right(36);
        ASSERT_TRUE(rowsOf("SELECT 1 FROM orders WHERE id = ? AND type = 'return'", {tail}).isEmpty()) << "no sale return";
        const double q = m.value("q").toDouble();
        const double sign = m.value("type") == "in" ? 1 : -1;
        if (!m.value("st").isNull()) {
            // A first access creates a zeroed entry. Here cost gathers the signed total value, not
            // a unit cost: 10 out at 2 and 12 in at 2.5 give a quantity of 2 and a value of 10,
            // later a layer of 2 at 5.
            Event &c = counts[m.value("st").toString()];
            c.at = std::max(c.at, second(m.value("at").toString()));
            c.qty += sign * q;
            c.cost = c.cost.value_or(0) + sign * q * m.value("c").toDouble();
            continue;
        }
        // Without a positive cost the receipt still becomes a layer, so departures use up its
        // units in turn.
        if (q > 0)
            events.append(sign > 0 ? Event{second(m.value("at").toString()), 0, q,
                                           m.value("c").toDouble() > 0 ? std::optional<double>(m.value("c").toDouble()) : std::nullopt}
                                   : Event{second(m.value("at").toString()), 1, q, std::nullopt});
    }
    // A count whose rows cancel out changes no layer and is dropped. Dereferencing cost is fine
    // because every entry had it set in the loop above.
    for (const Event &c : std::as_const(counts))
        if (std::abs(c.qty) > 1e-6)
            events.append(c.qty > 0 ? Event{c.at, 0, c.qty, *c.cost > 0 ? std::optional<double>(*c.cost / c.qty) : std::nullopt}
                                    : Event{c.at, 1, -c.qty, std::nullopt});
    // Within one second receipts go first, so a departure can draw on goods that arrived with it.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    std::deque<std::pair<double, std::optional<double>>> layers; // (units left, unit cost)
    for (const Event &e : std::as_const(events)) {
        if (e.order == 0) {
            layers.emplace_back(e.qty, e.cost);
            continue;
        }
        double q = e.qty;
        // With layers of 10 at 2 and 5 at 3, a departure of 12 empties the first and leaves 3
        // units at 3, making 3 the expected quote. Whatever exceeds the stock is dropped once no
        // layer remains.
        while (q > 1e-9 && !layers.empty()) {
            const double taken = std::min(q, layers.front().first);
            layers.front().first -= taken;
            q -= taken;
            // The small threshold removes a layer that only holds a rounding remainder, which
            // would otherwise pass for the oldest one.
            if (layers.front().first <= 1e-9)
                layers.pop_front();
        }
    }
    ASSERT_FALSE(layers.empty());
    ASSERT_TRUE(layers.front().second.has_value()) << "the oldest remaining layer has a cost";
    const std::optional<double> quote = quoteOf(op);
    ASSERT_TRUE(quote.has_value());
    EXPECT_NEAR(*quote, *layers.front().second, 1e-9);
}

// FIFO replay over many products and the sales-by-hour fold on synthetic data of realistic size.
#include "core/utils/fifo_cogs.h"
#include "bench_report.h"
#include "models/reports/sales_by_hour.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 10,000 products of 100 events each: intakes, sales, non-sale departures and refunds.
QList<QList<StockEvent>> syntheticProducts(int products, int eventsPerProduct)
{
    // The fixed seed gives the same events on each run with the same build, so that two timings
    // compare the same work.
    std::mt19937 rng(42);
    // Both ends are included, so k is one of ten equally likely values: 0 is an intake without a
    // cost, 1 and 2 intakes with one, 3 to 7 sales, 8 a departure with an empty ref, and 9 a
    // refund.
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> qty(0.5, 12.0);
    std::uniform_real_distribution<double> cost(1.0, 40.0);
    QList<QList<StockEvent>> all;
    all.reserve(products);
    for (int p = 0; p < products; ++p) {
        QList<StockEvent> events;
        events.reserve(eventsPerProduct);
        for (int e = 0; e < eventsPerProduct; ++e) {
            const int k = kind(rng);
            // The product and event numbers make each ref unique: event 17 of product 3 gets
            // inv-3-17.
            const QString ref = QStringLiteral("inv-%1-%2").arg(p).arg(e);
            // Intakes are tripled to keep stock ahead of departures on average: 3 in 10 events
            // bring about 18.75 units, 6 in 10 take about 6.25.
            if (k < 3)
                events.append(StockEvent::acquisition(k == 0 ? std::nullopt : std::optional<double>(cost(rng)), qty(rng) * 3));
            else if (k < 8)
                events.append(StockEvent::issue(ref, qty(rng)));
            else if (k < 9)
                events.append(StockEvent::issue(QString(), qty(rng)));
            else
                events.append(StockEvent::saleReturn(ref, qty(rng) / 2));
        }
        all.append(std::move(events));
    }
    return all;
}

void BM_FifoReplayMillionEvents(benchmark::State &state)
{
    // Built before the timed loop, so that generating the events does not count.
    const auto products = syntheticProducts(benchSize(10000, 200), 100);
    for (auto _ : state) {
        double total = 0;
        for (const auto &events : products) {
            const auto result = FifoCogs::replay(events);
            for (const IssueCost &c : result)
                total += c.cost;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FifoReplayMillionEvents)->Unit(benchmark::kMillisecond);

void BM_SalesByHourFold(benchmark::State &state)
{
    QList<QVariantMap> rows;
    const int n = benchSize(100000, 2000);
    rows.reserve(n);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < n; ++i) {
        // Steps of 317 seconds drift through the hours: row 12 falls 3,804 seconds after the
        // start, at 01:03:24. The full 100,000 rows span about 367 days.
        const QDateTime at = start.addSecs(qint64(i) * 317);
        rows.append({{QStringLiteral("hour_key"), at.toString(Qt::ISODate)},
                     {QStringLiteral("orders_count"), 1 + i % 4},
                     {QStringLiteral("amount"), 10.5 + i % 97},
                     {QStringLiteral("kind"), i % 11 == 0 ? QStringLiteral("return") : QStringLiteral("sale")}});
    }
    for (auto _ : state) {
        const auto data = SalesByHour::fold(rows);
        // Handing over the result's pointer keeps the compiler from dropping the fold as unused.
        benchmark::DoNotOptimize(data.buckets().constData());
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_SalesByHourFold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The purchase workspace's form column on a pharmacy of 20,000 products with 200,000 order lines in
// 20,000 order requests: the purchase price history of a product with 200 earlier lines, and a
// keystroke in "Number of Boxes" redrawing the editor section (displays and sell price suggestion).
#include "bench_home.h"

#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kOrg = QStringLiteral("bench-org");
// The row check in BM_PriceHistoryQuery derives its bounds from kLines: 200000 / 2000 = 100 and
// 200000 / 1000 = 200. They hold only while seed() gives p0 every 1,000th line.
constexpr int kProducts = 20000, kRequests = 20000, kLines = 200000;

// Blocks until the task finishes, so the lambdas passed below may capture locals by reference: the
// temporary closure lives until the end of the full expression, which is after the wait.
void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

void seed()
{
    benchWriteAnalysed([](syncdb::Connection &c) {
        for (int i = 0; i < kProducts; ++i) {
            c.exec(QStringLiteral("INSERT INTO products (id, name) VALUES (?, ?)"),
                   {QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i)});
            c.exec(QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id) VALUES (?, ?, ?)"),
                   {QStringLiteral("op%1").arg(i), kOrg, QStringLiteral("p%1").arg(i)});
        }
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('su', 'Supplier')"));
        c.exec(QStringLiteral("INSERT INTO suppliers (id, user_id, organization_id) VALUES ('sup', 'su', ?)"), {kOrg});
        // The recursive n(i) yields 0 to kRequests - 1. Request 19 is a return dated
        // 2025-08-20T10:19; days stop at 28, so the date is valid in every month.
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO order_requests (id, organization_id, supplier_id, type, status, invoice_number, "
                              "created_at) SELECT 'r' || i, ?, 'sup', CASE WHEN i % 10 = 9 THEN 'return' ELSE 'purchase' END, "
                              "'approved', 'INV-' || i, printf('2025-%02d-%02dT10:%02d:00.000', 1 + i % 12, 1 + i % 28, i % 60) "
                              "FROM n"),
               {kRequests, kOrg});
        // Lines spread over the products; every 1,000th line is of p0 (200 in all), half of those
        // naming their product only through the pharmacy's product row.
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO order_request_items (id, organization_id, order_request_id, product_id, "
                              "organization_product_id, cost_price, unit_price, quantity, bonus, discount) "
                              "SELECT 'l' || i, ?, 'r' || (i % ?), "
                              "CASE WHEN i % 1000 = 0 THEN (CASE WHEN i % 2000 = 0 THEN 'p0' ELSE '' END) "
                              "ELSE 'p' || (1 + i % (? - 1)) END, "
                              "CASE WHEN i % 1000 = 0 THEN 'op0' ELSE 'op' || (1 + i % (? - 1)) END, "
                              "printf('%.2f', 1 + (i * 7919) % 1000 / 10.0), '5', '10', 0, '0' FROM n"),
               {kLines, kOrg, kRequests, kProducts, kProducts});
    });
}

// Takes the samples by value because it sorts them; the caller's order stays as it was.
double percentile(std::vector<double> samples, double p)
{
    // Without this, size() - 1 would wrap around on an empty vector.
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Rounds to the nearest rank without interpolating: 100 samples at 0.95 give 0.95 * 99 + 0.5 =
    // 94.55, so index 94, the 95th smallest.
    return samples[std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5))];
}

void BM_PriceHistoryQuery(benchmark::State &state)
{
    PurchasingItemsService service;
    std::vector<double> ms;
    qsizetype rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QList<QVariantMap> history;
        run([&]() -> QCoro::Task<void> { history = co_await service.getProductPurchaseHistory(kOrg, QStringLiteral("p0")); }());
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        ms.push_back(elapsed);
        // SetIterationTime takes seconds, while the samples are kept in milliseconds.
        state.SetIterationTime(elapsed / 1e3);
        // Overwritten on each pass, so the check after the loop sees the last query's count.
        rows = history.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    // 200 lines name p0, half of them only through the pharmacy's product row; returns may be left out.
    benchCheck(rows >= kLines / 2000 && rows <= kLines / 1000,
               QStringLiteral("the price history of p0 has %1 rows, not between %2 and %3").arg(rows).arg(kLines / 2000).arg(kLines / 1000));
}

void BM_BoxesKeystrokeRedrawsTheEditor(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    PurchasingItemsScreen::Args args;
    // The window owns the screen as its child and deletes it when the function ends.
    auto *screen = new PurchasingItemsScreen(args, &window);
    screen->resize(1280, 720);
    window.show();
    while (!screen->controller().isLoaded())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PurchaseWorkspaceController &c = screen->controller();
    PurchaseSearchProductModel product;
    product.productId = QStringLiteral("p1");
    product.productName = QStringLiteral("Product 1");
    product.productStripsCount = 10;
    product.latestOrderRequestCostPrice = 5;
    run([&]() -> QCoro::Task<void> { co_await c.selectProduct(product); }());
    QCoreApplication::processEvents();
    OrganizationProduct context;
    context.productId = product.productId;
    context.referenceSellPrice = 105;
    c.sellPriceSuggestionContext = context;
    c.costPriceField.set(QStringLiteral("90"));
    // Handles the events left by the setup before the clock first starts.
    QCoreApplication::processEvents();
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Runs 2, 3 up to 50, then 1, so consecutive keystrokes always differ and each one changes
        // the field.
        c.packsField.set(QString::number(++i % 50 + 1));
        // Inside the timed span, so the work the new value queued on the event loop is counted
        // too.
        QCoreApplication::processEvents();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e3);
    }
    // The last keystroke's boxes at 90 each.
    const double packs = double(i % 50 + 1);
    // After 200 passes i is 200, so 1 box and a subtotal of 90 are expected, within half a cent.
    benchCheck(std::abs(c.itemCostSubtotal() - packs * 90) < 0.005,
               QStringLiteral("%1 boxes at 90 cost %2").arg(packs).arg(c.itemCostSubtotal()));
    state.counters["p95_ms"] = percentile(ms, 0.95);
}

} // namespace

// UseManualTime makes the report use the SetIterationTime values; the fixed iteration count also
// sets how many samples the p95 rests on.
BENCHMARK(BM_PriceHistoryQuery)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesKeystrokeRedrawsTheEditor)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return runSignedInBench(argc, argv, kOrg, seed); }

// The purchase history on a large pharmacy: 20,000 purchase invoices and returns with 1,000,000
// lines over 5,000 products. Times the feed's query on the reader connection, the filter pass with
// the first page on the UI thread, the item search, the details of a 300-line invoice, and the PDF
// of a 300-line invoice built off the UI thread with the longest UI stall meanwhile.
#include "bindings/registry.h"
#include "core/cache/cache_controller.h"
#include "core/utils/invoice_item_search.h"
#include "services/purchasing_items/purchase_invoice_pdf.h"
#include "services/purchasing_items/purchase_order_requests_watch.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/purchasing_items/screens/purchasing_invoicement_history_screen.h"
#include "views/shell/desktop_layout.h"
#include "bench_database.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1) writes 2,000 invoices of 10 lines (r0 still 300).
const int kOrders = benchSize(20000, 2000), kLines = benchSize(1000000, 20000), kProducts = benchSize(5000, 500);

void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

const QString kFeedSql = PurchasingItemsService::orderRequestsFeedSql();

void seed()
{
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO products (id, name, product_strips_count, product_pills_count) "
                              "SELECT 'p' || i, 'Product ' || i, 1 + i % 10, 10 FROM n"),
               {kProducts});
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO organization_products (id, organization_id, product_id, sell_price) "
                              "SELECT 'op' || i, ?, 'p' || i, 5 + i % 7 FROM n"),
               {kProducts, kOrg});
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
                              "INSERT INTO users (id, name) SELECT 'u' || i, 'Supplier ' || i FROM n"));
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
                              "INSERT INTO suppliers (id, user_id, organization_id) SELECT 'sup' || i, 'u' || i, ? FROM n"),
               {kOrg});
        // Every tenth a return of the invoice before it.
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO order_requests (id, organization_id, supplier_id, type, parent_id, status, "
                              "invoice_number, sub_total, discount, tax, tax_percentage, total, created_at) "
                              "SELECT 'r' || i, ?, 'sup' || (i % 200), CASE WHEN i % 10 = 9 THEN 'return' ELSE 'purchase' END, "
                              "CASE WHEN i % 10 = 9 THEN 'r' || (i - 1) END, 'approved', 'INV-' || i, '100', '0', '0', '0', "
                              "printf('%d.%02d', 50 + i % 900, i % 100), "
                              "printf('2025-%02d-%02dT%02d:%02d:00.000', 1 + i % 12, 1 + i % 28, i % 24, i % 60) FROM n"),
               {kOrders, kOrg});
        // 50 lines per invoice; invoice r0 gets 300.
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, "
                              "product_id, quantity, packs_quantity, strips_quantity, pills_quantity, unit_price, cost_price, "
                              "bonus, discount, created_at) SELECT 'l' || i, ?, "
                              "CASE WHEN i < 300 THEN 'r0' ELSE 'r' || (1 + (i - 300) % (? - 1)) END, "
                              "'op' || (i % ?), 'p' || (i % ?), 2, 2, 0, 0, '10', '9', i % 3, '12.5', "
                              "printf('2025-01-01T10:%02d:%02d.000', (i / 60) % 60, i % 60) FROM n"),
               {kLines, kOrg, kOrders, kProducts, kProducts});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

void BM_FeedQueryOnTheReader(benchmark::State &state)
{
    for (auto _ : state) {
        const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(kFeedSql, {kOrg}));
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_FeedQueryOnTheReader)->Unit(benchmark::kMillisecond)->Iterations(10);

// A delivery of the live feed: the query on the reader, the records made in a worker; the longest
// stall of the UI thread until the list arrives.
void BM_FeedDeliveryUiStall(benchmark::State &state)
{
    PurchasingItemsService service;
    double worst = 0;
    for (auto _ : state) {
        PurchaseOrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg);
        const double stall = longestStallMs([watch]() -> QCoro::Task<void> {
            co_await qCoro(watch, &PurchaseOrderRequestsWatch::results);
        });
        worst = std::max(worst, stall);
        delete watch;
    }
    state.counters["ui_stall_ms"] = worst;
}
BENCHMARK(BM_FeedDeliveryUiStall)->Unit(benchmark::kMillisecond)->Iterations(5);

QList<PurchasingOrderRequestModel> &orders()
{
    static QList<PurchasingOrderRequestModel> list = [] {
        QList<PurchasingOrderRequestModel> out;
        for (const syncdb::Row &row : wait(PowerSyncManager::db().getAll(kFeedSql, {kOrg})))
            out << PurchasingOrderRequestModel::fromMap(row);
        return out;
    }();
    return list;
}

void BM_RowConversion(benchmark::State &state)
{
    const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(kFeedSql, {kOrg}));
    for (auto _ : state) {
        QList<PurchasingOrderRequestModel> out;
        out.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            out << PurchasingOrderRequestModel::fromMap(row);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_RowConversion)->Unit(benchmark::kMillisecond)->Iterations(10);

// The pass on a search change: hidden ids, the query and the first page of 30 (the keys are made
// once per delivery, timed below with the return counts).
void BM_FilterPassWithPaging(benchmark::State &state)
{
    const QList<PurchasingOrderRequestModel> &list = orders();
    const QString query = state.range(0) ? QStringLiteral("5.5") : QString();
    const PurchaseHistoryFilter::SearchKeys keys = PurchaseHistoryFilter::searchKeys(list);
    const QHash<QString, int> counts = PurchaseHistoryFilter::returnCounts(list);
    for (auto _ : state) {
        const QSet<QString> hidden = PurchaseHistoryFilter::hiddenIds(list);
        const QList<PurchasingOrderRequestModel> visible = PurchaseHistoryFilter::apply(list, query, hidden, {}, {}, &keys);
        const QList<PurchasingOrderRequestModel> page = visible.mid(0, 30);
        benchmark::DoNotOptimize(page.size() + counts.size());
    }
}
BENCHMARK(BM_FilterPassWithPaging)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DeliveryKeysAndCounts(benchmark::State &state)
{
    const QList<PurchasingOrderRequestModel> &list = orders();
    for (auto _ : state) {
        const PurchaseHistoryFilter::SearchKeys keys = PurchaseHistoryFilter::searchKeys(list);
        const QHash<QString, int> counts = PurchaseHistoryFilter::returnCounts(list);
        benchmark::DoNotOptimize(keys.totals.size() + counts.size());
    }
}
BENCHMARK(BM_DeliveryKeysAndCounts)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ItemSearch(benchmark::State &state)
{
    const InvoiceItemSearch::ReadRows read = [](QString sql, QVariantList args) -> QCoro::Task<QList<QVariantMap>> {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, args);
        co_return QList<QVariantMap>(rows.begin(), rows.end());
    };
    for (auto _ : state) {
        const QSet<QString> ids = wait(InvoiceItemSearch::purchaseOrderIds(read, kOrg, QStringLiteral("Product 4242")));
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(BM_ItemSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The history opened as its screen waits for it: from the screen's making to its first page of 30
// cards (the newest page, read apart on the lookup reader), and on to the whole feed come (read on
// the general reader beside it, made into records on a worker) with its first page shown again; the
// rest comes on scroll. Beside it, by hand: the newest 30 invoices and returns with their supplier's
// name and return count on the lookup reader, and the whole feed with the suppliers' names on the
// general reader. The figure summed is the invoices' totals.
void BM_ScreenFirstPageFirstRows(benchmark::State &state)
{
    std::unique_ptr<PurchasingInvoicementHistoryScreen> screen;
    const auto cards = [&] {
        return screen ? int(screen->findChildren<QWidget *>(QStringLiteral("purchaseOrderCard")).size()) : 0;
    };
    const int firstPage = std::min(PurchasingInvoicementHistoryScreen::kPageSize, kOrders);
    const auto shownCards = [&] {
        double figure = 0;
        const int shown = cards();
        for (const PurchasingOrderRequestModel &order : screen->_visibleOrders.mid(0, shown))
            figure += order.total;
        return std::pair<long long, double>(shown, figure);
    };
    const QString pageByHand = QStringLiteral(
        "SELECT r.id, r.total, r.invoice_number, u.name AS supplier_name, (SELECT COUNT(*) FROM order_requests x "
        "WHERE x.parent_id = r.id AND x.type = 'return' AND x.deleted_at IS NULL) AS return_count FROM order_requests r "
        "LEFT JOIN suppliers s ON s.id = r.supplier_id LEFT JOIN users u ON u.id = s.user_id "
        "WHERE r.organization_id = ? AND r.deleted_at IS NULL ORDER BY r.created_at DESC LIMIT ?");
    const QString feedByHand = QStringLiteral(
        "SELECT r.*, u.name AS supplier_name FROM order_requests r LEFT JOIN suppliers s ON s.id = r.supplier_id "
        "LEFT JOIN users u ON u.id = s.user_id WHERE r.organization_id = ? AND r.deleted_at IS NULL ORDER BY r.created_at DESC");
    for (auto _ : state) {
        figuresOnlyCase(state);
        firstRowsAgainstRaw(
            {QStringLiteral("Purchase history first page"), QStringLiteral("%L1 invoices, %L2 lines").arg(kOrders).arg(kLines),
             benchFirstLookRuns(),
             [&] {
                 screen.reset();
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 // What the last opening left on the readers is done before the next one is timed.
                 wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT 1")));
                 wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT 1"), {}, syncdb::ReadLane::lookup));
             },
             [&] {
                 screen = std::make_unique<PurchasingInvoicementHistoryScreen>(PurchasingInvoicementHistoryScreen::Args{});
                 screen->resize(1300, 900);
                 screen->show();
                 return untilHolds([&] { return screen->delivered() && cards() >= firstPage; });
             },
             [&] { return cards() >= firstPage; },
             [&] {
                 double figure = 0;
                 for (const PurchasingOrderRequestModel &order : screen->deliveredOrders())
                     figure += order.total;
                 return std::pair<long long, double>(screen->deliveredOrders().size(), figure);
             },
             [&] {
                 return rowsAndSum(
                     [&] {
                         return wait(PowerSyncManager::db().getAll(pageByHand, {kOrg, PurchasingInvoicementHistoryScreen::kPageSize},
                                                                   syncdb::ReadLane::lookup));
                     },
                     QStringLiteral("total"));
             },
             shownCards,
             [&] { return rowsAndSum([&] { return wait(PowerSyncManager::db().getAll(feedByHand, {kOrg})); }, QStringLiteral("total")); }});
    }
    screen.reset();
}
BENCHMARK(BM_ScreenFirstPageFirstRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DetailsOf300Lines(benchmark::State &state)
{
    PurchasingItemsService service;
    for (auto _ : state) {
        const QList<QVariantMap> lines = wait(service.getOrderRequestItems(QStringLiteral("r0")));
        caseCheckCount(state, QStringLiteral("lines of the order"), lines.size(), 300);
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_DetailsOf300Lines)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PdfOf300Lines(benchmark::State &state)
{
    PurchasingItemsService service;
    const QList<QVariantMap> lines = wait(service.getOrderRequestItems(QStringLiteral("r0")));
    PurchaseInvoicePdfJob job;
    job.order = orders().last();
    job.lines = lines;
    job.language = AppLanguage::Arabic;
    job.dateText = QStringLiteral("2025-01-01 10:00");
    double worst = 0;
    for (auto _ : state) {
        QByteArray bytes;
        const double stall = longestStallMs([&]() -> QCoro::Task<void> { bytes = co_await PurchaseInvoicePdf::build(job); });
        worst = std::max(worst, stall);
        benchmark::DoNotOptimize(bytes.size());
    }
    state.counters["ui_stall_ms"] = worst;
}
BENCHMARK(BM_PdfOf300Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    // The screen's services come from the registry, as in the running application.
    Registry registry;
    Registry::install(&registry);
    DesktopPageScaffold::desktopForTests() = false; // the screen alone, without the shell's header
    openBenchDatabase(home);
    selectBenchPharmacy(kOrg);
    drawTextOnce(); // the text machinery's start belongs to the application's, not to the first opening timed
    const int code = runSeededBenchmarks(argc, argv, seed);
    Registry::install(nullptr);
    return code;
}

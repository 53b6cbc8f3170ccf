// The general supplier report and the supplier page's goods-movement tab on a large pharmacy
// (bench_party.h, bench_sell_through.h): 2,000 suppliers with 200,000 ledger rows and 20,000 purchase
// requests; one supplier of 1,200 products whose 300,000 stock movements are replayed.
// Figures: the report's load with two periods beside the same figures in hand-written SQL, a search
// keystroke over the 2,000 cards on the screen, the longest UI stall of a 2,000-row PDF export, and
// the goods-movement tab's load (and its longest UI stall).
#include "bindings/registry.h"
#include "controllers/reports/general_supplier_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/widgets/my_text_field.h"
#include "services/reports/supplier_sell_through_report_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"
#include "views/reports/screens/supplier_reports/supplier_sell_through_tab.h"
#include "views/reports/widgets/report_page_frame.h"
#include "bench_database.h"
#include "bench_export.h"
#include "bench_party.h"
#include "bench_raw_pair.h"
#include "bench_report.h"
#include "bench_sell_through.h"
#include "bench_stock.h"
#include "ui_stall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const QString kOtherOrg = QStringLiteral("other-org");
const QString kSellThroughSupplier = QStringLiteral("s1");
const QDateTime kNow(QDate(2025, 12, 20), QTime(12, 0));
// Range A and the earlier range B it is compared with.
const QDate kFromA(2024, 7, 1), kToA(2025, 12, 20), kFromB(2024, 1, 1), kToB(2024, 6, 30);

const PartyBenchSizes &sizes()
{
    // Requests every 1,571 s (a year); ledger rows every 313 s (two years).
    static const PartyBenchSizes full{2000, 20000, 20000, 10, 10, 10, 200000, 4, 2000, 10, 631, 210};
    static const PartyBenchSizes quick{50, 200, 200, 5, 5, 5, 3000, 4, 100, 5, 631, 210};
    return benchQuick() ? quick : full;
}
int sellThroughProducts() { return benchSize(1200, 30); }
int sellThroughMovements() { return benchSize(300000, 3000); }
int sellThroughOrders() { return benchSize(30000, 300); }

void seed()
{
    seedPartyBench(sizes(), kOrg, kOtherOrg);
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(benchSeries(sellThroughOrders()) +
                   QStringLiteral("INSERT INTO orders (id, organization_id, total, type, status, created_at) SELECT ") + sellThroughOrderId() +
                   QStringLiteral(", ?, 10, 'purchase', 'completed', strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 997) || ' seconds') FROM n"),
               {kOrg});
        writeSellThroughBench(c, kOrg, kSellThroughSupplier, sellThroughProducts(), sellThroughMovements(), sellThroughOrders());
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString bound(const QDate &d) { return day(d) + QStringLiteral("T23:59:59.999"); }

// The report's figures written by hand: each supplier's net purchases of a range, every supplier's
// balance, and the four totals of a range.
const QString kRawNets = QStringLiteral(
    "SELECT s.id, u.name, COALESCE(t.net, 0) AS net FROM suppliers s LEFT JOIN users u ON u.id = s.user_id "
    "LEFT JOIN (SELECT r.supplier_id, SUM(CASE r.type WHEN 'purchase' THEN 1 WHEN 'return' THEN -1 ELSE 0 END "
    "* (CAST(r.total AS REAL) + CAST(r.discount AS REAL))) AS net FROM order_requests r "
    "WHERE r.organization_id = ?1 AND r.deleted_at IS NULL AND r.status NOT IN ('cancelled', 'rejected') "
    "AND COALESCE(r.invoice_date, r.created_at) BETWEEN ?2 AND ?3 GROUP BY r.supplier_id) t ON t.supplier_id = s.id "
    "WHERE s.organization_id = ?1 AND s.deleted_at IS NULL ORDER BY net DESC, u.name");
const QString kRawBalances = QStringLiteral(
    "SELECT supplier_id, SUM(CASE transaction_type WHEN 'credit' THEN 1 WHEN 'debit' THEN -1 ELSE 0 END "
    "* (CAST(amount AS REAL) + CAST(discount AS REAL))) FROM supplier_transactions "
    "WHERE organization_id = ? AND deleted_at IS NULL GROUP BY supplier_id");
const QString kRawSummary = QStringLiteral(
    "SELECT (SELECT SUM(CASE type WHEN 'purchase' THEN 1 ELSE -1 END * (CAST(total AS REAL) + CAST(discount AS REAL))) "
    "FROM order_requests WHERE organization_id = ?1 AND deleted_at IS NULL AND status NOT IN ('cancelled', 'rejected') "
    "AND type IN ('purchase', 'return') AND COALESCE(invoice_date, created_at) BETWEEN ?2 AND ?3), "
    "(SELECT SUM(CAST(amount AS REAL)) FROM payments WHERE organization_id = ?1 AND deleted_at IS NULL "
    "AND supplier_id IS NOT NULL AND created_at BETWEEN ?2 AND ?3)");

void reportFigures(QWidget &window)
{
    const PartyBenchSizes &s = sizes();
    const QString size = QStringLiteral("%L1 suppliers, %L2 ledger rows, %L3 purchase requests").arg(s.suppliers).arg(s.supplierRows).arg(s.requests);
    const int runs = benchRuns(15);

    GeneralSupplierReportController c;
    c.canView = [] { return true; };
    const SupplierDateRange a{QDateTime(kFromA, QTime(0, 0)), QDateTime(kToA, QTime(0, 0)), QStringLiteral("custom")};
    const SupplierDateRange b{QDateTime(kFromB, QTime(0, 0)), QDateTime(kToB, QTime(0, 0)), QStringLiteral("custom")};
    c.rangeA.set(a);
    c.rangeB.set(b);
    const QVariantList rangeA{kOrg, day(kFromA), bound(kToA)};
    const QVariantList rangeB{kOrg, day(kFromB), bound(kToB)};
    // Started at once, as the controller starts the list, both summaries and the charts side by side.
    const std::vector<std::pair<QString, QVariantList>> statements{
        {kRawNets, rangeA}, {kRawBalances, {kOrg}}, {kRawSummary, rangeA}, {kRawSummary, rangeB}, {kRawNets, rangeB}};
    pairWithRaw(QStringLiteral("supplier report loadAll, two periods"), size, runs, 1.5, [&] { wait(c.loadAll()); },
                [&] { benchmark::DoNotOptimize(rowCountsSideBySide(statements)); }, 300);
    // What the user waits for: the cards of every supplier with both periods' totals (the list and the
    // summaries read side by side), then the charts, whose first period is read beside the list and the
    // second after it.
    const std::vector<std::pair<QString, QVariantList>> listByHand{{kRawNets, rangeA}, {kRawBalances, {kOrg}}, {kRawSummary, rangeA},
                                                                   {kRawSummary, rangeB}};
    std::vector<std::pair<QString, QVariantList>> withChartA = listByHand;
    withChartA.push_back({kRawNets, rangeA});
    firstRowsAgainstRaw(
        {QStringLiteral("General supplier report (two periods)"), size, benchFirstLookRuns(),
         [&] {
             c.suppliers.set({});
             c.pointsA.set({});
             c.pointsB.set({});
             c.totalA.set(0.0);
             c.totalB.set(0.0);
         },
         [&] { return c.loadAll(); }, [&] { return !c.suppliers.get().isEmpty(); },
         [&] { return std::pair<long long, double>(c.suppliers.get().size(), c.totalA.get() + c.totalB.get()); },
         [&] { return gridRowsAndSum(gridsSideBySide(listByHand).front(), QStringLiteral("net")); },
         [&] {
             double net = 0;
             for (const SupplierListItemModel &row : c.suppliers.get())
                 net += row.netPurchases;
             return std::pair<long long, double>(c.suppliers.get().size(), net);
         },
         [&] {
             const std::pair<long long, double> a = gridRowsAndSum(gridsSideBySide(withChartA).back(), QStringLiteral("net"));
             const std::pair<long long, double> b =
                 gridRowsAndSum(wait(PowerSyncManager::db().getGrid(kRawNets, rangeB)), QStringLiteral("net"));
             return std::pair<long long, double>(a.first, a.second + b.second);
         }});

    // The screen: a keystroke in the search field until the cards are laid out and painted again.
    auto *screen = new GeneralSupplierReportScreen;
    window.layout()->addWidget(screen);
    GeneralSupplierReportController *bound = screen->controller();
    runEventsUntil([&] { return !bound->isLoading.get() && !bound->suppliers.get().isEmpty(); });
    settleEvents();
    const QString cards = QStringLiteral("%L1 supplier cards").arg(bound->suppliers.get().size());
    const std::vector<double> keys = timeKeystrokes(screen->searchField(), partyNameKeystrokes(), benchRuns(4));
    reportFigure(figureOf(QStringLiteral("supplier report search keystroke"), cards, keys, 16));

    // The PDF of every supplier: written off the UI thread.
    const BenchDocumentViewer viewer;
    std::vector<double> stalls;
    for (int k = 0; k < benchRuns(5); ++k)
        stalls.push_back(longestStallMs([screen] { return screen->_handleExport(QStringLiteral("pdf")); }));
    reportFigure(figureOf(QStringLiteral("supplier report PDF, longest UI stall"), QStringLiteral("%L1 rows").arg(bound->suppliers.get().size()),
                          stalls, 50));
    delete screen;
    QCoreApplication::processEvents();
}

// The plan of the first batch's event statement (KAVELO_BENCH_PLAN=1), and that statement timed alone.
void eventStatementFigure(const QString &size)
{
    QStringList ids;
    for (int i = 0; i < std::min(sellThroughProducts(), SupplierSellThroughQueries::kIdsPerStatement); ++i)
        ids << QStringLiteral("op%1").arg(i);
    const QString sql = SupplierSellThroughQueries::buildEvents(int(ids.size()));
    const QVariantList params = SupplierSellThroughQueries::eventParams(kOrg, ids);
    if (qEnvironmentVariableIsSet("KAVELO_BENCH_PLAN"))
        for (const syncdb::Row &row : wait(PowerSyncManager::db().getAll(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params)))
            std::fprintf(stderr, "  plan: %s\n", qUtf8Printable(row.value(QStringLiteral("detail")).toString()));
    timeFigure(QStringLiteral("goods movement: one event statement of %1 products").arg(ids.size()), size, benchRuns(3),
               [&](int) { rawRun(sql, params); });
}

void sellThroughFigures(QWidget &window)
{
    const QString size = QStringLiteral("%L1 products, %L2 movements").arg(sellThroughProducts()).arg(sellThroughMovements());
    eventStatementFigure(size);
    // Run alone (KAVELO_BENCH_ONLY=goods), nothing has drawn text before the first tab.
    drawTextOnce();
    // The same movements written by hand: every movement of the products with its order, in replay
    // order, in the parts the tab reads, started at once on the readers as the tab starts them.
    const std::vector<std::pair<QString, QVariantList>> rawParts = sellThroughMovementsByHand(kOrg, sellThroughProducts());
    std::vector<double> raw, firsts, loads, stalls;
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, benchFirstLookRuns(), since); ++k) {
        // In turn with the hand-written read, which goes first every other run.
        const auto byHand = [&] {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(rowCountsSideBySide(rawParts));
            raw.push_back(double(t.nsecsElapsed()) / 1e6);
        };
        if (k % 2 == 0)
            byHand();
        // The tab opens in the supplier page's frame, whose body scrolls.
        ReportPageFrame::Args page;
        page.title = QStringLiteral("Party 1");
        auto *frame = new ReportPageFrame(page);
        window.layout()->addWidget(frame);
        settleEvents();
        UiStallProbe probe;
        QElapsedTimer t;
        t.start();
        probe.start();
        auto *tab = new SupplierSellThroughTab(kSellThroughSupplier, QStringLiteral("Party 1"));
        frame->body()->addWidget(tab);
        double firstMs = -1;
        runEventsUntil([&] {
            const SupplierSellThroughController &c = *tab->controller();
            if (firstMs < 0 && !tab->shownRows().isEmpty())
                firstMs = double(t.nsecsElapsed()) / 1e6;
            return !c.isLoading.get() && !c.isFilling.get() && tab->shownRows().size() == c.rows.get().size();
        }, 120000);
        settleEvents();
        probe.stop();
        loads.push_back(double(t.nsecsElapsed()) / 1e6);
        firsts.push_back(firstMs >= 0 ? firstMs : loads.back());
        stalls.push_back(double(probe.longestStallMs()));
        if (k == 0)
            std::fprintf(stderr, "goods movement rows: %lld\n", static_cast<long long>(tab->controller()->rows.get().size()));
        benchCheck(tab->controller()->rows.get().size() + 1 >= sellThroughProducts(),
                   QStringLiteral("goods movement: %1 rows of %2 products").arg(tab->controller()->rows.get().size()).arg(sellThroughProducts()));
        delete frame;
        QCoreApplication::processEvents();
        if (k % 2 == 1)
            byHand();
    }
    const QString baseline = QStringLiteral("goods movement tab load (raw SQL: movements with their orders)");
    reportFigure(figureOf(baseline, size, raw));
    reportFigure(figureOf(QStringLiteral("goods movement tab: time to first rows"), size, firsts, 500, baseline));
    reportFigure(figureOf(QStringLiteral("goods movement tab load, shown"), size, loads, 1500, baseline));
    reportFigure(figureOf(QStringLiteral("goods movement tab load, longest UI stall"), size, stalls, 50));
}

void BM_SupplierReports(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(1440, 900);
        window.show();
        QCoreApplication::processEvents();
        // KAVELO_BENCH_ONLY=report or goods runs that part alone.
        const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
        if (only.isEmpty() || only == QLatin1String("report"))
            reportFigures(window);
        if (only.isEmpty() || only == QLatin1String("goods"))
            sellThroughFigures(window);
    }
}
BENCHMARK(BM_SupplierReports)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    useBenchHome(home);
    const BenchKeptHome kept;
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false\nqt.svg.warning=false"));
    activeLanguageObs().set(AppLanguage::English);
    Clock::setNowForTesting([] { return kNow; });
    Registry registry;
    registry.lazy<GeneralSupplierReportController>([](Registry &) {
        auto c = std::make_unique<GeneralSupplierReportController>();
        c->canView = [] { return true; };
        return c;
    });
    Registry::install(&registry);
    openBenchDatabase(home);
    signInBenchManager(kOrg, QStringLiteral("u1"));
    // KAVELO_BENCH_KEEP=<folder> keeps the seeded file there for the next run.
    kept.seed(seed);
    const int code = runBenchmarksAndClose(argc, argv);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    Registry::install(nullptr);
    Clock::setNowForTesting(nullptr);
    return code;
}

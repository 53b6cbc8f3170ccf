// The item and stocktaking report screens on the benchmark catalogue (bench_catalogue.h: 100,000
// products, 20,000 carried by the pharmacy with 1,000,000 movements) and 50 stocktakings of 2,000
// lines with one of 20,000 (bench_item_reports.h), on a desktop window of the offscreen platform.
// Figures: each controller's load (current items, reorder points, expired items, the stocktaking
// cards and totals, the largest stocktaking's lines) beside its statements run as raw SQLCipher on
// the same file; then the screens apart from the loads, their data handed over at once: the current
// items and reorder point screens from the data to the first cards painted, a stock-level chip's
// re-filter from the end of its 200 ms wait to the painted list, and a sort; the expired items
// screen of 5,000 rows and 36 months painted; a search keystroke in the 20,000-line stocktaking;
// and the longest UI stall of a spreadsheet export of 20,000 current items.
#include "bench_catalogue.h"
#include "bench_database.h"
#include "bench_export.h"
#include "bench_item_reports.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "ui_stall.h"

#include "controllers/reports/current_items_report_controller.h"
#include "controllers/reports/expired_items_report_controller.h"
#include "controllers/reports/inventory_report_controller.h"
#include "controllers/reports/reorder_point_report_controller.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/auth/auth_service.h"
#include "services/reports/current_item_report_service.h"
#include "services/reports/expired_items_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/reorder_point_report_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/categories/current_item_reports_screen.h"
#include "views/reports/screens/categories/reorder_point_items_report.h"
#include "views/reports/screens/categories/reports_expired_items_screen.h"
#include "views/reports/screens/inventory_reports/inventory_report_details_screen.h"
#include "views/reports/widgets/report_card_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

const QString kOrg = QStringLiteral("bench-org");

// The clock every figure reads: the time since the program started.
QElapsedTimer &benchClock()
{
    static QElapsedTimer clock;
    return clock;
}

qint64 nowNs() { return benchClock().nsecsElapsed(); }
double sinceMs(qint64 startNs) { return double(nowNs() - startNs) / 1e6; }

// Turns of the event loop (with what was left for deletion) until nothing more is waiting.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The statements run one after the other on the database, as a load runs them, without making
// models of the rows.
void runStatements(const QList<QPair<QString, QVariantList>> &statements)
{
    for (const auto &[sql, params] : statements)
        benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params)).size());
}

// A controller's load beside its statements as raw SQL, run in turn (timeOnceInTurn).
void loadFigure(const QString &measure, const QString &size, int runs, const std::function<void()> &load,
                const QList<QPair<QString, QVariantList>> &statements)
{
    const QString baseline = measure + QStringLiteral(" (raw SQLCipher)");
    auto [rawMs, oursMs] = alternatedRunsMs(runs, [&](int) { runStatements(statements); }, [&](int) { load(); });
    reportFigure(figureOf(baseline, size, std::move(rawMs)));
    BenchFigure f = figureOf(measure, size, std::move(oursMs), std::nullopt, baseline);
    f.targetRatio = 1.5;
    reportFigure(f);
}

void loadFigures(const QString &size)
{
    const int runs = benchRuns(5);
    const QVariantList twice{kOrg, kOrg};
    {
        CurrentItemsReportController c;
        loadFigure(QStringLiteral("Current items: controller load"), size, runs, [&c] { QCoro::waitFor(c.loadItems(true)); },
                   {{_CurrentItemReportService::buildCurrentItemsQuery(), twice}});
        std::fprintf(stderr, "current items: %lld rows\n", static_cast<long long>(c.items.get().size()));
    }
    {
        ReorderPointReportController c;
        loadFigure(QStringLiteral("Reorder points: controller load"), size, runs, [&c] { QCoro::waitFor(c.load()); },
                   {{_ReorderPointReportService::_itemsQuery(), twice}, {_ReorderPointReportService::_statisticsQuery(), twice}});
    }
    {
        ExpiredItemsReportController c;
        const QDate today = Clock::now().toLocalTime().date();
        const auto items = _ExpiredItemsReportService::buildItemsQuery(kOrg, std::nullopt, ExpiryStatusFilter::all, std::nullopt, today);
        const auto chart = _ExpiredItemsReportService::buildChartQuery(kOrg, std::nullopt, today, ExpiryStatusFilter::all, std::nullopt);
        // Its statements read every movement: fewer runs.
        loadFigure(QStringLiteral("Expired items: controller load"), size, benchRuns(3), [&c] { QCoro::waitFor(c.loadReport(true)); },
                   {{items.sql, items.params}, {chart.sql, chart.params}});
        std::fprintf(stderr, "expired items: %lld rows, %lld points\n", static_cast<long long>(c.items.get().size()),
                     static_cast<long long>(c.chartPoints.get().size()));
    }
    {
        InventoryReportController c;
        loadFigure(QStringLiteral("Stocktaking cards and totals: controller load"), size, runs, [&c] { QCoro::waitFor(c.loadAll()); },
                   {{InventoryReportQueries::buildSummary(), twice}, {InventoryReportQueries::buildCards(), {kOrg}}});
    }
    loadFigure(QStringLiteral("Largest stocktaking's lines: load"), size, runs,
               [] { benchmark::DoNotOptimize(wait(_InventoryReportService::getInventoryReportProducts(benchLargestStocktakingId())).size()); },
               {{InventoryReportQueries::buildLines(), {benchLargestStocktakingId(), kOrg}}});
}

// The moment the debounce timer of a stock-level chip fires: the start of its re-filter.
class DebounceWatch : public QObject {
public:
    qint64 firedNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            if (auto *timer = qobject_cast<QTimer *>(watched))
                if (timer->isSingleShot() && timer->interval() == StockChipFilter::kDebounceMs)
                    firedNs = nowNs();
        return false;
    }
};

// The chip toggled on and off again, each re-filter timed from its timer to the painted window.
template <typename Controller>
std::vector<double> chipFigures(QWidget &window, Controller &controller, int runs)
{
    DebounceWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> out;
    for (int k = 0; k < runs; ++k) {
        controller.toggleStockFilter(StockLevelFilter::zero, k % 2 == 0);
        watch.firedNs = 0;
        runEventsUntil([&] { return watch.firedNs != 0 && !controller.stockChips.isPending(); }, 5000);
        settle();
        window.repaint();
        out.push_back(sinceMs(watch.firedNs));
    }
    qApp->removeEventFilter(&watch);
    if (controller.selectedStockFilters.get().contains(StockLevelFilter::zero)) {
        controller.toggleStockFilter(StockLevelFilter::zero, false);
        runEventsUntil([&] { return !controller.stockChips.isPending(); }, 5000);
        settle();
    }
    return out;
}

// The time from the data handed over (dataAt, set by the loader) to the painted window.
std::vector<double> shownFigures(QWidget &window, const std::function<QCoro::Task<void>()> &load, const qint64 &dataAt, int runs)
{
    std::vector<double> out;
    for (int k = 0; k < runs; ++k) {
        QCoro::waitFor(load());
        settle();
        window.repaint();
        out.push_back(sinceMs(dataAt));
    }
    return out;
}

template <typename Screen, typename Sort>
std::vector<double> sortFigures(QWidget &window, Screen *screen, const QList<Sort> &orders, int runs)
{
    // What the screen prepares in the background once its rows arrive is ready, as it is when a
    // person gets to the sort menu.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    std::vector<double> out;
    for (int k = 0; k < runs; ++k) {
        const qint64 start = nowNs();
        screen->setSort(orders.at(k % orders.size()));
        settle();
        window.repaint();
        out.push_back(sinceMs(start));
    }
    screen->setSort(orders.first());
    settle();
    return out;
}

// A stock list screen opened on the window, and its three figures: from the data to the first cards
// painted, a chip's re-filter and a sort, each to the painted window.
template <typename Screen, typename Sort, typename Controller>
Screen *stockListFigures(QWidget &window, Controller &controller, const QString &name, const QString &size,
                         const std::function<QCoro::Task<void>()> &load, const qint64 &dataAt)
{
    auto *screen = new Screen;
    window.layout()->addWidget(screen);
    settle();
    const int runs = benchRuns(9);
    reportFigure(figureOf(name + QStringLiteral(": data to first cards painted"), size, shownFigures(window, load, dataAt, runs), 100));
    reportFigure(figureOf(name + QStringLiteral(": chip re-filter after the wait"), size, chipFigures(window, controller, runs), 50));
    reportFigure(figureOf(name + QStringLiteral(": sort"), size, sortFigures<Screen, Sort>(window, screen, Sort::values(), runs), 50));
    return screen;
}

void currentItemFigures(QWidget &window, CurrentItemsReportController &controller, const QList<CurrentItemReportModel> &rows)
{
    static qint64 dataAt = 0;
    controller.loader = [&rows]() -> QCoro::Task<QList<CurrentItemReportModel>> {
        dataAt = nowNs();
        co_return rows;
    };
    const QString size = QStringLiteral("%L1 rows").arg(rows.size());
    QPointer<CurrentItemsReportController> c(&controller);
    auto *screen = stockListFigures<CurrentItemReportsScreen, CurrentItemsSort>(window, controller, QStringLiteral("Current items"), size,
                                                                                 [c] { return c->loadItems(true); }, dataAt);
    // A spreadsheet of every row: the file is built in the worker; the UI thread only waits.
    std::vector<double> stalls;
    for (int k = 0; k < benchRuns(3); ++k)
        stalls.push_back(longestStallMs([screen] { return screen->_handleExport(QStringLiteral("excel")); }));
    reportFigure(figureOf(QStringLiteral("Current items spreadsheet export: longest UI stall"), size, stalls, 50));
    delete screen;
    settle();
}

void reorderFigures(QWidget &window, ReorderPointReportController &controller, const QList<ReorderPointReportModel> &rows)
{
    static qint64 dataAt = 0;
    controller.itemsLoader = [&rows]() -> QCoro::Task<QList<ReorderPointReportModel>> {
        dataAt = nowNs();
        co_return rows;
    };
    const QMap<QString, int> counts{{QStringLiteral("reorder"), 0}, {QStringLiteral("outOfStock"), 0}};
    controller.statisticsLoader = [counts]() -> QCoro::Task<QMap<QString, int>> { co_return counts; };
    QPointer<ReorderPointReportController> c(&controller);
    delete stockListFigures<ReorderPointItemsReport, ReorderPointSort>(window, controller, QStringLiteral("Reorder points"),
                                                                        QStringLiteral("%L1 rows").arg(rows.size()),
                                                                        [c] { return c->load(); }, dataAt);
    settle();
}

void expiredFigures(QWidget &window, ExpiredItemsReportController &controller, int count)
{
    QList<ExpiredItemReportModel> rows;
    const QDate today = Clock::now().toLocalTime().date();
    for (int i = 0; i < count; ++i) {
        ExpiredItemReportModel r;
        r.name = QStringLiteral("Product %1").arg((i * 7919) % 100000);
        r.status = i % 3 == 0 ? ExpiryStatus::nearToExpire : ExpiryStatus::expired;
        r.expiryDate = QDateTime(today.addDays(i % 3 == 0 ? i % 30 : -(1 + i % 700)), QTime(0, 0));
        r.quantity = 1 + i % 40;
        rows << r;
    }
    QList<ExpiredItemsChartPointModel> points;
    for (int m = 0; m < 36; ++m)
        points << ExpiredItemsChartPointModel{QDateTime(QDate(today.year() - 2, 1, 1).addMonths(m), QTime(0, 0)), double(m * 13 % 90),
                                              double(m * 7 % 40)};
    static qint64 dataAt = 0;
    controller.itemsLoader = [rows](auto, auto, auto) -> QCoro::Task<QList<ExpiredItemReportModel>> { co_return rows; };
    controller.chartLoader = [points](auto, auto, auto) -> QCoro::Task<QList<ExpiredItemsChartPointModel>> {
        dataAt = nowNs();
        co_return points;
    };
    auto *screen = new ReportsExpiredItemsScreen;
    window.layout()->addWidget(screen);
    settle();
    QPointer<ExpiredItemsReportController> c(&controller);
    reportFigure(figureOf(QStringLiteral("Expired items: data to painted, with both charts"),
                          QStringLiteral("%L1 rows, %2 months").arg(rows.size()).arg(points.size()),
                          shownFigures(window, [c] { return c->loadReport(true); }, dataAt, benchRuns(9)), 100));
    delete screen;
    settle();
}

void stocktakingFigures(QWidget &window, int lines)
{
    InventoryReportCardModel card;
    card.stocktakingId = benchLargestStocktakingId();
    card.title = QStringLiteral("Annual count");
    auto *screen = new _InventoryReportDetailsScreen(card);
    window.layout()->addWidget(screen);
    runEventsUntil([screen] { return !screen->loading(); }, 120000);
    settle();
    window.repaint();
    // Typing "product 1", then taking it back, key by key.
    const QString word = QStringLiteral("product 1");
    QStringList texts;
    for (int i = 1; i <= word.size(); ++i)
        texts << word.left(i);
    for (int i = word.size() - 1; i >= 0; --i)
        texts << word.left(i);
    std::vector<double> keys, cpu;
    for (int round = 0; round < benchRuns(3); ++round)
        for (const QString &text : texts) {
            const qint64 start = nowNs();
            const double cpuBefore = threadCpuMs();
            screen->searchField()->setText(text);
            settle();
            window.repaint();
            keys.push_back(sinceMs(start));
            cpu.push_back(threadCpuMs() - cpuBefore);
            // KAVELO_BENCH_KEYS=1 prints each keystroke.
            if (qEnvironmentVariableIsSet("KAVELO_BENCH_KEYS"))
                std::fprintf(stderr, "\"%s\" %.2f ms (processor %.1f ms)\n", qUtf8Printable(text), keys.back(), cpu.back());
        }
    const QString size = QStringLiteral("%L1 lines").arg(lines);
    reportFigure(figureOf(QStringLiteral("Stocktaking lines: search keystroke"), size, keys, 16));
    reportFigure(figureOf(QStringLiteral("Stocktaking lines: search keystroke, processor time of the UI thread"), size, cpu));
    delete screen;
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    benchClock().start();
    QTemporaryDir home;
    useBenchHome(home);
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QApplication app(argc, argv);
    const BenchDocumentViewer viewer;
    activeLanguageObs().set(AppLanguage::English);
    BenchShellRegistry shell;
    openBenchDatabase(home);

    // A signed-in manager of the pharmacy: every report right and the cost view.
    CacheController cache;
    cache.write(QStringLiteral("selectedRole"),
                JsonQt::Json{{"id", "role-1"}, {"type", "manager"}, {"permissions", JsonQt::Json::array()},
                             {"organization", {{"id", kOrg.toStdString()}}}},
                true);
    SessionState session;
    session.userId = QStringLiteral("u1");
    session.organizationId = kOrg;
    session.roleType = QStringLiteral("manager");
    SessionContext::publish(session);
    HttpClient client;
    DioConsumer api(client);
    struct Offline : NetworkInfo {
        QCoro::Task<bool> isConnected() override { co_return false; }
    } network;
    Registry &registry = Registry::instance();
    registry.lazy<AuthService>([&](Registry &) { return std::make_unique<AuthService>(api, cache, network); });
    registry.lazy<CurrentItemsReportController>([](Registry &) { return std::make_unique<CurrentItemsReportController>(); });
    registry.lazy<ReorderPointReportController>([](Registry &) { return std::make_unique<ReorderPointReportController>(); });
    registry.lazy<ExpiredItemsReportController>([](Registry &) { return std::make_unique<ExpiredItemsReportController>(); });

    const int stocktakings = benchSize(50, 5), stocktakingLines = benchSize(2000, 100), largest = benchSize(20000, 400);
    // KAVELO_BENCH_SCREENS_ONLY=1: the screen figures alone, over a catalogue without movements
    // (what a look at the screens needs, in a fraction of the time).
    const bool screensOnly = qEnvironmentVariableIntValue("KAVELO_BENCH_SCREENS_ONLY") == 1;
    seedTimed([&] {
        if (screensOnly)
            writeBenchCatalogue(kOrg, 20000, 1);
        else
            writeBenchCatalogue(kOrg);
        benchWriteStocktakings(kOrg, stocktakings, stocktakingLines, largest);
    });
    const QString size = QStringLiteral("%L1 carried products, %L2 movements, %L3 stocktakings")
                             .arg(benchSize(20000, 400))
                             .arg(benchSize(1000000, 20000))
                             .arg(stocktakings + 1);
    if (!screensOnly)
        loadFigures(size);

    // The screens, their controllers' data handed over at once.
    const QList<CurrentItemReportModel> current = wait(_CurrentItemReportService::getCurrentItems());
    const QList<ReorderPointReportModel> reorder = wait(_ReorderPointReportService::getReorderPointItems());
    QWidget window;
    new QVBoxLayout(&window);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.resize(1440, 900);
    window.show();
    settle();
    currentItemFigures(window, registry.get<CurrentItemsReportController>(), current);
    reorderFigures(window, registry.get<ReorderPointReportController>(), reorder);
    expiredFigures(window, registry.get<ExpiredItemsReportController>(), benchSize(5000, 200));
    stocktakingFigures(window, largest);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

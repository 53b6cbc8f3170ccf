// The per-item profitability and expense report screens on a pharmacy written straight into a local
// database file (bench_profit.h): 5,000 products all sold, 110,000 orders over two years (100,000
// sales, 10,000 returns) with 300,000 lines, and 10,000 expenses, 500 of them with a receipt picture
// of up to 200 KB of Base64, each a different one. Figures: each controller's load of all time beside
// hand-written SQL of the same figures on the same file; the per-item screen's desktop table painted
// once the data are there, a header sort, a keystroke of the narrow window's card search and the
// longest UI stall of a spreadsheet of every row; the expenses screen's table painted once the data
// are there, the pictures decoded (once each, off the UI thread: the longest UI stall meanwhile and
// the number of decodes), scrolling the whole table frame by frame, and a picture whose server never
// answers.
#include "bench_database.h"
#include "bench_export.h"
#include "bench_profit.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/widgets/pos_compact_table.h"
#include "services/reports/expenses_report_service.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/report_rows.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/expense_reports/expense_attachment.h"
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"
#include "views/reports/screens/profitability/per_item_profitability_report_screen.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/shell/desktop_layout.h"

#include <syncdb/connection.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kOrg = QStringLiteral("bench-org");
constexpr int kPictureChars = 200 * 1024;

BenchProfitSizes sizes()
{
    if (benchQuick())
        return {200, 1100, 3000, 3000 + 50 + 100 + 4, 50, 10, 10, 20, 2, 400, 2};
    // Every product sold; the movements only those of the lines and a few purchases (the reports
    // read none).
    const int products = 5000, lines = 300000, hot = 500, unpriced = 50, counts = 20;
    return {products, 110000, lines, lines + hot + unpriced * (hot / 50) + 2 * counts, hot, unpriced, 1000, 2000, counts, 10000, 10};
}

int pictures() { return benchSize(500, 20); }

void seed(const BenchProfitSizes &s)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&s](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        benchSeedProfitCatalogue(c, s, kOrg);
        benchSeedProfitPharmacy(c, s, kOrg, QString());
        benchAttachExpensePictures(c, QString(), s.expenses, pictures(), kPictureChars);
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

syncdb::Rows rows(const QString &sql, const QVariantList &params = {kOrg})
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

// The orders the reports count: the pharmacy's, not deleted, not cancelled, not replaced.
const QString kRealOrders = QStringLiteral("o.organization_id = ? AND o.deleted_at IS NULL AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
                                           "AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)");

// The per-item figures as the program reads them for all time, by hand: the year rows of the totals kept
// per product (product_sale_totals, level 0, with the orders without a time), summed per product, with
// the product's name and code.
const QString kRawPerItem = QStringLiteral(
    "SELECT t.organization_product_id, TOTAL(t.net_qty), TOTAL(t.sold_qty), TOTAL(t.returned_qty), TOTAL(t.net_revenue), "
    "TOTAL(t.returned_value), TOTAL(t.allocated_discount), TOTAL(t.net_cost), TOTAL(t.gross_profit), SUM(t.invoice_count), "
    "SUM(t.lines_without_cost), MAX(p.name), MAX(p.bar_code) FROM product_sale_totals t "
    "LEFT JOIN organization_products op ON op.id = t.organization_product_id AND op.deleted_at IS NULL "
    "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "WHERE t.organization_id = ? AND t.level = 0 GROUP BY t.organization_product_id HAVING SUM(t.sold_groups) > 0");

// The same figures summed from every order and line, which the kept totals spare the program: shown
// for what they spare, never a baseline.
const QString kFullJoinPerItem = QStringLiteral(
    "WITH t AS (SELECT order_id, SUM(CAST(total AS REAL)) AS items FROM order_items WHERE deleted_at IS NULL GROUP BY order_id) "
    "SELECT oi.organization_product_id, MAX(p.name), MAX(p.bar_code), "
    "SUM(CASE WHEN o.type = 'return' THEN -oi.total_quantity ELSE oi.total_quantity END), "
    "SUM(CASE WHEN o.type = 'return' THEN 0 ELSE oi.total_quantity END), "
    "SUM(CASE WHEN o.type = 'return' THEN oi.total_quantity ELSE 0 END), "
    "SUM(CASE WHEN o.type = 'return' THEN -oi.total ELSE oi.total END), "
    "SUM(CASE WHEN o.type = 'return' THEN oi.total ELSE 0 END), "
    "SUM(CASE WHEN t.items > 0 THEN (CASE WHEN o.type = 'return' THEN -1 ELSE 1 END) * o.discount * oi.total / t.items ELSE 0 END), "
    "COUNT(DISTINCT CASE WHEN o.type != 'return' THEN o.id END), "
    "SUM((CASE WHEN o.type = 'return' THEN -1 ELSE 1 END) * oi.unit_cost * oi.total_quantity), "
    "SUM(oi.unit_cost IS NULL) "
    "FROM order_items oi JOIN orders o ON o.id = oi.order_id JOIN t ON t.order_id = o.id "
    "LEFT JOIN organization_products op ON op.id = oi.organization_product_id "
    "LEFT JOIN products p ON p.id = op.product_id "
    "WHERE oi.deleted_at IS NULL AND o.type IN ('purchase', 'return') AND ") + kRealOrders +
    QStringLiteral(" GROUP BY oi.organization_product_id");

// The expense figures by hand: the count and sum, the months, the names and the rows.
const QStringList kRawExpenses{
    QStringLiteral("SELECT COUNT(*), SUM(total) FROM expenses WHERE organization_id = ? AND deleted_at IS NULL"),
    QStringLiteral("SELECT substr(created_at, 1, 7) AS ym, SUM(total) FROM expenses WHERE organization_id = ? AND deleted_at IS NULL "
                   "GROUP BY ym ORDER BY ym"),
    QStringLiteral("SELECT name, SUM(total) AS amount FROM expenses WHERE organization_id = ? AND deleted_at IS NULL GROUP BY name "
                   "ORDER BY amount DESC"),
    QStringLiteral("SELECT id, name, type, image, total, from_date, to_date, created_at, description FROM expenses "
                   "WHERE organization_id = ? AND deleted_at IS NULL ORDER BY created_at DESC, name")};

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// What the screens' controllers load next: the database (the real report) or these data.
bool fromDatabase = true;
PerItemProfitReportData nextItems;
ExpenseReportDataModel nextExpenses;

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Lets the screen redraw what has arrived and paints the window: what a user waits for once the
// query is done.
double shown(QWidget &window)
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    window.repaint();
    return msSince(t);
}

template <typename Screen>
double shownAfterData(QWidget &window, Screen *screen)
{
    QCoro::waitFor(screen->controller()->loadAll());
    return shown(window);
}

template <typename T>
T *only(QWidget *root)
{
    const QList<T *> found = root->findChildren<T *>();
    return found.isEmpty() ? nullptr : found.first();
}

// A controller's load beside the hand-written SQL of the same figures on the same rows, each run in turn
// (alternatedRunsMs), asked to stay within 1.5 times it.
void loadBesideRaw(const QString &measure, const QString &size, int runs, const std::function<void()> &load, const QString &raw,
                   const std::function<void()> &byHand)
{
    auto [rawMs, oursMs] = alternatedRunsMs(runs, [&](int) { byHand(); }, [&](int) { load(); });
    reportFigure(figureOf(raw, size, std::move(rawMs)));
    BenchFigure f = figureOf(measure, size, std::move(oursMs), std::nullopt, raw);
    f.targetRatio = 1.5;
    reportFigure(f);
}

void loadFigures(const BenchProfitSizes &s, PerItemProfitabilityReportController *items, ExpenseReportController *expenses)
{
    const QString itemSize = s.label(1);
    fromDatabase = true;
    // The loads the controllers start by themselves, and a warm page cache.
    QCoro::waitFor(items->loadAll());
    QCoro::waitFor(expenses->loadAll());
    // Twenty runs of each side in turn: a run takes well under a second.
    loadBesideRaw(QStringLiteral("Per-item profitability: controller load, all time"), itemSize, benchRuns(20),
                  [items] { QCoro::waitFor(items->loadAll()); }, QStringLiteral("Per-item profitability: raw SQL, all time"),
                  [] { benchmark::DoNotOptimize(rows(kRawPerItem).size()); });
    // The hand read gives the program's rows.
    benchCheckCount(QStringLiteral("per-item rows by hand"), rows(kRawPerItem).size(), items->allRows.get().size());
    std::fprintf(stderr, "per-item rows: %lld\n", static_cast<long long>(items->allRows.get().size()));
    // The statement the load runs (over the kept totals), alone; the same figures from every order and
    // line, unjudged; and the plans on request.
    const std::pair<QString, QVariantList> totals = PerItemProfitabilityReportQueries::fromTotals(kOrg, std::nullopt, std::nullopt);
    if (qEnvironmentVariableIsSet("KAVELO_BENCH_PLANS")) {
        for (const auto &[sql, params] : {totals, std::pair{kRawPerItem, QVariantList{kOrg}}}) {
            std::fprintf(stderr, "plan:\n");
            for (const syncdb::Row &r : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
                std::fprintf(stderr, "  %s\n", qUtf8Printable(r.value(QStringLiteral("detail")).toString()));
        }
    }
    timeFigure(QStringLiteral("Per-item profitability: its statement over the kept totals"), itemSize, benchRuns(20),
               [&](int) { benchmark::DoNotOptimize(rows(totals.first, totals.second).size()); });
    timeFigure(QStringLiteral("Per-item profitability: every order and line joined by hand (unjudged)"), itemSize, benchRuns(3),
               [](int) { benchmark::DoNotOptimize(rows(kFullJoinPerItem).size()); });
    const QString expenseSize = QStringLiteral("%L1 expenses, %L2 with pictures").arg(s.expenses).arg(pictures());
    loadBesideRaw(QStringLiteral("Expenses report: controller load, all time"), expenseSize, benchRuns(20),
                  [expenses] { QCoro::waitFor(expenses->loadAll()); }, QStringLiteral("Expenses report: raw SQL, all time"), [] {
                      for (const QString &sql : kRawExpenses)
                          benchmark::DoNotOptimize(rows(sql).size());
                  });
    QVariantList expenseParams{kOrg};
    const QString expenseDays = _ExpensesReportService::_buildExpenseDateFilter(expenseParams, std::nullopt, std::nullopt);
    const QStringList expenseSql{ExpensesReportQueries::buildSummary(expenseDays), ExpensesReportQueries::buildMonthlyTrend(expenseDays),
                                 ExpensesReportQueries::buildByName(expenseDays), ExpensesReportQueries::buildRows(expenseDays)};
    timeFigure(QStringLiteral("Expenses report: its service"), expenseSize, benchRuns(10), [&](int) {
        benchmark::DoNotOptimize(wait(ReportsService::getExpensesReportData(std::nullopt, std::nullopt)).rows.size());
    });
    timeFigure(QStringLiteral("Expenses report: its statements"), expenseSize, benchRuns(10), [&](int) {
        for (const QString &sql : expenseSql)
            benchmark::DoNotOptimize(rows(sql, expenseParams).size());
    });
    if (qEnvironmentVariableIsSet("KAVELO_BENCH_PARTS")) {
        const QStringList names{QStringLiteral("summary"), QStringLiteral("months"), QStringLiteral("names"), QStringLiteral("rows")};
        for (int k = 0; k < expenseSql.size(); ++k) {
            timeFigure(QStringLiteral("Expenses report: its %1 statement").arg(names.at(k)), expenseSize, benchRuns(10),
                       [&](int) { benchmark::DoNotOptimize(rows(expenseSql.at(k), expenseParams).size()); });
            timeFigure(QStringLiteral("Expenses report: raw %1 statement").arg(names.at(k)), expenseSize, benchRuns(10),
                       [&](int) { benchmark::DoNotOptimize(rows(kRawExpenses.at(k)).size()); });
        }
    }
    timeFigure(QStringLiteral("Expenses report: its statements at once"), expenseSize, benchRuns(10), [&](int) {
        std::vector<QCoro::Task<syncdb::Rows>> running;
        for (const QString &sql : expenseSql)
            running.push_back(PowerSyncManager::db().getAll(sql, expenseParams));
        for (QCoro::Task<syncdb::Rows> &r : running)
            benchmark::DoNotOptimize(wait(std::move(r)).size());
    });
    // The screen's load from its start to its rows shown (one whole: the figures and every row at once),
    // beside the same by hand as the report reads them: the rows on one reader while the summary, the
    // months and the names are read one after the other on another. Checked: the same rows and total.
    const auto expensesByHand = [] {
        QCoro::Task<syncdb::Rows> all = PowerSyncManager::db().getAll(kRawExpenses.last(), {kOrg});
        for (qsizetype k = 0; k + 1 < kRawExpenses.size(); ++k)
            benchmark::DoNotOptimize(rows(kRawExpenses.at(k)).size());
        return rowsAndSum([&] { return wait(std::move(all)); }, QStringLiteral("total"));
    };
    firstRowsAgainstRaw({QStringLiteral("Expenses report (all time)"), expenseSize, benchFirstLookRuns(), [expenses] { expenses->allRows.set({}); },
                         [expenses] { return expenses->loadAll(); }, [expenses] { return !expenses->allRows.get().isEmpty(); },
                         [expenses] {
                             double total = 0;
                             for (const ExpenseReportRowModel &row : expenses->allRows.get())
                                 total += row.totalAmount;
                             return std::pair<long long, double>(expenses->allRows.get().size(), total);
                         },
                         expensesByHand});
    // The rows as the service reads them (one grid) made records as its worker makes them.
    const syncdb::RowGrid expenseGrid = wait(PowerSyncManager::db().getGrid(expenseSql.last(), expenseParams));
    timeFigure(QStringLiteral("Expenses report: its rows made records on one thread"), expenseSize, benchRuns(5),
               [&](int) { benchmark::DoNotOptimize(mappedDatedGrid<ExpenseReportRowModel>(expenseGrid).size()); });
}

void perItemFigures(QWidget &window)
{
    const QString size = QStringLiteral("%L1 items").arg(nextItems.rows.size());
    auto *screen = new PerItemProfitabilityReportScreen;
    window.layout()->addWidget(screen);
    QCoro::waitFor(screen->controller()->loadAll());
    shown(window);
    std::vector<double> ms;
    for (int k = 0; k < benchRuns(7); ++k)
        ms.push_back(shownAfterData(window, screen));
    reportFigure(figureOf(QStringLiteral("Per-item screen: desktop table painted after the data"), size, ms, 100));

    POSCompactTable *table = only<POSCompactTable>(screen);
    if (table) {
        const QStringList columns = PerItemProfitabilityReportScreen::_columns();
        // Net profit, revenue, the name: numbers and texts, each one way and back.
        const QList<int> sections{7, 7, 3, 3, 0, 0};
        timeFigure(QStringLiteral("Per-item screen: header sort"), size, benchRuns(12), [&](int k) {
            emit table->view()->horizontalHeader()->sectionClicked(sections.at(k % sections.size()));
            QCoreApplication::processEvents();
            window.repaint();
        }, 50);
    }

    // The narrow window's cards: one keystroke of the search.
    window.resize(480, 900);
    QCoreApplication::processEvents();
    shown(window);
    if (ReportCardList *list = only<ReportCardList>(screen)) {
        const QStringList keys{QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("product 1"), QStringLiteral("product 12"),
                               QStringLiteral("6291"), QString()};
        timeFigure(QStringLiteral("Per-item cards: search keystroke"), QStringLiteral("%L1 cards").arg(nextItems.rows.size()),
                   benchRuns(18), [&](int k) {
                       QElapsedTimer t;
                       t.start();
                       list->searchBox()->setText(keys.at(k % keys.size()));
                       const double typed = msSince(t);
                       QCoreApplication::processEvents();
                       const double settled = msSince(t);
                       window.repaint();
                       if (qEnvironmentVariableIsSet("KAVELO_BENCH_PARTS"))
                           std::fprintf(stderr, "keystroke: typed %.2f, events %.2f, painted %.2f ms\n", typed, settled, msSince(t));
                   }, 16);
    } else {
        benchFail(QStringLiteral("the narrow per-item screen shows no card list"));
    }
    window.resize(1440, 900);
    shown(window);

    std::vector<double> stalls;
    for (int k = 0; k < benchRuns(3); ++k)
        stalls.push_back(longestStallMs([screen] { return screen->_handleExport(QStringLiteral("excel")); }));
    reportFigure(figureOf(QStringLiteral("Per-item xlsx: longest UI stall"), QStringLiteral("%L1 rows").arg(nextItems.rows.size()),
                          stalls, 50));
    delete screen;
}

// Every thumbnail of the screen out of its loading state.
bool thumbnailsSettled(QWidget *screen)
{
    for (const ExpenseAttachmentThumbnail *t : screen->findChildren<ExpenseAttachmentThumbnail *>())
        if (t->state() == ExpenseAttachmentThumbnail::State::loading)
            return false;
    return true;
}

// Runs the event loop for the given time, with the longest UI stall meanwhile.
qint64 runFor(int ms)
{
    UiStallProbe probe;
    probe.start();
    runEventsFor(ms);
    probe.stop();
    return probe.longestStallMs();
}

// Runs the event loop until done, with the longest UI stall meanwhile; a wait that runs out fails the
// bench.
qint64 runUntil(const std::function<bool()> &done, int limitMs, double *elapsedMs = nullptr)
{
    UiStallProbe probe;
    probe.start();
    QElapsedTimer t;
    t.start();
    const int cap = benchWaitCapMs(limitMs);
    while (!benchWaitHeld(done) && t.elapsed() < cap)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!benchWaitHeld(done))
        benchFail(QStringLiteral("a wait ran out after %1 ms before what it waited for happened").arg(cap));
    if (elapsedMs)
        *elapsedMs = msSince(t);
    probe.stop();
    return probe.longestStallMs();
}

void expenseFigures(QWidget &window)
{
    const int withPictures = int(std::count_if(nextExpenses.rows.cbegin(), nextExpenses.rows.cend(),
                                               [](const ExpenseReportRowModel &r) { return !r.attachment.isEmpty(); }));
    const QString size = QStringLiteral("%L1 expenses, %L2 with pictures").arg(nextExpenses.rows.size()).arg(withPictures);
    ExpenseAttachmentLoader::instance().clearForTests();
    auto *screen = new ExpensesReportsDashboardScreen;
    window.layout()->addWidget(screen);
    QCoro::waitFor(screen->controller()->loadAll());
    const double first = shown(window);
    std::fprintf(stderr, "expenses screen, first data painted in %.2f ms\n", first);

    // The pictures decode off the UI thread; the screen stays responsive meanwhile.
    double decodedMs = 0;
    const qint64 decodeStall = runUntil([screen] { return thumbnailsSettled(screen); }, 120000, &decodedMs);
    reportFigure(figureOf(QStringLiteral("Expenses pictures: all decoded after the first paint"), size, {decodedMs}));
    reportFigure(figureOf(QStringLiteral("Expenses pictures: longest UI stall while decoding"), size, {double(decodeStall)}, 50));

    std::vector<double> ms;
    for (int k = 0; k < benchRuns(7); ++k) {
        ms.push_back(shownAfterData(window, screen));
        runUntil([screen] { return thumbnailsSettled(screen); }, 120000);
    }
    reportFigure(figureOf(QStringLiteral("Expenses screen: desktop table painted after the data"), size, ms, 150));
    const int decodes = ExpenseAttachmentLoader::instance().decodes();
    std::fprintf(stderr, "expenses pictures: %d decodes for %d pictures over %d redraws (%s)\n", decodes, withPictures,
                 int(ms.size()) + 1, decodes == withPictures ? "each once" : "NOT once each");

    // Scrolling the table from the first row to the last, one screenful a frame.
    POSCompactTable *table = only<POSCompactTable>(screen);
    QList<QAbstractScrollArea *> areas;
    if (table) {
        for (QWidget *w = table->view(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && area->verticalScrollBar()->maximum() > 0)
                areas.append(area);
    }
    if (!areas.isEmpty()) {
        QScrollBar *bar = areas.first()->verticalScrollBar();
        const int step = std::max(1, bar->pageStep());
        std::vector<double> frames;
        UiStallProbe probe;
        probe.start();
        for (int v = 0; v <= bar->maximum(); v += step) {
            QElapsedTimer t;
            t.start();
            bar->setValue(v);
            QCoreApplication::processEvents();
            window.repaint();
            frames.push_back(msSince(t));
        }
        probe.stop();
        BenchFigure f = figureOf(QStringLiteral("Expenses table: scrolled frame"), size + QStringLiteral(", %1 frames").arg(frames.size()),
                                 frames, 50);
        reportFigure(f);
        std::fprintf(stderr, "expenses table scrolled in %s (%d px), worst frame %.2f ms, longest UI stall %lld ms\n",
                     qUtf8Printable(areas.first()->metaObject()->className()), bar->maximum(),
                     *std::max_element(frames.begin(), frames.end()), static_cast<long long>(probe.longestStallMs()));
        bar->setValue(0);
    } else {
        benchFail(QStringLiteral("the expenses table has nothing to scroll"));
    }

    // A picture on a server that takes the connection and never answers.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held.append(s);
    });
    ExpenseReportRowModel slow = nextExpenses.rows.value(0);
    slow.expenseId = QStringLiteral("slow");
    slow.attachment = QStringLiteral("http://127.0.0.1:%1/media/slow.png").arg(silent.serverPort());
    nextExpenses.rows.prepend(slow);
    std::vector<double> slowMs{shownAfterData(window, screen)};
    reportFigure(figureOf(QStringLiteral("Expenses screen with a silent picture server: painted after the data"), size, slowMs, 150));
    const qint64 slowStall = runFor(benchQuick() ? 300 : 1500);
    reportFigure(figureOf(QStringLiteral("Expenses screen with a silent picture server: longest UI stall"), size, {double(slowStall)}, 50));
    std::fprintf(stderr, "silent picture server: %lld connections held, the thumbnail %s\n", static_cast<long long>(held.size()),
                 thumbnailsSettled(screen) ? "settled" : "still loading");
    nextExpenses.rows.removeFirst();
    delete screen;
    ExpenseAttachmentLoader::instance().clearForTests();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    const BenchDocumentViewer viewer;
    activeLanguageObs().set(AppLanguage::English);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    const BenchProfitSizes s = sizes();
    seedTimed([&s] { seed(s); });

    Registry registry;
    registry.lazy<PerItemProfitabilityReportController>([](Registry &) {
        auto c = std::make_unique<PerItemProfitabilityReportController>();
        c->canView = [] { return true; };
        c->fetchReport = [](std::optional<QDate> from, std::optional<QDate> to) {
            return fromDatabase ? ReportsService::getPerItemProfitabilityReport(from, to) : ready(nextItems);
        };
        return c;
    });
    registry.lazy<ExpenseReportController>([](Registry &) {
        auto c = std::make_unique<ExpenseReportController>();
        c->canView = [] { return true; };
        c->fetchReport = [](std::optional<QDate> from, std::optional<QDate> to) {
            return fromDatabase ? ReportsService::getExpensesReportData(from, to) : ready(nextExpenses);
        };
        return c;
    });
    Registry::install(&registry);

    // KAVELO_BENCH_SECTIONS: any of loads, items, expenses (comma separated; default all).
    const QStringList sections = qEnvironmentVariable("KAVELO_BENCH_SECTIONS", QStringLiteral("loads,items,expenses")).split(QLatin1Char(','));
    auto &items = registry.put<PerItemProfitabilityReportController>();
    auto &expenses = registry.put<ExpenseReportController>();
    if (sections.contains(QLatin1String("loads")))
        loadFigures(s, &items, &expenses);
    nextItems = wait(ReportsService::getPerItemProfitabilityReport(std::nullopt, std::nullopt));
    nextExpenses = wait(ReportsService::getExpensesReportData(std::nullopt, std::nullopt));
    fromDatabase = false;

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();
    if (sections.contains(QLatin1String("items")))
        perItemFigures(window);
    if (sections.contains(QLatin1String("expenses")))
        expenseFigures(window);

    Registry::install(nullptr);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

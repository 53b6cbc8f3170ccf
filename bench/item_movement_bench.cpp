// The item movement and slow-moving screens on a synthetic pharmacy (bench_stock.h): 20,000 carried
// products, 1,000,000 movements over two years, and one product ("p0") with 10,000 movements, half
// tied to sale lines and half to supplier invoice lines, on a desktop window of the offscreen
// platform. Figures: the sheet's page read and the movements report's full load, each beside the
// same rows read by SQL written by hand on the same file, started at once as the app starts its reads
// and run in turn with it; the sheet from its opening to the first 30 rows painted, each
// further page painted, and a row expanded with 3,000 rows loaded; the lookup over 20,000 cards, a
// keystroke painted and a scanned code to the open sheet painted; the movements chart's load (the
// longest UI stall), a period switch and a sort of its 20,000 cards painted; the slow-moving report
// with 20,000 rows, a chart page change painted.
#include "bench_database.h"
#include "bench_raw_pair.h"
#include "bench_report.h"
#include "bench_stock.h"
#include "bench_stock_reports.h"
#include "ui_stall.h"

#include "bindings/registry.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"
#include "services/auth/auth_service.h"
#include "controllers/reports/item_movement_report_controller.h"
#include "controllers/reports/stagnant_items_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/session/session_context.h"
#include "core/utils/item_report_sorts.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/modal_layer.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/product_code_index_service.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/item_movement_sheet.h"
#include "views/reports/screens/item_movement_report_screen.h"
#include "views/reports/screens/reports_item_movement_screen.h"
#include "views/reports/screens/slow_moving_items_report_screen.h"

#include <syncdb/connection.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const int kRecords = benchSize(20000, 500);
const int kMovements = benchSize(1000000, 10000);
const int kLedger = benchSize(10000, 400);

// Writes the rows in one transaction; a failure is printed and ends the program (waiting on a
// failed task never ends).
void seed()
{
    auto body = []() -> QCoro::Task<void> {
        try {
            co_await PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
                c.setCapture(false);
                c.execScript(QStringLiteral("BEGIN"));
                benchSeedStock(c, BenchStockSizes{kRecords, kMovements, kRecords, 200, 1, kLedger}, kOrg);
                c.execScript(QStringLiteral("COMMIT"));
                c.execScript(QStringLiteral("ANALYZE"));
            });
        } catch (const std::exception &e) {
            std::fprintf(stderr, "seeding failed: %s\n", e.what());
            std::exit(1);
        }
    };
    QCoro::waitFor(body());
}

// A few turns for what was posted (queued redraws) and the window painted.
void settleAndPaint(QWidget &window)
{
    for (int k = 0; k < 3; ++k) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    window.repaint();
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The statements run as they are on the writer connection, one after another, their times summed;
// read as row maps, or as one grid of cells each.
double statementsMs(const QList<std::pair<QString, QVariantList>> &statements, bool grid = false)
{
    double ms = 0;
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        QElapsedTimer t;
        for (const auto &[sql, params] : statements) {
            t.restart();
            if (grid)
                benchmark::DoNotOptimize(c.queryGrid(sql, params).cells.size());
            else
                benchmark::DoNotOptimize(c.query(sql, params).size());
            ms += msSince(t);
        }
    }));
    return ms;
}

// A press and release in the middle of the widget.
void tap(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// The reads written by hand. The employee who recorded a row of alias o, as its user u.
QString recordedBy(const QString &o, const QString &u)
{
    return QStringLiteral("LEFT JOIN employees %2e ON %2e.id = %1.employee_id AND %2e.deleted_at IS NULL "
                          "LEFT JOIN users %2 ON %2.id = %2e.user_id AND %2.deleted_at IS NULL ")
        .arg(o, u);
}

// One product's ledger, its three reads: the movements of its records (a quantity moved) in time
// order, the sale lines and the supplier invoice lines of its records. Parameters: the catalogue
// product, the pharmacy.
const QString kRawLedgerMovements =
    QStringLiteral("SELECT t.id, t.type, CAST(t.quantity AS REAL), CAST(COALESCE(t.bonus_quantity, '0') AS REAL), "
                   "CAST(COALESCE(t.cost_price, '0') AS REAL), COALESCE(t.description, ''), t.transfer_id, t.chain_transfer_id, "
                   "t.stocktaking_id, COALESCE(t.created_at, '') AS at, t.organization_product_id, p.id, p.name, mu.name "
                   "FROM organization_product_transactions t JOIN organization_products op ON op.id = t.organization_product_id "
                   "LEFT JOIN products p ON p.id = op.product_id ") +
    recordedBy(QStringLiteral("t"), QStringLiteral("mu")) +
    QStringLiteral("WHERE op.product_id = ?1 AND op.organization_id = ?2 AND op.deleted_at IS NULL AND t.deleted_at IS NULL "
                   "AND CAST(COALESCE(t.quantity, '0') AS REAL) <> 0 ORDER BY at, t.id");
const QString kRawLedgerSaleLines =
    QStringLiteral("SELECT oi.id, oi.organization_product_id, o.id, COALESCE(o.created_at, ''), CAST(COALESCE(oi.total_quantity, 0) AS REAL), "
                   "CAST(COALESCE(oi.unit_price, 0) AS REAL), CAST(COALESCE(oi.total, 0) AS REAL), CAST(COALESCE(oi.discount, '0') AS REAL), "
                   "cu.name, su.name FROM order_items oi JOIN organization_products op ON op.id = oi.organization_product_id "
                   "JOIN orders o ON o.id = oi.order_id AND o.deleted_at IS NULL "
                   "LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL "
                   "LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL ") +
    recordedBy(QStringLiteral("o"), QStringLiteral("su")) +
    QStringLiteral("WHERE op.product_id = ?1 AND op.organization_id = ?2 AND op.deleted_at IS NULL AND oi.deleted_at IS NULL");
const QString kRawLedgerInvoiceLines =
    QStringLiteral("SELECT ri.id, ri.organization_product_id, r.id, lower(COALESCE(r.type, '')), COALESCE(r.created_at, ''), "
                   "COALESCE(NULLIF(trim(r.invoice_date), ''), r.created_at), COALESCE(NULLIF(trim(r.invoice_number), ''), r.id), "
                   "CAST(COALESCE(NULLIF(trim(ri.cost_price), ''), NULLIF(trim(ri.unit_price), ''), 0) AS REAL), "
                   "CAST(COALESCE(NULLIF(trim(ri.discount), ''), 0) AS REAL), su.name, ru.name "
                   "FROM order_request_items ri JOIN organization_products op ON op.id = ri.organization_product_id "
                   "JOIN order_requests r ON r.id = ri.order_request_id AND r.deleted_at IS NULL "
                   "LEFT JOIN suppliers s ON s.id = r.supplier_id AND s.deleted_at IS NULL "
                   "LEFT JOIN users su ON su.id = s.user_id AND su.deleted_at IS NULL ") +
    recordedBy(QStringLiteral("r"), QStringLiteral("ru")) +
    QStringLiteral("WHERE op.product_id = ?1 AND op.organization_id = ?2 AND op.deleted_at IS NULL AND ri.deleted_at IS NULL");

void readFigures(const QString &size)
{
    const QVariantList ledger{QStringLiteral("p0"), kOrg};
    // As the ledger's read: the movements and the sale lines on the general readers, the invoice lines
    // on the lookup reader, at once.
    const std::vector<std::pair<QString, QVariantList>> pageStatements{
        {kRawLedgerMovements, ledger}, {kRawLedgerSaleLines, ledger}, {kRawLedgerInvoiceLines, ledger}};
    const std::vector<syncdb::ReadLane> pageLanes{syncdb::ReadLane::general, syncdb::ReadLane::general, syncdb::ReadLane::lookup};
    const int runs = benchRuns(kBenchP95Runs);
    // Each statement alone, to see which one a slow read waits for.
    const QStringList names{QStringLiteral("movements"), QStringLiteral("sale lines"), QStringLiteral("invoice lines")};
    for (int k = 0; k < 3; ++k)
        timeFigure(QStringLiteral("sheet page read: its %1 alone (raw SQL)").arg(names.at(k)), size, runs,
                   [&](int) { rowCountsSideBySide({pageStatements.at(k)}, {pageLanes.at(k)}); });
    // The matching of the three reads' rows into the ledger's lines alone (on a worker in the app).
    syncdb::RowGrid ledgerRows[3];
    const QStringList appStatements{ItemMovementReportQueries::buildLedgerMovements(), ItemMovementReportQueries::buildLedgerSaleLines(),
                                    ItemMovementReportQueries::buildLedgerPurchaseLines()};
    for (int k = 0; k < 3; ++k)
        ledgerRows[k] = wait(PowerSyncManager::db().getGrid(appStatements.at(k), ledger));
    const int matchRuns = qEnvironmentVariableIntValue("KAVELO_BENCH_MATCH_RUNS");
    timeFigure(QStringLiteral("sheet page read: the rows matched into lines"), size, matchRuns > 0 ? matchRuns : runs, [&](int) {
        benchmark::DoNotOptimize(_ItemMovementReportService::_ledgerLines(ledgerRows[0], ledgerRows[1], ledgerRows[2]).size());
    });
    // The first page, read cold (the pages after it are cut from the ledger it kept), in turn with
    // the three reads by hand.
    int movements = 0;
    qsizetype page = 0;
    pairWithRaw(QStringLiteral("sheet page read (30 rows of p0)"), size, runs, std::nullopt,
                [&] {
                    _ItemMovementReportService::forgetLedger();
                    page = wait(_ItemMovementReportService::getItemMovementTransactionsPage("p0", kOrg, QString(), 30, 0)).size();
                },
                [&] { movements = rowCountsSideBySide(pageStatements, pageLanes).front(); });
    // Each of p0's movements is a line of its own ledger.
    benchCheckCount(QStringLiteral("ledger lines of p0, the sheet's against the movements by hand"),
                    wait(_ItemMovementReportService::_ledger(QStringLiteral("p0"), kOrg))->size(), movements);
    benchCheckCount(QStringLiteral("rows of the sheet's first page"), page, std::min<qsizetype>(30, movements));
}

void loadFigures(const QString &size)
{
    const QVariantList org{kOrg};
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    int days = 0, products = 0;
    // Each all-time load places the movements of a year on their days (on its last day, the chart's
    // widest read), half of the 1,000,000. Its reads start at once, as the controller's.
    const BenchChartYear year = benchChartYear(kMovements);
    const BenchClockAt today(year.today);
    const std::vector<std::pair<QString, QVariantList>> byHand = benchMovementsByHand(org, year.from);
    pairWithRaw(QStringLiteral("movements report full load (all time)"), size, benchRuns(3), std::nullopt,
                [&controller] { QCoro::waitFor(controller.loadAll()); },
                [&] {
                    const std::vector<int> rows = rowCountsSideBySide(byHand);
                    days = rows.at(0);
                    products = rows.at(1);
                });
    benchCheckCount(QStringLiteral("days of the full load's chart, the report's against the hand-written"),
                    qsizetype(controller.chartDays.get().size()), days);
    benchCheckCount(QStringLiteral("movements on the full load's chart days against the hand-written"), benchChartMovements(controller),
                    benchChartMovementsByHand(org, year.from));
    benchCheckCount(QStringLiteral("products of the full load, the report's against the hand-written"), controller.summaries.get().size(),
                    products);
    // The loads' million movements are freed on workers: the next figures start once they are.
    QThreadPool::globalInstance()->waitForDone();
}

// Runs the load start() begins on the event loop until it ends, timed on the clock (started here),
// and adds its time and the longest stall of the UI thread meanwhile (a 5 ms ticker).
void runLoad(QObject *context, const std::function<QCoro::Task<void>()> &start, QElapsedTimer &clock, std::vector<double> &times,
             std::vector<double> &stalls)
{
    UiStallProbe probe;
    bool done = false;
    clock.start();
    probe.start();
    QCoro::connect(start(), context, [&done] { done = true; });
    turnUntil([&done] { return done; });
    probe.stop();
    times.push_back(msSince(clock));
    stalls.push_back(double(probe.longestStallMs()));
}

// The movements report's all-time load as its screen waits for it: the time to its first rows (the
// cards and the four totals shown, the filling flag on), the time to the whole load (the movements
// the chart reads in), and the longest stall of the UI thread meanwhile (a 5 ms ticker). The first
// rows stand beside their three statements run raw on the same file; the whole load beside the raw
// statements of the full load (loadFigures' baseline).
void firstRowsFigures(const QString &size)
{
    const QVariantList org{kOrg};
    const std::vector<std::pair<QString, QVariantList>> firstStatements = benchMovementsFirstScreenByHand(org);
    const int runs = benchFirstLookRuns();
    std::vector<double> raw, first, complete, stalls;
    int handProducts = -1;
    const BenchChartYear year = benchChartYear(kMovements);
    const BenchClockAt today(year.today);
    const qint64 chartMovements = benchChartMovementsByHand(org, year.from);
    ItemMovementReportController controller;
    controller.canViewReport = [] { return true; };
    QElapsedTimer clock;
    double firstMs = -1;
    QObject::connect(&controller.isFilling, &ObservableBase::changed, &controller, [&] {
        if (controller.isFilling.get() && firstMs < 0)
            firstMs = msSince(clock);
    });
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, runs, since); ++k) {
        const auto ours = [&](int) {
            firstMs = -1;
            runLoad(&controller, [&controller] { return controller.loadAll(); }, clock, complete, stalls);
            first.push_back(firstMs);
            benchCheck(firstMs >= 0, QStringLiteral("the movements report showed no first rows before its end"));
            // The movements placed on the chart's days against those of its days by hand.
            benchCheckCount(QStringLiteral("movements report: movements loaded"), benchChartMovements(controller), chartMovements);
            // The last load's million movements are freed on workers before the next run.
            QThreadPool::globalInstance()->waitForDone();
        };
        std::vector<double> unused;
        timeOnceInTurn(
            k,
            [&](int) {
                QElapsedTimer t;
                t.start();
                handProducts = rowCountsSideBySide(firstStatements).front();
                raw.push_back(msSince(t));
            },
            unused, ours, unused);
    }
    benchCheckCount(QStringLiteral("movements report: first screen of cards read by hand"), handProducts,
                    std::min<qsizetype>(ItemMovementReportController::kFirstSummaries,
                                        rowCountsSideBySide({{kBenchKeptProductTotals, org}}).front()));
    benchCheckCount(QStringLiteral("movements report: products at the end against the kept totals read by hand"),
                    controller.summaries.get().size(), rowCountsSideBySide({{kBenchKeptProductTotals, org}}).front());
    const QString firstRaw = QStringLiteral("movements report first rows: the first screen of kept totals by hand (raw SQLCipher)");
    reportFigure(figureOf(firstRaw, size, raw));
    reportFigure(figureOf(QStringLiteral("movements report (all time): time to first rows"), size, first, 500, firstRaw));
    reportFigure(figureOf(QStringLiteral("movements report (all time): time to complete"), size, complete, 4000,
                          QStringLiteral("movements report full load (all time) (raw SQL)")));
    reportFigure(figureOf(QStringLiteral("movements report (all time): longest UI stall while it fills"), size, stalls, 50));
}

ItemMovementSheet *openSheet(QWidget &window)
{
    ItemMovementSheet *sheet = nullptr;
    turnUntil([&] {
        sheet = window.findChild<ItemMovementSheet *>(QStringLiteral("item_movement_sheet"));
        return sheet && sheet->list() && sheet->list()->loadedOnce() && !sheet->list()->isLoading();
    });
    return sheet;
}

void closeSheets(QWidget &window)
{
    for (ItemMovementSheet *s : window.findChildren<ItemMovementSheet *>(QStringLiteral("item_movement_sheet")))
        ModalLayer::close(s);
    turnUntil([&] { return window.findChildren<ItemMovementSheet *>(QStringLiteral("item_movement_sheet")).isEmpty(); });
}

void sheetFigures(QWidget &window, const QString &size)
{
    std::vector<double> open, pages, built, expand;
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, benchFirstLookRuns(), since); ++k) {
        QElapsedTimer t;
        t.start();
        ItemMovementSheet::show(&window, kOrg, QStringLiteral("p0"), QStringLiteral("Product 0"));
        ItemMovementSheet *sheet = openSheet(window);
        if (!sheet)
            return;
        window.repaint();
        open.push_back(msSince(t));
        // Each further page from the scroll that asks for it to the rows painted.
        for (int p = 0; p < benchRuns(6); ++p) {
            const qsizetype before = sheet->list()->items().size();
            t.restart();
            QScrollBar *bar = sheet->list()->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            sheet->list()->_onScroll();
            turnUntil([&] { return !sheet->list()->isLoading() && sheet->list()->items().size() > before; });
            built.push_back(msSince(t));
            window.repaint();
            pages.push_back(msSince(t));
        }
        closeSheets(window);
    }
    reportFigure(figureOf(QStringLiteral("sheet opened to its first 30 rows painted"), size, open, 200));
    reportFigure(figureOf(QStringLiteral("sheet: a further page's rows built, before their paint"), size, built));
    reportFigure(figureOf(QStringLiteral("sheet: a further page painted"), size, pages, 60));

    // A row expanded and closed again with 3,000 rows loaded.
    ItemMovementSheet::show(&window, kOrg, QStringLiteral("p0"), QStringLiteral("Product 0"));
    ItemMovementSheet *sheet = openSheet(window);
    if (!sheet)
        return;
    const int loaded = std::min(3000, kLedger);
    while (sheet->list()->items().size() < loaded && sheet->list()->hasMore()) {
        sheet->list()->_loadNext();
        turnUntil([&] { return !sheet->list()->isLoading(); });
    }
    settleAndPaint(window);
    QList<QWidget *> tiles = sheet->findChildren<QWidget *>(QStringLiteral("item_movement_row"));
    for (int k = 0; k < benchRuns(20) && k < tiles.size(); ++k) {
        QWidget *tile = tiles.at(tiles.size() - 1 - k * 7);
        QScrollArea *area = sheet->list()->scrollArea();
        area->ensureWidgetVisible(tile);
        settleAndPaint(window);
        QElapsedTimer t;
        t.start();
        tap(tile);
        window.repaint();
        expand.push_back(msSince(t));
    }
    reportFigure(figureOf(QStringLiteral("sheet: a row expanded, %L1 rows loaded").arg(sheet->list()->items().size()), size, expand, 16));
    closeSheets(window);
}

// The lookup's cards load as its screen waits for it (the cards come with one read: its first rows
// are every card, from the totals each record keeps), beside the same cards summed from every
// movement by hand, in turn; with the longest UI stall of the load.
void lookupLoadFigures(ItemReportMovementController &controller, const QString &size)
{
    const QString scanned = QStringLiteral(
        "SELECT p.id, COALESCE(p.name, ''), "
        "TOTAL(CASE WHEN t.type = 'in' THEN CAST(COALESCE(t.quantity, '0') AS REAL) ELSE 0 END), "
        "TOTAL(CASE WHEN t.type = 'out' THEN CAST(COALESCE(t.quantity, '0') AS REAL) ELSE 0 END), "
        "TOTAL(CASE t.type WHEN 'in' THEN CAST(COALESCE(t.quantity, '0') AS REAL) WHEN 'out' THEN -CAST(COALESCE(t.quantity, '0') AS REAL) "
        "ELSE 0 END) FROM organization_product_transactions t INDEXED BY opt_op_type "
        "JOIN organization_products op ON op.id = t.organization_product_id AND op.deleted_at IS NULL AND op.organization_id = ? "
        "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
        "WHERE t.deleted_at IS NULL AND t.organization_id = ? GROUP BY p.id, p.name ORDER BY COALESCE(p.name, '')");
    std::vector<double> raw, loads, stalls;
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, benchFirstLookRuns(), since); ++k) {
        std::vector<double> unused;
        timeOnceInTurn(
            k, [&](int) { raw.push_back(statementsMs({{scanned, {kOrg, kOrg}}}, true)); }, unused,
            [&](int) {
                QElapsedTimer clock;
                runLoad(&controller, [&controller] { return controller.loadItems(); }, clock, loads, stalls);
            },
            unused);
    }
    // The cards read against those summed by hand.
    qsizetype scannedCards = 0;
    QCoro::waitFor(PowerSyncManager::db().writeRaw(
        [&](syncdb::Connection &c) { scannedCards = c.queryGrid(scanned, {kOrg, kOrg}).rowCount(); }));
    benchCheckCount(QStringLiteral("lookup cards"), controller.allCards.get().size(), scannedCards);
    const QString rawName = QStringLiteral("lookup cards summed from every movement (raw SQLCipher)");
    reportFigure(figureOf(rawName, size, raw));
    reportFigure(figureOf(QStringLiteral("lookup (all time): time to first rows, every card"), size, loads, 500, rawName));
    reportFigure(figureOf(QStringLiteral("lookup (all time): longest UI stall of the load"), size, stalls, 50));
}

void lookupFigures(QWidget &window, const QString &size)
{
    ItemReportMovementController controller;
    controller.canViewReport = [] { return true; };
    lookupLoadFigures(controller, size);
    // A search typed and taken back, key by key. The first typing is timed on a controller whose
    // search has remembered nothing yet (a new one each round, its cards loaded untimed); the same
    // typing again on that controller, answered in part from what the search remembers, apart.
    const QStringList typed{QStringLiteral("P"), QStringLiteral("Pr"), QStringLiteral("Product 1"), QStringLiteral("Product 12"),
                            QStringLiteral("Product 123"), QStringLiteral("Product 12"), QStringLiteral("Product 1"),
                            QStringLiteral("Product "), QString()};
    const auto typeAll = [&](ItemMovementReportScreen &on, std::vector<double> &into) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            on.searchField()->setText(text);
            window.repaint();
            into.push_back(msSince(t));
            settleAndPaint(window);
        }
    };
    std::vector<double> firstKeys, againKeys;
    for (int round = 0; round < benchRuns(4); ++round) {
        ItemReportMovementController fresh;
        fresh.canViewReport = [] { return true; };
        QCoro::waitFor(fresh.loadItems());
        benchCheckCount(QStringLiteral("lookup cards of a new controller"), fresh.allCards.get().size(), controller.allCards.get().size());
        auto *typing = new ItemMovementReportScreen(&fresh);
        window.layout()->addWidget(typing);
        typing->show();
        settleAndPaint(window);
        typeAll(*typing, firstKeys);
        typeAll(*typing, againKeys);
        delete typing;
        settleAndPaint(window);
    }
    const QString cards = QStringLiteral("%L1 cards").arg(controller.allCards.get().size());
    reportFigure(figureOf(QStringLiteral("lookup: a keystroke over %1 painted, first typing").arg(cards), size, firstKeys, 16));
    reportFigure(figureOf(QStringLiteral("lookup: a keystroke over %1 painted, the same typing again").arg(cards), size, againKeys));

    auto *screen = new ItemMovementReportScreen(&controller);
    window.layout()->addWidget(screen);
    screen->show();
    settleAndPaint(window);

    // A scanned code to its product's sheet painted with its first rows.
    ItemMovementReportScreen::platform().organizationId = [] { return kOrg; };
    QCoro::waitFor(ProductCodeIndexService::ensureUsable());
    std::vector<double> scans;
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, benchFirstLookRuns(), since); ++k) {
        QElapsedTimer t;
        t.start();
        startDetached(screen->_handleScannedCode(QStringLiteral("6290")), screen);
        if (!openSheet(window))
            return;
        window.repaint();
        scans.push_back(msSince(t));
        closeSheets(window);
    }
    reportFigure(figureOf(QStringLiteral("lookup: a scanned code to the open sheet painted"), size, scans, 300));
    delete screen;
    settleAndPaint(window);
}

void chartFigures(QWidget &window, const QString &size)
{
    // The chart of the year of the seed's last movements, on its last day.
    const BenchClockAt today(benchChartYear(kMovements).today);
    auto *controller = &Registry::instance().put<ItemMovementReportController>();
    auto *screen = new ReportsItemMovementScreen(controller);
    window.layout()->addWidget(screen);
    screen->show();
    // A load ends once its movements are filled in behind the first rows (the chart reads them).
    const auto loaded = [&] { return !controller->isLoading.get() && !controller->isFilling.get(); };
    turnUntil(loaded);
    settleAndPaint(window);
    std::vector<double> stalls;
    for (int k = 0; k < benchRuns(3); ++k) {
        UiStallProbe probe;
        probe.start();
        startDetached(controller->loadAll(), screen);
        turnUntil(loaded);
        settleAndPaint(window);
        probe.stop();
        stalls.push_back(double(probe.longestStallMs()));
    }
    reportFigure(figureOf(QStringLiteral("movements chart: longest UI stall of the all-time load"), size, stalls, 50));

    std::vector<double> switches, sorts;
    const QStringList periods{QStringLiteral("monthly"), QStringLiteral("yearly"), QStringLiteral("weekly")};
    for (int k = 0; k < benchRuns(4); ++k)
        for (const QString &period : periods) {
            QElapsedTimer t;
            t.start();
            controller->setSelectedChartPeriod(period);
            settleAndPaint(window);
            switches.push_back(msSince(t));
        }
    reportFigure(figureOf(QStringLiteral("movements chart: a period switch painted (%L1 movements)").arg(benchChartMovements(*controller)),
                          size, switches, 50));
    const QList<ItemMovementSort> all = ItemMovementSort::values();
    for (int k = 0; k < benchRuns(3); ++k)
        for (const ItemMovementSort &sort : all) {
            QElapsedTimer t;
            t.start();
            screen->setSort(sort);
            settleAndPaint(window);
            sorts.push_back(msSince(t));
        }
    reportFigure(figureOf(QStringLiteral("movements chart: a sort of %L1 cards painted").arg(controller->summaries.get().size()), size,
                          sorts, 50));
    delete screen;
    settleAndPaint(window);
}

void slowMovingFigures(QWidget &window, const QString &size)
{
    benchSlowMovingFirstRows(kOrg, size);
    auto *controller = &Registry::instance().put<StagnantItemsReportController>();
    auto *screen = new SlowMovingItemsReportScreen(controller);
    window.layout()->addWidget(screen);
    screen->show();
    // Every row in: the first rows shown and the rest filled in behind them.
    turnUntil([&] { return !controller->isLoading.get() && !controller->isFilling.get(); });
    settleAndPaint(window);
    std::vector<double> pages;
    for (int k = 0; k < benchRuns(20); ++k) {
        const bool forward = k % 10 < 5;
        QToolButton *arrow = nullptr;
        for (QToolButton *b : screen->findChildren<QToolButton *>(QStringLiteral("stagnant-chart-") +
                                                                  (forward ? QStringLiteral("next") : QStringLiteral("previous"))))
            if (b->isVisible() && b->isEnabled())
                arrow = b;
        if (!arrow)
            break;
        QElapsedTimer t;
        t.start();
        tap(arrow);
        settleAndPaint(window);
        pages.push_back(msSince(t));
    }
    reportFigure(figureOf(QStringLiteral("slow-moving: a chart page change painted (%L1 rows)").arg(controller->rows.get().size()), size,
                          pages, 16));
    delete screen;
    settleAndPaint(window);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    const BenchKeptHome kept;
    QApplication app(argc, argv);
    activeLanguageObs().set(AppLanguage::English);
    ModalLayer::slideDurationMs() = 0;
    // Made once the environment is loaded.
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DioConsumer> api;
    struct Offline : NetworkInfo {
        QCoro::Task<bool> isConnected() override { co_return false; }
    } network;
    Registry registry;
    registry.lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
    registry.lazy<AuthService>([&](Registry &r) { return std::make_unique<AuthService>(*api, r.get<CacheController>(), network); });
    registry.lazy<OrganizationProductsService>([](Registry &) { return std::make_unique<OrganizationProductsService>(); });
    registry.lazy<ItemMovementReportController>([](Registry &) { return std::make_unique<ItemMovementReportController>(); });
    registry.lazy<StagnantItemsReportController>([](Registry &) { return std::make_unique<StagnantItemsReportController>(); });
    Registry::install(&registry);
    openBenchDatabase(home);
    client = std::make_unique<HttpClient>();
    api = std::make_unique<DioConsumer>(*client);
    signInBenchManager(kOrg);
    // The manager's role, which the report rights read.
    CacheController().write(QStringLiteral("selectedRole"),
                            JsonQt::Json{{"id", "role-1"}, {"type", "manager"}, {"organization", {{"id", kOrg.toStdString()}}}}, true);
    kept.seed(seed);

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();

    const QString size = QStringLiteral("%L1 products, %L2 movements, p0 with %L3").arg(kRecords).arg(kMovements).arg(kLedger);
    // KAVELO_BENCH_ONLY=read, load, first, sheet, lookup, chart or slow (or several, comma separated) runs those parts
    // alone.
    const QStringList only = qEnvironmentVariable("KAVELO_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto runs = [&only](const char *part) { return only.isEmpty() || only.contains(QLatin1String(part)); };
    if (runs("read"))
        readFigures(size);
    if (runs("load"))
        loadFigures(size);
    if (runs("first"))
        firstRowsFigures(size);
    if (runs("sheet"))
        sheetFigures(window, size);
    if (runs("lookup"))
        lookupFigures(window, size);
    if (runs("chart"))
        chartFigures(window, size);
    if (runs("slow"))
        slowMovingFigures(window, size);

    QCoro::waitFor(PowerSyncManager::resetForTests());
    Registry::install(nullptr);
    api.reset();
    client.reset();
    return benchExitCode();
}

// The item and stocktaking report screens on the benchmark catalogue (bench_catalogue.h: 100,000
// products, 20,000 carried by the pharmacy with 1,000,000 movements) and 50 stocktakings of 2,000
// lines with one of 20,000 (bench_item_reports.h), on a desktop window of the offscreen platform.
// Figures: each controller's load (current items, reorder points, expired items, the stocktaking
// cards and totals, the largest stocktaking's lines) beside the same rows read by SQL written by hand
// on the same file, in turn, started at once where the load starts its reads at once; then the
// screens apart from the loads, their data handed over at once: the current items and reorder point
// screens from the data to the first cards painted, a stock-level chip's
// re-filter from the end of its 200 ms wait to the painted list, and a sort; the expired items
// screen of 5,000 rows and 36 months painted; a search keystroke in the 20,000-line stocktaking;
// and the longest UI stall of a spreadsheet export of 20,000 current items.
#include "bench_catalogue.h"
#include "bench_database.h"
#include "bench_export.h"
#include "bench_item_reports.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "bench_stock.h"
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
#include <QCoroTimer>
#include <QPointer>
#include <QSet>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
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

// The loads' reads written by hand. Stock on hand of the product record op: the balance its
// movements' totals keep ("in" adding, "out" taking away), none without a movement. Parameter ?1:
// the pharmacy.
const QString kRawStock = QStringLiteral(
    "COALESCE((SELECT ROUND(k.balance, 9) FROM product_movement_totals k WHERE k.organization_product_id = op.id "
    "AND k.organization_id = ?1 AND k.movements > 0), 0)");
// Every other carried product (the half ?2 of their row numbers, 0 or 1) with its stock, prices,
// category, dosage form and complete ingredients, by name.
const QString kRawCurrentItems = QStringLiteral(
    "SELECT p.name, p.description, p.product_strips_count, p.product_pills_count, p.bar_code, p.qr_code, p.image, p.company, ") + kRawStock +
    QStringLiteral(" AS quantity, COALESCE(op.avg_cost_price, op.cost_price), "
    "CASE WHEN op.avg_cost_price > 0 THEN op.avg_cost_price WHEN op.cost_price > 0 THEN op.cost_price "
    "WHEN op.last_purchase_cost > 0 THEN op.last_purchase_cost END, op.last_purchase_cost, op.avg_cost_price, op.sell_price, "
    "op.reorder_limit, op.expire_date, op.created_at, c.name, df.name, "
    "(SELECT group_concat(ai.name || ' ' || pai.strength || ' ' || COALESCE(u.name, ''), char(10)) FROM product_active_ingredients pai "
    "JOIN active_ingredients ai ON ai.id = pai.active_ingredient_id AND ai.deleted_at IS NULL "
    "LEFT JOIN units u ON u.id = pai.unit_id AND u.deleted_at IS NULL "
    "WHERE pai.product_id = op.product_id AND pai.deleted_at IS NULL AND pai.strength IS NOT NULL) "
    "FROM organization_products op LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "LEFT JOIN categories c ON c.id = p.category_id AND c.deleted_at IS NULL "
    "LEFT JOIN dosage_forms df ON df.id = p.dosage_form_id AND df.deleted_at IS NULL "
    "WHERE op.organization_id = ?1 AND op.deleted_at IS NULL AND (op.rowid % 2) = ?2 ORDER BY p.name");

// Each carried product's stock against its reorder limit, by name; and the two counts of the cards.
const QString kRawReorderItems = QStringLiteral("SELECT p.name, COALESCE(op.reorder_limit, 0), ") + kRawStock + QStringLiteral(
    " AS quantity FROM organization_products op LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "WHERE op.organization_id = ?1 AND op.deleted_at IS NULL ORDER BY p.name");
const QString kRawReorderCounts = QStringLiteral("SELECT SUM(quantity <= reorder_limit), SUM(quantity <= 1) FROM (SELECT ") + kRawStock +
    QStringLiteral(" AS quantity, COALESCE(op.reorder_limit, 0) AS reorder_limit FROM organization_products op "
                   "WHERE op.organization_id = ?1 AND op.deleted_at IS NULL)");

// The products in stock whose latest expiry date is past (before ?2) or near (up to ?3), by date and
// name, of the records before the record ?4 or from it on (the two halves the report reads side by
// side); the months of expiry are counted from the rows' days. The record in the middle of those with
// movements parts the halves.
QString rawExpiringHalf(bool upper)
{
    return QStringLiteral(
               "WITH stock AS (SELECT t.organization_product_id AS id, SUM(CASE t.type WHEN 'in' THEN CAST(t.quantity AS REAL) "
               "WHEN 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END) AS quantity, MAX(NULLIF(t.expire_date, '')) AS expire_date "
               // One pass over its part of the index that holds every column read, in record order: no sort for the groups.
               "FROM organization_product_transactions t INDEXED BY opt_op_type WHERE t.organization_id = ?1 AND t.deleted_at IS NULL "
               "AND t.organization_product_id ") +
           (upper ? QStringLiteral(">=") : QStringLiteral("<")) +
           QStringLiteral(
               " ?4 GROUP BY t.organization_product_id), "
               "dated AS (SELECT COALESCE(p.name, '') AS name, stock.quantity, stock.expire_date, substr(stock.expire_date, 1, 10) AS day "
               "FROM stock JOIN organization_products op ON op.id = stock.id AND op.organization_id = ?1 AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
               "WHERE stock.quantity > 0 AND length(substr(stock.expire_date, 1, 10)) = 10 AND trim(stock.expire_date) <> '') "
               "SELECT name, CASE WHEN day < ?2 THEN 'expired' ELSE 'near_to_expire' END, expire_date, quantity, day FROM dated "
               "WHERE day <= ?3 ORDER BY day, name");
}
const QString kRawMiddleRecord = QStringLiteral(
    "SELECT organization_product_id FROM product_movement_totals WHERE organization_id = ?1 ORDER BY organization_product_id "
    "LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM product_movement_totals WHERE organization_id = ?1)");

// The approved stocktakings' totals and the products they found different; each stocktaking's card
// with its counted value, newest first.
const QString kRawStocktakingTotals = QStringLiteral(
    "SELECT COALESCE(SUM(s.difference), 0), COALESCE(SUM(s.difference_cost), 0), "
    "(SELECT COUNT(DISTINCT COALESCE(sp.organization_product_id, sp.product_id)) FROM stocktakings x "
    "JOIN stocktaking_products sp ON sp.stocktaking_id = x.id AND sp.deleted_at IS NULL AND abs(sp.difference) > 0.0005 "
    "WHERE x.organization_id = ?1 AND x.deleted_at IS NULL AND lower(x.status) = 'approved') "
    "FROM stocktakings s WHERE s.organization_id = ?1 AND s.deleted_at IS NULL AND lower(s.status) = 'approved'");
const QString kRawStocktakingCards = QStringLiteral(
    "SELECT s.id, s.title, s.status, s.type, s.is_partial, s.difference, s.difference_cost, "
    "(SELECT COALESCE(SUM(sp.products_count_in_stock * sp.cost_price), 0) FROM stocktaking_products sp "
    "WHERE sp.stocktaking_id = s.id AND sp.deleted_at IS NULL) AS counted, s.notes, s.created_at, s.approved_at "
    "FROM stocktakings s WHERE s.organization_id = ?1 AND s.deleted_at IS NULL ORDER BY s.created_at DESC, s.title");

// One stocktaking's lines with their product, storage and the names of who counted them, the main
// storage first. Parameters: the stocktaking, the pharmacy.
const QString kRawStocktakingLines = QStringLiteral(
    "SELECT sp.id, sp.stocktaking_id, COALESCE(p.name, ''), sp.cost_price, sp.products_count, sp.products_count_in_stock, "
    "sp.product_packs_count, sp.product_strips_count, sp.product_pills_count, sp.difference AS difference, sp.difference_cost, sp.expire_date, "
    "sp.created_at, sp.storage_id, st.name, COALESCE(counters.names, counter.name, '-') "
    "FROM stocktaking_products sp LEFT JOIN products p ON p.id = sp.product_id AND p.deleted_at IS NULL "
    "LEFT JOIN organization_storages st ON st.id = sp.storage_id AND st.deleted_at IS NULL "
    "LEFT JOIN (SELECT group_concat(DISTINCT u.name) AS names FROM stocktaking_employees se JOIN employees e ON e.id = se.employee_id "
    "JOIN users u ON u.id = e.user_id WHERE se.stocktaking_id = ?1) counters "
    "LEFT JOIN employees ce ON ce.id = sp.employee_id LEFT JOIN users counter ON counter.id = ce.user_id "
    "WHERE sp.stocktaking_id = ?1 AND sp.organization_id = ?2 AND sp.deleted_at IS NULL "
    "ORDER BY st.is_main IS NOT 1, COALESCE(st.name, '~'), COALESCE(p.name, ''), sp.created_at");

// The rows of a list and a figure summed over them.
template <typename Row, typename Figure>
std::pair<long long, double> rowsAndFigure(const QList<Row> &rows, Figure figure)
{
    double sum = 0;
    for (const Row &row : rows)
        sum += figure(row);
    return {rows.size(), sum};
}

// The rows of the first statement read at once with the others, and the sum of its column `column`.
std::pair<long long, double> firstOfSideBySide(const std::vector<std::pair<QString, QVariantList>> &statements, const QString &column)
{
    return gridRowsAndSum(gridsSideBySide(statements).front(), column);
}

// Each report's load through its controller as its screen waits for it: each reads its rows whole
// (its first rows are all its rows), in turn with the same rows read by hand, started at once where
// the controller starts its reads at once; the rows and a figure summed over them checked equal.
void loadFigures(const QString &size)
{
    const QVariantList org{kOrg};
    const QDate today = Clock::now().toLocalTime().date();
    const QVariantList expiring{kOrg, today.toString(Qt::ISODate), today.addDays(30).toString(Qt::ISODate)};
    {
        CurrentItemsReportController c;
        c.canViewReport = [] { return true; };
        firstRowsAgainstRaw({QStringLiteral("Current items"), size, benchFirstLookRuns(), [&c] { c.items.set({}); },
                             [&c] { return c.loadItems(true); }, [&c] { return !c.items.get().isEmpty(); },
                             [&c] { return rowsAndFigure(c.items.get(), [](const CurrentItemReportModel &r) { return r.quantity; }); },
                             [&] {
                                 // Every other record side by side on two readers, as the report reads them.
                                 long long rows = 0;
                                 double quantity = 0;
                                 for (const syncdb::RowGrid &half : gridsSideBySide({{kRawCurrentItems, {kOrg, 0}}, {kRawCurrentItems, {kOrg, 1}}})) {
                                     const std::pair<long long, double> part = gridRowsAndSum(half, QStringLiteral("quantity"));
                                     rows += part.first;
                                     quantity += part.second;
                                 }
                                 return std::pair<long long, double>(rows, quantity);
                             }});
        std::fprintf(stderr, "current items: %lld rows\n", static_cast<long long>(c.items.get().size()));
    }
    {
        // The items and the two counts, read at once as the controller reads them.
        ReorderPointReportController c;
        c.canViewReport = [] { return true; };
        firstRowsAgainstRaw({QStringLiteral("Reorder points"), size, benchFirstLookRuns(), [&c] { c.items.set({}); }, [&c] { return c.load(); },
                             [&c] { return !c.items.get().isEmpty(); },
                             [&c] {
                                 return rowsAndFigure(c.items.get(), [](const ReorderPointReportModel &r) { return r.currentQuantity; });
                             },
                             [&] { return firstOfSideBySide({{kRawReorderItems, org}, {kRawReorderCounts, org}}, QStringLiteral("quantity")); }});
    }
    {
        // The rows in two halves of the records at once, as the report reads them, the months from their
        // days; their reads sum every movement.
        ExpiredItemsReportController c;
        c.canViewReport = [] { return true; };
        int months = 0;
        // Its first screen is the chart and the rows beside it (a pharmacy may have none expired).
        firstRowsAgainstRaw({QStringLiteral("Expired items"), size, benchFirstLookRuns(),
                             [&c] {
                                 c.items.mutableValue().clear();
                                 c.chartPoints.mutableValue().clear();
                             },
                             [&c] { return c.loadReport(true); },
                             [&c] { return !c.items.get().isEmpty() || !c.chartPoints.get().isEmpty(); },
                             [&c] { return rowsAndFigure(c.items.get(), [](const ExpiredItemReportModel &r) { return r.quantity; }); },
                             [&] {
                                 const syncdb::Rows middle = wait(PowerSyncManager::db().getAll(kRawMiddleRecord, org));
                                 QVariantList half = expiring;
                                 half << (middle.isEmpty() ? QString() : middle.first().first().toString());
                                 QSet<QString> monthsSeen;
                                 long long rows = 0;
                                 double quantity = 0;
                                 for (const syncdb::RowGrid &grid : gridsSideBySide({{rawExpiringHalf(false), half}, {rawExpiringHalf(true), half}})) {
                                     const std::pair<long long, double> part = gridRowsAndSum(grid, QStringLiteral("quantity"));
                                     rows += part.first;
                                     quantity += part.second;
                                     const int day = grid.column(QStringLiteral("day"));
                                     for (qsizetype r = 0; r < grid.rowCount(); ++r)
                                         monthsSeen.insert(grid.at(r, day).toString().left(7));
                                 }
                                 months = int(monthsSeen.size());
                                 return std::pair<long long, double>(rows, quantity);
                             }});
        int shownMonths = 0;
        for (const ExpiredItemsChartPointModel &p : c.chartPoints.get())
            shownMonths += p.expiredQuantity != 0 || p.nearToExpireQuantity != 0;
        benchCheckCount(QStringLiteral("months of the expiry chart with a quantity, the load's against the hand-written"), shownMonths, months);
        std::fprintf(stderr, "expired items: %lld rows, %lld points\n", static_cast<long long>(c.items.get().size()),
                     static_cast<long long>(c.chartPoints.get().size()));
    }
    {
        // The totals and the cards at once, as the controller reads them.
        InventoryReportController c;
        c.canViewReport = [] { return true; };
        firstRowsAgainstRaw(
            {QStringLiteral("Stocktaking cards and totals"), size, benchFirstLookRuns(), [&c] { c.cards.set({}); }, [&c] { return c.loadAll(); },
             [&c] { return !c.cards.get().isEmpty(); },
             [&c] { return rowsAndFigure(c.cards.get(), [](const InventoryReportCardModel &r) { return r.countedValue; }); },
             [&] {
                 const std::vector<syncdb::RowGrid> grids = gridsSideBySide({{kRawStocktakingTotals, org}, {kRawStocktakingCards, org}});
                 return gridRowsAndSum(grids.at(1), QStringLiteral("counted"));
             }});
    }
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
    controller.loader = [rows, points](auto, auto, auto) -> QCoro::Task<ExpiredItemsReportData> {
        dataAt = nowNs();
        co_return ExpiredItemsReportData{rows, points};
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

// The largest stocktaking's lines screen opened on the window; ends once its lines are shown.
QCoro::Task<void> openLines(QWidget *window, QPointer<_InventoryReportDetailsScreen> *screen)
{
    InventoryReportCardModel card;
    card.stocktakingId = benchLargestStocktakingId();
    card.title = QStringLiteral("Annual count");
    *screen = new _InventoryReportDetailsScreen(card);
    window->layout()->addWidget(*screen);
    while (*screen && (*screen)->loading())
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// The lines screen from its opening to its lines shown (one read of them all), in turn with the same
// lines read by hand with who counted them; the lines and their summed difference checked equal.
void stocktakingLinesLoadFigures(QWidget &window, const QString &size)
{
    QPointer<_InventoryReportDetailsScreen> screen;
    const auto close = [&] {
        delete screen.data();
        settle();
    };
    firstRowsAgainstRaw(
        {QStringLiteral("Largest stocktaking's lines"), size, benchFirstLookRuns(), close, [&] { return openLines(&window, &screen); },
         [&] { return screen && !screen->loading(); },
         [&] {
             return rowsAndFigure(screen->_filteredProducts(), [](const InventoryReportProductModel &r) { return r.difference; });
         },
         [] {
             return gridRowsAndSum(wait(PowerSyncManager::db().getGrid(kRawStocktakingLines, {benchLargestStocktakingId(), kOrg})),
                                   QStringLiteral("difference"));
         }});
    close();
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
    const BenchKeptHome kept;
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
    kept.seed([&] {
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
    if (!screensOnly)
        stocktakingLinesLoadFigures(window, size);
    currentItemFigures(window, registry.get<CurrentItemsReportController>(), current);
    reorderFigures(window, registry.get<ReorderPointReportController>(), reorder);
    expiredFigures(window, registry.get<ExpiredItemsReportController>(), benchSize(5000, 200));
    stocktakingFigures(window, largest);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

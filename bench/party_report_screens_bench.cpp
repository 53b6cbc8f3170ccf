// The general customer report, the customer movement report and the supplier purchase report on a
// large pharmacy (bench_party.h): 10,000 customers with 300,000 ledger rows and 100,000 orders over
// two years, one customer with 5,000 of the orders, and 2,000 suppliers with 200,000 ledger rows.
// Figures: the customer report's load beside statements of the same rows written by hand, its
// receivable total and ageing, a search keystroke on the screen (the list filtered, sorted, laid out
// and painted); the movement report of the customer with 5,000 orders beside hand-written statements,
// loaded and shown, and a column sort of its table; the supplier purchase report's first load beside
// hand-written statements. Each baseline starts its statements at once where the report does (on the
// same readers), and runs in turn with it.
#include "bindings/registry.h"
#include "controllers/reports/customer_movement_report_controller.h"
#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/supplier_purchase_report_controller.h"
#include "core/config/guest_account.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "services/pos/pos_order_service.h"
#include "services/reports/customer_movement_report_service.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/supplier_purchase_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/customer_reports/customer_movement_reports_screen.h"
#include "views/reports/screens/customer_reports/general_customer_report_screen.h"
#include "bench_database.h"
#include "bench_party.h"
#include "bench_raw_pair.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const QString kOtherOrg = QStringLiteral("other-org");
// The day the reports are read on: near the end of the two years of data.
const QDateTime kNow(QDate(2025, 12, 20), QTime(12, 0));

const PartyBenchSizes &sizes()
{
    // Orders every 631 s and the other customers' ledger rows every 210 s: two years each.
    static const PartyBenchSizes full{2000, 2000, 20000, 10000, 100000, 300000, 200000, 10000, 3000, 50000, 631, 210};
    static const PartyBenchSizes quick{50, 100, 1000, 200, 3000, 6000, 3000, 600, 300, 1000, 631, 210};
    return benchQuick() ? quick : full;
}

void seed()
{
    const PartyBenchSizes &s = sizes();
    seedPartyBench(s, kOrg, kOtherOrg);
    // The walk-in customer, and what the cards and the ageing read: phone numbers, limits, creation times.
    QCoro::waitFor(PowerSyncManager::db().writeRaw([s](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("UPDATE users SET email = ? WHERE id = ?"),
               {QString::fromLatin1(kGuestAccountEmail), QStringLiteral("u%1").arg(s.suppliers + 1)});
        c.exec(QStringLiteral("UPDATE customers SET phone_num_1 = '059' || substr(id, 2), max_balance_limit = 500 * (CAST(substr(id, 2) AS INTEGER) % 4), "
                              "created_at = strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (CAST(substr(id, 2) AS INTEGER) * 3000) || ' seconds') "
                              "WHERE organization_id = ?"),
               {kOrg});
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// A load, then the turns of the event loop until the screen shows what it loaded (a screen builds
// its table on a turn after its controller's answer).
QCoro::Task<void> untilShown(QCoro::Task<void> load, std::function<bool()> shown)
{
    co_await std::move(load);
    while (!shown())
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// The real orders (not cancelled, not a reversal's child) of alias o, written by hand.
const QString kRealOrders = QStringLiteral(
    "o.deleted_at IS NULL AND COALESCE(o.status, '') <> 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)");

// The customer list by hand: each customer with the balance and the last payment of one pass over the
// ledger, and the last real order of one pass over the orders. Parameter: the pharmacy.
const QString kRawCustomers = QStringLiteral(
    "WITH ledger AS (SELECT customer_id, SUM(CASE transaction_type WHEN 'debit' THEN CAST(amount AS REAL) - CAST(discount AS REAL) "
    "WHEN 'credit' THEN -(CAST(amount AS REAL) + CAST(discount AS REAL)) ELSE 0 END) AS balance, "
    "MAX(CASE WHEN transaction_type = 'credit' THEN created_at END) AS paid_at FROM customer_transactions "
    "WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY customer_id), "
    "moved AS (SELECT o.customer_id, MAX(o.created_at) AS at FROM orders o WHERE o.organization_id = ?1 AND ") + kRealOrders +
    QStringLiteral(" GROUP BY o.customer_id) "
    "SELECT c.id, COALESCE(u.name, '') AS name, c.nickname, c.phone_num_1, c.phone_num_2, COALESCE(ledger.balance, 0) AS balance, "
    "c.max_balance_limit, c.created_at, moved.at, ledger.paid_at FROM customers c LEFT JOIN users u ON u.id = c.user_id "
    "LEFT JOIN ledger ON ledger.customer_id = c.id LEFT JOIN moved ON moved.customer_id = c.id "
    "WHERE c.organization_id = ?1 AND c.deleted_at IS NULL ORDER BY name");

// The walk-in customer by hand. Parameters: the pharmacy, the walk-in account's e-mail.
const QString kRawGuest = QStringLiteral(
    "SELECT c.id FROM customers c JOIN users u ON u.id = c.user_id WHERE c.organization_id = ? AND c.deleted_at IS NULL "
    "AND u.email = ? LIMIT 1");

// Each customer's net sales of a period by hand. Parameters: the pharmacy, the first day, the last
// day's end.
const QString kRawSalesPerCustomer = QStringLiteral(
    "SELECT o.customer_id, COALESCE(u.name, c.nickname, '') AS name, SUM(CASE o.type WHEN 'purchase' THEN CAST(o.total AS REAL) "
    "WHEN 'return' THEN -CAST(o.total AS REAL) ELSE 0 END) AS net FROM orders o LEFT JOIN customers c ON c.id = o.customer_id "
    "LEFT JOIN users u ON u.id = c.user_id WHERE o.organization_id = ? AND ") + kRealOrders +
    QStringLiteral(" AND o.created_at >= ? AND o.created_at <= ? GROUP BY o.customer_id ORDER BY net DESC");

// One customer's movement by hand. Parameters of each: the customer, the pharmacy.
const QString kRawMovementSummary = QStringLiteral(
    "SELECT COUNT(CASE WHEN transaction_type IN ('debit', 'credit') THEN 1 END), "
    "SUM(CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) + CAST(discount AS REAL) ELSE 0 END) AS paid, "
    "SUM(CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) - CAST(discount AS REAL) ELSE 0 END) AS bought "
    "FROM customer_transactions WHERE customer_id = ? AND organization_id = ? AND deleted_at IS NULL");
const QString kRawMovementOrders = QStringLiteral(
    "SELECT o.id, (SELECT GROUP_CONCAT(p.name, ', ') FROM order_items oi JOIN organization_products op ON op.id = oi.organization_product_id "
    "JOIN products p ON p.id = op.product_id WHERE oi.order_id = o.id AND oi.deleted_at IS NULL), cu.name, eu.name, o.created_at, "
    "(SELECT SUM(oi.total_quantity) FROM order_items oi WHERE oi.order_id = o.id AND oi.deleted_at IS NULL), o.sub_total, o.discount, "
    "o.total FROM orders o LEFT JOIN customers c ON c.id = o.customer_id LEFT JOIN users cu ON cu.id = c.user_id "
    "LEFT JOIN employees e ON e.id = o.employee_id LEFT JOIN users eu ON eu.id = e.user_id "
    "WHERE o.customer_id = ? AND o.organization_id = ? AND o.deleted_at IS NULL ORDER BY o.created_at DESC");
const QString kRawMovementChart = QStringLiteral(
    "SELECT DATE(o.created_at) AS day, SUM(o.discount), SUM(o.total) FROM orders o WHERE o.customer_id = ? AND o.organization_id = ? AND ") +
    kRealOrders + QStringLiteral(" GROUP BY day ORDER BY day");

// The supplier purchase report by hand. Parameter: the pharmacy.
const QString kRawSupplierSummary = QStringLiteral(
    "SELECT COUNT(CASE WHEN transaction_type = 'credit' THEN 1 END), SUM(CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) END), "
    "SUM(CASE WHEN transaction_type = 'credit' THEN CAST(discount AS REAL) END), "
    "SUM(CASE WHEN transaction_type = 'debit' THEN CAST(discount AS REAL) END) FROM supplier_transactions "
    "WHERE organization_id = ? AND deleted_at IS NULL");
const QString kRawSupplierOptions = QStringLiteral(
    "SELECT s.id, COALESCE(u.name, '') AS name FROM suppliers s LEFT JOIN users u ON u.id = s.user_id "
    "WHERE s.organization_id = ? AND s.deleted_at IS NULL ORDER BY name");
// Each supplier's invoices, their value and discounts, and what was paid, in one pass over the ledger.
const QString kRawSupplierRows = QStringLiteral(
    "SELECT s.id, COALESCE(u.name, '') AS name, COALESCE(t.n, 0), COALESCE(t.v, 0) AS total_value, COALESCE(t.d, 0), "
    "COALESCE(t.v, 0) + COALESCE(t.d, 0) - COALESCE(t.paid, 0) FROM suppliers s LEFT JOIN users u ON u.id = s.user_id "
    "LEFT JOIN (SELECT supplier_id, COUNT(CASE WHEN transaction_type = 'credit' THEN 1 END) AS n, "
    "SUM(CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) END) AS v, "
    "SUM(CASE WHEN transaction_type = 'credit' THEN CAST(discount AS REAL) END) AS d, "
    "SUM(CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) + CAST(discount AS REAL) END) AS paid "
    "FROM supplier_transactions WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY supplier_id) t ON t.supplier_id = s.id "
    "WHERE s.organization_id = ?1 AND s.deleted_at IS NULL ORDER BY name");
// The chart's three daily series in one statement. Parameters: the pharmacy, the first day, the day
// after the last.
const QString kRawSupplierChart = QStringLiteral(
    "SELECT 'sales', DATE(created_at) AS day, SUM(CAST(total AS REAL)) FROM orders WHERE organization_id = ?1 AND deleted_at IS NULL "
    "AND created_at >= ?2 AND created_at < ?3 GROUP BY day UNION ALL "
    "SELECT 'expenses', DATE(created_at) AS day, SUM(CAST(total AS REAL)) FROM expenses WHERE organization_id = ?1 AND deleted_at IS NULL "
    "AND created_at >= ?2 AND created_at < ?3 GROUP BY day UNION ALL "
    "SELECT 'purchases', DATE(created_at) AS day, SUM(CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) ELSE 0 END) "
    "FROM supplier_transactions WHERE organization_id = ?1 AND deleted_at IS NULL AND supplier_id <> '' "
    "AND created_at >= ?2 AND created_at < ?3 GROUP BY day ORDER BY 1, 2");

void customerFigures(QWidget &window)
{
    const PartyBenchSizes &s = sizes();
    const QString size =
        QStringLiteral("%L1 customers, %L2 ledger rows, %L3 orders").arg(s.customers).arg(s.customerRows + s.partyCustomerRows).arg(s.orders);
    const int runs = benchRuns(10);

    // The load: the list and the walk-in customer at once, then the chart of all time.
    GeneralCustomerReportController c;
    c.canView = [] { return true; };
    const CustomerDateRange allTime = c.range.get();
    const QVariantList sales{kOrg, allTime.start.date().toString(QStringLiteral("yyyy-MM-dd")),
                             _GeneralCustomerReportService::_toBound(allTime.end.date())};
    // As the controller: the list and the walk-in customer at once, then the chart.
    const std::vector<std::pair<QString, QVariantList>> listAndGuest{{kRawCustomers, {kOrg}},
                                                                     {kRawGuest, {kOrg, QString::fromLatin1(kGuestAccountEmail)}}};
    int rawCustomers = 0;
    pairWithRaw(QStringLiteral("customer report loadAll"), size, runs, 1.5, [&] { wait(c.loadAll()); },
         [&] {
             rawCustomers = rowCountsSideBySide(listAndGuest).front();
             rawRun(kRawSalesPerCustomer, sales);
         });
    benchCheckCount(QStringLiteral("customers listed, the report's against the hand-written"), c.customers.get().size(), rawCustomers);
    // What the user waits for: the list of customers (with the walk-in customer, read beside it), then
    // the chart of every customer's net sales, read after it. The chart keeps the customers that sold,
    // with a name, but the walk-in customer.
    const auto balances = [&c] {
        double sum = 0;
        for (const GeneralCustomerReportModel &row : c.customers.get())
            sum += row.balance;
        return std::pair<long long, double>(c.customers.get().size(), sum);
    };
    firstRowsAgainstRaw(
        {QStringLiteral("General customer report (all time)"), size, benchFirstLookRuns(),
         [&] {
             c.customers.set({});
             c.salesPoints.set({});
             c.salesTotal.set(0.0);
         },
         [&] { return c.loadAll(); }, [&] { return !c.customers.get().isEmpty(); },
         [&] { return std::pair<long long, double>(c.customers.get().size(), c.salesTotal.get()); },
         [&] { return gridRowsAndSum(gridsSideBySide(listAndGuest).front(), QStringLiteral("balance")); }, balances,
         [&] {
             const std::vector<syncdb::RowGrid> list = gridsSideBySide(listAndGuest);
             const QString guest = list.at(1).rowCount() > 0 ? list.at(1).at(0, 0).toString() : QString();
             const syncdb::RowGrid points = wait(PowerSyncManager::db().getGrid(kRawSalesPerCustomer, sales));
             const int id = points.column(QStringLiteral("customer_id")), name = points.column(QStringLiteral("name")),
                       net = points.column(QStringLiteral("net"));
             double total = 0;
             for (qsizetype r = 0; r < points.rowCount(); ++r)
                 if (points.at(r, net).toDouble() != 0 && !points.at(r, name).toString().trimmed().isEmpty() &&
                     points.at(r, id).toString() != guest)
                     total += points.at(r, net).toDouble();
             return std::pair<long long, double>(list.front().rowCount(), total);
         }});
    const QString listSize = QStringLiteral("%L1 customers").arg(c.customers.get().size());
    timeFigure(QStringLiteral("customer report totalReceivable"), listSize, benchRuns(30),
               [&](int) { benchmark::DoNotOptimize(c.totalReceivable()); }, 5);
    timeFigure(QStringLiteral("customer report aging"), listSize, benchRuns(30),
               [&](int) { benchmark::DoNotOptimize(c.aging().over90Days); }, 5);

    // The screen: a keystroke in the search field until the list is laid out and painted again.
    auto *screen = new GeneralCustomerReportScreen;
    window.layout()->addWidget(screen);
    GeneralCustomerReportController *bound = screen->controller();
    while (bound->isLoading.get() || bound->customers.get().isEmpty() || bound->salesPoints.get().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    settleEvents();
    // Typing a name, a digit at a time, and taking it back; then the same with the list by name.
    const QStringList typed = partyNameKeystrokes();
    const auto keystrokes = [&](const QString &measure, int rounds) {
        reportFigure(figureOf(measure, listSize, timeKeystrokes(screen->searchField(), typed, benchRuns(rounds)), 16));
    };
    keystrokes(QStringLiteral("customer report search keystroke (balance order)"), 4);
    // The controller's part of it: the filter over the list in its order.
    timeFigure(QStringLiteral("customer report filteredIndices (balance order)"), listSize, benchRuns(int(typed.size()) * 2), [&](int k) {
        bound->listSearch.set(typed.at(k % typed.size()));
        benchmark::DoNotOptimize(bound->filteredIndices().size());
    });
    bound->listSearch.set(QString());
    bound->setSort(CustomerListSort::nameAsc);
    settleEvents();
    keystrokes(QStringLiteral("customer report search keystroke (name order)"), 2);
    bound->setSort(CustomerListSort::balanceDesc);
    delete screen;
    QCoreApplication::processEvents();
}

void movementFigures(QWidget &window)
{
    const PartyBenchSizes &s = sizes();
    const QString size = QStringLiteral("a customer with %L1 orders").arg(s.partyCustomerRows / 2);
    const int runs = benchRuns(10);
    // The service beside its three statements written by hand, started at once as the service starts
    // its own.
    const QVariantList c0{QStringLiteral("c0"), kOrg};
    const std::vector<std::pair<QString, QVariantList>> statements{
        {kRawMovementSummary, c0}, {kRawMovementOrders, c0}, {kRawMovementChart, c0}};
    int rawOrders = 0, ourOrders = 0;
    pairWithRaw(QStringLiteral("customer movement report (service)"), size, runs, std::nullopt,
         [&] { ourOrders = int(wait(ReportsService::getCustomerMovementReport("c0")).orders.size()); },
         [&] { rawOrders = rowCountsSideBySide(statements).at(1); });
    benchCheckCount(QStringLiteral("orders of the customer's movement, the report's against the hand-written"), ourOrders, rawOrders);

    auto *screen = new CustomerMovementReportsScreen;
    window.layout()->addWidget(screen);
    settleEvents();
    CustomerMovementReportController *c = screen->controller();
    CustomerMovementSearchModel customer;
    customer.customerId = QStringLiteral("c0");
    customer.customerName = QStringLiteral("Party %1").arg(s.suppliers);
    // Chosen from the search, loaded and shown in the table (from a cleared report each time).
    std::vector<double> loads;
    for (int k = 0; k < runs; ++k) {
        c->clearSelection();
        settleEvents();
        QElapsedTimer t;
        t.start();
        wait(c->selectCustomer(customer));
        settleEvents();
        loads.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportFigure(figureOf(QStringLiteral("customer movement report load, shown"), size, loads, 200));
    // The report loads whole: its first rows are the rows of every order in the table, which the screen
    // builds anew for each report.
    const auto tableShown = [screen] {
        const auto *shown = screen->findChild<POSCompactTable *>();
        return shown && shown->model()->rowCount() > 1; // row 0 is the header
    };
    firstRowsAgainstRaw({QStringLiteral("Customer movement report (all time)"), size, benchFirstLookRuns(),
                         [&] {
                             c->clearSelection();
                             settleEvents();
                             benchCheck(!tableShown(), QStringLiteral("the movement table kept its rows when the customer was let go"));
                         },
                         [&] { return untilShown(c->selectCustomer(customer), tableShown); }, tableShown,
                         [&] {
                             double discounts = 0;
                             for (const CustomerMovementOrderModel &order : c->orders.get())
                                 discounts += order.discount;
                             return std::pair<long long, double>(c->orders.get().size(), discounts);
                         },
                         [&] { return gridRowsAndSum(gridsSideBySide(statements).at(1), QStringLiteral("discount")); }});
    settleEvents();
    auto *table = screen->findChild<POSCompactTable *>();
    if (benchCheck(table && table->model()->rowCount() >= 2, QStringLiteral("the movement table is missing"))) {
        const QStringList titles = CustomerMovementReportsScreen::columns(activeLanguage());
        timeFigure(QStringLiteral("customer movement report column sort"), size, benchRuns(12), [&](int k) {
            table->model()->sortBy(titles.at(k % 2 == 0 ? 6 : 4), k % 4 < 2);
            settleEvents();
        }, 50);
    }
    delete screen;
    QCoreApplication::processEvents();
}

void supplierFigures()
{
    const PartyBenchSizes &s = sizes();
    const QString size = QStringLiteral("%L1 suppliers, %L2 ledger rows").arg(s.suppliers).arg(s.supplierRows);
    SupplierPurchaseReportController c;
    c.canView = [] { return true; };
    const QVariantList org{kOrg};
    const _SupplierPurchaseChartRange range =
        _SupplierPurchaseReportService::_resolveSupplierPurchaseChartRange(SupplierPurchaseChartPeriod::daily, Clock::now().date());
    // As the controller: the summary, the supplier choices, the rows and the chart at once.
    const std::vector<std::pair<QString, QVariantList>> statements{
        {kRawSupplierSummary, org},
        {kRawSupplierOptions, org},
        {kRawSupplierRows, org},
        {kRawSupplierChart, {kOrg, LocalIso::format(range.start), LocalIso::format(range.end)}}};
    int rawRows = 0;
    pairWithRaw(QStringLiteral("supplier purchase report initial load"), size, benchRuns(10), 1.5, [&] { wait(c.loadInitialData()); },
         [&] { rawRows = rowCountsSideBySide(statements).at(2); });
    benchCheckCount(QStringLiteral("suppliers listed, the report's against the hand-written"), c.initialRows.get().size(), rawRows);
    // The report loads whole: its first rows are every supplier's row, with the summary, the choices
    // and the chart read beside them.
    firstRowsAgainstRaw({QStringLiteral("Supplier purchase report"), size, benchFirstLookRuns(), [&] { c.initialRows.set({}); },
                         [&] { return c.loadInitialData(); }, [&] { return !c.initialRows.get().isEmpty(); },
                         [&] {
                             double value = 0;
                             for (const SupplierPurchaseListItemModel &row : c.initialRows.get())
                                 value += row.totalValue;
                             return std::pair<long long, double>(c.initialRows.get().size(), value);
                         },
                         [&] { return gridRowsAndSum(gridsSideBySide(statements).at(2), QStringLiteral("total_value")); }});
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    // The reports' console lines, and the icons that a bench without the app's resources lacks.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false\nqt.svg.warning=false"));
    activeLanguageObs().set(AppLanguage::English);
    Clock::setNowForTesting([] { return kNow; });
    Registry registry;
    registry.lazy<GeneralCustomerReportController>([](Registry &) {
        auto c = std::make_unique<GeneralCustomerReportController>();
        c->canView = [] { return true; };
        return c;
    });
    registry.lazy<CustomerMovementReportController>([](Registry &) {
        auto c = std::make_unique<CustomerMovementReportController>();
        c->canView = [] { return true; };
        return c;
    });
    Registry::install(&registry);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    seedTimed(seed);

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();
    // KAVELO_BENCH_ONLY=customers, movement or suppliers runs that part alone.
    const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
    if (only.isEmpty() || only == QLatin1String("customers"))
        customerFigures(window);
    if (only.isEmpty() || only == QLatin1String("movement"))
        movementFigures(window);
    if (only.isEmpty() || only == QLatin1String("suppliers"))
        supplierFigures();

    QCoro::waitFor(PowerSyncManager::resetForTests());
    Registry::install(nullptr);
    Clock::setNowForTesting(nullptr);
    return benchExitCode();
}

// The general customer report, the customer movement report and the supplier purchase report on a
// large pharmacy (bench_party.h): 10,000 customers with 300,000 ledger rows and 100,000 orders over
// two years, one customer with 5,000 of the orders, and 2,000 suppliers with 200,000 ledger rows.
// Figures: the customer report's load beside the same statements run by hand, its receivable total
// and ageing, a search keystroke on the screen (the list filtered, sorted, laid out and painted); the
// movement report of the customer with 5,000 orders loaded and shown, and a column sort of its
// table; the supplier purchase report's first load beside its statements run by hand.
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

#include <QApplication>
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
    const QVariantList four{kOrg, kOrg, kOrg, kOrg};
    const QVariantList guest{kOrg, QString::fromLatin1(kGuestAccountEmail)};
    const QVariantList sales{kOrg, allTime.start.date().toString(QStringLiteral("yyyy-MM-dd")),
                             _GeneralCustomerReportService::_toBound(allTime.end.date())};
    pairWithRaw(QStringLiteral("customer report loadAll"), size, runs, 1.5, [&] { wait(c.loadAll()); },
         [&] {
             rawRun(GeneralCustomerReportQueries::getReports, four);
             rawRun(QStringLiteral("SELECT c.id AS id FROM customers c JOIN users u ON u.id = c.user_id "
                                   "WHERE c.organization_id = ? AND c.deleted_at IS NULL AND u.email = ? LIMIT 1"),
                    guest);
             rawRun(GeneralCustomerReportQueries::salesPerCustomer, sales);
         });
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
    // The service beside its three statements run by hand.
    QVariantList orderParams{QStringLiteral("c0"), kOrg};
    const QString orderConditions = _CustomerMovementReportService::_orderConditions(orderParams, QStringLiteral("c0"), kOrg, std::nullopt, std::nullopt);
    QVariantList chartParams;
    const QString chartConditions = _CustomerMovementReportService::_orderConditions(chartParams, QStringLiteral("c0"), kOrg, std::nullopt, std::nullopt);
    pairWithRaw(QStringLiteral("customer movement report (service)"), size, runs, std::nullopt,
         [] { benchmark::DoNotOptimize(wait(ReportsService::getCustomerMovementReport("c0")).orders.size()); },
         [&] {
             rawRun(CustomerMovementReportQueries::summary, {QStringLiteral("c0"), kOrg});
             rawRun(CustomerMovementReportQueries::buildOrders(orderConditions), orderParams);
             rawRun(CustomerMovementReportQueries::buildChartPoints(chartConditions), chartParams);
         });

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
    auto *table = screen->findChild<POSCompactTable *>();
    if (!table || table->model()->rowCount() < 2) {
        std::fprintf(stderr, "the movement table is missing\n");
    } else {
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
    const SupplierPurchaseStatement rows = SupplierPurchaseReportQueries::buildRows(kOrg, std::nullopt, std::nullopt, std::nullopt);
    const _SupplierPurchaseChartRange range =
        _SupplierPurchaseReportService::_resolveSupplierPurchaseChartRange(SupplierPurchaseChartPeriod::daily, Clock::now().date());
    const QVariantList chartParams{kOrg, LocalIso::format(range.start), LocalIso::format(range.end)};
    const QString total = QStringLiteral("CAST(COALESCE(total, 0) AS REAL)");
    pairWithRaw(QStringLiteral("supplier purchase report initial load"), size, benchRuns(10), 1.5, [&] { wait(c.loadInitialData()); },
         [&] {
             rawRun(SupplierPurchaseReportQueries::summary, org);
             rawRun(SupplierPurchaseReportQueries::searchOptions, org);
             rawRun(rows.sql, rows.params);
             rawRun(SupplierPurchaseReportQueries::buildChartSeries(QStringLiteral("orders"), total, QString(), range.bucketType), chartParams);
             rawRun(SupplierPurchaseReportQueries::buildChartSeries(QStringLiteral("expenses"), total, QString(), range.bucketType), chartParams);
             rawRun(SupplierPurchaseReportQueries::buildChartSeries(
                        QStringLiteral("supplier_transactions"),
                        QStringLiteral("CASE WHEN LOWER(transaction_type) = 'credit' THEN CAST(COALESCE(amount, 0) AS REAL) ELSE 0 END"),
                        QStringLiteral("TRIM(COALESCE(supplier_id, '')) != ''"), range.bucketType),
                    chartParams);
         });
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
    return 0;
}

// The reports dashboard on a large pharmacy: 10,000 products, 5,000 customers, 100 suppliers, 20
// employees and 200,000 ledger rows. Times the dashboard's load of its five figures, each count
// against a raw COUNT(*) on the same file, the dashboard's first frame, the time until its loaded
// figures are painted with the longest UI stall meanwhile, and the payment methods card built and
// painted.
#include "bench_database.h"
#include "bench_raw_pair.h"
#include "bench_hub_services.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "bindings/registry.h"
#include "controllers/reports/reports_controller.h"
#include "core/session/session_context.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/widgets/payment_methods_analysis_card.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/connection.h>

namespace {

// The seeded customers, suppliers, employees, ledger rows and organization products carry this id,
// rawCount binds it, and main publishes it in the session. All three must agree, or the two sides
// of a count would look at different rows.
const QString kOrg = QStringLiteral("bench-org");

struct Sizes {
    int products, customers, suppliers, employees, ledger;
};

// Both seed and sizeText call this, so the printed label describes the rows really written.
// Employees stay at 20 whatever benchSize returns for the others.
Sizes sizes()
{
    return {benchSize(10000, 200), benchSize(5000, 100), benchSize(100, 10), 20, benchSize(200000, 2000)};
}

QString sizeText()
{
    const Sizes s = sizes();
    return QStringLiteral("%1 products, %2 customers, %3 suppliers, %4 employees, %5 ledger rows")
        .arg(s.products)
        .arg(s.customers)
        .arg(s.suppliers)
        .arg(s.employees)
        .arg(s.ledger);
}

// Blocks the caller until the task ends, but through a nested event loop: timers and queued events
// still run meanwhile. The task is moved in and can't be awaited again.
void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

void seed()
{
    const Sizes s = sizes();
    run(PowerSyncManager::db().writeRaw([s](syncdb::Connection &c) {
        c.setCapture(false);
        // One transaction holds all the inserts. Without it SQLite would commit after each
        // statement.
        c.execScript(QStringLiteral("BEGIN"));
        // Gives the prefix of a statement that reads i from 0 to n - 1. For n = 3 it starts at 0
        // and adds one while i < 2, so i is 0, 1, 2. The starting row is there whatever n is, so n
        // = 0 would still give one row.
        const auto series = [](int n) {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1);
        };
        c.exec(series(s.products) + QStringLiteral("INSERT INTO products (id, name) SELECT 'p' || i, 'Product ' || i FROM n"));
        // One product in fifty was removed: counted by neither side.
        c.exec(series(s.products) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, deleted_at) "
                                                   "SELECT 'op' || i, ?, 'p' || i, CASE WHEN i % 50 = 0 THEN '2024-01-01' END FROM n"),
               {kOrg});
        // Users are numbered in one run and shared out by offset. At full size customers take u0
        // to u4999, suppliers u5000 to u5099 and employees u5100 to u5119, so no person has two
        // roles.
        const int people = s.customers + s.suppliers + s.employees;
        c.exec(series(people) + QStringLiteral("INSERT INTO users (id, name) SELECT 'u' || i, 'Person ' || i FROM n"));
        c.exec(series(s.customers) + QStringLiteral("INSERT INTO customers (id, organization_id, user_id) SELECT 'c' || i, ?, 'u' || i FROM n"),
               {kOrg});
        // The parameters bind in the order they stand: the organization, then the offset. The
        // brackets in (? + i) matter because || binds tighter than + in SQLite: without them 'u'
        // would be joined to the offset first and the sum would be a plain number, not an id.
        c.exec(series(s.suppliers) + QStringLiteral("INSERT INTO suppliers (id, organization_id, user_id) SELECT 's' || i, ?, 'u' || (? + i) "
                                                    "FROM n"),
               {kOrg, s.customers});
        c.exec(series(s.employees) + QStringLiteral("INSERT INTO employees (id, organization_id, user_id) SELECT 'e' || i, ?, 'u' || (? + i) "
                                                    "FROM n"),
               {kOrg, s.customers + s.suppliers});
        // Entries are 97 seconds apart, so 200,000 of them span about 224 days from the start of
        // 2024. The cycles of 3 and 7 share no factor, so both wallets occur with both directions.
        // Row 21, for instance, is a bank entry going out, of 5 + 21 = 26, at 00:33:57.
        c.exec(series(s.ledger) +
                   QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, "
                                  "created_at) SELECT 'l' || i, ?, strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 97) || "
                                  "' seconds'), 'sale', CASE WHEN i % 3 = 0 THEN 'bank' ELSE 'cash' END, "
                                  "CASE WHEN i % 7 = 0 THEN 'out' ELSE 'in' END, 5 + i % 40, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 97) || ' seconds') FROM n"),
               {kOrg});
        c.execScript(QStringLiteral("COMMIT"));
        // Run once the tables are full, so that the query planner's statistics describe the rows
        // being timed.
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

// SQL can't bind a table name, so it is put into the text; callers pass only the literals of
// countFigures. Removed rows are left out: at full size 200 of the 10,000 products are, and 9,800
// are counted.
int rawCount(const char *table)
{
    const syncdb::Rows rows = QCoro::waitFor(PowerSyncManager::db().getAll(
        QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE organization_id = ? AND deleted_at IS NULL").arg(QLatin1String(table)),
        {kOrg}));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
}

// Each count of the dashboard against a raw COUNT(*) of the same rows: at most 1.5 times as long.
void countFigures(int runs)
{
    struct Count {
        const char *name;
        const char *table;
        QCoro::Task<int> (*read)();
    };
    const Count counts[] = {{"suppliers", "suppliers", &ReportsService::getSuppliersCount},
                            {"customers", "customers", &ReportsService::getCustomersCount},
                            {"employees", "employees", &ReportsService::getEmployeesCount},
                            {"products", "organization_products", &ReportsService::getProductsCount}};
    for (const Count &c : counts) {
        // Both lambdas write here by reference, and each run overwrites the last. The check below
        // therefore compares the final run's values and has to come after the timing.
        int expected = 0, got = 0;
        // The raw count and the dashboard's in turn (the raw one first on every other run).
        pairWithRaw(QStringLiteral("dashboard count of %1").arg(QLatin1String(c.name)), sizeText(), runs, 1.5,
                    [&] { got = QCoro::waitFor(c.read()); }, [&] { expected = rawCount(c.table); });
        benchCheckCount(QStringLiteral("dashboard count of %1 against the raw count").arg(QLatin1String(c.name)), got, expected);
    }
}

void dashboardFigures(int runs)
{
    // The same controller is loaded directly here and watched through isLoading in the frame loop
    // below.
    ReportsController &controller = Registry::instance().get<ReportsController>();
    // The first load of the process reads the file into the readers' empty page caches: reported apart.
    timeFigure(QStringLiteral("loadReports, the first of the process"), sizeText(), 1, [&](int) { run(controller.loadReports()); });
    timeFigure(QStringLiteral("loadReports (five figures and expenses)"), sizeText(), runs,
               [&](int) { run(controller.loadReports()); }, 200);
    timeFigure(QStringLiteral("  of which the cash box"), sizeText(), runs, [&](int) { QCoro::waitFor(ReportsService::getCashBox()); });

    // The first frame: the screen built, shown and painted, before its load has answered (the counters
    // show what the controller held). Then, apart, until the load's figures are painted, with the
    // longest UI stall meanwhile.
    QWidget window;
    window.resize(1280, 720);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.show();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    // Renders straight into an image in memory, so the painting is done when the call returns and
    // the timer needn't wait for a paint event. The painter ends with the lambda, leaving the
    // image free for the next call.
    const auto paint = [&] {
        QPainter painter(&frame);
        window.render(&painter);
    };
    std::vector<double> firstFrame, withFigures;
    double worstStall = 0;
    // One timer runs through both figures without a restart, so the second includes the first. A
    // first frame at 40 ms and loaded figures at 160 ms would mean 120 ms between the two paints.
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        auto *screen = new ReportDashboardScreen;
        column->addWidget(screen);
        // A layout shows a widget added to a visible window through a queued call. Without this
        // turn of the event loop the frame could be painted before the screen is visible.
        QCoreApplication::processEvents();
        paint();
        firstFrame.push_back(double(t.nsecsElapsed()) / 1e6);
        // Started only after the first frame, so that building the screen isn't taken for a stall
        // during the load.
        UiStallProbe probe;
        probe.start();
        runEventsUntil([&] { return !controller.isLoading.get(); });
        // Updates queued when the loading flag fell reach the widgets here, before the second
        // paint.
        QCoreApplication::processEvents();
        paint();
        probe.stop();
        withFigures.push_back(double(t.nsecsElapsed()) / 1e6);
        worstStall = std::max(worstStall, double(probe.longestStallMs()));
        // Deleting the screen also takes it out of the layout, so each run builds a new one in an
        // empty column.
        delete screen;
    }
    reportFigure(figureOf(QStringLiteral("dashboard first frame"), sizeText(), firstFrame, 100));
    reportFigure(figureOf(QStringLiteral("dashboard painted with its loaded figures"), sizeText(), withFigures));
    reportFigure(figureOf(QStringLiteral("longest UI stall while the dashboard loads"), sizeText(), {worstStall}, 50));
}

void paymentCardFigure(int runs)
{
    SalesPaymentMethodsModel totals{52000.5, 18000.25, 2400, 7600.75};
    QList<SalesBankSliceModel> slices;
    for (int i = 0; i < 6; ++i)
        slices << SalesBankSliceModel{QStringLiteral("acc-%1").arg(i), QStringLiteral("Bank account %1").arg(i), 3000};
    // Larger than the 560 x 400 card, so none of the card's painting is clipped away.
    QImage image(600, 420, QImage::Format_ARGB32_Premultiplied);
    timeFigure(QStringLiteral("payment methods card built and painted"), QStringLiteral("4 methods, 6 bank slices"), runs, [&](int) {
        PaymentMethodsAnalysisCard card(totals, slices, 560.0);
        card.resize(560, 400);
        // Declared after the card, so it is destroyed first and painting has ended before the card
        // goes.
        QPainter painter(&image);
        card.render(&painter);
    }, 16);
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the folder outlasts the application and the database
    // kept in it.
    QTemporaryDir home;
    useBenchHome(home);
    // Qt reads the platform when the application is constructed, so this must come before it. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Registry registry;
    registerHubServices(registry);
    registry.lazy<ReportsController>([](Registry &) { return std::make_unique<ReportsController>(); });
    // Only the address of a local is installed, which is why it is taken back before main returns.
    Registry::install(&registry);
    openBenchDatabase(home);
    SessionState session;
    session.organizationId = kOrg;
    SessionContext::publish(session);
    seed();
    const int runs = benchRuns(20);
    countFigures(runs);
    dashboardFigures(runs);
    paymentCardFigure(runs);
    // The database is reset while the application still exists, since waiting for the task needs
    // its event loop.
    QCoro::waitFor(PowerSyncManager::resetForTests());
    Registry::install(nullptr);
    return benchExitCode();
}

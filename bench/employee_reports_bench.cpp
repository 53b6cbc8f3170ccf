// The employee reports on a large pharmacy: 200 employees (a tenth of their orders under the user
// id), 300,000 orders over 2024 and 2025 and 500,000 ledger rows (300,000 customer, 200,000 supplier),
// one employee having recorded 50,000 of them. Figures: the general employee report's load of two
// periods through its controller beside the hand-written statements of the same figures on the same
// file, run in turn with it, one period after the other as the controller reads its two periods (the
// profit bundle stubbed), and the same load with the profit figures the screen shows after the rows;
// the report's and the employee statement's all-time loads to their first rows, to their end and their
// longest UI stall beside the same rows by hand; a search keystroke on the report screen and the
// repaint of its charts; the employee's account statement fetched through its controller beside its
// raw rows, the statement screen's one-page table painted once the rows arrived, and the statement PDF
// built with the longest UI stall meanwhile.
#include "bindings/registry.h"
#include "controllers/reports/account_statement_controller.h"
#include "controllers/reports/general_employee_report_controller.h"
#include "core/localization/app_language.h"
#include "core/widgets/my_text_field.h"
#include "services/reports/general_employee_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/reports/screens/account_statement/account_statement_screen.h"
#include "views/reports/screens/employess_reports/general_employee_report_screen.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "bench_database.h"
#include "bench_export.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/connection.h>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const QString kOtherOrg = QStringLiteral("other-org");

struct Sizes {
    int employees, orders, customerRows, supplierRows;
};

const Sizes &sizes()
{
    static const Sizes full{200, 300000, 300000, 200000};
    static const Sizes quick{20, 3000, 3000, 2000};
    return benchQuick() ? quick : full;
}

// The employee e0 recorded one ledger row in ten.
int statementRows() { return (sizes().customerRows + sizes().supplierRows) / 10; }

// A time i · step seconds into 2024, as stored text.
QString timeOf(const QString &seconds)
{
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (") + seconds + QStringLiteral(") || ' seconds')");
}

// Two years of seconds over n rows.
QString spread(int n) { return QStringLiteral("i * ") + QString::number(63072000 / n); }

void seed()
{
    const Sizes s = sizes();
    QCoro::waitFor(PowerSyncManager::db().writeRaw([s](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(benchSeries(s.employees) + QStringLiteral("INSERT INTO users (id, name, email, id_number) SELECT 'ue' || i, "
                                                         "'Employee ' || i, 'employee' || i || '@pharmacy.test', 9000000 + i FROM n"));
        // One in twenty suspended.
        c.exec(benchSeries(s.employees) +
                   QStringLiteral("INSERT INTO employees (id, organization_id, user_id, type, is_active, phone_num_1, salary_amount) "
                                  "SELECT 'e' || i, ?, 'ue' || i, 'employee', i % 20 <> 19, '059' || (1000000 + i), 3000 FROM n"),
               {kOrg});
        // A twentieth returns, one in 500 cancelled; a tenth under the seller's user id.
        c.exec(benchSeries(s.orders) +
                   QStringLiteral("INSERT INTO orders (id, organization_id, customer_id, employee_id, sub_total, discount, total, type, "
                                  "status, created_at) SELECT printf('%08d-0000-4000-8000-%012d', i, i), ?, 'c' || (i % 500), "
                                  "CASE WHEN i % 10 = 3 THEN 'ue' ELSE 'e' END || (i % ?), 30 + i % 90, i % 4, 30 + i % 90 - i % 4, "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'purchase' END, "
                                  "CASE WHEN i % 500 = 7 THEN 'cancelled' ELSE 'completed' END, ") +
                   timeOf(spread(s.orders)) + QStringLiteral(" FROM n"),
               {kOrg, s.employees});
        // The ledgers: e0 recorded every tenth row, the others the rest in turn; amounts as text.
        const QString recorder = QStringLiteral("CASE WHEN i % 10 = 0 THEN 'e0' ELSE 'e' || (1 + i % %1) END").arg(s.employees - 1);
        c.exec(benchSeries(s.customerRows) +
                   QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, employee_id, amount, discount, "
                                  "transaction_type, description, is_visa, created_at) SELECT 'ct' || i, ?, 'c' || (i % 500), ") +
                   recorder +
                   QStringLiteral(", CAST(20 + i % 200 AS TEXT), CAST(i % 2 AS TEXT), CASE WHEN i % 3 = 0 THEN 'credit' ELSE 'debit' END, "
                                  "CASE WHEN i % 3 = 0 THEN 'Payment' ELSE 'Bill of sale ' || i END, i % 7 = 1, ") +
                   timeOf(spread(s.customerRows)) + QStringLiteral(" FROM n"),
               {kOrg});
        c.exec(benchSeries(s.supplierRows) +
                   QStringLiteral("INSERT INTO supplier_transactions (id, organization_id, supplier_id, employee_id, amount, discount, "
                                  "transaction_type, description, is_visa, created_at) SELECT 'st' || i, ?, 's' || (i % 100), ") +
                   recorder +
                   QStringLiteral(", CAST(50 + i % 300 AS TEXT), CAST(i % 3 AS TEXT), CASE WHEN i % 2 = 0 THEN 'credit' ELSE 'debit' END, "
                                  "CASE WHEN i % 2 = 0 THEN 'INV-' || i ELSE 'Payment' END, 0, ") +
                   timeOf(spread(s.supplierRows) + QStringLiteral(" + 17")) + QStringLiteral(" FROM n"),
               {kOrg});
        // The same person's rows in another pharmacy, which neither report reads.
        c.exec(benchSeries(statementRows() / 10) +
                   QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, employee_id, amount, discount, "
                                  "transaction_type, created_at) SELECT 'xo' || i, ?, 'cx', 'e0', '10', '0', 'debit', ") +
                   timeOf(QStringLiteral("i * 601")) + QStringLiteral(" FROM n"),
               {kOtherOrg});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// The two periods compared: 2025 against 2024.
const QDate kFirstFrom(2025, 1, 1), kFirstTo(2025, 12, 31), kSecondFrom(2024, 1, 1), kSecondTo(2024, 12, 31);

// The report's figures per employee of a period, written plainly: the orders of the period per
// employee in two halves (every other order by row number; parameters: pharmacy, first day, day
// after, half), and each ledger's balance per recording key over every date as the database keeps it
// beside the ledger (parameter: pharmacy), four statements started at once on the readers as the
// report reads them; each employee's net sales summed from both halves, its balance from its id's
// and its user id's.
const QString kRawEmployeeOrders = QStringLiteral(
    "WITH keys AS (SELECT id AS eid, id AS k FROM employees WHERE organization_id = ?1 AND deleted_at IS NULL UNION "
    "SELECT id, user_id FROM employees WHERE organization_id = ?1 AND deleted_at IS NULL AND user_id IS NOT NULL), "
    "o AS (SELECT keys.eid, COUNT(*) AS n, SUM(CASE WHEN x.type = 'purchase' THEN x.total ELSE 0 END) AS p, "
    "SUM(CASE WHEN x.type = 'return' THEN x.total ELSE 0 END) AS r FROM orders x JOIN keys ON keys.k = x.employee_id "
    "WHERE x.organization_id = ?1 AND x.deleted_at IS NULL AND x.status <> 'cancelled' AND x.created_at >= ?2 AND x.created_at < ?3 "
    "AND x.rowid % 2 = ?4 "
    "GROUP BY keys.eid) "
    "SELECT e.id, e.user_id, u.name, u.id_number, u.email, e.phone_num_1, e.phone_num_2, e.is_active, e.salary_amount, o.n, "
    "COALESCE(o.p, 0) - COALESCE(o.r, 0) AS net FROM employees e LEFT JOIN users u ON u.id = e.user_id LEFT JOIN o ON o.eid = e.id "
    "WHERE e.organization_id = ?1 AND e.deleted_at IS NULL ORDER BY u.name");
const QString kRawCustomerBalances =
    QStringLiteral("SELECT employee_id AS k, balance AS v FROM employee_customer_balances WHERE organization_id = ?1");
const QString kRawSupplierBalances =
    QStringLiteral("SELECT employee_id AS k, balance AS v FROM employee_supplier_balances WHERE organization_id = ?1");

// The employees of the report of a period by hand (first day and day after as stored text) and their
// net sales summed.
std::pair<long long, double> employeeReportByHand(const QString &from, const QString &dayAfter)
{
    const QVariantList pharmacy{kOrg};
    const std::vector<syncdb::RowGrid> read =
        gridsSideBySide({{kRawEmployeeOrders, {kOrg, from, dayAfter, 0}}, {kRawEmployeeOrders, {kOrg, from, dayAfter, 1}},
                         {kRawCustomerBalances, pharmacy}, {kRawSupplierBalances, pharmacy}});
    QHash<QString, double> byKey;
    for (size_t ledger = 2; ledger < read.size(); ++ledger)
        for (qsizetype row = 0; row < read[ledger].rowCount(); ++row)
            byKey[read[ledger].at(row, 0).toString()] += read[ledger].at(row, 1).toDouble();
    const syncdb::RowGrid &employees = read.front();
    const syncdb::RowGrid &second = read[1];
    double net = 0, balances = 0;
    for (qsizetype row = 0; row < employees.rowCount(); ++row) {
        const QString id = employees.at(row, 0).toString(), user = employees.at(row, 1).toString();
        balances += byKey.value(id) + (user.isEmpty() || user == id ? 0 : byKey.value(user));
        net += employees.at(row, employees.column(QStringLiteral("net"))).toDouble();
    }
    // The second half lists the same employees: its net sales are added.
    net += columnSum(second, QStringLiteral("net"));
    benchmark::DoNotOptimize(balances);
    return {employees.rowCount(), net};
}

std::pair<long long, double> employeeReportByHand(const QDate &from, const QDate &to)
{
    return employeeReportByHand(from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate));
}

// The employee's rows of both ledgers, as plainly as they can be read.
const QString kRawStatement = QStringLiteral(
    "SELECT amount, discount, transaction_type, description, is_visa, created_at FROM customer_transactions "
    "WHERE organization_id = ?1 AND employee_id IN (?2, ?3) AND deleted_at IS NULL UNION ALL "
    "SELECT amount, discount, transaction_type, description, is_visa, created_at FROM supplier_transactions "
    "WHERE organization_id = ?1 AND employee_id IN (?2, ?3) AND deleted_at IS NULL ORDER BY created_at");

// Lets queued work run and the window paint what it shows now.
void settle(QWidget &window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

void reportFigures(QWidget &window)
{
    const Sizes s = sizes();
    const QString size = QStringLiteral("%L1 employees, %L2 orders, %L3 ledger rows").arg(s.employees).arg(s.orders)
                             .arg(s.customerRows + s.supplierRows);
    const int runs = benchRuns(10);
    QElapsedTimer clock;

    // loadAll of two periods (both row reads, sorted, the totals and the search applied) in turn with
    // the two periods' statements written by hand, each period's started at once on the readers, one
    // period after the other as the controller reads them.
    const QString raw = QStringLiteral("employee report, two periods (raw SQL)");
    auto *screen = new GeneralEmployeeReportScreen;
    window.layout()->addWidget(screen);
    GeneralEmployeeReportController &controller = *screen->controller();
    QCoro::waitFor(controller.applyPreset(QStringLiteral("allTime")));
    settle(window);
    int rawEmployees = 0;
    auto [rawMs, loads] = alternatedRunsMs(
        runs,
        [&](int) {
            rawEmployees = int(employeeReportByHand(kFirstFrom, kFirstTo).first);
            benchmark::DoNotOptimize(employeeReportByHand(kSecondFrom, kSecondTo).first);
        },
        [&](int) {
            QCoro::waitFor(controller.applyPeriods(QDateTime(kFirstFrom, QTime(0, 0)), QDateTime(kFirstTo, QTime(0, 0)),
                                                   QDateTime(kSecondFrom, QTime(0, 0)), QDateTime(kSecondTo, QTime(0, 0))));
        });
    reportFigure(figureOf(raw, size, std::move(rawMs)));
    BenchFigure load = figureOf(QStringLiteral("loadAll, two periods (the profit bundle stubbed)"), size, std::move(loads), std::nullopt, raw);
    load.targetRatio = 1.5;
    reportFigure(load);
    benchCheckCount(QStringLiteral("employees of the report, the load's against the hand-written"), controller.allEmployees.get().size(),
                    rawEmployees);
    benchCheckCount(QStringLiteral("employees listed"), controller.allEmployees.get().size(), s.employees);
    reportFigure(BenchFigure{QStringLiteral("loadAll, two periods (the profit bundle stubbed): longest UI stall"), size,
                             longestStallMs([&] { return controller.applyPeriods(QDateTime(kFirstFrom, QTime(0, 0)), QDateTime(kFirstTo, QTime(0, 0)),
                                                                                  QDateTime(kSecondFrom, QTime(0, 0)), QDateTime(kSecondTo, QTime(0, 0))); }),
                             std::nullopt, 50.0, {}});
    settle(window);

    // What the user waits for: the same load with the profit figures of the first period, which the
    // controller reads after the rows (the bundle alone is timed in profit_reports_bench).
    {
        GeneralEmployeeReportController whole;
        whole.canView = [] { return true; };
        std::vector<double> wholeMs;
        for (int k = 0; k < runs; ++k) {
            clock.restart();
            QCoro::waitFor(whole.applyPeriods(QDateTime(kFirstFrom, QTime(0, 0)), QDateTime(kFirstTo, QTime(0, 0)),
                                              QDateTime(kSecondFrom, QTime(0, 0)), QDateTime(kSecondTo, QTime(0, 0))));
            turnUntil([&whole] { return !whole.isProfitLoading.get(); });
            wholeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        benchCheck(whole.profitBreakdown.get() != nullptr, QStringLiteral("the employee report's profit figures did not come"));
        reportFigure(figureOf(QStringLiteral("loadAll, two periods, with the profit figures"), size, wholeMs));
    }

    // The report as it opens, over all time: the rows of every employee (sorted, totalled, the search
    // applied) from an empty screen, beside the same employees' figures by hand over every day; the
    // rows counted and their net sales summed on both sides. Its profit figures follow the rows (the
    // row "with the profit figures" above): here they are stubbed.
    {
        GeneralEmployeeReportController opening(
            [](GeneralEmployeeReportController::Day from, GeneralEmployeeReportController::Day to) {
                return ReportsService::getGeneralEmployeeReports(from, to);
            },
            [](GeneralEmployeeReportController::Day, GeneralEmployeeReportController::Day) { return ready(ProfitBreakdownData{}); });
        opening.canView = [] { return true; };
        firstRowsAgainstRaw({QStringLiteral("General employee report (all time)"), size, benchFirstLookRuns(),
                             [&] {
                                 opening.allEmployees.set({});
                                 opening.employees.set({});
                             },
                             [&] { return opening.applyPreset(QStringLiteral("allTime")); }, [&] { return !opening.employees.get().isEmpty(); },
                             [&] {
                                 double net = 0;
                                 for (const GeneralEmployeeReportModel &row : opening.employees.get())
                                     net += row.totalSales;
                                 return std::pair<long long, double>(opening.employees.get().size(), net);
                             },
                             [] { return employeeReportByHand(QStringLiteral("0"), QStringLiteral("9")); }});
    }

    // A keystroke in the search: the controller's filter, the cards placed again and the window painted.
    QCoro::waitFor(controller.applyPreset(QStringLiteral("allTime")));
    settle(window);
    const QStringList keys{QStringLiteral("e"), QStringLiteral("em"), QStringLiteral("employee 1"), QStringLiteral("employee 12"),
                           QStringLiteral("9000042"), QStringLiteral("@pharmacy"), QStringLiteral("zz"), QString()};
    const QString employeesSize = QStringLiteral("%L1 employees").arg(s.employees);
    timeFigure(QStringLiteral("search keystroke to the painted screen"), employeesSize, benchRuns(40), [&](int k) {
        screen->searchField()->setText(keys.at(k % keys.size()));
        settle(window);
    }, 16);
    screen->searchField()->clear();
    settle(window);

    // The charts painted again.
    const auto repaintOf = [&](const QString &measure, QWidget *chart) {
        if (!chart)
            return;
        timeFigure(measure, employeesSize, benchRuns(40), [chart](int) { chart->repaint(); }, 16);
    };
    repaintOf(QStringLiteral("net sales chart repaint"), screen->findChild<QWidget *>(QStringLiteral("employeeNetSalesChart")));
    repaintOf(QStringLiteral("sales share donut repaint"), screen->findChild<QWidget *>(QStringLiteral("employeeShareDonut")));
    QCoro::waitFor(controller.applyPeriods(QDateTime(kFirstFrom, QTime(0, 0)), QDateTime(kFirstTo, QTime(0, 0)),
                                           QDateTime(kSecondFrom, QTime(0, 0)), QDateTime(kSecondTo, QTime(0, 0))));
    settle(window);
    repaintOf(QStringLiteral("two-period chart repaint"), screen->findChild<QWidget *>(QStringLiteral("employeeNetSalesChart")));
    timeFigure(QStringLiteral("report screen painted whole"), employeesSize, benchRuns(20), [&](int) { window.repaint(); }, 16);
    delete screen;
}

void statementFigures(QWidget &window)
{
    const QString size = QStringLiteral("%L1 rows recorded").arg(statementRows());
    const int runs = benchRuns(20);
    const QString raw = QStringLiteral("employee statement fetch (raw SQL)");
    timeFigure(raw, size, runs, [](int) {
        benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(kRawStatement, {kOrg, QStringLiteral("e0"), QStringLiteral("ue0")})).size());
    });
    // The same rows read as one grid of cells, the form the statement reads its ledgers in.
    timeFigure(QStringLiteral("employee statement fetch (raw SQL, one grid of cells)"), size, runs, [](int) {
        benchmark::DoNotOptimize(
            wait(PowerSyncManager::db().getGrid(kRawStatement, {kOrg, QStringLiteral("e0"), QStringLiteral("ue0")})).rowCount());
    });

    auto *screen = new AccountStatementScreen(AccountStatementEntityType::employee, QStringLiteral("e0"), QStringLiteral("Employee 0"),
                                              QStringLiteral("ue0"));
    window.layout()->addWidget(screen);
    AccountStatementController &controller = *screen->controller();
    while (controller.isLoading.get())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    settle(window);
    // The fetch alone: a controller of its own, so that the screen does not redraw meanwhile.
    AccountStatementController fetcher(QStringLiteral("e0"), QStringLiteral("Employee 0"), QStringLiteral("ue0"));
    timeFigure(QStringLiteral("employee statement fetch"), size, runs, [&](int) { QCoro::waitFor(fetcher.loadAll()); }, 300.0, raw);
    reportFigure(BenchFigure{QStringLiteral("employee statement fetch: longest UI stall"), size,
                             longestStallMs([&] { return fetcher.loadAll(); }), std::nullopt, 50.0, {}});

    // The statement as its screen waits for it, from an empty screen: its two ledgers read side by
    // side and walked on workers, every row at once (its first rows are its whole), beside both
    // ledgers' rows by hand started at once on the readers, each row's change of the balance beside
    // it; the rows counted and the closing balance against the changes summed.
    {
        const auto ledgerByHand = [](const QString &table, const QString &change) {
            return std::pair<QString, QVariantList>(
                QStringLiteral("SELECT amount, discount, transaction_type, description, is_visa, created_at, ") + change +
                    QStringLiteral(" AS change FROM ") + table +
                    QStringLiteral(" WHERE organization_id = ?1 AND employee_id IN (?2, ?3) AND deleted_at IS NULL ORDER BY created_at"),
                QVariantList{kOrg, QStringLiteral("e0"), QStringLiteral("ue0")});
        };
        // A customer's debit raises the balance by its amount less the discount, a supplier's credit
        // by its amount and discount; the other rows lower it by their amount and discount.
        const QString lowers = QStringLiteral(" ELSE -(CAST(amount AS REAL) + CAST(discount AS REAL)) END");
        const std::vector<std::pair<QString, QVariantList>> ledgers{
            ledgerByHand(QStringLiteral("customer_transactions"),
                         QStringLiteral("CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) - CAST(discount AS REAL)") + lowers),
            ledgerByHand(QStringLiteral("supplier_transactions"),
                         QStringLiteral("CASE WHEN transaction_type = 'credit' THEN CAST(amount AS REAL) + CAST(discount AS REAL)") + lowers)};
        firstRowsAgainstRaw({QStringLiteral("Employee statement (all time)"), size, benchFirstLookRuns(), [&] { fetcher.data.set(AccountStatementData::empty); },
                             [&] { return fetcher.loadAll(); }, [&] { return !fetcher.data.get().rows.isEmpty(); },
                             [&] { return std::pair<long long, double>(fetcher.data.get().rows.size(), fetcher.data.get().closingBalance); },
                             [&] {
                                 std::pair<long long, double> found{0, 0};
                                 for (const syncdb::RowGrid &ledger : gridsSideBySide(ledgers)) {
                                     found.first += ledger.rowCount();
                                     found.second += columnSum(ledger, QStringLiteral("change"));
                                 }
                                 return found;
                             }});
    }

    // The rows arrived: the screen's one-page table built and painted.
    // Two statements in turn, so that each load brings another one.
    const AccountStatementData data = fetcher.data.get();
    AccountStatementData other = data;
    if (!other.rows.isEmpty())
        other.rows.last().description += QStringLiteral(" (2)");
    controller.fetchStatement = [&, turn = 0](QString, QString, AccountStatementController::Day, AccountStatementController::Day) mutable {
        return ready(++turn % 2 == 0 ? data : other);
    };
    timeFigure(QStringLiteral("statement table: first paint after the rows"), QStringLiteral("%L1 rows").arg(data.rows.size()), benchRuns(7),
               [&](int) {
                   QCoro::waitFor(controller.loadAll());
                   settle(window);
               }, 100);
    // The screen's part: the row source, and the rows of one window of the table made from it.
    timeFigure(QStringLiteral("statement table rows of one window made (the screen's part)"), QStringLiteral("%L1 rows").arg(data.rows.size()),
               benchRuns(7), [&](int) {
                   const TableRowSource source = AccountStatementScreen::_tableSource(AppLanguage::English, data, std::nullopt);
                   for (int i = 0; i < std::min(source.count, 30); ++i)
                       benchmark::DoNotOptimize(source.row(i).size());
               });

    // The PDF of every row: built in the worker, the UI thread only waits.
    std::vector<double> stalls;
    QElapsedTimer t;
    std::vector<double> built;
    for (int k = 0; k < benchRuns(2); ++k) {
        t.restart();
        stalls.push_back(longestStallMs([screen] { return screen->_handleExport(QStringLiteral("pdf")); }));
        built.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportFigure(figureOf(QStringLiteral("statement PDF: longest UI stall"), QStringLiteral("%L1 rows").arg(data.rows.size()), stalls, 50));
    reportFigure(figureOf(QStringLiteral("statement PDF: written"), QStringLiteral("%L1 rows").arg(data.rows.size()), built));
    delete screen;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    Registry registry;
    Registry::install(&registry);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    seedTimed(seed);
    activeLanguageObs().set(AppLanguage::English);
    const BenchDocumentViewer viewer;
    // The report's rows from the database; its profit bundle is timed in profit_reports_bench.
    registry.lazy<GeneralEmployeeReportController>([](Registry &) {
        auto c = std::make_unique<GeneralEmployeeReportController>(
            [](GeneralEmployeeReportController::Day from, GeneralEmployeeReportController::Day to) {
                return ReportsService::getGeneralEmployeeReports(from, to);
            },
            [](GeneralEmployeeReportController::Day, GeneralEmployeeReportController::Day) { return ready(ProfitBreakdownData{}); });
        c->canView = [] { return true; };
        return c;
    });
    registry.putRecreatable<GeneralEmployeeReportController>();

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();
    // KAVELO_BENCH_ONLY=report or =statement runs that half alone.
    const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
    if (only.isEmpty() || only == QLatin1String("report"))
        reportFigures(window);
    if (only.isEmpty() || only == QLatin1String("statement"))
        statementFigures(window);

    Registry::install(nullptr);
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

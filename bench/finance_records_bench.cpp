// The finance hub's money records on the finance benchmark file (bench_finance.h: 200,000 ledger rows,
// 100,000 sale orders over two years) with the records of bench_finance_records.h over it: 500 employees
// with 50,000 advances and settlements, the orders handed to 20 cashiers, 2,200 count adjustments of which
// 200 are reversed, 1,000 fixed assets. Figures, each beside the same query by hand on the same file: the
// employees' balances; the net sales of one cashier-month; the over and short log's whole load (query,
// rows, sums and the page rebuilt) with its 2,000 rows painted, and the longest UI stall of it; and the
// live asset list delivered again after an edit. Prints the query plans of the three queries.
#include "bench_finance.h"
#include "bench_finance_records.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "ui_stall.h"

#include "services/financial_statements/employee_advances_service.h"
#include "services/financial_statements/employee_bonus_service.h"
#include "services/financial_statements/fixed_assets_service.h"
#include "views/financial_department/screens/employee_advances/employee_advances_screen.h"
#include "views/financial_department/screens/profit_loss/profit_loss_screen.h"
#include "views/shell/desktop_layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/database.h>

#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");

BenchFinanceShape financeShape;
BenchFinanceRecordsShape records;

QString sizeText() { return QStringLiteral("%L1 ledger rows, %L2 orders, ").arg(financeShape.ledger).arg(financeShape.orders) + records.label(); }

syncdb::Rows rows(const QString &sql, const QVariantList &params)
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

void printPlan(const char *what, const QString &sql, const QVariantList &params)
{
    for (const QVariantMap &r : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
        std::fprintf(stderr, "  %s plan: %s\n", what, qUtf8Printable(r.value(QStringLiteral("detail")).toString()));
}

// Every live employee with its user's name, limit and balance, by hand.
const QString kRawBalances = QStringLiteral(
    "SELECT e.id, e.user_id, u.name, e.max_balance_limit, SUM(CASE et.transaction_type WHEN 'debit' THEN CAST(et.amount AS REAL) "
    "WHEN 'credit' THEN -CAST(et.amount AS REAL) ELSE 0 END) AS balance FROM employees e LEFT JOIN users u ON u.id = e.user_id "
    "LEFT JOIN employee_transactions et ON et.employee_id = e.id AND et.deleted_at IS NULL "
    "WHERE e.organization_id = ? AND e.deleted_at IS NULL GROUP BY e.id ORDER BY balance DESC, u.name");

void balanceFigures()
{
    EmployeeAdvancesService service;
    std::size_t lines = 0;
    const QVariantList org{kOrg};
    timeAgainstRaw(QStringLiteral("listBalances of every employee"), sizeText(), benchRuns(40),
                   [&](int) { benchmark::DoNotOptimize(rows(kRawBalances, org).size()); },
                   [&](int) { lines = std::size_t(wait(service.listBalances(kOrg)).size()); }, 30, 1.5);
    std::fprintf(stderr, "  (%zu employees listed)\n", lines);
    printPlan("balances", EmployeeAdvancesService::balancesSql, {QStringLiteral("debit"), QStringLiteral("credit"), kOrg});
}

// The month k of the two years, as the bonus screen bounds it: its first instant and the next month's.
std::pair<QString, QString> monthOf(int k)
{
    const QDate first = QDate(2025, 1, 1).addMonths(k % 24);
    const auto iso = [](QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000"); };
    return {iso(first), iso(first.addMonths(1))};
}

const QString kRawNetSales = QStringLiteral(
    "SELECT SUM(CASE o.type WHEN 'return' THEN -o.total ELSE o.total END) FROM orders o WHERE o.organization_id = ? "
    "AND o.deleted_at IS NULL AND o.created_at >= ? AND o.created_at < ? AND o.employee_id IN (?, ?) AND o.status <> 'cancelled' "
    "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id)");

void netSalesFigures()
{
    EmployeeBonusService service;
    const int cashier = 3 % records.cashiers;
    double net = 0;
    const auto params = [&](int k) {
        const auto [from, to] = monthOf(k);
        return QVariantList{kOrg, from, to, benchEmployeeId(cashier), benchEmployeeUserId(cashier)};
    };
    timeAgainstRaw(QStringLiteral("netSales of one cashier-month"), sizeText(), benchRuns(48),
                   [&](int k) { benchmark::DoNotOptimize(rows(kRawNetSales, params(k)).size()); },
                   [&](int k) {
                       const auto [from, to] = monthOf(k);
                       net = wait(service.netSales(benchEmployeeId(cashier), from, kOrg, to, benchEmployeeUserId(cashier)));
                   },
                   20, 2.0);
    std::fprintf(stderr, "  (net sales of the last month timed: %.2f)\n", net);
    const auto [from, to] = monthOf(0);
    printPlan("net sales", EmployeeBonusService::netSalesSql,
              {QStringLiteral("return"), kOrg, from, to, benchEmployeeId(cashier), benchEmployeeUserId(cashier), QStringLiteral("cancelled")});
}

const QString kRawLog = QStringLiteral(
    "SELECT le.id, le.occurred_at, le.wallet_kind, le.bank_id, le.direction, le.amount, le.source_id, b.title, u.name, cc.notes "
    "FROM ledger_entries le LEFT JOIN banks b ON b.id = le.bank_id LEFT JOIN users u ON u.id = le.user_id "
    "LEFT JOIN cashbox_counts cc ON cc.id = le.source_id WHERE le.organization_id = ?1 AND le.deleted_at IS NULL "
    "AND le.source_type = 'CashboxCount' AND le.kind = 'count_adjustment' AND COALESCE(le.is_reversal, 0) = 0 "
    "AND NOT EXISTS (SELECT 1 FROM ledger_entries r WHERE r.organization_id = ?1 AND r.reverses_id = le.id) "
    "ORDER BY le.occurred_at DESC, le.created_at DESC");

void logFigures()
{
    BenchPageWindow page;
    QWidget &window = page.window;
    auto *screen = page.open<ProfitLossScreen>([](const ProfitLossScreen &s) { return !s.loading(); });
    window.repaint();
    const QVariantList org{kOrg};
    timeAgainstRaw(QStringLiteral("over and short log: whole load, all dates, painted"), sizeText(), benchRuns(20),
                   [&](int) { benchmark::DoNotOptimize(rows(kRawLog, org).size()); },
                   [&](int) {
                       QCoro::waitFor(screen->_load());
                       window.repaint();
                       QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   },
                   50, 1.5);
    std::fprintf(stderr, "  (%lld rows listed, %lld wallets)\n", static_cast<long long>(screen->rows().size()),
                 static_cast<long long>(screen->wallets().size()));
    std::vector<double> stalls;
    for (int k = 0; k < benchRuns(5); ++k) {
        stalls.push_back(longestStallMs([&]() -> QCoro::Task<void> {
            co_await screen->_load();
            window.repaint();
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportFigure(figureOf(QStringLiteral("over and short log: longest UI stall of a load with %L1 rows").arg(screen->rows().size()),
                          sizeText(), stalls, 50));
    printPlan("log", kRawLog, org);
}

// The two lists a manager opens on these records, each read whole and shown at once (their first
// rows are the whole): the employees' balances page and the over and short log of all dates, from a
// load's start to its rows shown, beside the same rows by hand on one reader (each page reads one
// statement). Checked: the same rows and the same balances, the same amounts.
void firstRowsFigures()
{
    BenchPageWindow page;
    auto *advances = page.open<EmployeeAdvancesScreen>([](const EmployeeAdvancesScreen &s) { return !s.loading(); });
    const QVariantList org{kOrg};
    // A reload hands over new lines, a list of their own; its tiles follow a slice a turn. The run's
    // earlier lines are held, so that the new list cannot be made where they were.
    QList<EmployeeAdvanceBalance> shownBefore;
    const auto tile = [&](bool last) -> QWidget * {
        if (advances->lines().constData() == shownBefore.constData() || advances->lines().isEmpty())
            return nullptr;
        const EmployeeAdvanceBalance &line = last ? advances->lines().last() : advances->lines().first();
        return page.window.findChild<QWidget *>(QStringLiteral("employee_tile_") + line.employeeId);
    };
    const auto load = [&]() -> QCoro::Task<void> {
        co_await advances->_hydrate();
        const std::function<bool()> lastShown = [&] { return tile(true) != nullptr; };
        co_await untilHolds(lastShown);
    };
    firstRowsAgainstRaw({QStringLiteral("Employee advances page"), sizeText(), benchFirstLookRuns(), [&] { shownBefore = advances->lines(); },
                         load, [&] { return tile(false) != nullptr; },
                         [&] {
                             double balance = 0;
                             for (const EmployeeAdvanceBalance &line : advances->lines())
                                 balance += line.balance;
                             return std::pair<long long, double>(advances->lines().size(), balance);
                         },
                         [&] { return rowsAndSum([&] { return rows(kRawBalances, org); }, QStringLiteral("balance")); }});
    delete advances;
    auto *log = page.open<ProfitLossScreen>([](const ProfitLossScreen &s) { return !s.loading(); });
    firstRowsAgainstRaw({QStringLiteral("Over and short log (all dates)"), sizeText(), benchFirstLookRuns(), [] {}, [&] { return log->_load(); },
                         [&] { return !log->loading(); },
                         [&] {
                             double amount = 0;
                             for (const _PnlRow &row : log->rows())
                                 amount += row.amount;
                             return std::pair<long long, double>(log->rows().size(), amount);
                         },
                         [&] { return rowsAndSum([&] { return rows(kRawLog, org); }, QStringLiteral("amount")); }});
    delete log;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void assetFigures()
{
    FixedAssetsService service;
    QObject owner;
    FixedAssetsWatch *watch = service.watchAssets(kOrg, &owner);
    int delivered = 0;
    QList<FixedAssetModel> last;
    QObject::connect(watch, &FixedAssetsWatch::assets, &owner, [&](const QList<FixedAssetModel> &list) {
        ++delivered;
        last = list;
    });
    runEventsUntil([&] { return delivered > 0; });
    const int runs = benchRuns(30);
    std::vector<double> writes, deliveries;
    for (int k = 0; k < runs; ++k) {
        const int before = delivered;
        const QString id = benchAssetId((k * 37) % records.assets);
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(service.update(id, QStringLiteral("أصل معدّل %1").arg(k), 1500 + k, QDate(2025, 3, 1).addDays(k), 60, std::nullopt, kOrg));
        writes.push_back(t.nsecsElapsed() / 1e6);
        runEventsUntil([&] { return delivered > before; });
        deliveries.push_back(t.nsecsElapsed() / 1e6);
        // past the watch's throttle, so that each run measures a delivery of its own
        runEventsFor(40);
    }
    std::fprintf(stderr, "  (%lld assets delivered)\n", static_cast<long long>(last.size()));
    reportFigure(figureOf(QStringLiteral("asset edit written"), sizeText(), writes));
    reportFigure(figureOf(QStringLiteral("watchAssets delivered again after an edit (from the call)"), sizeText(), deliveries, 50));
}

void seed()
{
    writeBenchFinance(kOrg, financeShape);
    writeBenchFinanceRecords(kOrg, records);
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    BenchShellRegistry shell;
    signInBenchManager(kOrg);
    DesktopPageScaffold::desktopForTests() = true;
    financeShape = benchFinanceShape();
    records = benchFinanceRecordsShape();
    seedTimed(seed);
    balanceFigures();
    netSalesFigures();
    logFigures();
    firstRowsFigures();
    assetFigures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

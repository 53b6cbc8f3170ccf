// The general log on a large ledger: 200,000 ledger rows, 100,000 of them on the cash wallet, over
// 2025, with 20,000 payments behind them. Times the log's whole load for the cash chip (the 5,000
// newest rows with their running balance, the totals and the bank chips) for one month and for all
// dates, the walk of the running balance (rows per second), the desktop table of 5,000 rows set and
// painted (and the longest stall of the event loop meanwhile), and one movement detail (the row and
// its payment). Prints the query plans of the list and of the balance sum.
#include "bench_home.h"
#include "bindings/registry.h"
#include "core/widgets/pos_compact_table.h"
#include "services/money/general_log_queries.h"
#include "services/money/money_db.h"
#include "ui_stall.h"
#include "views/financial_department/screens/general_log/general_log_screen.h"
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/shell/desktop_layout.h"

#include <QApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// The ledger rows written: 200,000 (a twentieth in a quick run, KAVELO_BENCH_QUICK=1).
const int kLedgerRows = benchSize(200000, 10000);
bool state_month = true;

void run(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

GeneralLogQueries::Filter cash(bool month)
{
    GeneralLogQueries::Filter f{kOrg, GeneralLogQueries::Wallet::cash, QString(), std::nullopt, std::nullopt};
    if (month) {
        // The "month" preset on the last day of the data: the 1st of its month to the next day.
        f.from = QDateTime(QDate(2025, 12, 1), QTime(0, 0));
        f.to = QDateTime(QDate(2025, 12, 30), QTime(0, 0));
    }
    return f;
}

QCoro::Task<void> load(GeneralLogQueries::Filter f)
{
    const syncdb::Rows rows = co_await GeneralLogQueries::list(f);
    QList<_LogEntry> entries;
    for (const QVariantMap &row : rows)
        entries << _LogEntry::fromRow(row);
    co_await GeneralLogQueries::bankOptions(f);
    co_await GeneralLogQueries::totals(f);
    benchmark::DoNotOptimize(entries);
}

void seed()
{
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench')"));
        for (int i = 0; i < 4; ++i)
            c.exec(QStringLiteral("INSERT INTO banks (id, title, created_at, updated_at) VALUES (?, ?, '', '')"),
                   {QStringLiteral("b%1").arg(i), QStringLiteral("Bank %1").arg(i)});
        for (int i = 0; i < kLedgerRows; ++i) {
            const bool isCash = i % 2 == 0;
            const QString at = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 157).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            const bool paid = i % 10 == 0;
            if (paid)
                c.exec(QStringLiteral("INSERT INTO payments (id, organization_id, amount, discount, payment_type, direction, created_at, "
                                      "updated_at) VALUES (?, ?, 25, 0, 'cash', 'payment', ?, ?)"),
                       {QStringLiteral("p%1").arg(i), kOrg, at, at});
            c.exec(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, direction, "
                                  "amount, user_id, source_type, source_id, is_reversal, created_at, updated_at) "
                                  "VALUES (?, ?, ?, 'sale', ?, ?, ?, ?, 'u1', ?, ?, 0, ?, ?)"),
                   {QStringLiteral("l%1").arg(i, 6, 10, QLatin1Char('0')), kOrg, at, isCash ? "cash" : "bank",
                    isCash ? QVariant() : QVariant(QStringLiteral("b%1").arg(i % 4)), i % 3 ? "in" : "out", 10.0 + i % 97,
                    paid ? QVariant(QStringLiteral("Payment")) : QVariant(), paid ? QVariant(QStringLiteral("p%1").arg(i)) : QVariant(), at,
                    at});
        }
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

void BM_LoadCashMonth(benchmark::State &state)
{
    for (auto _ : state)
        run(load(cash(true)));
}

void BM_LoadCashAll(benchmark::State &state)
{
    for (auto _ : state)
        run(load(cash(false)));
}

void BM_ListOnly(benchmark::State &state)
{
    for (auto _ : state)
        run([]() -> QCoro::Task<void> { benchmark::DoNotOptimize(co_await GeneralLogQueries::list(cash(state_month))); }());
}

void BM_TotalsOnly(benchmark::State &state)
{
    for (auto _ : state)
        run([]() -> QCoro::Task<void> { benchmark::DoNotOptimize(co_await GeneralLogQueries::totals(cash(state_month))); }());
}

void BM_BankOptionsOnly(benchmark::State &state)
{
    for (auto _ : state)
        run([]() -> QCoro::Task<void> { benchmark::DoNotOptimize(co_await GeneralLogQueries::bankOptions(cash(state_month))); }());
}

void BM_RunningBalanceWalk(benchmark::State &state)
{
    syncdb::Rows rows;
    QCoro::waitFor([&]() -> QCoro::Task<void> { rows = co_await GeneralLogQueries::list(cash(false)); }());
    for (auto _ : state) {
        syncdb::Rows copy = rows;
        GeneralLogQueries::applyRunningBalance(copy, 1000);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}

void BM_DesktopTable5000(benchmark::State &state)
{
    QList<_LogEntry> entries;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        for (const QVariantMap &row : co_await GeneralLogQueries::list(cash(false)))
            entries << _LogEntry::fromRow(row);
    }());
    QWidget window;
    window.resize(1280, 720);
    window.show();
    auto *table = new POSCompactTable(&window);
    table->resize(1240, 600);
    table->show();
    double worst = 0;
    for (auto _ : state) {
        worst = std::max(worst, longestStallMs([&]() -> QCoro::Task<void> {
                             table->setRows(_ledgerTableData(entries));
                             table->repaint();
                             co_return;
                         }));
    }
    state.counters["longest_stall_ms"] = worst;
}

void BM_MovementDetailRead(benchmark::State &state)
{
    // A movement from the middle of the ledger.
    const QString id = QStringLiteral("l%1").arg(kLedgerRows / 2, 6, 10, QLatin1Char('0'));
    for (auto _ : state)
        run([&]() -> QCoro::Task<void> {
            const auto data = co_await _loadMovement(id);
            if (!data) {
                state.SkipWithError(qPrintable(QStringLiteral("no movement %1").arg(id)));
                co_return;
            }
            const auto source = co_await _resolveSource(data->entry);
            benchmark::DoNotOptimize(source);
        }());
}
// The log's screen on the cash chip over all dates, loaded as it waits for it: its 5,000 newest cash
// movements with their bank and running balance, the bank chips and the totals, read one after the
// other, then the desktop table set (one whole load: its first rows are all its rows). Beside it, by
// hand, one after the other on the reader as the screen reads them: the same 5,000 rows, the
// wallet's signed sum, the banks of the movements and the totals by direction. The figure summed is
// the rows' amounts and the totals in and out.
void BM_ScreenCashAllFirstRows(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    auto *screen = new GeneralLogScreen(&window);
    screen->resize(1280, 720);
    window.show();
    screen->selectPreset(_DatePreset::all);
    screen->selectWallet(GeneralLogQueries::Wallet::cash);
    runEventsUntil([&] { return !screen->loading(); });
    const auto byHand = [] {
        QVariantList org{kOrg};
        const syncdb::Rows rows = wait(MoneyDb::getAll(
            nullptr,
            QStringLiteral("SELECT le.id, le.occurred_at, le.created_at, le.kind, le.wallet_kind, le.direction, le.amount, "
                           "le.description, le.source_type, COALESCE(b.title, '—') AS bank_title FROM ledger_entries le "
                           "LEFT JOIN banks b ON b.id = le.bank_id WHERE le.organization_id = ? AND le.deleted_at IS NULL "
                           "AND le.wallet_kind = 'cash' ORDER BY le.occurred_at DESC, le.created_at DESC, le.id DESC LIMIT 5000"),
            org));
        double figure = 0;
        for (const syncdb::Row &row : rows)
            figure += row.value(QStringLiteral("amount")).toDouble();
        benchmark::DoNotOptimize(wait(MoneyDb::getAll(
            nullptr,
            QStringLiteral("SELECT SUM(CASE WHEN le.direction = 'in' THEN le.amount ELSE -le.amount END) AS s FROM ledger_entries le "
                           "WHERE le.organization_id = ? AND le.deleted_at IS NULL AND le.wallet_kind = 'cash'"),
            org)));
        benchmark::DoNotOptimize(wait(MoneyDb::getAll(
            nullptr,
            QStringLiteral("SELECT le.bank_id, COALESCE(b.title, '—') AS bank_title FROM ledger_entries le LEFT JOIN banks b "
                           "ON b.id = le.bank_id WHERE le.organization_id = ? AND le.deleted_at IS NULL AND le.bank_id IS NOT NULL "
                           "AND le.bank_id <> '' GROUP BY le.bank_id, b.title ORDER BY bank_title"),
            org)));
        for (const syncdb::Row &row : wait(MoneyDb::getAll(
                 nullptr,
                 QStringLiteral("SELECT le.direction, SUM(le.amount) AS total FROM ledger_entries le WHERE le.organization_id = ? "
                                "AND le.deleted_at IS NULL AND le.wallet_kind = 'cash' GROUP BY le.direction"),
                 org)))
            figure += row.value(QStringLiteral("total")).toDouble();
        return std::pair<long long, double>(rows.size(), figure);
    };
    for (auto _ : state) {
        figuresOnlyCase(state);
        firstRowsAgainstRaw({QStringLiteral("General log, cash, all dates"), QStringLiteral("%L1 ledger rows").arg(kLedgerRows),
                             benchFirstLookRuns(), [] {}, [&] { return screen->_load(kOrg); }, [&] { return !screen->loading(); },
                             [&] {
                                 double figure = screen->inSum() + screen->outSum();
                                 for (const _LogEntry &entry : screen->entries())
                                     figure += entry.amount;
                                 return std::pair<long long, double>(screen->entries().size(), figure);
                             },
                             byHand});
    }
}

} // namespace

BENCHMARK(BM_LoadCashMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCashAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankOptionsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningBalanceWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesktopTable5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MovementDetailRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenCashAllFirstRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    // The screen's services come from the registry, as in the running application; the screen alone,
    // without the shell's header.
    Registry registry;
    Registry::install(&registry);
    DesktopPageScaffold::desktopForTests() = false;
    openBenchDatabase(home);
    MoneyDb::organizationForTests = [] { return std::optional<QString>(kOrg); };
    seed();
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        const QString list = QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT le.id FROM ledger_entries le LEFT JOIN banks b ON b.id = le.bank_id WHERE le.organization_id = ? "
            "AND le.deleted_at IS NULL AND le.wallet_kind = 'cash' AND le.occurred_at >= ? AND le.occurred_at < ? "
            "ORDER BY le.occurred_at DESC, le.created_at DESC, le.id DESC LIMIT 5000");
        for (const syncdb::Row &r : c.query(list, {kOrg, "2025-12-01T00:00:00.000", "2025-12-30T00:00:00.000"}))
            qInfo("list plan: %s", qPrintable(r.value(QStringLiteral("detail")).toString()));
        const QString sum = QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT SUM(CASE WHEN le.direction = 'in' THEN le.amount ELSE -le.amount END) FROM ledger_entries le "
            "WHERE le.organization_id = ? AND le.deleted_at IS NULL AND le.wallet_kind = 'cash'");
        for (const syncdb::Row &r : c.query(sum, {kOrg}))
            qInfo("whole sum plan: %s", qPrintable(r.value(QStringLiteral("detail")).toString()));
        for (const syncdb::Row &r : c.query(sum + QStringLiteral(" AND le.occurred_at >= ?"), {kOrg, "2025-12-30T00:00:00.000"}))
            qInfo("later sum plan: %s", qPrintable(r.value(QStringLiteral("detail")).toString()));
    }));
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    run(PowerSyncManager::resetForTests());
    Registry::install(nullptr);
    return benchExitCode();
}

// The invoice history on a large pharmacy: 100,000 sales and returns over 90 days by three
// employees for 200 customers, paid in cash, by bank, by cheque or on account; 1,000,000 stock
// movements over 5,000 products; 200,000 money-ledger rows. Times a keystroke's filtered first page
// with its day totals (median and p95 over varied terms and filters, with the longest UI stall), the
// history screen's first page, the details of a 30-line invoice, and one bank's movements and totals.
#include "bindings/registry.h"
#include "controllers/invoices/invoice_history_controller.h"
#include "core/cache/cache_controller.h"
#include "core/utils/row_values.h"
#include "services/money/bank_movements_service.h"
#include "services/pos/invoice_actions_queries.h"
#include "services/sync/power_sync_manager.h"
#include "views/invoices/invoice_history_screen.h"
#include "views/shell/desktop_layout.h"
#include "bench_database.h"
#include "ui_stall.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

#include <algorithm>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1) writes 3,000 orders and 20,000 movements.
const int kOrders = benchSize(100000, 3000), kMovements = benchSize(1000000, 20000), kProducts = benchSize(5000, 500),
          kLedger = benchSize(200000, 5000);
// The pharmacy's active bank accounts, one at each of three banks.
const int kBankAccounts = 3;
const QString kDetailOrder = QStringLiteral("o%1").arg(kOrders - 2);

void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

void seed()
{
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(benchSeries(kProducts) + QStringLiteral("INSERT INTO products (id, name) SELECT 'p' || i, 'Product ' || i FROM n"));
        c.exec(benchSeries(kProducts) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, sell_price) "
                                                  "SELECT 'op' || i, ?, 'p' || i, 5 + i % 7 FROM n"),
               {kOrg});
        c.exec(benchSeries(203) + QStringLiteral("INSERT INTO users (id, name) SELECT 'u' || i, "
                                            "CASE WHEN i < 200 THEN 'Customer ' || i ELSE 'Employee ' || i END FROM n"));
        c.exec(benchSeries(200) + QStringLiteral("INSERT INTO customers (id, organization_id, user_id) SELECT 'c' || i, ?, 'u' || i FROM n"),
               {kOrg});
        c.exec(benchSeries(3) + QStringLiteral("INSERT INTO employees (id, organization_id, user_id) SELECT 'e' || i, ?, 'u' || (200 + i) "
                                          "FROM n"),
               {kOrg});
        // Stamped as the server sends them: a bank without its times is no bank to the app.
        c.exec(benchSeries(kBankAccounts) + QStringLiteral("INSERT INTO banks (id, title, created_at, updated_at) SELECT 'bank' || i, "
                                                       "'Bank ' || i, '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000' FROM n"));
        c.exec(benchSeries(kBankAccounts) + QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active) "
                                          "SELECT 'acc' || i, ?, 'bank' || i, 1 FROM n"),
               {kOrg});
        // Every twentieth a return of the sale before it; one in a thousand cancelled; a fifth on
        // account to a named customer.
        c.exec(benchSeries(kOrders) +
                   QStringLiteral("INSERT INTO orders (id, organization_id, customer_id, employee_id, total, payment_method, "
                                  "payment_status, type, status, source_order_id, created_at) SELECT 'o' || i, ?, "
                                  "CASE WHEN i % 5 = 3 THEN 'c' || (i % 200) ELSE NULL END, 'e' || (i % 3), "
                                  "10 + i % 500 + 0.5, CASE i % 5 WHEN 0 THEN 'cash' WHEN 1 THEN 'bank' WHEN 2 THEN 'check' "
                                  "WHEN 3 THEN 'customer' ELSE 'cash' END, 'paid', "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'purchase' END, "
                                  "CASE WHEN i % 1000 = 7 THEN 'cancelled' ELSE 'completed' END, "
                                  "CASE WHEN i % 20 = 19 THEN 'o' || (i - 1) END, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-01-01', '+' || (i * 78) || ' seconds') FROM n"),
               {kOrg});
        c.exec(benchSeries(kOrders) +
                   QStringLiteral("INSERT INTO payments (id, organization_id, order_id, amount, discount, payment_type, direction, "
                                  "created_at) SELECT 'pay' || i, ?, 'o' || i, 10 + i % 500 + 0.5, 0, "
                                  "CASE i % 5 WHEN 1 THEN 'bank' WHEN 2 THEN 'check' ELSE 'cash' END, "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'payment' END, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-01-01', '+' || (i * 78) || ' seconds') FROM n "
                                  "WHERE i % 5 <> 3"),
               {kOrg});
        // The ledger: the bank legs of the sales, then cash and bank rows of other kinds up to 200,000,
        // a tenth of another pharmacy.
        c.exec(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                              "organization_bank_id, direction, amount, source_type, source_id, created_at) "
                              "SELECT 'lp' || p.id, ?, p.created_at, 'sale', 'bank', 'bank' || (CAST(substr(p.order_id, 2) AS "
                              "INTEGER) % 3), 'acc' || (CAST(substr(p.order_id, 2) AS INTEGER) % 3), "
                              "CASE WHEN p.direction = 'return' THEN 'out' ELSE 'in' END, p.amount, 'Payment', p.id, p.created_at "
                              "FROM payments p WHERE p.payment_type IN ('bank', 'check')"),
               {kOrg});
        const int bankLegs = int(RowValues::toDouble(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_entries")).first().value("n")));
        c.exec(benchSeries(kLedger - bankLegs) +
                   QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                                  "organization_bank_id, direction, amount, source_type, created_at) SELECT 'lx' || i, "
                                  "CASE WHEN i % 10 = 0 THEN 'other-org' ELSE ? END, "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-01-01', '+' || (i * 50) || ' seconds'), 'expense', "
                                  "CASE WHEN i % 2 = 0 THEN 'cash' ELSE 'bank' END, CASE WHEN i % 2 = 1 THEN 'bank' || (i % 3) END, "
                                  "CASE WHEN i % 4 = 1 THEN 'acc' || (i % 3) END, CASE WHEN i % 3 = 0 THEN 'in' ELSE 'out' END, "
                                  "1 + i % 90, 'Expense', "
                                  "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-01-01', '+' || (i * 50) || ' seconds') FROM n"),
               {kOrg});
        // 30 lines without their own expiry on one sale; the movements name their sales.
        c.exec(benchSeries(30) + QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, "
                                           "total_quantity, unit_price, total, expire_date, created_at) "
                                           "SELECT 'li' || i, ?, ?, 'op' || (i * 97), 1, 10, 10, '', "
                                           "printf('2026-03-31T10:00:%02d.000', i) FROM n"),
               {kDetailOrder, kOrg});
        c.exec(benchSeries(kMovements) +
                   QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                                  "type, quantity, expire_date, description, created_at) SELECT 'm' || i, ?, 'op' || (i % ?), "
                                  "CASE WHEN i % 4 = 0 THEN 'purchase' ELSE 'sale' END, '1', "
                                  "printf('2027-%02d-01', 1 + i % 12), 'Sale of order o' || (i % ?), "
                                  "'2026-01-01T00:00:00.000' FROM n"),
               {kOrg, kProducts, kOrders});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
    // KAVELO_BENCH_SETTLE_S=N: the seed's log copied into the database file, then N seconds of quiet,
    // so that a first read meets a settled database as after a restart of the app.
    const int settle = qEnvironmentVariableIntValue("KAVELO_BENCH_SETTLE_S");
    if (settle > 0) {
        run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) { c.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
        QDeadlineTimer quiet(settle * 1000);
        while (!quiet.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void report(benchmark::State &state, const std::vector<double> &ms, qint64 stall)
{
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["max_ms"] = percentile(ms, 1.0);
    state.counters["samples"] = double(ms.size());
    if (!ms.empty())
        state.counters["first_ms"] = ms.front(); // the read on a cold page cache when first in its process
    if (stall >= 0)
        state.counters["ui_stall_ms"] = double(stall);
}

// Times one read an iteration, with the longest UI stall meanwhile; the read names what is wrong
// with its result, or gives null.
template <typename Read>
void timeReads(benchmark::State &state, Read read)
{
    std::vector<double> ms;
    UiStallProbe probe;
    probe.start();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const char *error = read();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (error)
            state.SkipWithError(error);
    }
    probe.stop();
    report(state, ms, probe.longestStallMs());
}

void settle(InvoiceHistoryController &h)
{
    while (h.busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A keystroke (or filter change) through the history's controller: its first page of 30 with the
// day totals of its days, from the change to the rows being ready.
void BM_KeystrokeFirstPage(benchmark::State &state)
{
    struct Step {
        QString term;
        QStringList methods;
        bool hideReturned = false;
        std::optional<QString> employee;
        std::optional<QString> bank;
    };
    const QList<Step> steps{{"1"},
                            {"12"},
                            {"123"},
                            {"o4"},
                            {"customer"},
                            {"customer 17"},
                            {"99.5"},
                            {"no such text"},
                            {"", {"debt"}},
                            {"", {"bank"}, true},
                            {"", {"cash"}, false, QStringLiteral("e1")},
                            {"", {}, false, std::nullopt, QStringLiteral("acc2")},
                            {"customer 1", {"debt"}, true, QStringLiteral("e2")},
                            {""}};
    InvoiceHistoryController h;
    h.itemSearchDelayMs = 3600 * 1000; // the item search is its own read, after a pause
    h.open();
    settle(h);
    QDeadlineTimer deadline(20000);
    // Opened, with a search typed once: the first page and the search snapshot read.
    h.setSearchText(QStringLiteral("o1"));
    while ((h.loading() || !h.searchReady()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    benchCheck(!h.loading() && h.searchReady(), QStringLiteral("the history did not open with its search within 20 s"));
    h.setSearchText(QString());
    settle(h);
    // The bank filter's accounts, as the screen offers them: the step filtered by one of them filters
    // by nothing without them.
    runEventsUntil([&h] { return h.bankAccounts().size() >= kBankAccounts; }, 20000);
    caseCheckCount(state, QStringLiteral("bank accounts the history offers"), h.bankAccounts().size(), kBankAccounts);
    state.counters["bank_accounts"] = double(h.bankAccounts().size());
    state.counters["search_ready"] = h.searchReady() ? 1 : 0;
    std::vector<double> ms;
    std::vector<std::vector<double>> perStep(steps.size());
    UiStallProbe probe;
    probe.start();
    int at = 0;
    for (auto _ : state) {
        const Step &step = steps.at(at++ % steps.size());
        // The filters are set first, untimed; then one change is timed: the keystroke that gives the
        // term, or for an empty term the filter sheet's change.
        state.PauseTiming();
        h.setSearchText(QString());
        h.applyFilters({}, std::nullopt, false, std::nullopt);
        settle(h);
        if (!step.term.isEmpty()) {
            h.applyFilters(step.methods, step.bank, step.hideReturned, step.employee);
            settle(h);
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (step.term.isEmpty())
            h.applyFilters(step.methods, step.bank, step.hideReturned, step.employee);
        else
            h.setSearchText(step.term);
        settle(h);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        perStep[(at - 1) % steps.size()].push_back(ms.back());
        benchmark::DoNotOptimize(h.shownRows().size() + h.dayTotals().size());
    }
    probe.stop();
    for (int i = 0; i < steps.size(); ++i)
        std::fprintf(stderr, "step %d \"%s\" methods %s hide %d employee %s bank %s: median %.1f ms\n", i,
                     qPrintable(steps.at(i).term), qPrintable(steps.at(i).methods.join(',')), int(steps.at(i).hideReturned),
                     qPrintable(steps.at(i).employee.value_or("-")), qPrintable(steps.at(i).bank.value_or("-")),
                     percentile(perStep[i], 0.5));
    report(state, ms, probe.longestStallMs());
}
BENCHMARK(BM_KeystrokeFirstPage)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(56));

// The search snapshot read again, as after every change of the orders while the history is open
// (on the reader and a worker thread; the UI thread only waits).
void BM_SearchSnapshot(benchmark::State &state)
{
    timeReads(state, [] {
        const std::shared_ptr<const InvoiceSearchSnapshot> snapshot = wait(InvoiceHistoryService::searchSnapshot(kOrg));
        return !snapshot || snapshot->entries.size() != size_t(kOrders) ? "not every order" : nullptr;
    });
}
BENCHMARK(BM_SearchSnapshot)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(5));

// The two reads of a first page apart: the page and its days' totals.
void BM_PageThenDayTotals(benchmark::State &state)
{
    InvoiceHistoryFilter f;
    f.organizationId = kOrg;
    if (state.range(0) == 1)
        f.term = QStringLiteral("customer");
    if (state.range(0) == 2)
        f.methods = QStringList{QStringLiteral("debt")};
    std::vector<double> page, totals;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<QVariantMap> rows = wait(InvoiceHistoryService::historyPage(f, std::nullopt, 30));
        page.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const QDate last = InvoiceHistoryService::orderDateOf(rows.last())->date();
        const QDate first = InvoiceHistoryService::orderDateOf(rows.first())->date();
        benchmark::DoNotOptimize(wait(InvoiceHistoryService::dayTotals(f, last, first)).size());
        totals.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["page_ms"] = percentile(page, 0.5);
    state.counters["totals_ms"] = percentile(totals, 0.5);
}
BENCHMARK(BM_PageThenDayTotals)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(5));

// Scrolling on: the next page after the first, unfiltered.
void BM_NextPage(benchmark::State &state)
{
    InvoiceHistoryController h;
    h.open();
    settle(h);
    std::vector<double> ms;
    for (auto _ : state) {
        h.refresh();
        settle(h);
        // The list watch's first answer can come late and move the list back to its start while the
        // page is read: that page is dropped (no rows, the list not at its end), and read again once
        // the list has settled, as the screen's next scroll would. The read that gives the rows is timed.
        QList<QVariantMap> rows;
        double took = 0;
        for (int attempt = 0; attempt < 5 && rows.isEmpty(); ++attempt) {
            settle(h);
            QElapsedTimer t;
            t.start();
            rows = wait(h.page(InvoiceHistoryController::kPageSize, InvoiceHistoryController::kPageSize));
            took = double(t.nsecsElapsed()) / 1e6;
            if (h.atEnd())
                break;
        }
        ms.push_back(took);
        caseCheckCount(state, QStringLiteral("rows of the next page"), rows.size(), InvoiceHistoryController::kPageSize);
    }
    report(state, ms, -1);
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10));

// The screen opened: from its construction to its 30 cards, with the longest UI stall meanwhile.
void BM_ScreenFirstPage(benchmark::State &state)
{
    std::vector<double> ms;
    qint64 worst = 0;
    for (auto _ : state) {
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        auto *screen = new InvoiceHistoryScreen;
        screen->resize(1300, 900);
        screen->show();
        while (screen->findChildren<QWidget *>(QStringLiteral("invoiceCardTap")).size() < InvoiceHistoryController::kPageSize)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        probe.stop();
        worst = std::max(worst, probe.longestStallMs());
        delete screen;
        QCoreApplication::processEvents();
        // The next opening starts from a quiet reader: the reads the screen left in its queue (the
        // search snapshot read after the first page) are done first, untimed.
        state.PauseTiming();
        wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT 1")));
        state.ResumeTiming();
    }
    report(state, ms, worst);
}
BENCHMARK(BM_ScreenFirstPage)->Unit(benchmark::kMillisecond)->Iterations(benchFirstLookRuns());

// The history's first page as its screen waits for it: the controller's first 30 rows with their
// days' totals (the rest comes on scroll, so the first page is the whole of what a load shows),
// from the load's start to the page set. Beside it, by hand: the newest 30 sales and returns with
// their customer, employee and return count, then the net of their days, one after the other as the
// controller reads them. The figure summed is the rows' totals and the days' nets.
void BM_FirstPageFirstRows(benchmark::State &state)
{
    InvoiceHistoryController h;
    h.itemSearchDelayMs = 3600 * 1000;
    h.open();
    settle(h);
    int resetsAtClear = 0;
    const QString pageByHand = QStringLiteral(
        "SELECT o.id, o.total, o.type, o.created_at, u.name AS customer_name, eu.name AS employee_name, "
        "(SELECT COUNT(*) FROM orders r WHERE r.source_order_id = o.id AND r.type = 'return' AND r.deleted_at IS NULL) "
        "AS return_count FROM orders o LEFT JOIN customers c ON c.id = o.customer_id LEFT JOIN users u ON u.id = c.user_id "
        "LEFT JOIN employees e ON e.id = o.employee_id LEFT JOIN users eu ON eu.id = e.user_id "
        "WHERE o.organization_id = ? AND o.deleted_at IS NULL ORDER BY o.created_at DESC, o.id ASC LIMIT ?");
    const QString daysByHand = QStringLiteral(
        "SELECT substr(o.created_at, 1, 10) AS day, SUM(CASE WHEN o.type = 'return' THEN -1 ELSE 1 END * "
        "COALESCE(CAST(o.total AS REAL), 0)) AS net FROM orders o WHERE o.organization_id = ? AND o.deleted_at IS NULL "
        "AND o.created_at >= ? AND o.created_at < ? AND LOWER(COALESCE(o.status, '')) <> 'cancelled' "
        "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id) GROUP BY day");
    const auto byHand = [&] {
        const syncdb::Rows page = wait(PowerSyncManager::db().getAll(pageByHand, {kOrg, InvoiceHistoryController::kPageSize}));
        double figure = 0;
        QString newest, oldest;
        for (const syncdb::Row &row : page) {
            figure += RowValues::toDouble(row.value(QStringLiteral("total")));
            const QString day = RowValues::toText(row.value(QStringLiteral("created_at"))).left(10);
            newest = newest.isEmpty() || day > newest ? day : newest;
            oldest = oldest.isEmpty() || day < oldest ? day : oldest;
        }
        const QString after = QDate::fromString(newest, Qt::ISODate).addDays(1).toString(Qt::ISODate);
        for (const syncdb::Row &row : wait(PowerSyncManager::db().getAll(daysByHand, {kOrg, oldest, after})))
            figure += RowValues::toDouble(row.value(QStringLiteral("net")));
        return std::pair<long long, double>(page.size(), figure);
    };
    for (auto _ : state) {
        figuresOnlyCase(state);
        firstRowsAgainstRaw({QStringLiteral("Invoice history first page"), QStringLiteral("%L1 orders").arg(kOrders), benchFirstLookRuns(),
                             [&] { resetsAtClear = h.pagingResets(); },
                             [&] {
                                 h.refresh();
                                 return untilHolds([&] { return !h.busy(); });
                             },
                             [&] { return h.pagingResets() > resetsAtClear; },
                             [&] {
                                 double figure = 0;
                                 for (const QVariantMap &row : h.shownRows())
                                     figure += RowValues::toDouble(row.value(QStringLiteral("total")));
                                 for (const double net : h.dayTotals())
                                     figure += net;
                                 return std::pair<long long, double>(h.shownRows().size(), figure);
                             },
                             byHand});
    }
}
BENCHMARK(BM_FirstPageFirstRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DetailsOf30Lines(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<QVariantMap> lines = wait(InvoiceActionQueries::detailLines(kDetailOrder, kOrg));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        caseCheckCount(state, QStringLiteral("lines of the invoice"), lines.size(), 30);
    }
    report(state, ms, -1);
}
BENCHMARK(BM_DetailsOf30Lines)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10));

// One bank account's movements (1,001 asked) and its totals; the sole-account widening applies.
void BM_BankMovements(benchmark::State &state)
{
    BankMovementsService::Query q;
    q.organizationId = kOrg;
    q.bankId = QStringLiteral("bank1");
    q.organizationBankId = QStringLiteral("acc1");
    q.limit = 1000;
    timeReads(state, [q] {
        const BankMovementsService::Page page = wait(BankMovementsService::load(q));
        benchmark::DoNotOptimize(page.totalIn + page.totalOut);
        return page.entries.size() != 1001 ? "not 1,001 rows" : nullptr;
    });
}
BENCHMARK(BM_BankMovements)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10));

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    Registry registry;
    Registry::install(&registry);
    DesktopPageScaffold::desktopForTests() = false; // the screen alone, without the shell's header
    openBenchDatabase(home);
    nlohmann::ordered_json role = {{"id", "role-1"}, {"organization", {{"id", kOrg.toStdString()}}}};
    run(CacheController().setter(CacheKeys::selectedRole, role, true));
    const int code = runSeededBenchmarks(argc, argv, seed);
    Registry::install(nullptr);
    return code;
}

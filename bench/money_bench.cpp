// Money figures on a large ledger: 200,000 ledger rows (cash and six accounts at four banks), 100,000
// customer transactions and 10,000 expenses. Times getBankBalances, walletBalances,
// customerReceivables and one customer's balance through the services, the same wallet aggregate as
// raw SQLCipher on the writer connection, and the longest stall of the UI thread's event loop while
// the three whole-ledger figures run (a 5 ms ticker measures the gaps). For the cash-box counts:
// resolveBoxes, saveSession of the cash box and ten accounts, a keystroke in an 11-box entry form,
// and the re-resolves (and longest stall) while sales commit under an open count. For the cash-box
// screen: one refresh with its six figures, and the refreshes (and longest stall) while 20 sales
// commit with the screen open.
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "services/money/banks_service.h"
#include "services/money/cashbox_counts_service.h"
#include "services/money/cashbox_service.h"
#include "services/money/ledger_service.h"
#include "services/money/transactions_service.h"
#include "bench_home.h"
#include "core/utils/money.h"
#include "ui_stall.h"
#include "core/session/session_context.h"
#include "views/shell/desktop_layout.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/financial_department/screens/cashbox/jard_box_form.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {
const QString kOrg = QStringLiteral("bench-org");

template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

template <typename T>
void run(QCoro::Task<T> task)
{
    QCoro::waitFor(discard(std::move(task)));
}

void run(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

QCoro::Task<void> wholeLedgerFigures()
{
    BanksService banks;
    CashboxService cashbox;
    co_await banks.getBankBalances(kOrg);
    co_await cashbox.walletBalances(kOrg);
    co_await cashbox.customerReceivables(kOrg);
}

// A quick run (KAVELO_BENCH_QUICK=1) writes a twentieth of the rows and commits fewer sales, closer.
const int kLedger = benchSize(200000, 10000), kCustomerRows = benchSize(100000, 5000), kExpenses = benchSize(10000, 500);

void seed()
{
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench')"));
        const char *banks[] = {"b1", "b2", "b3", "b4"};
        for (int i = 0; i < 4; ++i)
            c.exec(QStringLiteral("INSERT INTO banks (id, title, created_at, updated_at) VALUES (?, ?, '2025-01-01T00:00:00.000', "
                                  "'2025-01-01T00:00:00.000')"),
                   {banks[i], QStringLiteral("Bank %1").arg(i)});
        // Six accounts: two at b1 and b2, one at b3 and b4.
        const char *accountBank[] = {"b1", "b1", "b2", "b2", "b3", "b4"};
        for (int i = 0; i < 6; ++i)
            c.exec(QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active, created_at, updated_at) "
                                  "VALUES (?, ?, ?, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("a%1").arg(i), kOrg, accountBank[i]});
        for (int i = 0; i < kLedger; ++i) {
            const int wallet = i % 8; // 0-1 cash, 2-7 the accounts
            const bool cash = wallet < 2;
            const QString at = QStringLiteral("2025-%1-%2T10:00:00.000").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            QVariant account = cash ? QVariant() : QVariant(QStringLiteral("a%1").arg(wallet - 2));
            if (!cash && i % 50 == 0)
                account = QVariant(); // older rows with the bank only
            c.exec(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                                  "organization_bank_id, direction, amount, user_id, is_reversal, created_at, updated_at) "
                                  "VALUES (?, ?, ?, 'sale', ?, ?, ?, ?, ?, 'u1', 0, ?, ?)"),
                   {QStringLiteral("l%1").arg(i), kOrg, at, cash ? "cash" : "bank",
                    cash ? QVariant() : QVariant(accountBank[wallet - 2]), account, i % 3 ? "in" : "out",
                    10.0 + i % 97, at, at});
        }
        for (int i = 0; i < kCustomerRows; ++i)
            c.exec(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, "
                                  "transaction_type, created_at, updated_at) VALUES (?, ?, ?, ?, '0', ?, ?, ?)"),
                   {QStringLiteral("t%1").arg(i), kOrg, QStringLiteral("c%1").arg(i % 1000), QString::number(5.0 + i % 40, 'f', 2),
                    i % 4 ? "debit" : "credit", QStringLiteral("2025-01-01T10:00:%1.000").arg(i % 60, 2, 10, QLatin1Char('0')),
                    QStringLiteral("2025-01-01T10:00:00.000")});
        for (int i = 0; i < kExpenses; ++i)
            c.exec(QStringLiteral("INSERT INTO expenses (id, organization_id, user_id, name, total, type, created_at, updated_at) "
                                  "VALUES (?, ?, 'u1', 'Rent', 100, 'monthly', '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("e%1").arg(i), kOrg});
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

void BM_GetBankBalances(benchmark::State &state)
{
    BanksService banks;
    for (auto _ : state)
        run(banks.getBankBalances(kOrg));
}

void BM_WalletBalances(benchmark::State &state)
{
    CashboxService cashbox;
    for (auto _ : state)
        run(cashbox.walletBalances(kOrg));
}

void BM_CustomerReceivables(benchmark::State &state)
{
    CashboxService cashbox;
    for (auto _ : state)
        run(cashbox.customerReceivables(kOrg));
}

void BM_OneCustomerBalance(benchmark::State &state)
{
    for (auto _ : state)
        run(TransactionsService::getCustomerBalance(QStringLiteral("c42"), kOrg));
}

// The wallet aggregate as raw SQLCipher on the writer connection: through the indexes (range 0: the
// covering wallet-sums index, what walletBalances runs) or as one pass over the table (range 1).
void BM_RawWalletAggregate(benchmark::State &state)
{
    const QString sql = QStringLiteral("SELECT wallet_kind, bank_id, organization_bank_id, SUM(%1) AS s FROM ledger_entries "
                                       "WHERE %2organization_id = ? AND deleted_at IS NULL GROUP BY wallet_kind, bank_id, "
                                       "organization_bank_id")
                            .arg(LedgerService::kSignedAmount, state.range(0) ? QStringLiteral("+") : QString());
    for (auto _ : state) {
        double elapsedMs = 0;
        run(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(c.query(sql, {kOrg}));
            elapsedMs = t.nsecsElapsed() / 1e6;
        }));
        state.SetIterationTime(elapsedMs / 1000.0);
    }
}

// Four more accounts (no movements), so that a count has the cash box and ten accounts.
void addAccounts()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        for (int i = 6; i < 10; ++i)
            c.exec(QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active, created_at, updated_at) "
                                  "VALUES (?, ?, 'b4', 1, '2025-01-02T00:00:00.000', '2025-01-02T00:00:00.000')"),
                   {QStringLiteral("a%1").arg(i), kOrg});
    }));
}

void BM_ResolveBoxes(benchmark::State &state)
{
    CashboxCountsService counts;
    for (auto _ : state)
        run(counts.resolveBoxes(kOrg));
}

// A count of 1 + 10 boxes, each counted one unit over what is expected (eleven ledger rows). The
// write lock is held for the transaction, which is all of the call but the id and time it takes
// first.
void BM_SaveSession(benchmark::State &state)
{
    addAccounts();
    CashboxCountsService counts;
    for (auto _ : state) {
        state.PauseTiming();
        QList<CashboxBox> boxes;
        QCoro::waitFor([&]() -> QCoro::Task<void> { boxes = co_await counts.resolveBoxes(kOrg); }());
        CashboxAmounts counted;
        for (const CashboxBox &b : boxes)
            counted.insert(b.key(), b.expected + 1);
        state.counters["boxes"] = boxes.size();
        state.ResumeTiming();
        run(counts.saveSession(boxes, counted, false, QStringLiteral("bench"), kOrg, QStringLiteral("u1")));
    }
}

// One keystroke in an 11-box form: the edited row is drawn again, the others are not.
void BM_KeystrokeIn11BoxForm(benchmark::State &state)
{
    QList<CashboxBox> boxes;
    for (int i = 0; i < 11; ++i) {
        CashboxBox b;
        b.walletKind = i ? QStringLiteral("bank") : QStringLiteral("cash");
        if (i)
            b.organizationBankId = QStringLiteral("a%1").arg(i);
        b.label = QStringLiteral("Wallet %1").arg(i);
        b.expected = 100 * i;
        boxes << b;
    }
    QWidget window;
    window.resize(600, 900);
    int snapshots = 0;
    auto *form = new JardBoxForm(boxes, true, [&](const CashboxAmounts &) { ++snapshots; }, std::nullopt, std::nullopt, &window);
    window.show();
    QCoreApplication::processEvents();
    QLineEdit *field = form->fieldFor(QStringLiteral("bank:a5"));
    field->setFocus();
    int digit = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int d = digit++ % 10;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + d, Qt::NoModifier, QString::number(d));
        QApplication::sendEvent(field, &press);
        window.repaint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (field->text().size() > 6)
            field->clear();
    }
    state.counters["snapshots"] = snapshots;
}

// One cash sale's ledger row committed after another, a pause between them.
QCoro::Task<void> commitSales(int commits, int gapMs)
{
    const QString sale = QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, "
                                        "direction, amount, user_id, is_reversal, created_at, updated_at) VALUES (uuid(), ?, "
                                        "'2025-06-01T10:00:00.000', 'sale', 'cash', 'in', 5, 'u1', 0, "
                                        "'2025-06-01T10:00:00.000', '2025-06-01T10:00:00.000')");
    const QVariantList params{kOrg};
    for (int i = 0; i < commits; ++i) {
        co_await PowerSyncManager::db().execute(sale, params);
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(gapMs);
        co_await qCoro(&wait, &QTimer::timeout);
    }
}

// Sales commit while a count is open: each commit fires the money triggers, each fire re-resolves
// the boxes. Counts the re-resolves per commit and the longest stall of the event loop.
void BM_ReResolveWhileSalesCommit(benchmark::State &state)
{
    for (auto _ : state) {
        QObject owner;
        CashboxService cashbox;
        CashboxCountsService counts;
        int resolves = 0, running = 0;
        syncdb::Watch *watch = cashbox.watchTriggers(kOrg, &owner);
        QObject::connect(watch, &syncdb::Watch::results, &owner, [&] {
            ++running;
            QCoro::connect(counts.resolveBoxes(kOrg), &owner, [&](const QList<CashboxBox> &) {
                ++resolves;
                --running;
            });
        });
        const int commits = 10;
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            co_await commitSales(commits, 250);
            while (running > 0) {
                QTimer wait;
                wait.setSingleShot(true);
                wait.start(20);
                co_await qCoro(&wait, &QTimer::timeout);
            }
        });
        state.counters["longest_stall_ms"] = stall;
        state.counters["resolves_per_commit"] = double(resolves - 1) / commits; // less the one at subscription
    }
}

// The cash-box screen over the bench pharmacy, signed in as its manager.
CashboxScreen *openCashboxScreen(QWidget &window)
{
    SessionState session;
    session.userId = QStringLiteral("u1");
    session.organizationId = kOrg;
    session.roleType = QStringLiteral("employee"); // no automatic sheets in the way
    SessionContext::publish(session);
    DesktopPageScaffold::desktopForTests() = false; // the page alone, without the shell's header
    auto *screen = new CashboxScreen(false, &window);
    window.resize(1280, 720);
    window.show();
    while (screen->loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return screen;
}

// One refresh: the six figures read one after the other and stored.
void BM_CashboxRefresh(benchmark::State &state)
{
    QWidget window;
    CashboxScreen *screen = openCashboxScreen(window);
    double stall = 0;
    for (auto _ : state)
        stall = std::max(stall, longestStallMs([&] { return screen->_refresh(kOrg); }));
    state.counters["longest_stall_ms"] = stall;
}

// The cash-box screen's refresh from its start to its figures shown (one whole: its first rows are
// its figures), beside the same figures read by hand one statement after the other on the readers, as
// the refresh reads them: the cash, the active accounts, the bank ledger grouped per bank and account,
// the accounts per bank, the banks, the selected accounts, the customers' balance, the accounts taking
// cards and the first count. Checked: as many wallets with money (the bank groups folded onto their
// accounts as the screen folds them) and the same cash, bank and customer figures summed.
void BM_CashboxFirstFigures(benchmark::State &state)
{
    QWidget window;
    CashboxScreen *screen = openCashboxScreen(window);
    const QVariantList org{kOrg};
    const auto read = [](const QString &sql, const QVariantList &params) { return wait(PowerSyncManager::db().getAll(sql, params)); };
    const auto byHand = [&] {
        const syncdb::Rows cash = read(QStringLiteral("SELECT SUM(CASE WHEN direction = 'in' THEN amount ELSE -amount END) AS s FROM "
                                                      "ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND wallet_kind = 'cash'"),
                                       org);
        benchmark::DoNotOptimize(read(QStringLiteral("SELECT ob.id, ob.bank_id, ob.opening_balance, b.title, ob.label, ob.account_holder, "
                                                     "ob.account_number FROM organization_banks ob LEFT JOIN banks b ON b.id = ob.bank_id "
                                                     "WHERE ob.organization_id = ? AND ob.is_active = 1 AND ob.deleted_at IS NULL"),
                                      org));
        const syncdb::Rows groups = read(QStringLiteral("SELECT bank_id, organization_bank_id, SUM(CASE WHEN direction = 'in' THEN amount "
                                                        "ELSE -amount END) AS s FROM ledger_entries WHERE organization_id = ? AND "
                                                        "deleted_at IS NULL AND wallet_kind = 'bank' GROUP BY bank_id, organization_bank_id"),
                                         org);
        QHash<QString, QStringList> accounts;
        for (const syncdb::Row &r : read(QStringLiteral("SELECT id, bank_id FROM organization_banks WHERE deleted_at IS NULL AND "
                                                        "organization_id = ?"),
                                         org))
            accounts[r.value(QStringLiteral("bank_id")).toString()] << r.value(QStringLiteral("id")).toString();
        benchmark::DoNotOptimize(read(QStringLiteral("SELECT * FROM banks WHERE deleted_at IS NULL ORDER BY title"), {}));
        benchmark::DoNotOptimize(read(QStringLiteral("SELECT b.*, ob.id FROM organization_banks ob JOIN banks b ON b.id = ob.bank_id AND "
                                                     "b.deleted_at IS NULL WHERE ob.organization_id = ? AND ob.is_active = 1 AND "
                                                     "ob.deleted_at IS NULL"),
                                      org));
        const syncdb::Rows owed = read(QStringLiteral("SELECT SUM(CASE transaction_type WHEN 'debit' THEN CAST(amount AS REAL) - "
                                                      "COALESCE(CAST(discount AS REAL), 0) WHEN 'credit' THEN -(CAST(amount AS REAL) + "
                                                      "COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END) AS s FROM customer_transactions "
                                                      "WHERE organization_id = ? AND deleted_at IS NULL"),
                                       org);
        benchmark::DoNotOptimize(read(QStringLiteral("SELECT id FROM organization_banks WHERE organization_id = ? AND is_active = 1 AND "
                                                     "accepts_visa = 1 AND deleted_at IS NULL"),
                                      org));
        benchmark::DoNotOptimize(read(QStringLiteral("SELECT MIN(counted_at) FROM cashbox_counts WHERE organization_id = ? AND "
                                                     "is_primary = 1 AND deleted_at IS NULL"),
                                      org));
        QHash<QString, double> wallets;
        double total = cash.first().value(QStringLiteral("s")).toDouble() + owed.first().value(QStringLiteral("s")).toDouble();
        for (const syncdb::Row &g : groups) {
            const QString account = g.value(QStringLiteral("organization_bank_id")).toString();
            const QString bank = g.value(QStringLiteral("bank_id")).toString();
            const QString key = !account.isEmpty() ? account : accounts.value(bank).size() == 1 ? accounts.value(bank).first() : bank;
            wallets[key] += g.value(QStringLiteral("s")).toDouble();
            total += g.value(QStringLiteral("s")).toDouble();
        }
        long long withMoney = 0;
        for (const double balance : std::as_const(wallets))
            withMoney += Money::isZero(balance) ? 0 : 1;
        return std::pair<long long, double>(withMoney, total);
    };
    int before = 0;
    for (auto _ : state)
        firstRowsAgainstRaw({QStringLiteral("Cash box and bank balances"), QStringLiteral("%L1 ledger rows").arg(kLedger), benchFirstLookRuns(),
                             [&] { before = screen->appliedRefreshes(); }, [&] { return screen->_refresh(kOrg); },
                             [&] { return screen->appliedRefreshes() > before; },
                             [&] {
                                 const CashboxFigures &f = screen->figures();
                                 long long withMoney = 0;
                                 for (const DisplayedBankBalance &row : f.perBank)
                                     withMoney += Money::isZero(row.opening) ? 0 : 1;
                                 return std::pair<long long, double>(withMoney, f.expectedCash + f.expectedBank + f.customerReceivables);
                             },
                             byHand});
}

// 20 sales commit while the screen is open: each commit fires the money triggers, each fire
// refreshes the screen. Counts the refreshes stored and the longest stall of the event loop.
void BM_CashboxRefreshesWhileSalesCommit(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget window;
        CashboxScreen *screen = openCashboxScreen(window);
        const int before = screen->appliedRefreshes();
        const double stall = longestStallMs([] { return commitSales(benchSize(20, 4), benchSize(400, 100)); });
        state.counters["longest_stall_ms"] = stall;
        state.counters["refreshes_over_20_commits"] = screen->appliedRefreshes() - before;
    }
}

void BM_UiStallDuringWholeLedgerFigures(benchmark::State &state)
{
    for (auto _ : state)
        state.counters["longest_stall_ms"] = longestStallMs([] { return wholeLedgerFigures(); });
}
} // namespace

BENCHMARK(BM_GetBankBalances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalletBalances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerReceivables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCustomerBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWalletAggregate)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiStallDuringWholeLedgerFigures)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSession)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeIn11BoxForm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReResolveWhileSalesCommit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashboxRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashboxFirstFigures)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashboxRefreshesWhileSalesCommit)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    seedTimed(seed);
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        const syncdb::Rows plan = c.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT wallet_kind, bank_id, organization_bank_id, "
                                                         "SUM(amount) FROM ledger_entries WHERE organization_id = ? AND "
                                                         "deleted_at IS NULL GROUP BY wallet_kind, bank_id, organization_bank_id"),
                                          {kOrg});
        for (const syncdb::Row &r : plan)
            qInfo("plan: %s", qPrintable(r.value(QStringLiteral("detail")).toString()));
    }));
    return runBenchmarksAndClose(argc, argv);
}

// The point-of-sale screen with twenty tabs of 30 lines each: switching, adding and copying a tab
// to the repainted screen, the draft write included, and the settings file rewrite that follows a
// draft write. Today's figures on 200,000 ledger rows and 100,000 customer transactions (half of
// them today): the header's three figures, the daily matrix's two queries, and the longest stall of
// the UI thread while each runs.
#include "bench_home.h"
#include "ui_stall.h"

#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/pos/pos_draft_service.h"
#include "services/pos/pos_financial_summary_service.h"
#include "views/pos/screens/point_of_sales_screen.h"

#include <syncdb/connection.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {
// Times work on a point-of-sale screen and the queries behind its money figures. The tab
// benchmarks share one screen, built on first use from drafts saved just before it, and each puts
// back the state it needs with the timer paused. The figures benchmarks share one set of seeded
// money rows and compare the service's result with a sum over the rows themselves, so a fast but
// wrong answer is caught. main sets up the storage and the signed-in user first, and drops the
// screen while the application object still exists.
const QString kOrg = QStringLiteral("bench-org");
const QString kUser = QStringLiteral("u1");

QList<InvoiceTabData> fullTabs()
{
    QList<InvoiceTabData> tabs;
    for (int t = 0; t < 20; ++t) {
        InvoiceTabData tab;
        tab.selectedItem = QStringLiteral("Product %1").arg(t);
        tab.boxCount = QStringLiteral("1");
        for (int l = 0; l < 30; ++l) {
            CartRow row;
            for (const QString &title : PosCartRow::titles())
                row << CartCell{title, QStringLiteral("%1-%2").arg(t).arg(l)};
            // The hidden columns get the text of a number instead of a label like "3-7".
            for (const QString &hidden : {PosCartRow::kCostPrice, PosCartRow::kAvgCostPrice, PosCartRow::kCostBasis,
                                          PosCartRow::kStripsPerBox, PosCartRow::kPillsPerBox, PosCartRow::kOrgProductId,
                                          PosCartRow::kProductId})
                row << CartCell{hidden, QStringLiteral("12.5")};
            tab.invoiceItems << row;
        }
        tabs << tab;
    }
    return tabs;
}

// The window owns the screen through Qt's parent link, so the raw pointer must not be deleted and
// is valid as long as the host is.
struct ScreenHost {
    QWidget window;
    PointOfSalesScreen *screen = nullptr;
    ScreenHost()
    {
        window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&window);
        // Both the drafts and the tab count are saved before the screen is constructed; the line
        // counts checked by the benchmarks come from these tabs.
        PosDraftService::saveDraft(false, kOrg, 0, fullTabs());
        PosDraftService::saveTabCount(20, false, kOrg);
        screen = new PointOfSalesScreen({}, &window);
        layout->addWidget(screen);
        window.show();
        // Lets the events caused by show() run now, so that they don't fall into the first timed
        // step.
        QCoreApplication::processEvents();
    }
    // Pending events go first, so queued layout changes are applied; repaint() then paints at
    // once, where update() would just queue a paint event outside the timing.
    void repaint()
    {
        QCoreApplication::processEvents();
        window.repaint();
    }
};

// A global would outlive the QApplication in main, and widgets must not, so main resets it by
// hand.
std::unique_ptr<ScreenHost> g_host;

// Built on first use, dropped before the application object.
ScreenHost &host()
{
    if (!g_host)
        g_host = std::make_unique<ScreenHost>();
    return *g_host;
}

void BM_SwitchTab(benchmark::State &state)
{
    ScreenHost &h = host();
    int next = 0;
    for (auto _ : state) {
        // 7 and 20 have no common factor, so the steps 7, 14, 1, 8 and so on reach all twenty tabs
        // before one repeats, and each step is a real change of tab.
        next = (next + 7) % 20;
        h.screen->_onTabChanged(next);
        h.repaint();
    }
    caseCheckCount(state, QStringLiteral("lines of the tab switched to"), h.screen->state().cart.size(), 30);
}

void BM_AddTab(benchmark::State &state)
{
    ScreenHost &h = host();
    for (auto _ : state) {
        // Brings the screen back to 19 tabs with the first one selected, untimed. Without this, a
        // second iteration would start from 20 tabs and not measure the same step.
        state.PauseTiming();
        h.screen->state().savedTabCount = 19;
        h.screen->state().tabs[19].clear();
        h.screen->_onTabChanged(0);
        state.ResumeTiming();
        h.screen->_onAddTab();
        h.repaint();
    }
    // A count that isn't set becomes -1 and fails the check.
    caseCheckCount(state, QStringLiteral("tabs after adding one to 19"), h.screen->state().savedTabCount.value_or(-1), 20);
}

void BM_CopyTab(benchmark::State &state)
{
    ScreenHost &h = host();
    for (auto _ : state) {
        state.PauseTiming();
        // Tab 0 is the source, so it has to be current before the copy; the target, index 19, is
        // emptied so that each iteration copies into an empty tab.
        h.screen->state()._onTabChanged(0);
        h.screen->state().tabs[19].clear();
        state.ResumeTiming();
        h.screen->state()._copyCurrentTabTo(19);
        h.repaint();
    }
    caseCheckCount(state, QStringLiteral("lines copied into the last tab"), h.screen->state().tabs[19].invoiceItems.size(), 30);
}

// What the store does after a draft write: the whole settings file and its copy rewritten.
void BM_SettingsFileRewrite(benchmark::State &state)
{
    ScreenHost &h = host();
    for (auto _ : state) {
        state.PauseTiming();
        // Writes the drafts again with the timer paused, so each timed flush follows a fresh draft
        // write but doesn't include it.
        PosDraftService::saveDraft(false, kOrg, 0, h.screen->state().tabs);
        state.ResumeTiming();
        AppStorage::box().flush();
    }
}

void seedMoney()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        // Capture is switched off before the inserts, so the seeded rows don't go through the
        // upload queue.
        c.setCapture(false);
        // One transaction around all the inserts; otherwise SQLite would commit each row on its
        // own, which is far slower.
        c.execScript(QStringLiteral("BEGIN"));
        const QString today = Clock::now().date().toString(Qt::ISODate);
        const char *kinds[] = {"sale", "sale_return", "debt_collection", "supplier_payment", "expense"};
        // A twentieth of the rows in a quick run (KAVELO_BENCH_QUICK=1).
        for (int i = 0; i < benchSize(200000, 10000); ++i) {
            // Odd rows are dated today and even rows fall in 2025. Row 7 is today at 10:07, a
            // debt_collection paid in cash, direction in, amount 17, for kUser.
            const QString at = i % 2 ? today + QStringLiteral("T10:%1:00.000").arg(i % 60, 2, 10, QLatin1Char('0'))
                                     : QStringLiteral("2025-%1-10T10:00:00.000").arg(1 + i % 12, 2, 10, QLatin1Char('0'));
            c.exec(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, "
                                  "amount, user_id, is_reversal, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                   {QStringLiteral("l%1").arg(i), kOrg, at, kinds[i % 5], i % 3 ? "cash" : "bank", i % 4 ? "in" : "out",
                    10.0 + i % 97, i % 10 ? kUser : QStringLiteral("u2"), at, at});
        }
        for (int i = 0; i < benchSize(100000, 5000); ++i) {
            // Same split by odd and even. Row 7 is today at 11:00:07, a debit of "12.00" for
            // customer c7; the amount is bound as text with two decimals.
            const QString at = i % 2 ? today + QStringLiteral("T11:00:%1.000").arg(i % 60, 2, 10, QLatin1Char('0'))
                                     : QStringLiteral("2025-01-01T10:00:00.000");
            c.exec(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, "
                                  "transaction_type, employee_id, created_at, updated_at) VALUES (?, ?, ?, ?, '0', ?, ?, ?, ?)"),
                   {QStringLiteral("t%1").arg(i), kOrg, QStringLiteral("c%1").arg(i % 1000), QString::number(5.0 + i % 40, 'f', 2),
                    i % 4 ? "debit" : "credit", i % 10 ? kUser : QStringLiteral("u2"), at, at});
        }
        // These orders are all dated today and their number isn't reduced in a quick run: 400
        // returns, where i is a multiple of 5, and 1,600 purchases.
        for (int i = 0; i < 2000; ++i) {
            const QString at = today + QStringLiteral("T12:00:00.000");
            c.exec(QStringLiteral("INSERT INTO orders (id, organization_id, type, status, total, created_at, employee_id, updated_at) "
                                  "VALUES (?, ?, ?, 'completed', ?, ?, ?, ?)"),
                   {QStringLiteral("o%1").arg(i), kOrg, i % 5 ? "purchase" : "return", 50.0 + i % 30, at, kUser, at});
        }
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

// Seeded on the first figures benchmark: the tab benchmarks run without waiting for it.
void ensureMoneySeeded()
{
    // The flag lasts for the whole process. The seeded ids are fixed (l0, t0, o0), so seeding
    // twice would insert the same ids again.
    static bool seeded = false;
    if (!seeded)
        seedMoney();
    seeded = true;
}

void BM_HeaderSummary(benchmark::State &state)
{
    ensureMoneySeeded();
    // Argument 0 loads the figures without restriction, argument 1 those of kUser alone.
    const OwnFiguresScope scope = state.range(0) ? OwnFiguresScope::current(false, kUser) : OwnFiguresScope::unrestricted();
    PosFinancialSummaryService service;
    // Fixed once before the loop, so the timed loads and the check on the rows cover the same day
    // even if midnight passes in between.
    const PosFinancialSummaryService::Window today = PosFinancialSummaryService::todayWindow(Clock::now());
    PosFinancialSummaryService::Summary got;
    for (auto _ : state)
        got = QCoro::waitFor(service.loadSummary(kOrg, scope, today));
    // The day's kept totals give what the day's rows sum to.
    const PosFinancialSummaryService::Summary rows = QCoro::waitFor(service._loadSummaryFromRows(kOrg, scope, today));
    // The sums are floating point, so they may differ by less than half a hundredth. The test for
    // non-zero cash keeps two empty results from passing as equal.
    benchCheck(std::abs(got.cash - rows.cash) < 0.005 && std::abs(got.bank - rows.bank) < 0.005 &&
                   std::abs(got.receivables - rows.receivables) < 0.005 && got.cash != 0,
               QStringLiteral("the header's figures %1 / %2 / %3 against the rows' %4 / %5 / %6")
                   .arg(got.cash).arg(got.bank).arg(got.receivables).arg(rows.cash).arg(rows.bank).arg(rows.receivables));
}

void BM_MatrixLoad(benchmark::State &state)
{
    ensureMoneySeeded();
    const OwnFiguresScope scope = state.range(0) ? OwnFiguresScope::current(false, kUser) : OwnFiguresScope::unrestricted();
    PosFinancialSummaryService service;
    const PosFinancialSummaryService::Window today = PosFinancialSummaryService::todayWindow(Clock::now());
    PosFinancialSummaryService::Matrix got;
    for (auto _ : state)
        got = QCoro::waitFor(service.loadMatrix(kOrg, scope, today));
    const PosFinancialSummaryService::Matrix rows = QCoro::waitFor(service._loadMatrixFromRows(kOrg, scope, today));
    // Compares the four figures of one wallet with the tolerance used for the header; called once
    // for cash and once for bank.
    const auto same = [](const PosFinancialSummaryService::WalletFigures &a, const PosFinancialSummaryService::WalletFigures &b) {
        return std::abs(a.sales - b.sales) < 0.005 && std::abs(a.collections - b.collections) < 0.005 &&
               std::abs(a.supplierPayments - b.supplierPayments) < 0.005 && std::abs(a.expenses - b.expenses) < 0.005;
    };
    // Cash sales can't be zero on the seeded data: row 5, for one, is a cash sale of 15 dated
    // today.
    benchCheck(same(got.cash, rows.cash) && same(got.bank, rows.bank) && got.cash.sales != 0,
               QStringLiteral("the day's matrix differs from what its rows sum to (cash sales %1 against %2)").arg(got.cash.sales).arg(rows.cash.sales));
}

void BM_UiStallDuringFigures(benchmark::State &state)
{
    ensureMoneySeeded();
    PosFinancialSummaryService service;
    for (auto _ : state) {
        // The lambda is itself a coroutine, and its captures live in the lambda object, not in the
        // coroutine's frame. That object lasts until longestStallMs returns, so the task must be
        // finished by then. The two loads run one after the other.
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            co_await service.loadSummary(kOrg, OwnFiguresScope::unrestricted(), PosFinancialSummaryService::todayWindow(Clock::now()));
            co_await service.loadMatrix(kOrg, OwnFiguresScope::unrestricted(), PosFinancialSummaryService::todayWindow(Clock::now()));
        });
        state.counters["longest_stall_ms"] = stall;
    }
}

} // namespace

BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsFileRewrite)->Unit(benchmark::kMillisecond);
// The arguments 0 and 1 select the scope inside the function.
BENCHMARK(BM_HeaderSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiStallDuringFigures)->Iterations(3)->Unit(benchmark::kMillisecond);

// The home must be in use before the database and the storage are opened, and the storage must be
// ready before a host saves its drafts.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    signInBenchManager(kOrg, kUser, false);
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    // The screen goes first, while the application and the database are still there; the database
    // is reset after that.
    g_host.reset();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

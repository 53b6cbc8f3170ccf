// Expenses at 10,000 rows (one in ten with a receipt picture): a search of the expenses controller
// for a month name and for a number, building the first page of 50 cards with pictures, and the
// live list delivered again after one added expense.
#include "bench_home.h"
#include "bench_report.h"
#include "controllers/money/expenses_controller.h"
#include "core/utils/detach.h"
#include "services/money/expenses_service.h"
#include "services/money/money_db.h"
#include "ui_stall.h"
#include "views/expenses/expense_widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {
// The seed, the sessions of both controllers and MoneyDb::organizationForTests share this id; with
// different ones the controllers would not find the seeded rows.
const QString kOrg = QStringLiteral("bench-org");
// Benchmark functions receive nothing but their State, so main lends its local service and
// controller through this pointer and g_controller. Both are set before the cases run, and neither
// owns its object.
ExpensesService *g_service = nullptr;

QCoro::Task<void> addOne(int n)
{
    co_await g_service->addExpense(std::nullopt, QStringLiteral("Added %1").arg(n), kOrg, QStringLiteral("daily"), QStringLiteral("u1"), 5, 5,
                                   QStringLiteral("cash"));
}
ExpensesController *g_controller = nullptr;

// Gives the picture as base64 text of a PNG, the form the image column is filled with. The seed
// calls it for multiples of ten, where the hue moves on by 10 degrees (i = 10 gives 370 % 360 =
// 10), so 36 colours repeat.
QString receiptPicture(int i)
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void seed()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench')"));
        const char *types[] = {"daily", "weekly", "monthly", "yearly", "custom"};
        for (int i = 0; i < 10000; ++i) {
            // Two hours apart, 10,000 expenses span about 833 days, from January 2024 into April
            // 2026. The search for "jan" therefore has three Januaries to find.
            const QDateTime at = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 3600 * 2);
            const QString when = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            // Totals run from 10 to 1255 in steps of 1.25: row 2 has 10 + 2 * 1.25 = 12.5, the
            // number BM_SearchNumber looks for. Rows with i % 5 == 4 are the custom ones and alone
            // get an end date, nine days on. Pictures go to multiples of ten, which are daily
            // expenses.
            c.exec(QStringLiteral("INSERT INTO expenses (id, organization_id, user_id, name, total, type, daily_amount, description, "
                                  "image, from_date, to_date, due_date, wallet_id, posted_at, created_at, updated_at) "
                                  "VALUES (?, ?, 'u1', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'cash', ?, ?, ?)"),
                   {QStringLiteral("e%1").arg(i), kOrg, QStringLiteral("Expense %1").arg(i % 15), 10.0 + (i % 997) * 1.25,
                    types[i % 5], 10.0, i % 3 ? QVariant() : QVariant(QStringLiteral("note %1").arg(i)),
                    i % 10 ? QVariant() : QVariant(receiptPicture(i)), when,
                    i % 5 == 4 ? QVariant(at.addDays(9).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))) : QVariant(), when, when,
                    when, when});
        }
        c.execScript(QStringLiteral("COMMIT"));
    }));
    settleBenchLog();
}

// The list opened as its screen waits for it: a controller of its own started from an empty list
// to its first page of 50 (the live list read whole, each expense's search texts made, the first
// page set; the rest comes on scroll, so that page is the whole of what an opening shows). Beside
// it, by hand: the newest 50 expenses with every column and their user's name, on the reader. The
// figure summed is the page's totals.
void BM_FirstPageFirstRows(benchmark::State &state)
{
    ExpensesService service;
    ExpensesController controller(ExpensesController::Session{[] { return std::optional<QString>(kOrg); },
                                                              [] { return std::optional<QString>(QStringLiteral("u1")); }},
                                  service);
    controller.setTiming({0, 0, 0});
    const QString pageByHand = QStringLiteral("SELECT e.*, u.name AS user_name FROM expenses e LEFT JOIN users u ON u.id = e.user_id "
                                              "WHERE e.organization_id = ? AND e.deleted_at IS NULL ORDER BY e.created_at DESC LIMIT ?");
    // Not loading is not enough: a controller that has been closed, or has not started, may
    // satisfy that with an empty list.
    const auto shown = [&] { return !controller.isLoading.get() && !controller.expenses.get().isEmpty(); };
    for (auto _ : state) {
        figuresOnlyCase(state);
        firstRowsAgainstRaw({QStringLiteral("Expenses list first page"), QStringLiteral("%L1 expenses").arg(g_controller->totalExpensesCount()),
                             benchFirstLookRuns(), [&] { controller.onClose(); },
                             [&] {
                                 // Started detached because the opening is judged by what the
                                 // controller holds, not by when the start call finishes;
                                 // untilHolds then waits for the list to appear.
                                 startDetached(controller.startWatchingExpenses(), &controller);
                                 return untilHolds(shown);
                             },
                             shown,
                             [&] {
                                 // Gives a row count and a sum of totals, the same pair the
                                 // statement by hand yields, so both sides have to cover the same
                                 // expenses. The shared kPageSize keeps their lengths equal.
                                 double totals = 0;
                                 for (const ExpenseModel &e : controller.expenses.get())
                                     totals += e.total;
                                 return std::pair<long long, double>(controller.expenses.get().size(), totals);
                             },
                             [&] {
                                 return rowsAndSum([&] { return wait(PowerSyncManager::db().getAll(pageByHand, {kOrg, ExpensesController::kPageSize})); },
                                                   QStringLiteral("total"));
                             }});
    }
    // The last opening leaves the list live; it is stopped before the controller and its service
    // go out of scope.
    controller.onClose();
}
// Real time, because the reading may happen off this thread, where the thread's CPU time would not
// show it. Registered ahead of the cases that add expenses, so it sees the seeded list.
BENCHMARK(BM_FirstPageFirstRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SearchMonthName(benchmark::State &state)
{
    for (auto _ : state) {
        g_controller->searchExpenses(QStringLiteral("jan"));
        benchmark::DoNotOptimize(g_controller->matchCount());
        // Clearing the search puts the full list back, so the next pass starts from the same
        // state. Its cost is part of the iteration.
        g_controller->searchExpenses(QString());
    }
    // Counted once more outside the timed loop. The search is cleared again because the controller
    // is shared, and BM_FirstPageOfCards takes its page from what the controller then shows.
    state.counters["matches"] = [] {
        g_controller->searchExpenses(QStringLiteral("jan"));
        const int n = g_controller->matchCount();
        g_controller->searchExpenses(QString());
        return n;
    }();
}
BENCHMARK(BM_SearchMonthName)->Unit(benchmark::kMillisecond);

void BM_SearchNumber(benchmark::State &state)
{
    for (auto _ : state) {
        g_controller->searchExpenses(QStringLiteral("12.5"));
        benchmark::DoNotOptimize(g_controller->matchCount());
        g_controller->searchExpenses(QString());
    }
}
BENCHMARK(BM_SearchNumber)->Unit(benchmark::kMillisecond);

// The first page of 50 cards, a tenth of them with pictures, built and laid out once.
void BM_FirstPageOfCards(benchmark::State &state)
{
    const QList<ExpenseModel> page = g_controller->expenses.get();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The host owns the cards and deletes them at the end of the iteration. That falls after
        // worst is taken, so worst_ms covers building and layout, while the benchmark's own time
        // includes the teardown too.
        QWidget host;
        for (const ExpenseModel &e : page)
            new ExpenseCard(e, {}, &host);
        host.adjustSize();
        worst = std::max(worst, double(t.elapsed()));
    }
    state.counters["cards"] = page.size();
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_FirstPageOfCards)->Unit(benchmark::kMillisecond);

// One added expense until the controller holds the new list.
void BM_RedeliveryAfterOneAdd(benchmark::State &state)
{
    int n = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        // Read before the add, because the new list may be delivered while waitFor is still
        // running the event loop; the wait below then ends at once.
        const int before = g_controller->totalExpensesCount();
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(addOne(n++));
        // The delivery comes through the event loop, so the wait has to keep processing events. It
        // ends when the count changes, and so depends on the add having succeeded.
        while (g_controller->totalExpensesCount() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // UseManualTime makes this the reported time, and it is in seconds: a sample of 12 ms is
        // passed as 0.012.
        state.SetIterationTime(ms.back() / 1000.0);
    }
    reportFigure(figureOf(QStringLiteral("expenses delivered again after one added expense"), QStringLiteral("10,000 expenses"), ms, 100));
    figuresOnlyCase(state);
}
BENCHMARK(BM_RedeliveryAfterOneAdd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The parts of a redelivery: the search texts of every expense, and the write alone.
void BM_SearchKeysOfTheList(benchmark::State &state)
{
    // Built in memory with the seed's names and two-hour spacing, so neither the database nor the
    // live list takes part in the figure.
    QList<ExpenseModel> all;
    for (int i = 0; i < 10000; ++i) {
        ExpenseModel e;
        e.id = QString::number(i);
        e.name = QStringLiteral("Expense %1").arg(i % 15);
        e.total = 10 + i;
        e.type = QStringLiteral("weekly");
        e.createdAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 7200);
        e.fromDate = e.createdAt;
        all << e;
    }
    for (auto _ : state) {
        int n = 0;
        // Summing the sizes uses the result of each call, so the work cannot be dropped as unused.
        for (const ExpenseModel &e : all)
            n += ExpensesController::searchKeysOf(e).dates.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SearchKeysOfTheList)->Unit(benchmark::kMillisecond);

void BM_AddWriteOnly(benchmark::State &state)
{
    // Static, so the numbering continues if the function is entered again, and high enough to keep
    // these names apart from the "Added 0" to "Added 19" of the redelivery case. The shared
    // controller is still live here, but its new list is not waited for.
    static int n = 100000;
    for (auto _ : state)
        QCoro::waitFor(addOne(n++));
}
BENCHMARK(BM_AddWriteOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    MoneyDb::organizationForTests = [] { return std::optional<QString>(kOrg); };
    // Seeded before the controller starts, so that its first list already holds the 10,000 rows.
    seed();
    ExpensesService service;
    ExpensesController controller(ExpensesController::Session{[] { return std::optional<QString>(kOrg); },
                                                              [] { return std::optional<QString>(QStringLiteral("u1")); }},
                                  service);
    controller.setTiming({0, 0, 0});
    g_service = &service;
    g_controller = &controller;
    QElapsedTimer first;
    first.start();
    QCoro::waitFor(controller.startWatchingExpenses());
    // The cases search and count the whole list, so none may start before it is complete.
    while (controller.totalExpensesCount() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qInfo("first list of %d in %lld ms", controller.totalExpensesCount(), static_cast<long long>(first.elapsed()));
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    // The live list is stopped before the database beneath it is reset.
    controller.onClose();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

// The customer list on a large pharmacy: 10,000 customers (Arabic names, a third without a users row
// of their own name spelled with hamza forms) and 200,000 customer transactions. Times getPage for
// each sort and each balance filter and search with a two-letter Arabic term (median and p95 over
// 20 runs, on the reader connection), the page-1 reload through the controller after one insert,
// the longest stall of the UI thread's event loop while the list screen pages to its end, and
// prints the query plan of the list query (it must use the index on customer_transactions).
#include "bench_home.h"
#include "ui_stall.h"

#include "controllers/customers/customers_controller.h"
#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "repositories/customers/customers_repository.h"
#include "services/customers/customers_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/customers/screens/customer_screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

#include <algorithm>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1) writes a tenth of the ledger rows.
const int kCustomers = 10000, kTransactions = benchSize(200000, 20000);

const char *const kFirst[] = {"محمد", "أحمد", "إبراهيم", "آمنة", "فاطمة", "خالد", "مريم", "يوسف", "ليلى", "عمر"};
const char *const kLast[] = {"العلي", "حسن", "خليل", "الأحمد", "سعيد", "ناصر", "قاسم", "منصور", "سالم", "فؤاد"};

QString stamp(int i)
{
    return QStringLiteral("2025-%1-%2T10:%3:00.000")
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

void seed()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench')"));
        for (int i = 0; i < kCustomers; ++i) {
            const QString name = QString::fromUtf8(kFirst[i % 10]) + QLatin1Char(' ') + QString::fromUtf8(kLast[(i / 10) % 10]) +
                    QStringLiteral(" %1").arg(i);
            c.exec(QStringLiteral("INSERT INTO users (id, name, email) VALUES (?, ?, ?)"),
                   {QStringLiteral("cu%1").arg(i), name, QStringLiteral("c%1@bench.test").arg(i)});
            c.exec(QStringLiteral("INSERT INTO customers (id, organization_id, user_id, type, phone_num_1, nickname, is_active, "
                                  "created_by, last_transaction_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, 'u1', ?, ?, ?)"),
                   {QStringLiteral("c%1").arg(i), kOrg, QStringLiteral("cu%1").arg(i), i % 4 ? "personal" : "company",
                    QStringLiteral("05990%1").arg(10000 + i), QStringLiteral("nick %1").arg(i), stamp(i), stamp(i), stamp(i)});
        }
        for (int i = 0; i < kTransactions; ++i)
            c.exec(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, "
                                  "transaction_type, description, created_at, updated_at) VALUES (?, ?, ?, ?, '0', ?, 'x', ?, ?)"),
                   {QStringLiteral("t%1").arg(i), kOrg, QStringLiteral("c%1").arg((i * 7) % kCustomers),
                    QString::number(5.0 + i % 40, 'f', 2), i % 3 ? "debit" : "credit", stamp(i), stamp(i)});
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

void report(benchmark::State &state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["samples"] = double(ms.size());
}

template <typename F>
void timeRuns(benchmark::State &state, F query)
{
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            std::optional<Result<QList<CustomerWithUser>>> r;
            QCoro::waitFor([&]() -> QCoro::Task<void> { r = co_await query(); }());
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (!r->isRight())
                state.SkipWithError(r->failure().message().toUtf8().constData());
        }
        report(state, ms);
    }
}

const char *const kSorts[] = {"balance_desc", "balance_asc", "name_asc", "recent"};
const char *const kFilters[] = {"all", "debtors", "creditors", "settled"};

void BM_PageBySort(benchmark::State &state)
{
    const QString sort = QString::fromLatin1(kSorts[state.range(0)]);
    state.SetLabel(sort.toStdString());
    CustomersRepository repository;
    timeRuns(state, [&] { return repository.getPage(QStringLiteral("all"), std::nullopt, 0, sort, std::nullopt); });
}

void BM_PageByBalanceFilter(benchmark::State &state)
{
    const QString filter = QString::fromLatin1(kFilters[state.range(0)]);
    state.SetLabel(filter.toStdString());
    CustomersRepository repository;
    timeRuns(state, [&] { return repository.getPage(filter, std::nullopt, 0, QStringLiteral("balance_desc"), std::nullopt); });
}

void BM_SearchTwoArabicLetters(benchmark::State &state)
{
    CustomersRepository repository;
    // "أح" folds to the bare alef and matches the names written with any alef form.
    timeRuns(state, [&] {
        return repository.search(QStringLiteral("all"), std::nullopt, 0, QStringLiteral("أح"), QStringLiteral("balance_desc"),
                                 std::nullopt);
    });
}

// One insert, then the time until the controller's count watch has reloaded page 1.
void BM_ReloadAfterInsert(benchmark::State &state)
{
    CustomersService service;
    CustomersRepository repository;
    CustomersController controller(service, repository);
    controller.startWatchingCustomers();
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        while (controller.isLoading || controller.customers.isEmpty())
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }());
    int n = 0;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 10; ++i, ++n) {
            bool reloaded = false;
            auto connection = QObject::connect(&controller, &CustomersController::changed, [&] {
                if (!controller.isReloading())
                    reloaded = true;
            });
            QElapsedTimer t;
            t.start();
            QCoro::waitFor(PowerSyncManager::execute(
                QStringLiteral("INSERT INTO customers (id, organization_id, user_id, type, is_active, created_at, updated_at) "
                               "VALUES (?, ?, 'u1', 'personal', 1, ?, ?)"),
                {QStringLiteral("new%1").arg(n), kOrg, stamp(n), stamp(n)}));
            QCoro::waitFor([&]() -> QCoro::Task<void> {
                while (!reloaded)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }());
            ms.push_back(t.nsecsElapsed() / 1e6);
            QObject::disconnect(connection);
        }
        report(state, ms);
    }
}

// The list screen scrolled to its end page after page: the longest gap of the event loop.
void BM_ScrollStall(benchmark::State &state)
{
    CustomersService service;
    CustomersRepository repository;
    CustomersController controller(service, repository);
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 720);
        auto *screen = new CustomerScreen(&controller, &window);
        screen->resize(1280, 720);
        window.show();
        bool stuck = false;
        const double worst = longestStallMs([&]() -> QCoro::Task<void> {
            while (controller.isLoading || controller.customers.isEmpty())
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            auto *list = screen->findChild<QScrollArea *>(QStringLiteral("customers_list"));
            for (int page = 0; page < 10 && list && !stuck; ++page) {
                const int before = int(controller.customers.size());
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                screen->_onScroll();
                // A page that never comes fails the case instead of hanging it. A refresh of page 1 (the
                // count watch's first answer) can drop the scroll's page: scrolled again, as a user would.
                QDeadlineTimer patience(30000);
                for (int turn = 1; int(controller.customers.size()) == before && controller.hasMore && !(stuck = patience.hasExpired());
                     ++turn) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(2));
                    if (turn % 100 == 0 && !controller.isLoading) {
                        // The refresh laid the list out again: to its end again first.
                        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                        screen->_onScroll();
                    }
                }
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            }
        });
        if (stuck)
            state.SkipWithError(qPrintable(QStringLiteral("no next page after %1 rows").arg(controller.customers.size())));
        state.counters["longest_stall_ms"] = worst;
        state.counters["rows"] = double(controller.customers.size());
    }
}

// The list's first page as its screen waits for it: the controller's reload of page 1 (30 customers
// with their kept balances, by balance, the rest on scroll, so that page is the whole of what a load
// shows), from an empty list. Beside it, by hand: the same 30 customers with their names and kept
// balances on the reader. The figure summed is the balances.
void BM_FirstPageFirstRows(benchmark::State &state)
{
    CustomersService service;
    CustomersRepository repository;
    CustomersController controller(service, repository);
    const QString pageByHand = QStringLiteral(
        "SELECT c.id, u.name, COALESCE(kb.debit, 0) - COALESCE(kb.credit, 0) AS balance FROM customers c "
        "LEFT JOIN users u ON u.id = c.user_id AND u.deleted_at IS NULL LEFT JOIN customer_balances kb ON kb.id = c.id "
        "WHERE c.deleted_at IS NULL AND c.organization_id = ? ORDER BY balance DESC, u.name ASC, c.id ASC LIMIT 30");
    for (auto _ : state) {
        figuresOnlyCase(state);
        firstRowsAgainstRaw({QStringLiteral("Customer list first page"),
                             QStringLiteral("%L1 customers, %L2 transactions").arg(kCustomers).arg(kTransactions), benchFirstLookRuns(),
                             [&] { controller.customers.clear(); }, [&] { return controller.refreshCustomers(); },
                             [&] { return !controller.customers.isEmpty() && !controller.isLoading; },
                             [&] {
                                 double balances = 0;
                                 for (const CustomerWithUser &customer : controller.customers)
                                     balances += customer.calculatedBalance;
                                 return std::pair<long long, double>(controller.customers.size(), balances);
                             },
                             [&] { return rowsAndSum([&] { return wait(PowerSyncManager::db().getAll(pageByHand, {kOrg})); }, QStringLiteral("balance")); }});
    }
}

void printPlan()
{
    const QString sql = CustomersRepository::_buildListSql(QStringLiteral("all"), false, false, false, QStringLiteral("balance_desc"));
    const syncdb::Rows plan = QCoro::waitFor(PowerSyncManager::execute(QStringLiteral("EXPLAIN QUERY PLAN ") + sql,
                                                                       {kOrg, 30, 0}));
    for (const syncdb::Row &row : plan)
        qInfo("plan: %s", qPrintable(row.value(QStringLiteral("detail")).toString()));
}

} // namespace

BENCHMARK(BM_PageBySort)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageByBalanceFilter)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoArabicLetters)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadAfterInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageFirstRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    return runSeededBenchmarks(argc, argv, [] {
        seed();
        printPlan();
    });
}

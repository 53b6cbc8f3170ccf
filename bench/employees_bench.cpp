// The staff on a large database: 20,000 employees in 50 pharmacies (500 in the selected one), 200,000
// users, 200,000 employee transactions and 100,000 shifts (7,000 in the selected pharmacy). Times
// getPage over every page of the pharmacy beside the same statement run raw on the connection,
// search (two Arabic letters; a phone fragment), count, one run of the live schedule, the hours
// per employee of the pharmacy's 7,000 shifts, the longest UI-thread stall while 1,000 people are
// inserted one by one with the schedule live (its watch re-runs on every users change), and the
// reload after each of 200 salary edits in a row (only the newest list is shown) beside the same write
// and first page read with nothing live.
#include "bench_home.h"
#include "ui_stall.h"

#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "repositories/employees/employees_repository.h"
#include "services/employees/employees_service.h"
#include "services/sync/power_sync_manager.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

#include <algorithm>
#include <vector>

namespace {
// Three places must agree on this id: orgOf puts it on the seeded rows, main signs the manager in
// to it, and the raw statements bind it as their organization.
const QString kOrg = QStringLiteral("org-0");
// A quick run (KAVELO_BENCH_QUICK=1) writes a tenth of the rows, a burst of 100 and 20 salary edits.
const int kPharmacies = 50, kEmployees = benchSize(20000, 2000), kUsers = benchSize(200000, 20000),
          kTransactions = benchSize(200000, 20000), kShifts = benchSize(100000, 10000), kBurst = benchSize(1000, 100),
          kEdits = benchSize(200, 20);

// seed picks from these with i % 10 and (i / 10) % 10, so both tables must keep ten entries. User
// 37 gets kFirst[7], kLast[3] and the suffix 37; the suffix keeps names distinct although the
// pairs repeat after 100 users.
const char *const kFirst[] = {"محمد", "أحمد", "إبراهيم", "آمنة", "فاطمة", "خالد", "مريم", "يوسف", "ليلى", "عمر"};
const char *const kLast[] = {"العلي", "حسن", "خليل", "الأحمد", "سعيد", "ناصر", "قاسم", "منصور", "سالم", "فؤاد"};
const char *const kDays[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

// Employee i works in pharmacy i % 50; the first 100 are all in the selected one ("org-0"), which
// so holds about 500.
QString orgOf(int i)
{
    // Employee 99 goes to org-0 by the first rule, 101 to org-1, and 150 to org-0 again because
    // 150 % 50 is 0. At full size that makes 100 + 398 = 498 employees in org-0; a quick run has
    // 100 + 38 = 138.
    return i < 100 ? kOrg : QStringLiteral("org-%1").arg(i % kPharmacies);
}

void seed()
{
    // The explicit BEGIN and COMMIT put the whole seed into one transaction; otherwise the inserts
    // would commit one by one. waitFor returns after the COMMIT, so the cases find full tables.
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < kUsers; ++i) {
            const QString name = QString::fromUtf8(kFirst[i % 10]) + QLatin1Char(' ') + QString::fromUtf8(kLast[(i / 10) % 10]) +
                    QStringLiteral(" %1").arg(i);
            c.exec(QStringLiteral("INSERT INTO users (id, name, email, id_number, created_at, updated_at) VALUES (?, ?, ?, ?, "
                                  "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("u%1").arg(i), name, QStringLiteral("p%1@bench.test").arg(i), 400000000 + i});
        }
        // Employee i is user i * 7, which spreads the staff over the users table. The last one,
        // 19,999, is user 139,993, still below 200,000; raising kEmployees past a seventh of
        // kUsers would leave employees without a user row. Adding 10000 to i keeps the phone
        // numbers at ten digits.
        for (int i = 0; i < kEmployees; ++i)
            c.exec(QStringLiteral("INSERT INTO employees (id, organization_id, user_id, type, phone_num_1, phone_num_2, "
                                  "salary_amount, max_balance_limit, is_active, created_at, updated_at) VALUES (?, ?, ?, "
                                  "'employee', ?, ?, 3000, 500, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("e%1").arg(i), orgOf(i), QStringLiteral("u%1").arg(i * 7),
                    QStringLiteral("05991%1").arg(10000 + i), QStringLiteral("05692%1").arg(10000 + i)});
        // Wrapping i at kEmployees gives an employee ten transactions, and orgOf takes the same
        // wrapped index so that a transaction stays in its employee's pharmacy: transaction 20,005
        // belongs to e5 in org-0. Amounts run from 10 to 99, and one in three is a credit.
        for (int i = 0; i < kTransactions; ++i)
            c.exec(QStringLiteral("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, "
                                  "transaction_type, created_at, updated_at) VALUES (?, ?, ?, ?, '0', ?, "
                                  "'2025-02-01T00:00:00.000', '2025-02-01T00:00:00.000')"),
                   {QStringLiteral("t%1").arg(i), orgOf(i % kEmployees), QStringLiteral("e%1").arg(i % kEmployees),
                    QString::number(10 + i % 90), i % 3 ? "debit" : "credit"});
        // 7,000 shifts of the selected pharmacy's employees, the rest over the other pharmacies' ones.
        std::vector<int> here, elsewhere;
        // Split by orgOf rather than by index, because the selected pharmacy's employees are 0 to
        // 99 and then 100, 150, 200 and so on.
        for (int i = 0; i < kEmployees; ++i)
            (orgOf(i) == kOrg ? here : elsewhere).push_back(i);
        for (int i = 0; i < kShifts; ++i) {
            // With 498 employees here, 7,000 shifts come to 14 or 15 per person. Shift s1 falls to
            // here[1], which is e1 of the selected pharmacy; BM_ShiftWatchRun updates that row and
            // needs it to be in the watched schedule.
            const int employee = i < 7000 ? here[i % here.size()] : elsewhere[i % elsewhere.size()];
            c.exec(QStringLiteral("INSERT INTO employee_shifts (id, organization_id, employee_id, type, start_time, end_time, "
                                  "day, created_at, updated_at) VALUES (?, ?, ?, 'morning', '08:00', '16:00', ?, "
                                  "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("s%1").arg(i), orgOf(employee), QStringLiteral("e%1").arg(employee),
                    QString::fromLatin1(kDays[i % 7])});
        }
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

// Takes the samples by value because it sorts them, and needs at least one. The prefix keeps
// several series apart in one case; a second call with the same prefix overwrites the first one's
// counters.
void report(benchmark::State &state, std::vector<double> ms, const char *prefix = "")
{
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(prefix) + "median_ms"] = ms[ms.size() / 2];
    // With 200 samples this is index 190. With 10 or 20 samples it is index 9 or 19, the last one,
    // so p95 and max are then the same figure.
    state.counters[std::string(prefix) + "p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters[std::string(prefix) + "max_ms"] = ms.back();
}

// Takes a callable instead of a started task so that the clock is running before the coroutine is
// created. The callable also has to outlive the coroutine: a coroutine lambda reads its captures
// from the closure object, and the parameter here keeps that alive until waitFor returns.
template <typename F>
double timed(F task)
{
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(task());
    return t.nsecsElapsed() / 1e6;
}

// Every page of the pharmacy, through the repository and raw on the writer's connection.
void BM_PagesAgainstRawQuery(benchmark::State &state)
{
    EmployeesRepository repository;
    const QString sql = EmployeesRepository::_listSql(false);
    for (auto _ : state) {
        std::vector<double> page, raw;
        qsizetype pageRows = 0, rawRows = 0;
        // The 500 covers the 498 seeded employees. If the pharmacy grew beyond it, both sides
        // would stop at the same offset and the count check below would still pass. In a quick run
        // the later pages are empty.
        for (int offset = 0; offset < 500; offset += EmployeesRepository::kPageSize) {
            page.push_back(timed([&]() -> QCoro::Task<void> {
                const Result<QList<EmployeeWithUser>> got = co_await repository.getPage(offset);
                // A failed read adds no rows, so it shows up as a mismatch in the count check
                // after the loop.
                pageRows += got.isRight() ? got.value().size() : 0;
            }));
            // The clock starts inside the callback, so waiting for the writer connection is not
            // part of the raw figure, while the repository's figure includes whatever its
            // coroutine waits for.
            QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
                QElapsedTimer t;
                t.start();
                rawRows += c.query(sql, {kOrg, EmployeesRepository::kPageSize, offset}).size();
                raw.push_back(t.nsecsElapsed() / 1e6);
            }));
        }
        benchCheckCount(QStringLiteral("employees over the pages against the statement run raw"), pageRows, rawRows);
        report(state, page);
        report(state, raw, "raw_");
    }
}

void BM_Search(benchmark::State &state)
{
    // Both terms occur in the seed. The letters are in أحمد and الأحمد, which in this pharmacy
    // belong to some of the first 100 employees: e100, e150 and so on map to users whose number
    // ends in 0, named محمد. The digits are in the phone of e1050, 0599111050, and of e500,
    // 0599110500.
    const QString term = state.range(0) == 0 ? QStringLiteral("أح") : QStringLiteral("11050");
    state.SetLabel(state.range(0) == 0 ? "two Arabic letters" : "phone fragment");
    EmployeesRepository repository;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i)
            ms.push_back(timed([&]() -> QCoro::Task<void> { co_await repository.search(0, term); }));
        report(state, ms);
    }
}

void BM_Count(benchmark::State &state)
{
    EmployeesRepository repository;
    int counted = 0;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i)
            ms.push_back(timed([&]() -> QCoro::Task<void> { counted = co_await repository.count(); }));
        report(state, ms);
    }
    // The expected number comes from orgOf, the rule the seed used, so it follows a change of
    // sizes: 498 at full size, 138 in a quick run.
    int here = 0;
    for (int i = 0; i < kEmployees; ++i)
        here += orgOf(i) == kOrg ? 1 : 0;
    benchCheckCount(QStringLiteral("employees counted in the pharmacy"), counted, here);
}

// One run of the live schedule: from the change to the delivered list; beside it the write alone and
// the statement alone on the reader after such a write.
void BM_ShiftWatchRun(benchmark::State &state)
{
    EmployeesService service;
    ShiftsWatch *live = service.watchShifts(nullptr);
    int runs = 0;
    qsizetype size = 0;
    QObject::connect(live, &ShiftsWatch::results, live, [&](const QList<EmployeeShiftUserEntity> &list) {
        ++runs;
        size = list.size();
    });
    // The first delivery must be in before anything is timed; otherwise it could be taken for the
    // answer to the first update.
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        while (runs == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }());
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 10; ++i) {
            // Read before the write, since the new list may already arrive while execute is being
            // awaited. Reading it afterwards could miss that delivery and wait for another that
            // does not come.
            const int before = runs;
            // Zero-padded seconds, 00 to 09, so that successive updates store different values in
            // the row. The write-alone loop uses the next day for the same reason.
            const QVariantList stamp{QStringLiteral("2025-03-01T00:00:%1.000").arg(i, 2, 10, QLatin1Char('0'))};
            ms.push_back(timed([&]() -> QCoro::Task<void> {
                co_await PowerSyncManager::execute(QStringLiteral("UPDATE employee_shifts SET updated_at = ? WHERE id = 's1'"),
                                                   stamp);
                // Polling once a millisecond gives the list's arrival about that much slack in the
                // sample.
                while (runs == before)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }));
        }
        report(state, ms);
        // The floor: the same statement on the reader right after the same kind of write, with the
        // watch gone so that it does not share the reader.
        delete live;
        // Cleared so that the delete at the end does nothing. The loop body can run just once:
        // with the watch gone, a second pass would wait for a delivery that cannot come, hence
        // Iterations(1) at the registration.
        live = nullptr;
        std::vector<double> raw, write;
        for (int i = 0; i < 10; ++i) {
            const QVariantList stamp{QStringLiteral("2025-03-02T00:00:%1.000").arg(i, 2, 10, QLatin1Char('0'))};
            write.push_back(timed([&]() -> QCoro::Task<void> {
                co_await PowerSyncManager::execute(QStringLiteral("UPDATE employee_shifts SET updated_at = ? WHERE id = 's1'"),
                                                   stamp);
            }));
            const QVariantList params{kOrg};
            // Timed apart from the write, so that the live median can be set against the sum of
            // the write_ and raw_ medians; what remains is the watch's own work plus the polling.
            raw.push_back(timed([&]() -> QCoro::Task<void> {
                co_await PowerSyncManager::db().getAll(EmployeesService::shiftsSql(), params);
            }));
        }
        report(state, raw, "raw_");
        report(state, write, "write_");
        state.counters["shifts"] = double(size);
    }
    // Still needed if the loop above was not entered. The slot holds runs and size by reference,
    // so the watch must not outlive them.
    delete live;
}

void BM_ComputeTotals(benchmark::State &state)
{
    EmployeesService service;
    QList<EmployeeShiftUserEntity> shifts;
    // Read once outside the timing, so the figure is the computation alone. If the read fails the
    // list stays empty and the shifts counter shows 0.
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        const Result<QList<EmployeeShiftUserEntity>> read = co_await service.getShiftsWithEmployeeData();
        if (read.isRight())
            shifts = read.value();
    }());
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(EmployeeShiftController::_computeTotals(shifts));
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        report(state, ms);
        state.counters["shifts"] = double(shifts.size());
    }
}

// 1,000 people with their customer rows inserted one by one while the schedule is live.
void BM_InsertBurstStall(benchmark::State &state)
{
    EmployeesService service;
    EmployeeShiftController controller(service);
    controller.startWatchingShifts();
    int n = 0;
    for (auto _ : state) {
        UiStallProbe probe;
        probe.start();
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            // n runs on across iterations while i restarts, so ids such as burst-u1000 do not
            // collide with those of an earlier pass. Awaiting each insert gives the event loop its
            // turns between them, which is when the probe can tick.
            for (int i = 0; i < kBurst; ++i, ++n) {
                const QVariantList person{QStringLiteral("burst-u%1").arg(n), QStringLiteral("Burst %1").arg(n)};
                co_await PowerSyncManager::execute(QStringLiteral("INSERT INTO users (id, name) VALUES (?, ?)"), person);
                const QVariantList customer{QStringLiteral("burst-c%1").arg(n), kOrg, QStringLiteral("burst-u%1").arg(n)};
                co_await PowerSyncManager::execute(
                    QStringLiteral("INSERT INTO customers (id, organization_id, user_id, type, is_active, created_at, "
                                   "updated_at) VALUES (?, ?, ?, 'personal', 1, '2025-01-01T00:00:00.000', "
                                   "'2025-01-01T00:00:00.000')"),
                    customer);
            }
            // Schedule runs set off by the last inserts may finish after the final write; this
            // pause keeps them inside the probed time.
            co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        }());
        probe.stop();
        state.counters["longest_stall_ms"] = double(probe.longestStallMs());
        state.counters["shifts"] = double(controller.shifts.get().size());
    }
}

// 200 salary edits in a row: the time from each edit until the controller shows the reloaded list.
void BM_SalaryEditsReload(benchmark::State &state)
{
    EmployeesService service;
    EmployeesRepository repository;
    EmployeesController controller(repository, service);
    controller.isManager = [] { return true; };
    controller.startWatchingEmployees();
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        // Both conditions matter: the id below comes from first(), which needs a non-empty list.
        while (controller.isLoading || controller.employees.isEmpty())
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }());
    const QString id = controller.employees.first().employee.id.value_or(QString());
    for (auto _ : state) {
        std::vector<double> ms, write;
        bool newestShown = true;
        for (int i = 0; i < kEdits; ++i) {
            // Starts above the seeded 3000 and rises by one per edit, so a list from before this
            // edit cannot satisfy the wait below. Whole numbers of this size are exact in a
            // double, which makes the comparison with != reliable.
            const double salary = 4000 + i;
            ms.push_back(timed([&]() -> QCoro::Task<void> {
                QElapsedTimer t;
                t.start();
                co_await controller.updateEmployee(QString(), QString(), QString(), id, QString(), 500, QString(),
                                                   QStringLiteral("0599"), QString(), salary, QString());
                // Taken when the update returns, so write_ is the part of the sample before the
                // wait for the list.
                write.push_back(t.nsecsElapsed() / 1e6);
                // Looks at the first row alone, so it relies on the edited employee staying at the
                // top of the list.
                while (controller.employees.isEmpty() || controller.employees.first().employee.salaryAmount != salary)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }));
        }
        // Gives reloads of earlier edits time to land. If one replaced the newest list, the salary
        // shown would be below 4199 (4019 in a quick run) and newest_shown would be 0.
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(300)));
        newestShown = controller.employees.first().employee.salaryAmount == 4000 + kEdits - 1;
        report(state, ms);
        report(state, write, "write_");
        state.counters["newest_shown"] = newestShown ? 1 : 0;
    }
    // Closed before the floor is measured, so that the controller's reloads do not run beside the
    // raw statements.
    controller.onClose();
    // The floor: the same write and the same first page read right after it, with nothing live.
    std::vector<double> raw;
    const QString sql = EmployeesRepository::_listSql(false);
    for (int i = 0; i < kEdits; ++i) {
        const QVariantList write{5000 + i, QStringLiteral("0599"), QString(), 500, QStringLiteral("2025-03-01T00:00:00.000"), id, kOrg};
        const QVariantList page{kOrg, EmployeesRepository::kPageSize, 0};
        raw.push_back(timed([&]() -> QCoro::Task<void> {
            co_await PowerSyncManager::db().execute(
                QStringLiteral("UPDATE employees SET salary_amount = ?, phone_num_1 = ?, phone_num_2 = ?, max_balance_limit = ?, "
                               "updated_at = ? WHERE id = ? AND organization_id = ?"),
                write);
            co_await PowerSyncManager::db().getAll(sql, page);
        }));
    }
    report(state, raw, "raw_");
}

} // namespace

// Cases run in the order they are registered, so the reading ones come before the inserts and
// salary edits that alter the seeded data. They collect their samples in inner loops, so one
// iteration is enough.
BENCHMARK(BM_PagesAgainstRawQuery)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftWatchRun)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeTotals)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBurstStall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalaryEditsReload)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Declared before the application, so the directory is removed after the application object is
    // gone. seed is handed over as a function and is not called here.
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    return runSeededBenchmarks(argc, argv, seed);
}

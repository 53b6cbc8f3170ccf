// The staff screens on a large database: 500 employees of the selected pharmacy with 200,000 employee
// transactions (TEXT amounts) between them, and a schedule of 60 employees with 14 shifts each.
// Times the staff tab's first 30 cards with their 30 balance reads painted, the next page painted
// (each beside the same reads by hand: the page's rows and its 30 balance reads), the longest
// UI-thread stall meanwhile; the schedule section, in a scrolled page as the staff screen holds it,
// built over the 840 shifts, a day filter change, one day's save through the shift controller (its
// write and reload) and the section's redraw from the delivery of the saved list, each until what
// it changes is shown and painted.
#include "bench_home.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_localizations.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "core/utils/label_tables.h"
#include "core/utils/completion.h"
#include "core/widgets/paged_card_list.h"
#include "core/widgets/person_card_grid.h"
#include "repositories/employees/employees_repository.h"
#include "services/employees/employees_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/employees/screens/employees_screen.h"
#include "views/employees/widgets/employee_attendance_section.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/connection.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("org-0");
const char *const kDays[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

int staffCount() { return benchSize(500, 60); }
int transactionCount() { return benchSize(200000, 2000); }
constexpr int kScheduled = 60, kShiftsEach = 14;

void seed()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < staffCount(); ++i) {
            c.exec(QStringLiteral("INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, ?, ?, "
                                  "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("u%1").arg(i), QStringLiteral("موظف %1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("p%1@bench.test").arg(i)});
            c.exec(QStringLiteral("INSERT INTO employees (id, organization_id, user_id, type, phone_num_1, salary_amount, "
                                  "max_balance_limit, is_active, created_at, updated_at) VALUES (?, ?, ?, 'employee', ?, 3000, "
                                  "500, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("e%1").arg(i), kOrg, QStringLiteral("u%1").arg(i), QStringLiteral("05991%1").arg(10000 + i)});
        }
        for (int i = 0; i < transactionCount(); ++i)
            c.exec(QStringLiteral("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, "
                                  "transaction_type, created_at, updated_at) VALUES (?, ?, ?, ?, '0', ?, "
                                  "'2025-02-01T00:00:00.000', '2025-02-01T00:00:00.000')"),
                   {QStringLiteral("t%1").arg(i), kOrg, QStringLiteral("e%1").arg(i % staffCount()), QString::number(10 + i % 90),
                    i % 3 ? "debit" : "credit"});
        // Two periods a day for each of 60 employees.
        for (int e = 0; e < kScheduled; ++e)
            for (int s = 0; s < kShiftsEach; ++s)
                c.exec(QStringLiteral("INSERT INTO employee_shifts (id, organization_id, employee_id, type, start_time, end_time, "
                                      "day, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, '2025-01-01T00:00:00.000', "
                                      "'2025-01-01T00:00:00.000')"),
                       {QStringLiteral("s%1-%2").arg(e).arg(s), kOrg, QStringLiteral("e%1").arg(e),
                        s % 2 ? QStringLiteral("evening") : QStringLiteral("morning"), s % 2 ? "16:00" : "08:00",
                        s % 2 ? "20:30" : "12:00", QString::fromLatin1(kDays[s / 2])});
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

bool balancesDone(EmployeesScreen &screen, const EmployeesController &c, int rows)
{
    if (c.employees.size() < rows || c.isLoading || c.isLoadingMore)
        return false;
    for (int i = 0; i < rows; ++i)
        if (!screen.balanceOf(c.employees.at(i).employee.id.value_or(QString()))->isDone())
            return false;
    return true;
}

// The hand-written reads of one page of the staff list as the screen shows it: the page's rows, then
// each of its employees' ledger rows, started together as the cards start their balance reads.
const QString kBalanceRowsSql = QStringLiteral(
    "SELECT transaction_type, amount, COALESCE(discount, 0) AS discount FROM employee_transactions WHERE employee_id = ? "
    "AND deleted_at IS NULL AND organization_id = ? ORDER BY created_at ASC");
const QString kId = QStringLiteral("id");

// Gives the page's employees and their balances summed (a debit raises a balance by its amount less
// the discount, a credit lowers it by as much).
QCoro::Task<std::pair<long long, double>> rawStaffPage(int offset)
{
    syncdb::Database &db = PowerSyncManager::db();
    QVariantList pageParams;
    pageParams << kOrg << EmployeesRepository::kPageSize << offset;
    const syncdb::Rows page = co_await db.getAll(EmployeesRepository::_listSql(false), pageParams);
    std::vector<QCoro::Task<syncdb::Rows>> reads;
    for (const syncdb::Row &row : page) {
        QVariantList params;
        params << row.value(kId) << kOrg;
        reads.push_back(db.getAll(kBalanceRowsSql, params));
    }
    double balances = 0;
    for (QCoro::Task<syncdb::Rows> &read : reads)
        for (const syncdb::Row &row : co_await std::move(read)) {
            const QString type = row.value(QStringLiteral("transaction_type")).toString();
            const double net = row.value(QStringLiteral("amount")).toDouble() - row.value(QStringLiteral("discount")).toDouble();
            if (type == QLatin1String("debit"))
                balances += net;
            else if (type == QLatin1String("credit"))
                balances -= net;
        }
    co_return std::pair<long long, double>(page.size(), balances);
}

int shownCards(const EmployeesScreen &screen) { return screen.staffCards() ? screen.staffCards()->count() : 0; }

void staffFigures(EmployeesController &controller)
{
    const int runs = benchFirstLookRuns();
    std::vector<double> first, next, rawFirst, rawNext;
    qint64 stall = 0;
    QElapsedTimer since;
    since.start();
    for (int k = 0; benchAnotherRun(k, runs, since); ++k) {
        // The same reads by hand first, so that a change of the machine's load falls on both.
        QElapsedTimer raw;
        raw.start();
        QCoro::waitFor(rawStaffPage(0));
        rawFirst.push_back(raw.nsecsElapsed() / 1e6);
        raw.restart();
        QCoro::waitFor(rawStaffPage(EmployeesRepository::kPageSize));
        rawNext.push_back(raw.nsecsElapsed() / 1e6);

        QWidget window;
        window.resize(1280, 800);
        auto *column = new QVBoxLayout(&window);
        window.show();
        controller.employees.clear();
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        auto *screen = new EmployeesScreen(&controller, &window);
        column->addWidget(screen);
        runEventsUntil([&] { return balancesDone(*screen, controller, 30) && shownCards(*screen) >= 30; });
        window.repaint();
        first.push_back(t.nsecsElapsed() / 1e6);

        auto *list = screen->findChild<PagedCardList *>("employees_list");
        runEventsUntil([&] { return list->verticalScrollBar()->maximum() > 0; });
        t.restart();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        runEventsUntil([&] { return balancesDone(*screen, controller, 60) && shownCards(*screen) >= 60; });
        window.repaint();
        next.push_back(t.nsecsElapsed() / 1e6);
        probe.stop();
        stall = std::max(stall, probe.longestStallMs());
    }
    const QString size = QStringLiteral("%1 employees, %2 employee transactions").arg(staffCount()).arg(transactionCount());
    const QString firstRaw = QStringLiteral("staff tab: first page's rows and 30 balance reads (raw SQL)");
    const QString nextRaw = QStringLiteral("staff tab: next page's rows and 30 balance reads (raw SQL)");
    reportFigure(figureOf(firstRaw, size, rawFirst));
    reportFigure(figureOf(QStringLiteral("staff tab: first 30 cards with balances painted"), size, first, 100, firstRaw));
    reportFigure(figureOf(nextRaw, size, rawNext));
    reportFigure(figureOf(QStringLiteral("staff tab: next page painted"), size, next, 50, nextRaw));
    reportFigure(figureOf(QStringLiteral("staff tab: longest UI stall"), size, {double(stall)}, 50));
}

// The staff tab as it opens, from no screen: the screen made, its first page of cards read and each
// card's balance read (the next pages load as the list scrolls: this first page is what the tab
// shows, its whole here), beside the same page and balance reads by hand; the cards counted and their
// balances summed on both sides.
void staffFirstRows(EmployeesController &controller)
{
    QWidget window;
    window.resize(1280, 800);
    auto *column = new QVBoxLayout(&window);
    window.show();
    EmployeesScreen *screen = nullptr;
    const int page = EmployeesRepository::kPageSize;
    const auto firstPageShown = [&] { return screen && balancesDone(*screen, controller, page) && shownCards(*screen) >= page; };
    firstRowsAgainstRaw({QStringLiteral("Staff tab (first page with balances)"),
                         QStringLiteral("%1 employees, %2 employee transactions").arg(staffCount()).arg(transactionCount()), benchFirstLookRuns(),
                         [&] {
                             delete screen;
                             screen = nullptr;
                             controller.employees.clear();
                         },
                         [&] {
                             screen = new EmployeesScreen(&controller, &window);
                             column->addWidget(screen);
                             return untilHolds(firstPageShown);
                         },
                         firstPageShown,
                         [&] {
                             double balances = 0;
                             for (int i = 0; i < page; ++i)
                                 balances += screen->balanceOf(controller.employees.at(i).employee.id.value_or(QString()))->value().toDouble();
                             return std::pair<long long, double>(std::min<qsizetype>(controller.employees.size(), page), balances);
                         },
                         [] { return QCoro::waitFor(rawStaffPage(0)); }});
    delete screen;
}

// Whether every card of the schedule is shown, and there are as many as expected.
bool scheduleShown(const EmployeeAttendanceSection &section, qsizetype expected)
{
    const QList<ShiftDayCard *> cards = section.cards();
    return cards.size() == expected && std::all_of(cards.cbegin(), cards.cend(), [](const ShiftDayCard *c) { return c->isVisible(); });
}

// From a step until what it changes is shown: turns of the event loop (with the deletions the main
// loop makes) until shown() holds, the layouts those turns asked for, and a paint of the window.
template <typename Step, typename Shown>
double untilShownAndPainted(QWidget &window, Step step, Shown shown)
{
    QElapsedTimer t;
    t.start();
    step();
    turnUntil(shown);
    QCoreApplication::processEvents();
    window.repaint();
    return t.nsecsElapsed() / 1e6;
}

void sectionFigures(EmployeesService &service)
{
    EmployeeShiftController shifts(service);
    shifts.startWatchingShifts();
    runEventsUntil([&] { return shifts.shifts.get().size() == kScheduled * kShiftsEach; });
    const QString size = QStringLiteral("%1 employees × %2 shifts").arg(kScheduled).arg(kShiftsEach);
    const QStringList days = getTranslatedDays(&AppLocalizations::forActiveLanguage());
    const int runs = benchRuns(5);
    std::vector<double> built, filtered, saves, redrawn;
    qint64 stall = 0;
    for (int k = 0; k < runs; ++k) {
        // The section in a scrolled page, as the staff screen's schedule tab holds it.
        QWidget window;
        window.resize(1280, 800);
        auto *column = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(scroll);
        window.show();
        QCoreApplication::processEvents();
        UiStallProbe probe;
        probe.start();
        EmployeeAttendanceSection *section = nullptr;
        built.push_back(untilShownAndPainted(
            window,
            [&] {
                section = new EmployeeAttendanceSection(&shifts, scroll);
                scroll->setWidget(section);
            },
            [&] { return scheduleShown(*section, kScheduled * 7); }));
        // The watch started again by the section delivers its list; let it settle.
        QElapsedTimer settle;
        settle.start();
        turnUntil([&] { return settle.elapsed() > 300; });

        filtered.push_back(untilShownAndPainted(
            window, [&] { section->setDayFilter(days.at(2 + k % 5)); }, [&] { return scheduleShown(*section, kScheduled); }));
        untilShownAndPainted(
            window, [&] { section->setDayFilter(EmployeeAttendanceSection::allLabel()); },
            [&] { return scheduleShown(*section, kScheduled * 7); });

        // One employee's Monday saved with new times; timed until the section shows it.
        QList<EmployeeShiftModel> changed;
        for (const EmployeeShiftUserEntity &e : shifts.shifts.get())
            if (e.shift.employeeId == QStringLiteral("e7") && e.shift.day == QStringLiteral("Monday"))
                changed << e.shift;
        const QString end = QStringLiteral("12:%1").arg(10 + k, 2, 10, QLatin1Char('0'));
        changed.first().endTime = end;
        const QString shown = formatShiftTime12h(end, &AppLocalizations::forActiveLanguage());
        const auto showsIt = [&] {
            for (ShiftDayCard *card : section->cards())
                if (card->entries().first().shift.employeeId == QStringLiteral("e7") && card->entries().first().shift.day == "Monday")
                    return card->isVisible() && card->timeTexts().first().endsWith(shown);
            return false;
        };
        // The write runs on while the loop turns; the redraw counts from the delivery of the list that
        // holds the change until it is shown and painted.
        QElapsedTimer t;
        t.start();
        qint64 deliveredAt = 0;
        const QMetaObject::Connection delivered =
            QObject::connect(&shifts.shifts, &ObservableBase::changed, [&] { deliveredAt = t.nsecsElapsed(); });
        bool saved = false;
        QCoro::connect(shifts.saveDayShifts({}, {}, changed), &window, [&] {
            saves.push_back(t.nsecsElapsed() / 1e6);
            saved = true;
        });
        turnUntil(showsIt);
        QCoreApplication::processEvents();
        window.repaint();
        redrawn.push_back((t.nsecsElapsed() - deliveredAt) / 1e6);
        turnUntil([&] { return saved; });
        QObject::disconnect(delivered);
        probe.stop();
        stall = std::max(stall, probe.longestStallMs());
    }
    reportFigure(figureOf(QStringLiteral("schedule section built and painted"), size, built, 150));
    reportFigure(figureOf(QStringLiteral("schedule day filter changed"), size, filtered, 50));
    reportFigure(figureOf(QStringLiteral("schedule: one day saved (write and reload)"), size, saves));
    reportFigure(figureOf(QStringLiteral("schedule redrawn after one saved day"), size, redrawn, 100));
    reportFigure(figureOf(QStringLiteral("schedule: longest UI stall"), size, {double(stall)}));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    seed();
    {
        EmployeesRepository repository;
        EmployeesService service;
        EmployeesController controller(repository, service);
        staffFigures(controller);
        staffFirstRows(controller);
        sectionFigures(service);
        controller.onClose();
    }
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}

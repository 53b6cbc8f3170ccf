/*
 * Tests the shift schedule at three levels: EmployeesService writing and reading the local
 * database, the ShiftsWatch it hands out, and EmployeeShiftController with its totals and
 * messages. Rows are seeded by the fixture's helpers, changed through the service or by plain SQL,
 * then compared with table contents, delivered lists or controller state. Live lists arrive
 * through the event loop, so the tests wait for the first delivery before they write; a change
 * made earlier could be merged into it and upset the counts.
 */
#include "employees_fixture.h"

#include "controllers/employees/employee_shift_controller.h"
#include "services/employees/employees_service.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

namespace {

// Sets no organization and no timestamps. The save has to supply them, which the first test checks
// on the row s-new.
EmployeeShiftModel shiftModel(const QString &id, const QString &employeeId, const QString &day, const QString &type,
                              const QString &start, const QString &end)
{
    EmployeeShiftModel s;
    s.id = id;
    s.employeeId = employeeId;
    s.day = day;
    s.type = type;
    s.startTime = start;
    s.endTime = end;
    return s;
}

// Shift id and user id stay unset because the totals group by the shift's employeeId; the day is
// fixed since it plays no part in the hours.
EmployeeShiftUserEntity entry(const QString &employeeId, const QString &name, const QString &type, const QString &start,
                              const QString &end)
{
    EmployeeShiftUserEntity e;
    e.user.name = name;
    e.shift = shiftModel(QString(), employeeId, QStringLiteral("Monday"), type, start, end);
    return e;
}

} // namespace

class EmployeeShiftsTest : public EmployeesTest {
protected:
    // Takes no organization in its calls; it works for the selected pharmacy, which selectPharmacy
    // changes in a later test.
    EmployeesService service;
};

TEST_F(EmployeeShiftsTest, ADaySavesInOneTransactionOrNotAtAll)
{
    staff("a", "A");
    shift("s-changed", "e-a", "Monday", "morning", "08:00", "12:00");
    shift("s-removed", "e-a", "Monday", "evening", "16:00", "20:00");
    shift("s-foreign", "e-a", "Monday", "evening", "16:00", "20:00", kOtherOrg);
    // ps_crud is PowerSync's queue of local writes, and tx_id tells which transaction an entry
    // belongs to. Seeding may have queued entries already, so later checks look past this highest
    // id; COALESCE gives 0 for an empty queue.
    const qint64 txBefore = value("SELECT COALESCE(MAX(tx_id), 0) FROM ps_crud").toLongLong();

    EmployeeShiftModel changed = shiftModel("s-changed", "e-a", "Monday", "morning", "09:00", "13:00");
    changed.createdAt = QStringLiteral("2030-01-01T00:00:00.000"); // an update keeps the stored one
    const QList<EmployeeShiftModel> fresh{shiftModel("s-new", "e-a", "Monday", "night", "22:00", "06:00")};
    ASSERT_TRUE(awaitTask(service.saveDayShifts({"s-removed", "s-foreign"}, fresh, {changed})).isRight());

    const syncdb::Row added = rows("SELECT * FROM employee_shifts WHERE id = 's-new'").first();
    EXPECT_EQ(added.value("organization_id").toString(), kOrg);
    EXPECT_EQ(added.value("created_at"), added.value("updated_at"));
    const syncdb::Row updated = rows("SELECT * FROM employee_shifts WHERE id = 's-changed'").first();
    EXPECT_EQ(updated.value("start_time").toString(), "09:00");
    // The seeded time survives although the model passed in carried a 2030 date.
    EXPECT_EQ(updated.value("created_at").toString(), "2025-01-01T00:00:00.000");
    EXPECT_EQ(updated.value("updated_at"), added.value("updated_at")); // one time for the whole save
    const syncdb::Row removed = rows("SELECT * FROM employee_shifts WHERE id = 's-removed'").first();
    // Removal is a soft delete: the row stays and deleted_at is set, with the same time as
    // updated_at.
    EXPECT_EQ(removed.value("deleted_at"), removed.value("updated_at"));
    EXPECT_EQ(removed.value("deleted_at"), added.value("updated_at"));
    EXPECT_TRUE(value("SELECT deleted_at FROM employee_shifts WHERE id = 's-foreign'").isNull());
    // One entry each for removing s-removed, inserting s-new and updating s-changed. s-foreign
    // adds none, because its row belongs to another pharmacy. The single distinct tx_id below
    // shows that the three were committed together.
    EXPECT_EQ(count("ps_crud", "tx_id > ?", {txBefore}), 3);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT tx_id) FROM ps_crud WHERE tx_id > ?", {txBefore}).toInt(), 1);

    // A failing statement in the middle keeps nothing of the save.
    exec("CREATE TRIGGER fail_update BEFORE UPDATE OF start_time ON employee_shifts "
         "BEGIN SELECT RAISE(ABORT, 'update refused'); END");
    // The trigger refuses statements that set start_time, here the update of s-changed. The
    // removal of s-new and the insert of s-new-2 would succeed alone, so finding neither
    // afterwards shows the rollback.
    const QList<EmployeeShiftModel> more{shiftModel("s-new-2", "e-a", "Tuesday", "morning", "08:00", "16:30")};
    const Result<Unit> failed = awaitTask(service.saveDayShifts({"s-new"}, more, {changed}));
    ASSERT_TRUE(failed.isLeft());
    EXPECT_TRUE(failed.failure().message().contains("update refused"));
    EXPECT_EQ(count("employee_shifts", "id = 's-new-2'"), 0);
    EXPECT_TRUE(value("SELECT deleted_at FROM employee_shifts WHERE id = 's-new'").isNull());
}

TEST_F(EmployeeShiftsTest, TheScheduleQueryAndItsLiveRead)
{
    staff("a", "Bassel");
    staff("b", "Adam");
    shift("s1", "e-a", "Saturday", "morning", "08:00", "16:00");
    shift("s2", "e-b", "Saturday", "evening", "16:00", "22:00");
    shift("s3", "e-b", "Friday", "off", "", "");
    shift("s4", "e-missing", "Friday", "morning", "08:00", "16:00"); // its employee row is not here
    shift("s5", "e-a", "Saturday", "morning", "08:00", "16:00", kOtherOrg);
    exec("UPDATE employees SET deleted_at = '2025-03-01T00:00:00.000Z' WHERE id = 'e-a'"); // still counted

    const auto once = awaitTask(service.getShiftsWithEmployeeData());
    ASSERT_TRUE(once.isRight());
    QStringList order;
    for (const EmployeeShiftUserEntity &e : once.value())
        order << e.shift.id;
    // Adam's rows come first, Friday before Saturday, then Bassel's; insertion order would have
    // begun with s1. s4 drops out because its employee cannot be joined, s5 because it belongs to
    // the other pharmacy.
    EXPECT_EQ(order, (QStringList{"s3", "s2", "s1"}));
    EXPECT_EQ(once.value().first().user.id, "u-b");
    EXPECT_EQ(once.value().first().user.name, "Adam");

    QList<int> sizes;
    // Created without a parent, so the test deletes it. The first list comes after watchShifts has
    // returned, so a handler connected right afterwards still receives it.
    ShiftsWatch *live = service.watchShifts(nullptr);
    QObject::connect(live, &ShiftsWatch::results, live,
                     [&sizes](const QList<EmployeeShiftUserEntity> &list) { sizes << int(list.size()); });
    ASSERT_EVENTUALLY(sizes == QList<int>{3});
    exec("UPDATE users SET name = 'Zed' WHERE id = 'u-a'");
    // A rename leaves the list at three rows, so the number of deliveries is checked here and not
    // the size.
    ASSERT_EVENTUALLY(sizes.size() == 2);
    ASSERT_TRUE(awaitTask(service.deleteShifts({"s1"})).isRight());
    ASSERT_EVENTUALLY(sizes.size() == 3 && sizes.last() == 2);
    delete live;

    selectPharmacy(std::nullopt);
    // No selected pharmacy counts as an empty schedule, not as a failure; the watch below likewise
    // delivers one empty list.
    EXPECT_TRUE(awaitTask(service.getShiftsWithEmployeeData()).value().isEmpty());
    int emptyLists = 0;
    ShiftsWatch *none = service.watchShifts(nullptr);
    QObject::connect(none, &ShiftsWatch::results, none,
                     [&emptyLists](const QList<EmployeeShiftUserEntity> &list) { emptyLists += list.isEmpty(); });
    ASSERT_EVENTUALLY(emptyLists == 1);
    delete none;
    // Removing nothing never reaches the database.
    awaitTask(PowerSyncManager::db().close());
    EXPECT_TRUE(awaitTask(service.deleteShifts({})).isRight());
    // Counter-check: a real removal does fail on the closed database, so the success above means
    // that the empty list returned before any statement ran.
    EXPECT_TRUE(awaitTask(service.deleteShifts({"s2"})).isLeft());
}

// Every list the watch delivers equals a whole read made after the write; a write that leaves the
// list as it was delivers nothing, so the next delivery is the next change's.
TEST_F(EmployeeShiftsTest, TheLiveScheduleDeliversEachChangedListWhole)
{
    staff("a", "Bassel");
    staff("b", "Adam");
    shift("s1", "e-a", "Saturday", "morning", "08:00", "16:00");
    shift("s2", "e-b", "Saturday", "evening", "16:00", "22:00");
    QList<QList<EmployeeShiftUserEntity>> delivered;
    ShiftsWatch *live = service.watchShifts(nullptr);
    QObject::connect(live, &ShiftsWatch::results, live,
                     [&delivered](const QList<EmployeeShiftUserEntity> &list) { delivered << list; });
    // Sets the baseline: with exactly one list delivered, each case below can expect its count to
    // grow by one.
    ASSERT_EVENTUALLY(delivered.size() == 1);
    // Follows the schedule by its own subscription, which may run behind the one above, so its
    // list is waited for separately in the loop.
    EmployeeShiftController controller(service);
    controller.onInit();
    ASSERT_EVENTUALLY(!controller.isLoading.get() && controller.shifts.get().size() == 2);

    // changes tells whether the write alters the joined list. A salary or an unrelated user is not
    // part of it, while a shift's updated_at is, so even that write counts as a change.
    const struct Case {
        const char *write;
        bool changes;
    } cases[] = {
        {"UPDATE users SET name = 'Zed' WHERE id = 'u-a'", true},
        {"INSERT INTO users (id, name) VALUES ('u-stranger', 'Stranger')", false},
        {"INSERT INTO employee_shifts (id, organization_id, employee_id, type, start_time, end_time, day) "
         "VALUES ('s3', 'org-1', 'e-a', 'night', '22:00', '06:00', 'Friday')",
         true},
        {"UPDATE employee_shifts SET updated_at = '2025-06-01T00:00:00.000' WHERE id = 's2'", true},
        {"UPDATE employees SET salary_amount = 9 WHERE id = 'e-b'", false},
        {"UPDATE employee_shifts SET end_time = '23:00' WHERE id = 's2'", true},
        {"UPDATE employees SET user_id = 'u-b' WHERE id = 'e-a'", true},
        {"UPDATE users SET name = 'Adam B' WHERE id = 'u-b'", true},
        {"UPDATE employee_shifts SET deleted_at = '2025-06-01T00:00:00.000' WHERE id = 's1'", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.write);
        const qsizetype before = delivered.size();
        exec(c.write);
        // The start time must differ from the stored one, or nothing would be delivered. The two
        // silent writes meet counts 2 and 5: the even count sets 16:30 over the seeded 16:00, the
        // odd one then sets 07:00 over 16:30.
        if (!c.changes) // the next change's list comes next, with nothing of this write before it
            exec(QStringLiteral("UPDATE employee_shifts SET start_time = '%1' WHERE id = 's2'")
                     .arg(before % 2 ? "07:00" : "16:30"));
        const QList<EmployeeShiftUserEntity> whole = awaitTask(service.getShiftsWithEmployeeData()).value();
        ASSERT_EVENTUALLY(!delivered.isEmpty() && delivered.last() == whole);
        // Exactly one more list, also for a silent write followed by its visible one; a delivery
        // for the silent write itself would make it two.
        EXPECT_EQ(delivered.size(), before + 1);
        ASSERT_EVENTUALLY(controller.shifts.get() == whole);
        EXPECT_EQ(controller.totals.get(), EmployeeShiftController::_computeTotals(whole));
    }
    controller.onClose();
    delete live;
}

// A plain TEST, because _computeTotals is static and needs no database. Monthly hours are weekly
// hours times 4.3: 08:00 to 16:30 gives 8.5 and 36.55. An end before the start runs into the next
// day, so 22:00 to 06:00 is 8. In the last case e1 has five shifts of 8 hours, giving 40 and 172,
// and is listed under its last name A2 behind e2, which appeared first.
TEST(EmployeeShiftTotalsTest, HoursPerEmployeeInFirstAppearanceOrder)
{
    struct Case {
        const char *name;
        QList<EmployeeShiftUserEntity> shifts;
        QList<EmployeeShiftTotals> expected;
    };
    const Case cases[] = {
        {"off and leave count 0 but are listed",
         {entry("e1", "Off", "off", "", ""), entry("e2", "Leave", "leave", "", "")},
         {{"Off", 0, 0}, {"Leave", 0, 0}}},
        {"08:00 to 16:30", {entry("e1", "A", "morning", "08:00", "16:30")}, {{"A", 8.5, 8.5 * 4.3}}},
        {"a night across midnight", {entry("e1", "A", "night", "22:00", "06:00")}, {{"A", 8, 8 * 4.3}}},
        {"an unparsable time", {entry("e1", "A", "morning", "8h", "16:00")}, {{"A", 0, 0}}},
        {"forty hours, later name wins, first-appearance order",
         {entry("e2", "B", "morning", "08:00", "16:00"), entry("e1", "A", "morning", "08:00", "16:00"),
          entry("e1", "A", "morning", "08:00", "16:00"), entry("e1", "A", "evening", "14:00", "22:00"),
          entry("e1", "A", "morning", "08:00", "16:00"), entry("e1", "A2", "evening", "14:00", "22:00")},
         {{"B", 8, 8 * 4.3}, {"A2", 40, 172}}},
    };
    for (const Case &c : cases) {
        const QList<EmployeeShiftTotals> got = EmployeeShiftController::_computeTotals(c.shifts);
        // Fatal on purpose: the loop indexes both lists, so a different length must stop the test
        // here.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].employeeName, c.expected[i].employeeName) << c.name;
            EXPECT_DOUBLE_EQ(got[i].weeklyHours, c.expected[i].weeklyHours) << c.name;
            // 4.3 has no exact binary form, so the monthly product is compared with a small
            // tolerance.
            EXPECT_NEAR(got[i].monthlyHours, c.expected[i].monthlyHours, 1e-9) << c.name;
        }
    }
}

TEST_F(EmployeeShiftsTest, TheControllerKeepsScheduleTotalsAndMessages)
{
    staff("a", "A");
    shift("s1", "e-a", "Monday", "morning", "08:00", "16:00");
    EmployeeShiftController controller(service);
    controller.onInit();
    ASSERT_EVENTUALLY(!controller.isLoading.get() && controller.shifts.get().size() == 1);
    ASSERT_EQ(controller.totals.get().size(), 1);
    EXPECT_EQ(controller.totals.get().first().weeklyHours, 8);

    awaitTask(controller.saveDayShifts({}, {shiftModel("s2", "e-a", "Tuesday", "morning", "08:00", "12:00")}, {}));
    EXPECT_EQ(controller.successMessage.get(), EmployeeShiftController::kSavedMessage);
    EXPECT_EQ(controller.shifts.get().size(), 2); // reloaded at once
    // The 8 hours of Monday plus 4 from the new Tuesday shift. No wait is needed, because the
    // awaited save has already reloaded the list and its totals.
    EXPECT_EQ(controller.totals.get().first().weeklyHours, 12);
    EXPECT_FALSE(controller.isSaving.get());

    // An empty removal still counts as a success and sets its message, which gives the failing
    // save below an old message to clear.
    awaitTask(controller.deleteShifts({}));
    EXPECT_EQ(controller.successMessage.get(), EmployeeShiftController::kDeletedMessage);
    // A failed save: the message, no success, nothing written.
    awaitTask(controller.saveDayShifts({}, {shiftModel("s2", "e-a", "Tuesday", "morning", "08:00", "12:00")}, {}));
    EXPECT_TRUE(controller.successMessage.get().isEmpty());
    // s2 was inserted above, so inserting the same id again breaks the key. The rows s1 and s2
    // remain, which is the count of 2 below.
    EXPECT_TRUE(controller.errorMessage.get().contains("UNIQUE constraint failed"));
    EXPECT_EQ(count("employee_shifts"), 2);
    controller.onClose();
}

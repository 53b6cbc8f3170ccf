// The demo manager's staff page: the drawer's Employees entry lists the seeded staff, an Arabic
// fragment finds one of them, a new person is added, a salary edited and someone suspended through
// the forms, the cashier is granted "Employees", and a split day is added to the schedule and removed.
#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/phone_input_separated.h"
#include "start_fixture.h"
#include "support/local_db_queries.h"
#include "views/ads/screens/drawer_items.h"
#include "views/employees/screens/add_employee_attendance_screen.h"
#include "views/employees/screens/add_employee_screen.h"
#include "views/employees/screens/edit_employee_screen.h"
#include "views/employees/screens/employee_permissions_screen.h"
#include "views/employees/screens/employees_screen.h"
#include "views/employees/widgets/employee_attendance_section.h"
#include "views/employees/widgets/toggle_btn.h"
#include "views/suppliers/widgets/supplier_phone_section.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

namespace {
// Drives the staff page through its widgets and checks each outcome against the controller's
// loaded list or the local database. The steps of the test share one window, one
// EmployeesController and one search field, so a search typed in one step decides which people the
// next step can find. The two helpers cover what recurs: pressing a dialog's confirm button and
// looking someone up in the loaded list.
class EmployeesDemo : public StartFlowTest, public LocalDbQueries {
protected:
    void confirm()
    {
        QWidget *button = nullptr;
        ASSERT_EVENTUALLY((button = window.findChild<QWidget *>("confirm_button")) != nullptr && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Exact match on the name, among the employees the controller holds at this moment: someone
    // outside the current search gives nullopt. The result is a copy, so it stays usable after the
    // list reloads.
    std::optional<EmployeeWithUser> listed(const QString &name)
    {
        for (const EmployeeWithUser &e : registry->get<EmployeesController>().employees)
            if (e.user.name == name)
                return e;
        return std::nullopt;
    }
};

// Takes the route by value so that the coroutine frame owns it. The task is started detached, and
// a reference to a temporary string could dangle once the coroutine suspends.
QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}
} // namespace

TEST_F(EmployeesDemo, StaffFormsPermissionsAndASplitDay)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside the sign-in helper returns from that helper only, so the test has
    // to stop itself here.
    if (HasFatalFailure())
        return;
    // Stays empty when no drawer entry carries the Arabic title, and the comparison below then
    // fails.
    QString route;
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::Arabic))
        if (e.title == QStringLiteral("الموظفين"))
            route = e.routeName;
    ASSERT_EQ(route, "/employees_screen");
    startDetached(openRoute(route));
    ASSERT_EVENTUALLY(find<EmployeesScreen>("/employees_screen") != nullptr);
    auto *screen = find<EmployeesScreen>("/employees_screen");
    EmployeesController &staff = registry->get<EmployeesController>();
    ASSERT_EVENTUALLY_WITHIN(staff.employees.size() == 30 && !staff.isLoading, 30'000);
    EXPECT_TRUE(find<QPushButton>("employees_add")->isVisibleTo(screen));

    // An Arabic fragment finds the seeded pharmacist.
    type(find<QLineEdit>("employees_search"), QStringLiteral("الزعبي"));
    // Query, loading flag and size are awaited together: the query by itself says nothing about
    // whether its results have replaced the earlier 30 rows.
    ASSERT_EVENTUALLY(staff.searchQuery == QStringLiteral("الزعبي") && !staff.isLoading && staff.employees.size() == 1);
    EXPECT_EQ(staff.employees.first().user.name, QStringLiteral("خليل الزعبي"));
    find<QLineEdit>("employees_search")->clear();
    ASSERT_EVENTUALLY(staff.searchQuery.isEmpty() && !staff.isLoading && staff.employees.size() == 30);

    // A new person through the add form (the dev flavour's placeholder hash for pending accounts).
    cache().write(QStringLiteral("pending_user_password_hash"), std::string("$2y$10$demo"));
    QTest::mouseClick(find<QPushButton>("employees_add"), Qt::LeftButton);
    AddEmployeeScreen *add = nullptr;
    ASSERT_EVENTUALLY((add = window.findChild<AddEmployeeScreen *>()) != nullptr && add->isVisible());
    type(add->nameEmployeeController.input, QStringLiteral("أمل ناصر"));
    add->emailEmployeeController.input->setText("amal.nasser@demo.kavelo.test");
    add->phones->firstPhone()->field()->setText("0599100199");
    add->salaryController.input->setText("2600");
    add->balanceController.input->setText("120");
    QWidget *save = add->findChild<QWidget *>("form_primary");
    // The click below aims at the centre of the button, so the button must have been laid out, not
    // merely exist.
    ASSERT_EVENTUALLY(save->isVisible() && save->width() > 0);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EVENTUALLY(!window.findChild<AddEmployeeScreen *>());
    // The employee row is reached through the user's email, so this holds only when both rows
    // exist and are linked. A count of exactly 1 also rules out a double save.
    ASSERT_EVENTUALLY(count("employees", "user_id IN (SELECT id FROM users WHERE email = 'amal.nasser@demo.kavelo.test')") == 1);

    // A salary edited, then someone suspended.
    type(find<QLineEdit>("employees_search"), QStringLiteral("Omar"));
    ASSERT_EVENTUALLY(listed(QStringLiteral("Omar Nasser")).has_value() && !staff.isLoading);
    // Copied while the search still lists him; both edit forms open from this copy, and its id
    // keys the database checks.
    const EmployeeWithUser omar = *listed(QStringLiteral("Omar Nasser"));
    EmployeesScreen::openEditDialog()(screen, omar);
    EditEmployeeScreen *edit = nullptr;
    ASSERT_EVENTUALLY((edit = window.findChild<EditEmployeeScreen *>()) != nullptr);
    EXPECT_EQ(edit->salaryController.input->text(), "3000.0");
    edit->salaryController.input->setText("3150.5");
    QTest::mouseClick(edit->findChild<QPushButton *>("edit_employee_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(!window.findChild<EditEmployeeScreen *>());
    // Read once, without polling, so the new salary must already be stored when the form
    // disappears. 3150.5 has an exact binary form, which lets the doubles be compared for
    // equality.
    EXPECT_EQ(value("SELECT salary_amount FROM employees WHERE id = ?", {*omar.employee.id}).toDouble(), 3150.5);
    EmployeesScreen::openEditDialog()(screen, omar);
    ASSERT_EVENTUALLY((edit = window.findChild<EditEmployeeScreen *>()) != nullptr);
    QTest::mouseClick(edit->statusSwitch, Qt::LeftButton);
    QTest::mouseClick(edit->findChild<QPushButton *>("edit_employee_save"), Qt::LeftButton);
    // Saving a changed status asks for confirmation, a step the salary edit above did not have.
    confirm();
    ASSERT_EVENTUALLY(!value("SELECT suspended_at FROM employees WHERE id = ?", {*omar.employee.id}).isNull());

    // The cashier is granted "Employees".
    find<QLineEdit>("employees_search")->setText(QStringLiteral("Demo Cashier"));
    ASSERT_EVENTUALLY(listed(QStringLiteral("Demo Cashier")).has_value() && !staff.isLoading);
    // waitFor runs the event loop until the tap's coroutine has finished. The dereference relies
    // on the wait above, which has just seen the cashier in the list.
    QCoro::waitFor(screen->_onPermissionsTap(*listed(QStringLiteral("Demo Cashier"))));
    EmployeePermissionsScreen *permissions = nullptr;
    ASSERT_EVENTUALLY((permissions = window.findChild<EmployeePermissionsScreen *>()) != nullptr && !permissions->isLoading());
    // Checked before the toggle is clicked, so it describes the permissions the cashier already
    // had.
    EXPECT_TRUE(permissions->isOn("pos"));
    EXPECT_FALSE(permissions->studentsShown()); // the demo pharmacy has no student mode
    QTest::mouseClick(permissions->findChild<ToggleBtn *>("permission_employees"), Qt::LeftButton);
    QTest::mouseClick(permissions->findChild<QPushButton *>("permissions_save"), Qt::LeftButton);
    confirm();
    // Kept for the schedule steps too, where it picks out the cashier's card.
    const QString cashierId = listed(QStringLiteral("Demo Cashier"))->employee.id.value_or(QString());
    // The stored JSON is compared as text, so order counts as well as content: the new permission
    // has to follow the four others.
    ASSERT_EVENTUALLY(value("SELECT permissions FROM employees WHERE id = ?", {cashierId}).toString() ==
                      R"(["pos","payment","customers","items","employees"])");
    ModalLayer::close(permissions);

    // A split day on the schedule, then removed.
    find<QTabBar>("employees_tabs")->setCurrentIndex(1);
    // The cast yields null if the tab holds another kind of widget, hence the assertion before its
    // first use.
    auto *section = qobject_cast<EmployeeAttendanceSection *>(screen->attendanceTab());
    ASSERT_NE(section, nullptr);
    EmployeeShiftController &shifts = registry->get<EmployeeShiftController>();
    ASSERT_EVENTUALLY(!shifts.shifts.get().isEmpty());
    // The schedule already holds shifts, so the later checks are relative to this count.
    const int before = int(shifts.shifts.get().size());
    QTest::mouseClick(section->findChild<QWidget *>("attendance_add"), Qt::LeftButton);
    AddEmployeeAttendanceScreen *editor = nullptr;
    ASSERT_EVENTUALLY((editor = window.findChild<AddEmployeeAttendanceScreen *>()) != nullptr && !staff.employees.isEmpty());
    editor->chooseEmployee(QStringLiteral("Demo Cashier"));
    editor->chooseDay(QStringLiteral("الجمعة"));
    editor->setTimes(0, "09:00", "13:00");
    // Index 0 is filled in before this call; the second period has to be added before index 1 can
    // be given its times.
    editor->_addPeriod();
    editor->setTimes(1, "15:00", "21:00");
    editor->_onSave();
    // Each period is stored as a shift of its own, so one day with 09:00-13:00 and 15:00-21:00
    // adds two.
    ASSERT_EVENTUALLY(int(shifts.shifts.get().size()) == before + 2);
    ShiftDayCard *split = nullptr;
    // The lambda is called in place as part of the awaited condition and sets split as it
    // searches. The day was chosen by its Arabic name, while the shift carries the English
    // "Friday".
    ASSERT_EVENTUALLY([&] {
        for (ShiftDayCard *card : section->cards())
            if (card->entries().first().shift.employeeId == cashierId && card->entries().first().shift.day == "Friday")
                split = card;
        return split != nullptr;
    }());
    EXPECT_EQ(split->badgeText(), QStringLiteral("فترتان"));
    // One delete on the card takes away both periods, which is why the count must fall by two,
    // back to where it began.
    split->menu()->findChild<QAction *>("shift_card_delete")->trigger();
    confirm();
    ASSERT_EVENTUALLY(int(shifts.shifts.get().size()) == before);
}

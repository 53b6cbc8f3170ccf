#include "employee_screens_fixture.h"

#include "bindings/registry.h"
#include "controllers/employees/employees_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_keys.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/paged_card_list.h"
#include "core/widgets/person_card.h"
#include "repositories/employees/employees_repository.h"
#include "services/auth/auth_service.h"
#include "services/employees/employees_service.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/employees/screens/employees_screen.h"
#include "views/employees/widgets/employee_attendance_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST_F(EmployeesScreenTest, ListSearchesOncePerPauseAndMarksSuspendedStaff)
{
    staff("a", "Adam Saleh");
    staff("b", "Lina Barakat");
    staff("c", "Omar Nasser");
    exec("UPDATE employees SET suspended_at = '2026-01-10T10:00:00.000', is_active = 0 WHERE id = 'e-b'");
    open();
    ASSERT_EVENTUALLY(window.findChildren<PersonCard *>().size() == 3);
    QStringList marks;
    for (QLabel *mark : window.findChildren<QLabel *>("employee_status"))
        marks << mark->text();
    EXPECT_EQ(marks.count(QStringLiteral("🔴")), 1);

    int searches = 0;
    QObject::connect(&controller(), &EmployeesController::changed, [&] {
        if (controller().isLoading && !controller().searchQuery.isEmpty())
            ++searches;
    });
    QTest::keyClicks(shown<QLineEdit>("employees_search"), "linab");
    QTest::qWait(100);
    EXPECT_EQ(searches, 0); // still typing
    QTest::keyClick(shown<QLineEdit>("employees_search"), Qt::Key_Backspace);
    ASSERT_EVENTUALLY(window.findChildren<PersonCard *>().size() == 1);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(controller().searchQuery, "lina");
    shown<QLineEdit>("employees_search")->clear();
    ASSERT_EVENTUALLY(window.findChildren<PersonCard *>().size() == 3);
}

TEST_F(EmployeesScreenTest, DetailsOfferDeleteToAManagerForOthersOnly)
{
    staff("a", "Adam Saleh");
    staff("me", "Salma");
    exec("UPDATE employees SET user_id = ? WHERE id = 'e-me'", {kUser});
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 2 && !controller().isLoading);
    const EmployeeWithUser other = controller().employees.first();
    const EmployeeWithUser self = controller().employees.last();
    ASSERT_TRUE(screen->_isSelf(self));

    awaitTask(screen->showDetails(other));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_TRUE(shown<QPushButton>("employee_delete"));
    closeDetails();
    awaitTask(screen->showDetails(self));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_FALSE(shown<QPushButton>("employee_delete"));
    closeDetails();

    // Removing oneself is refused before any question.
    auto refused = screen->_onDeleteEmployeeTap(self);
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::danger, EmployeesController::selfRemovalMessage(), std::nullopt));
    EXPECT_FALSE(shown<QWidget>("confirm_dialog"));
    awaitTask(std::move(refused));

    // A non-manager sees the details without actions.
    setRole(QStringLiteral("employee"));
    screen->readRoleGates();
    EXPECT_FALSE(screen->isManager());
    awaitTask(screen->showDetails(other));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_FALSE(shown<QPushButton>("employee_delete"));

    const QList<QVariantMap> rows = EmployeesScreen::detailRows(other, 12.5);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.at(6).value("value").toString(), "Enabled");
    EXPECT_EQ(rows.at(7).value("value").toString(), "12.50");
}

TEST_F(EmployeesScreenTest, AConfirmedRemovalDeletesAndSaysSo)
{
    staff("a", "Adam Saleh");
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 1 && !controller().isLoading);
    auto removal = screen->_onDeleteEmployeeTap(controller().employees.first());
    QWidget *confirm = nullptr;
    ASSERT_EVENTUALLY((confirm = shown<QWidget>("confirm_button")) != nullptr && confirm->isVisible());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::success, "Employee deleted successfully", std::nullopt));
    EXPECT_FALSE(value("SELECT deleted_at FROM employees WHERE id = 'e-a'").isNull());
    awaitTask(std::move(removal));
    ASSERT_EVENTUALLY(shown<QWidget>("employees_empty") != nullptr);
}

TEST_F(EmployeesScreenTest, ManagerActionsFollowTheRole)
{
    staff("me", "Salma");
    exec("UPDATE employees SET user_id = ? WHERE id = 'e-me'", {kUser});
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 1 && !controller().isLoading);
    EXPECT_TRUE(shown<QPushButton>("employees_add")->isVisibleTo(screen));
    awaitTask(screen->showDetails(controller().employees.first()));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    // One's own row: Edit and Permissions, no Delete.
    EXPECT_TRUE(shown<QPushButton>("employee_edit"));
    EXPECT_TRUE(shown<QPushButton>("employee_permissions"));
    EXPECT_FALSE(shown<QPushButton>("employee_delete"));
    closeDetails();

    setRole(QStringLiteral("employee"));
    screen->readRoleGates();
    EXPECT_FALSE(shown<QPushButton>("employees_add")->isVisibleTo(screen));
    awaitTask(screen->showDetails(controller().employees.first()));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_FALSE(shown<QPushButton>("employee_edit"));
    EXPECT_FALSE(shown<QPushButton>("employee_permissions"));
}

TEST_F(EmployeesScreenTest, PermissionsOpenForTheManagedPharmacyOrAfterAPicker)
{
    staff("a", "Adam Saleh");
    employee("e-a-south", "u-a", kOtherOrg);
    QList<QPair<QString, QString>> opened;
    EmployeesScreen::openPermissions() = [&opened](QWidget *, QString id, QString title) { opened.append({id, title}); };
    EmployeesScreen *screen = open();
    ASSERT_EVENTUALLY(controller().employees.size() == 1 && !controller().isLoading);
    const EmployeeWithUser adam = controller().employees.first();

    // One of the two pharmacies managed: straight to its row.
    awaitTask(screen->_onPermissionsTap(adam));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), (QPair<QString, QString>{"e-a", QString::fromUtf8("Adam Saleh — North Pharmacy")}));

    // Both managed: the picker, and the chosen pharmacy's row.
    signInAs(JsonQt::Json::array({managerRole(kOrg, "North Pharmacy"), managerRole(kOtherOrg, "South Pharmacy")}));
    auto picking = screen->_onPermissionsTap(adam);
    QList<QToolButton *> lines;
    ASSERT_EVENTUALLY((lines = window.findChildren<QToolButton *>("employees_picker_target")).size() == 2);
    EXPECT_TRUE(lines.at(1)->text().contains("South Pharmacy"));
    QTest::mouseClick(lines.at(1), Qt::LeftButton);
    awaitTask(std::move(picking));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), (QPair<QString, QString>{"e-a-south", QString::fromUtf8("Adam Saleh — South Pharmacy")}));

    // Nothing managed (a role of another kind): refused with a message.
    signInAs(JsonQt::Json::array({managerRole(kOrg, "North Pharmacy", "employee")}));
    awaitTask(screen->_onPermissionsTap(adam));
    EXPECT_TRUE(snack(AppSnackBarType::danger, "Something went wrong"));
    EXPECT_EQ(opened.size(), 2);
    EmployeesScreen::openPermissions() = nullptr;

    EXPECT_EQ(EmployeesScreen::permissionsTitle("Adam", ""), "Adam");
}

TEST_F(EmployeesScreenTest, TheScheduleTabShowsTheAttendanceSection)
{
    staff("a", "Adam Saleh");
    shift("s1", "e-a", "Monday", "morning", "08:00", "16:00");
    EmployeesScreen *screen = open();
    EXPECT_EQ(screen->attendanceTab(), nullptr); // built when first shown
    auto *tabs = shown<QTabBar>("employees_tabs");
    EXPECT_EQ(tabs->tabText(1), "Shift Schedule");
    tabs->setCurrentIndex(1);
    ASSERT_NE(screen->attendanceTab(), nullptr);
    ASSERT_EVENTUALLY(screen->attendanceTab()->findChildren<ShiftDayCard *>().size() == 1);
}

TEST_F(EmployeesScreenTest, TheNextPageStillComesWhenTheFirstPageReloadsAsTheEndIsReached)
{
    for (int i = 0; i < 45; ++i)
        staff(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')));
    open();
    ASSERT_EVENTUALLY(window.findChildren<PersonCard *>("employee_card").size() == 30);
    auto *list = shown<PagedCardList>("employees_list");
    ASSERT_NE(list, nullptr);
    ASSERT_EVENTUALLY(list->verticalScrollBar()->maximum() > 0);
    // The first page loads again (as after a change of the count) while the next page, asked for as
    // the end came into view, is on its way: that page is dropped with the list it belonged to, and
    // the end of the new list, in view, asks again without another scroll.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_EVENTUALLY(controller().isLoadingMore || controller().employees.size() == 45);
    QCoro::Task<void> reload = controller().loadEmployees(true);
    awaitTask(std::move(reload));
    ASSERT_EVENTUALLY(controller().employees.size() == 45);
    ASSERT_EVENTUALLY(list->findChildren<PersonCard *>("employee_card").size() == 45);
}

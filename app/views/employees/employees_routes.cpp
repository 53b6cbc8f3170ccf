/*
 * Connects the staff pages to navigation. Two paths get a factory that builds a new widget on each
 * call, and the three openers that EmployeesScreen exposes are assigned functions that show the
 * add, edit and permissions dialogs. It has to run before a path is looked up or an opener is
 * called.
 */
#include "views/employees/employees_routes.h"

#include "bindings/registry.h"
#include "controllers/employees/employees_controller.h"
#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "views/employees/screens/add_employee_attendance_screen.h"
#include "views/employees/screens/add_employee_screen.h"
#include "views/employees/screens/edit_employee_screen.h"
#include "views/employees/screens/employee_permissions_screen.h"
#include "views/employees/screens/employees_screen.h"
#include "views/sync/first_sync_gate.h"

void registerEmployeesRoutes()
{
    RouteTable::setScreen(QStringLiteral("/employees_screen"), [](const QVariantMap &) {
        EmployeesController *controller = nullptr;
        // Looked up when the route is opened, not when it is registered, so a controller
        // registered in between is still found. With none, the screen is given a null pointer.
        if (Registry::hasInstance() && Registry::instance().isRegistered<EmployeesController>())
            controller = &Registry::instance().get<EmployeesController>();
        return static_cast<QWidget *>(new FirstSyncGate(new EmployeesScreen(controller)));
    });
    RouteTable::setScreen(QStringLiteral("/add_employee_attendance"), [](const QVariantMap &) {
        return static_cast<QWidget *>(new AddEmployeeAttendanceScreen());
    });
    // The list does not wait for the dialogs: the live count reloads it.
    EmployeesScreen::openAddDialog() = [](QWidget *context) { startDetached(AddEmployeeScreen::open(context), context); };
    EmployeesScreen::openEditDialog() = [](QWidget *context, EmployeeWithUser employee) {
        startDetached(EditEmployeeScreen::open(context, std::move(employee)), context);
    };
    EmployeesScreen::openPermissions() = [](QWidget *context, QString employeeId, QString title) {
        EmployeePermissionsScreen::open(context, std::move(employeeId), std::move(title));
    };
}

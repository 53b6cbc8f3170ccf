#include "views/employees/employees_routes.h"

#include "bindings/registry.h"
#include "controllers/employees/employees_controller.h"
#include "core/routers/route_table.h"
#include "views/employees/screens/employees_screen.h"
#include "views/sync/first_sync_gate.h"

void registerEmployeesRoutes()
{
    RouteTable::setScreen(QStringLiteral("/employees_screen"), [](const QVariantMap &) {
        EmployeesController *controller = nullptr;
        if (Registry::hasInstance() && Registry::instance().isRegistered<EmployeesController>())
            controller = &Registry::instance().get<EmployeesController>();
        return static_cast<QWidget *>(new FirstSyncGate(new EmployeesScreen(controller)));
    });
}

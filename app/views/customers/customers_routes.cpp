/*
 * Stores a screen factory for the customers route and puts closures into the two functions through
 * which CustomerScreen opens its dialogs.
 */
#include "views/customers/customers_routes.h"

#include "bindings/registry.h"
#include "controllers/customers/customers_controller.h"
#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "views/customers/screens/add_customer_screen.h"
#include "views/customers/screens/customer_screen.h"
#include "views/customers/screens/edit_customer_screen.h"

void registerCustomersRoutes()
{
    RouteTable::setScreen(QStringLiteral("/customer_screen"), [](const QVariantMap &) {
        CustomersController *controller = nullptr;
        // Looked up when the factory runs, not at registration; without a registry or a registered
        // controller the screen gets null.
        if (Registry::hasInstance() && Registry::instance().isRegistered<CustomersController>())
            controller = &Registry::instance().get<CustomersController>();
        return static_cast<QWidget *>(new CustomerScreen(controller));
    });
    // The list does not use the add dialog's result: the count watch reloads it.
    CustomerScreen::openAddDialog() = [](QWidget *context) {
        // The inner coroutine drops the result to give a Task<void>. It takes context as a
        // parameter because the closure dies with this statement, while parameters live on in the
        // coroutine frame.
        startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(context), context);
    };
    CustomerScreen::openEditDialog() = [](QWidget *context, CustomerWithUser customer) {
        startDetached(EditCustomerScreen::open(context, std::move(customer)), context);
    };
}

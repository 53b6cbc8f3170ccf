/*
 * Links the suppliers screens to navigation by storing two callbacks, a builder for the route and
 * an opener for the licensed directory, so registering creates no screen by itself.
 */
#include "views/suppliers/suppliers_routes.h"

#include "bindings/registry.h"
#include "controllers/suppliers/suppliers_controller.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "views/suppliers/screens/licensed_suppliers_screen.h"
#include "views/suppliers/screens/suppliers_screen.h"

void registerSuppliersRoutes()
{
    RouteTable::setScreen(QStringLiteral("/suppliers_screen"), [](const QVariantMap &) {
        // Looked up each time the builder runs; without a registered controller the screen is
        // constructed with null.
        SuppliersController *controller = nullptr;
        if (Registry::hasInstance() && Registry::instance().isRegistered<SuppliersController>())
            controller = &Registry::instance().get<SuppliersController>();
        return static_cast<QWidget *>(new SuppliersScreen(controller));
    });
    SuppliersScreen::openLicensedDirectory() = [] {
        AppNavigator::push(QStringLiteral("LicensedSuppliersScreen"), new LicensedSuppliersScreen());
    };
}

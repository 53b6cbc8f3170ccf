/*
 * Fills the route table so that the order pages can be opened by path, and gives the requests
 * screen the function it calls to open an order's lines. The table entries are factories that
 * build a new page when called, with inputs taken from the registry or the route arguments where a
 * page needs them.
 */
#include "views/orders_items/orders_items_routes.h"

#include "bindings/registry.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "views/orders_items/screens/invoice_screen.h"
#include "views/orders_items/screens/orders_requests_screen.h"
#include "views/purchase_orders/purchase_order_screen.h"

void registerOrdersItemsRoutes()
{
    RouteTable::setScreen(QStringLiteral("/orders_requests_screen"), [](const QVariantMap &) {
        // Stays null when there is no registry or no registered controller. hasInstance() is
        // tested first so that instance() is reached only when a registry exists.
        OrderRequestsController *controller = nullptr;
        if (Registry::hasInstance() && Registry::instance().isRegistered<OrderRequestsController>())
            controller = &Registry::instance().get<OrderRequestsController>();
        return static_cast<QWidget *>(new OrdersRequestsScreen(controller));
    });
    // The request comes as the route argument "request".
    RouteTable::setScreen(QStringLiteral("/invoice_screen"), [](const QVariantMap &arguments) {
        std::optional<OrderRequestModel> request;
        // A missing key gives an invalid QVariant, which does not convert, so the page is then
        // built with an empty request.
        const QVariant value = arguments.value(QStringLiteral("request"));
        if (value.canConvert<OrderRequestModel>())
            request = value.value<OrderRequestModel>();
        return static_cast<QWidget *>(new InvoiceScreen(request));
    });
    RouteTable::setScreen(QStringLiteral("/purchase_order_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new PurchaseOrderScreen); });
    // The lines are pushed without a route name, with the request as the navigation argument.
    OrdersRequestsScreen::openLines() = [](const OrderRequestModel &request) {
        AppNavigator::push(QStringLiteral("InvoiceScreen"), new InvoiceScreen(request));
    };
}

/*
 * Ties the point-of-sale and invoice history routes to functions that build a new screen on each
 * call.
 */
#include "views/pos/screens/pos_routes.h"

#include "core/routers/route_table.h"
#include "views/invoices/invoice_history_screen.h"
#include "views/pos/screens/point_of_sales_screen.h"

void registerPosRoutes()
{
    RouteTable::setScreen(PointOfSalesScreen::kRoute, [](const QVariantMap &) { return static_cast<QWidget *>(new PointOfSalesScreen); });
    RouteTable::setScreen(InvoiceHistoryScreen::kRoute, [](const QVariantMap &arguments) {
        // Without a "methods" argument the list is empty.
        return static_cast<QWidget *>(new InvoiceHistoryScreen(arguments.value(QStringLiteral("methods")).toStringList()));
    });
}

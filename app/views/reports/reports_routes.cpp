#include "views/reports/reports_routes.h"

#include "core/routers/route_table.h"

// The item and stocktaking reports.
#include "views/reports/screens/categories/current_item_reports_screen.h"
#include "views/reports/screens/categories/items_reports_dashboard.h"
#include "views/reports/screens/categories/reorder_point_items_report.h"
#include "views/reports/screens/categories/reports_expired_items_screen.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

void registerReportsRoutes()
{
    // The item and stocktaking reports.
    RouteTable::setScreen(QStringLiteral("/items_reports_dashboard_screen"), [](const QVariantMap &) { return new ItemsReportsDashboard; });
    RouteTable::setScreen(QStringLiteral("/current_item_reports_screen"),
                          [](const QVariantMap &arguments) { return new CurrentItemReportsScreen(arguments); });
    RouteTable::setScreen(QStringLiteral("/reorder_point_items_report"),
                          [](const QVariantMap &arguments) { return new ReorderPointItemsReport(arguments); });
    RouteTable::setScreen(QStringLiteral("/reports_expired_items_screen"),
                          [](const QVariantMap &arguments) { return new ReportsExpiredItemsScreen(arguments); });
    RouteTable::setScreen(QStringLiteral("/inventory_report_screen"),
                          [](const QVariantMap &arguments) { return new InventoryReportsScreen(arguments); });
}

#include "views/reports/reports_routes.h"

#include "core/routers/route_table.h"
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"

void registerReportsRoutes()
{
    // Sales by hour and top selling items.
    RouteTable::setScreen(QStringLiteral("/salesByHourReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesByHourReportScreen; });
    RouteTable::setScreen(QStringLiteral("/topSellingItemsReport"),
                          [](const QVariantMap &) -> QWidget * { return new TopSellingItemsReportsScreen; });
}

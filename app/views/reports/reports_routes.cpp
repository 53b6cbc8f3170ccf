#include "views/reports/reports_routes.h"

#include "core/routers/route_table.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"
#include "views/reports/screens/sales_reports/sales_reports_dashboard.h"
#include "views/reports/screens/sales_reports/sample_sales_report_screens.h"
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"

void registerReportsRoutes()
{
    // The report hubs and the sample sales screens.
    RouteTable::setScreen(QStringLiteral("/reports_dashboard_screen"),
                          [](const QVariantMap &) -> QWidget * { return new ReportDashboardScreen(); });
    RouteTable::setScreen(QStringLiteral("/sales_report_dashboard_screen"),
                          [](const QVariantMap &) -> QWidget * { return new SalesReportsDashboard(); });
    RouteTable::setScreen(QStringLiteral("/salesAverageReport"),
                          [](const QVariantMap &) -> QWidget * { return new ReportsAverageSalesScreen(); });
    RouteTable::setScreen(QStringLiteral("/employeeSalesPerformanceReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesPerformanceReportsEmployeesScreen(); });
    RouteTable::setScreen(QStringLiteral("/topCustomersReport"),
                          [](const QVariantMap &) -> QWidget * { return new TopSellingCustomerReportsScreen(); });

    // Sales by hour and top selling items.
    RouteTable::setScreen(QStringLiteral("/salesByHourReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesByHourReportScreen; });
    RouteTable::setScreen(QStringLiteral("/topSellingItemsReport"),
                          [](const QVariantMap &) -> QWidget * { return new TopSellingItemsReportsScreen; });

    // Sales movement.
    RouteTable::setScreen(QStringLiteral("/salesMovementReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesMovementReportScreen; });
}

/*
 * Binds path strings to the widgets that show the reports. One function hands
 * RouteTable::setScreen a path and a lambda for each screen, and a screen is constructed only when
 * its lambda is called, with the navigation arguments as a QVariantMap. Most of the lambdas ignore
 * that map, while four of the item and stock screens take it in their constructors. The lambdas
 * keep no state between calls, so the paths themselves are the only link between this code and
 * whatever asks for a screen.
 */
#include "views/reports/reports_routes.h"

#include "core/routers/route_table.h"
#include "views/reports/screens/categories/current_item_reports_screen.h"
#include "views/reports/screens/customer_reports/customer_movement_reports_screen.h"
#include "views/reports/screens/customer_reports/customer_reports_dashboard.h"
#include "views/reports/screens/customer_reports/general_customer_report_screen.h"
#include "views/reports/screens/employess_reports/employee_sample_report_screens.h"
#include "views/reports/screens/employess_reports/general_employee_report_screen.h"
#include "views/reports/screens/categories/items_reports_dashboard.h"
#include "views/reports/screens/categories/reorder_point_items_report.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/categories/reports_expired_items_screen.h"
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"
#include "views/reports/screens/profitability/per_item_profitability_report_screen.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"
#include "views/reports/screens/item_movement_report_screen.h"
#include "views/reports/screens/item_sample_report_screens.h"
#include "views/reports/screens/profitability/profitability_reports_screen.h"
#include "views/reports/screens/reports_item_movement_screen.h"
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"
#include "views/reports/screens/sales_reports/sales_reports_dashboard.h"
#include "views/reports/screens/sales_reports/sales_return_discount_reports_screens.h"
#include "views/reports/screens/sales_reports/sample_sales_report_screens.h"
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"
#include "views/reports/screens/slow_moving_items_report_screen.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"
#include "views/reports/screens/supplier_reports/supplier_purchase_reports_screen.h"
#include "views/reports/screens/supplier_reports/supplier_sample_report_screens.h"

// Calling this builds no widget itself; it only passes the factories on, and until it has run none
// of these bindings have been made. The lambdas capture nothing, so they stay valid after the
// function returns. Each invocation runs new again: asking twice for "/salesByHourReport" gives
// two separate SalesByHourReportScreen objects. No parent is passed to the constructors here, so
// whoever receives the pointer has to take over its lifetime. The paths below are all different,
// so no binding in this function competes with another.
void registerReportsRoutes()
{
    // The report hubs and the sample sales screens.
    RouteTable::setScreen(QStringLiteral("/reports_dashboard_screen"),
                          [](const QVariantMap &) -> QWidget * { return new ReportDashboardScreen(); });
    // The explicit QWidget * return type converts the derived pointer inside the lambda. This
    // needs the full class definition, as does new, so a forward declaration could not replace the
    // screen's include.
    RouteTable::setScreen(QStringLiteral("/sales_report_dashboard_screen"),
                          [](const QVariantMap &) -> QWidget * { return new SalesReportsDashboard(); });
    // No include is named after this class or the two that follow, so their declarations arrive
    // through a header with another name. Check for such classes before removing an include that
    // looks unused.
    RouteTable::setScreen(QStringLiteral("/salesAverageReport"),
                          [](const QVariantMap &) -> QWidget * { return new ReportsAverageSalesScreen(); });
    RouteTable::setScreen(QStringLiteral("/employeeSalesPerformanceReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesPerformanceReportsEmployeesScreen(); });
    RouteTable::setScreen(QStringLiteral("/topCustomersReport"),
                          [](const QVariantMap &) -> QWidget * { return new TopSellingCustomerReportsScreen(); });

    // Sales by hour and top selling items.
    RouteTable::setScreen(QStringLiteral("/salesByHourReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesByHourReportScreen; });
    // Paths mix camelCase and snake_case, and the class name is no guide to the spelling. Copy the
    // string from here when opening a screen, and change both ends together when renaming one.
    RouteTable::setScreen(QStringLiteral("/topSellingItemsReport"),
                          [](const QVariantMap &) -> QWidget * { return new TopSellingItemsReportsScreen; });

    // The item and stocktaking reports.
    RouteTable::setScreen(QStringLiteral("/items_reports_dashboard_screen"), [](const QVariantMap &) { return new ItemsReportsDashboard; });
    // The map reaches the constructor as it came, without a check for missing or mistyped entries
    // here; an empty map is forwarded as empty. The lambda has no declared return type, so it
    // returns CurrentItemReportsScreen * and relies on the implicit conversion to the base class
    // afterwards.
    RouteTable::setScreen(QStringLiteral("/current_item_reports_screen"),
                          [](const QVariantMap &arguments) { return new CurrentItemReportsScreen(arguments); });
    // Naming the parameter is what makes the arguments available. A screen that ignores them today
    // needs two changes to receive them: a named parameter here and a constructor that accepts the
    // map.
    RouteTable::setScreen(QStringLiteral("/reorder_point_items_report"),
                          [](const QVariantMap &arguments) { return new ReorderPointItemsReport(arguments); });
    RouteTable::setScreen(QStringLiteral("/reports_expired_items_screen"),
                          [](const QVariantMap &arguments) { return new ReportsExpiredItemsScreen(arguments); });
    // This is the last binding that forwards its arguments; from here down, values supplied with
    // the navigation are dropped before the screen is constructed.
    RouteTable::setScreen(QStringLiteral("/inventory_report_screen"),
                          [](const QVariantMap &arguments) { return new InventoryReportsScreen(arguments); });

    // Item movement and slow-moving items reports.
    RouteTable::setScreen(QStringLiteral("/item_movement_report"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ItemMovementReportScreen); });
    // This path and "/item_movement_report" differ in little but wording, yet they create
    // different classes, so they are not interchangeable. The cast gives the lambda the return
    // type QWidget *, the same result as the trailing return type used elsewhere. It is a
    // conversion to a base class, checked at compile time.
    RouteTable::setScreen(QStringLiteral("/reports_item_movement_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ReportsItemMovementScreen); });
    RouteTable::setScreen(QStringLiteral("/slow_moving_Items_report_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new SlowMovingItemsReportScreen); });
    RouteTable::setScreen(QStringLiteral("/item_turnover_reports_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ItemTurnoverReportsScreen); });
    RouteTable::setScreen(QStringLiteral("/profit_reports_items_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ProfitReportsItemsScreen); });

    // The supplier reports.
    RouteTable::setScreen(QStringLiteral("/general_supplier_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new GeneralSupplierReportScreen; });
    // The dashboard is a separate screen from the general supplier report above, and neither
    // lambda passes anything to the other.
    RouteTable::setScreen(QStringLiteral("/supplier_report_dashboard"),
                          [](const QVariantMap &) -> QWidget * { return new SupplierReportDashboard; });
    RouteTable::setScreen(QStringLiteral("/supplier_batch_reports_screen"),
                          [](const QVariantMap &) -> QWidget * { return new SupplierBatchReportsScreen; });
    RouteTable::setScreen(QStringLiteral("supplier_discount_reports_screen"),
                          [](const QVariantMap &) -> QWidget * { return new SupplierDiscountReportsScreen; });
    RouteTable::setScreen(QStringLiteral("supplier_return_reports_screen"),
                          [](const QVariantMap &) -> QWidget * { return new SupplierReturnReportsScreen; });

    // The supplier purchase report and the customer reports.
    RouteTable::setScreen(QStringLiteral("/supplier_purchase_reports_screen"),
                          [](const QVariantMap &) -> QWidget * { return new SupplierPurchaseReportsScreen; });
    RouteTable::setScreen(QStringLiteral("/general_customer_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new GeneralCustomerReportScreen; });
    // No customer is passed on here, so the screen starts from what its default constructor sets
    // up, whatever the caller put in the map.
    RouteTable::setScreen(QStringLiteral("/customer_movement_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new CustomerMovementReportsScreen; });
    RouteTable::setScreen(QStringLiteral("/customers_dashboard_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new CustomerReportsDashboard; });

    // Sales movement.
    RouteTable::setScreen(QStringLiteral("/salesMovementReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesMovementReportScreen; });

    // Sales returns and discounts.
    RouteTable::setScreen(QStringLiteral("/salesReturnsReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesReturnReportsScreen; });
    // Returns and discounts have a path and a class each, so neither lambda needs an argument to
    // choose between them.
    RouteTable::setScreen(QStringLiteral("/salesDiscountsReport"),
                          [](const QVariantMap &) -> QWidget * { return new SalesDiscountReportsScreen; });

    // The expenses report.
    RouteTable::setScreen(QStringLiteral("/expense_reports_dashboard_screen"),
                          [](const QVariantMap &) -> QWidget * { return new ExpensesReportsDashboardScreen; });
    // The per-item profitability report.
    RouteTable::setScreen(QStringLiteral("/per_item_profitability_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new PerItemProfitabilityReportScreen; });
    // The employee reports.
    RouteTable::setScreen(QStringLiteral("/employees_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new GeneralEmployeeReportScreen; });
    RouteTable::setScreen(QStringLiteral("/attendance_absence_reports_screen"),
                          [](const QVariantMap &) -> QWidget * { return new AttendanceAbsenceReportsScreen; });
    // This path and "/financial_performance_report_screen" both concern financial performance but
    // create different classes; the word "comparison" is what tells them apart.
    RouteTable::setScreen(QStringLiteral("/comparison_reports_financial_screen"),
                          [](const QVariantMap &) -> QWidget * { return new ComparisonFinancialPerformanceScreen; });
    RouteTable::setScreen(QStringLiteral("/employee_names_reports_screen"),
                          [](const QVariantMap &) -> QWidget * { return new EmployeeNamesReportsScreen; });
    RouteTable::setScreen(QStringLiteral("/financial_performance_report_screen"),
                          [](const QVariantMap &) -> QWidget * { return new FinancialPerformanceEmployeesScreen; });

    // The profitability report.
    RouteTable::setScreen(QStringLiteral("/profitability_reports_screen_screen"),
                          [](const QVariantMap &) -> QWidget * { return new ProfitabilityReportsScreen; });
}

#include "views/reports/reports_routes.h"

#include "core/routers/route_table.h"
#include "views/reports/screens/item_movement_report_screen.h"
#include "views/reports/screens/item_sample_report_screens.h"
#include "views/reports/screens/reports_item_movement_screen.h"
#include "views/reports/screens/slow_moving_items_report_screen.h"

void registerReportsRoutes()
{
    // Item movement and slow-moving items reports.
    RouteTable::setScreen(QStringLiteral("/item_movement_report"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ItemMovementReportScreen); });
    RouteTable::setScreen(QStringLiteral("/reports_item_movement_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ReportsItemMovementScreen); });
    RouteTable::setScreen(QStringLiteral("/slow_moving_Items_report_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new SlowMovingItemsReportScreen); });
    RouteTable::setScreen(QStringLiteral("/item_turnover_reports_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ItemTurnoverReportsScreen); });
    RouteTable::setScreen(QStringLiteral("/profit_reports_items_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ProfitReportsItemsScreen); });
}

#include "views/financial_department/cashbox_routes.h"

#include "core/routers/route_table.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_detail_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_primary_jard_screen.h"

void registerCashboxCountRoutes()
{
    RouteTable::setScreen(QStringLiteral("/cashbox_jard_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new CashboxJardScreen(false)); });
    RouteTable::setScreen(QStringLiteral("/cashbox_primary_jard_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new CashboxPrimaryJardScreen(false)); });
    RouteTable::setScreen(QStringLiteral("/cashbox_jard_detail_screen"), [](const QVariantMap &arguments) {
        return static_cast<QWidget *>(new CashboxJardDetailScreen(CashboxJardDetailScreen::sourceIdFrom(arguments)));
    });
}

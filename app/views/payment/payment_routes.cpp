/*
 * Maps the path /payment_screen to a factory that ignores its arguments and builds a new
 * PaymentBaseScreen in payment mode.
 */
#include "views/payment/payment_routes.h"

#include "core/routers/route_table.h"
#include "views/payment/screens/payment_screen.h"

void registerPaymentRoutes()
{
    RouteTable::setScreen(QStringLiteral("/payment_screen"), [](const QVariantMap &) {
        return static_cast<QWidget *>(new PaymentBaseScreen(PaymentScreenType::payment));
    });
}

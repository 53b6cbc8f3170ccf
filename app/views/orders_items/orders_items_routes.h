#pragma once

// Installs the screens of the purchase order requests ("/orders_requests_screen", "/invoice_screen")
// and the purchase order page ("/purchase_order_screen").
void registerOrdersItemsRoutes();

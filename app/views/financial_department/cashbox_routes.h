#pragma once

// Installs the screens of the cash-box count routes in the route table.
void registerCashboxCountRoutes();

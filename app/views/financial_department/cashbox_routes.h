#pragma once

// Installs the screens of the financial department's routes (the hub, the cash box, its counts,
// transfers and profit withdrawals) in the route table.
void registerFinancialDepartmentRoutes();

#pragma once

// Installs the screens of the financial department's routes (the hub, the cash box, its counts,
// transfers, profit withdrawals and expenses) in the route table.
void registerFinancialDepartmentRoutes();

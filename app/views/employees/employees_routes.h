#pragma once

// The staff page's route "/employees_screen" in the route table.
void registerEmployeesRoutes();

#pragma once

// What the report hub's figures read through the registry: the party repositories and the money
// services of the cash box.
#include "bindings/registry.h"
#include "repositories/customers/customers_repository.h"
#include "repositories/employees/employees_repository.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/money/banks_service.h"
#include "services/money/cashbox_service.h"

inline void registerHubServices(Registry &registry)
{
    registry.lazy<SuppliersRepository>([](Registry &) { return std::make_unique<SuppliersRepository>(); });
    registry.lazy<CustomersRepository>([](Registry &) { return std::make_unique<CustomersRepository>(); });
    registry.lazy<EmployeesRepository>([](Registry &) { return std::make_unique<EmployeesRepository>(); });
    registry.lazy<CashboxService>([](Registry &) { return std::make_unique<CashboxService>(); });
    registry.lazy<BanksService>([](Registry &) { return std::make_unique<BanksService>(); });
}

#pragma once

#include "core/error/result.h"
#include "models/suppliers/licensed_supplier.h"

#include <QCoroTask>
#include <QList>

// The directory of licensed suppliers the selected pharmacy has not linked yet, and linking one.
class LicensedSuppliersService {
public:
    QCoro::Task<Result<QList<LicensedSupplier>>> getLicensedSuppliers();
    // One write transaction: the "already linked" check, the supplier row and, for a positive
    // amount, the opening credit. An already linked supplier is a success and nothing is written.
    QCoro::Task<Result<bool>> attachSupplier(QString userId, double openingCredit, double maxBalance);
};

#pragma once

#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

// The one supplier write of the supplier list: the maximum balance limit.
class SuppliersService {
public:
    // Sets max_balance_limit and updated_at of the selected pharmacy's supplier with that id.
    QCoro::Task<Result<Unit>> updateSupplier(QString supplierId, double maxBalanceLimit);
};

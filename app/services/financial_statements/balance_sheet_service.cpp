#include "services/financial_statements/balance_sheet_service.h"

QCoro::Task<BalanceSheetResult> BalanceSheetService::compute(QDateTime asOf, QString organizationId)
{
    Q_UNUSED(asOf);
    Q_UNUSED(organizationId);
    co_return BalanceSheetResult{};
}

#pragma once

#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"

// The statements as their screens show them: every line to the cent, and every total the sum of the
// lines shown under it, so that no total stands a cent off the lines it adds up.
namespace StatementCents {
double cents(double amount);
// The lines rounded; net sales, net purchases, the cost of goods sold, the gross and the net profit
// worked out again from them as the statement works them out.
IncomeStatementModel shown(const IncomeStatementModel &m);
// The lines rounded; the totals, the opening capital, the capital and the equity worked out again
// from them; the partners' equity rounded so that it adds up to the equity less what is unallocated.
// A sheet that meets to the cent still meets: the retained earnings, the one figure the sheet derives
// from the others, take the cent that rounding left between the two sides.
BalanceSheetModel shown(const BalanceSheetModel &m);
} // namespace StatementCents

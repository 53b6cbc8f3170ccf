/*
 * Rounds the lines of a statement to cents and works its totals out again from the rounded lines.
 * Both shown functions first recompute the totals unrounded on a copy and return the input
 * untouched if these disagree with the ones it carries. Otherwise they round each line and run the
 * same formulas with cents as the rounding step. The balance sheet then needs two corrections in a
 * fixed order: retained earnings absorb the rounding gap, and after the equity is known the
 * partners' shares are fitted to it.
 */
#include "views/financial_department/screens/statements/statement_cents.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

// Halves round away from zero. An amount of -0.004 becomes -0.4, rounds to -0.0 and compares equal
// to 0, so plain 0.0 is returned.
double StatementCents::cents(double amount)
{
    const double rounded = std::round(amount * 100) / 100;
    return rounded == 0 ? 0.0 : rounded; // no "−0.00"
}

namespace {

// Half a cent is the tolerance, which lets floating-point noise pass but not a whole cent of
// disagreement.
bool near(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

// The totals of the statement worked out from its lines, in place.
void totalUp(IncomeStatementModel &s, const std::function<double(double)> &round)
{
    // The order matters: the cost needs net purchases, the gross profit needs net sales and the
    // cost, and the net profit needs the gross.
    s.netSales = round(s.grossSales - s.salesReturns);
    s.netPurchases = round(s.grossPurchases - s.purchaseReturns);
    s.costOfGoodsSold = round(s.openingInventory + s.netPurchases + s.openingCapitalStock - s.closingInventory + s.stockCountDifference);
    s.grossProfit = round(s.netSales - s.costOfGoodsSold);
    // The stock count difference is already inside the cost, which lowers the gross profit by it;
    // adding it here cancels that, so it moves between the lines without changing the net profit.
    s.netProfit = round(s.grossProfit + s.stockCountDifference + s.otherIncome + s.cashOver - s.cashShort + s.discountsEarned -
                        s.discountsGranted - s.expenses);
}

void totalUp(BalanceSheetModel &s, const std::function<double(double)> &round)
{
    s.totalAssets = round(s.cash + s.bank + s.customerReceivables + s.employeeAdvances + s.chequesReceivable + s.inventoryValue +
                          s.prepaidExpenses + s.fixedAssets);
    s.totalLiabilities = round(s.supplierPayables + s.chequesPayable + s.accruedExpenses + s.loans);
    s.openingCapital = round(s.openingStock + s.openingCash + s.openingReceivables - s.openingPayables + s.openingFixedAssets);
    s.capital = round(s.openingCapital + s.laterOpenings + s.contributed - s.capitalWithdrawn);
}

// Kept apart from totalUp, whose assets, liabilities and capital it reads, so that the retained
// earnings can be adjusted between the two calls.
void equityUp(BalanceSheetModel &s, const std::function<double(double)> &round)
{
    s.totalEquity = round(s.capital + s.retainedEarnings - s.profitWithdrawn);
    s.difference = round(s.totalAssets - (s.totalLiabilities + s.totalEquity));
}

// Stands in for cents when the formulas must run without rounding, as in the check of the incoming
// totals.
double asIs(double amount)
{
    return amount;
}

} // namespace

IncomeStatementModel StatementCents::shown(const IncomeStatementModel &m)
{
    // A statement whose totals are not those of its lines (made some other way) is shown as it is.
    IncomeStatementModel check = m;
    totalUp(check, asIs);
    if (!near(check.netSales, m.netSales) || !near(check.netPurchases, m.netPurchases) ||
        !near(check.costOfGoodsSold, m.costOfGoodsSold) || !near(check.grossProfit, m.grossProfit) || !near(check.netProfit, m.netProfit))
        return m;
    IncomeStatementModel s = m;
    for (double *line : {&s.grossSales, &s.salesReturns, &s.grossPurchases, &s.purchaseReturns, &s.openingInventory,
                         &s.openingCapitalStock, &s.closingInventory, &s.stockCountDifference, &s.otherIncome, &s.cashOver,
                         &s.cashShort, &s.discountsEarned, &s.discountsGranted, &s.expenses})
        *line = cents(*line);
    // Rounding the total alone would not do: sales of 100.004 less returns of 0.006 make 99.998,
    // or 100.00, while the lines read 100.00 and 0.01. Worked out from the lines it is 99.99.
    totalUp(s, cents);
    return s;
}

namespace {

// The amounts rounded to cents so that they add up to `target` (itself in cents): each rounded, then
// the cents still missing (or over) given to the amounts whose rounding moved them most.
void roundToTotal(std::vector<double *> amounts, double target)
{
    if (amounts.empty())
        return;
    std::vector<double> exact;
    exact.reserve(amounts.size());
    long long sum = 0;
    for (double *a : amounts) {
        // The exact amount is saved before it is overwritten, since the remainders below need
        // both. The sum is kept in whole cents to avoid floating-point drift.
        exact.push_back(*a);
        *a = StatementCents::cents(*a);
        sum += std::llround(*a * 100);
    }
    long long missing = std::llround(target * 100) - sum;
    std::vector<size_t> order(amounts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The largest remainders first: the amounts rounded down the most take a cent more.
    const auto remainder = [&](size_t i) { return exact[i] - *amounts[i]; };
    // Three shares of 33.333 with a target of 100.00 round to 33.33 each, 9999 cents in all, so
    // one is missing. The remainders tie, the stable sort keeps the list's order and the first
    // share becomes 33.34.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return missing > 0 ? remainder(a) > remainder(b) : remainder(a) < remainder(b);
    });
    // One pass, so an amount moves by one cent at most.
    for (size_t k = 0; missing != 0 && k < order.size(); ++k) {
        const long long step = missing > 0 ? 1 : -1;
        *amounts[order[k]] = StatementCents::cents(*amounts[order[k]] + double(step) / 100);
        missing -= step;
    }
}

} // namespace

BalanceSheetModel StatementCents::shown(const BalanceSheetModel &m)
{
    BalanceSheetModel check = m;
    totalUp(check, asIs);
    equityUp(check, asIs);
    double partners = m.partnerEquity.unallocated;
    for (const PartnerEquityLine &line : m.partnerEquity.lines)
        partners += line.equity;
    if (!near(check.totalAssets, m.totalAssets) || !near(check.totalLiabilities, m.totalLiabilities) ||
        !near(check.openingCapital, m.openingCapital) || !near(check.capital, m.capital) || !near(check.totalEquity, m.totalEquity) ||
        !near(check.difference, m.difference) || (!m.partnerEquity.lines.isEmpty() && !near(partners, m.totalEquity)))
        return m;
    BalanceSheetModel s = m;
    for (double *line : {&s.cash, &s.bank, &s.customerReceivables, &s.employeeAdvances, &s.chequesReceivable, &s.inventoryValue,
                         &s.prepaidExpenses, &s.fixedAssets, &s.supplierPayables, &s.chequesPayable, &s.accruedExpenses, &s.loans,
                         &s.openingStock, &s.openingCash, &s.openingReceivables, &s.openingPayables, &s.openingFixedAssets,
                         &s.laterOpenings, &s.contributed, &s.declared, &s.capitalWithdrawn, &s.profitWithdrawn, &s.retainedEarnings})
        *line = cents(*line);
    totalUp(s, cents);
    // With assets 100.00, liabilities 40.00, capital 50.00 and 5.00 withdrawn, this gives 15.00;
    // the equity is then 50 + 15 - 5 = 60.00 and the difference 0. A sheet that really doesn't
    // meet skips this step, so its gap stays visible.
    if (near(m.difference, 0))
        s.retainedEarnings = cents(s.totalAssets - s.totalLiabilities - s.capital + s.profitWithdrawn);
    equityUp(s, cents);
    if (!m.partnerEquity.lines.isEmpty()) {
        s.partnerEquity.unallocated = cents(m.partnerEquity.unallocated);
        std::vector<double *> shares;
        for (PartnerEquityLine &line : s.partnerEquity.lines)
            shares.push_back(&line.equity);
        // The pointers aim into the list inside s, so it must not be resized before this call
        // returns. The target uses the equity just worked out by equityUp.
        roundToTotal(shares, cents(s.totalEquity - s.partnerEquity.unallocated));
    }
    return s;
}

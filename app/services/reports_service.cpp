#include "services/reports_service.h"

#include "services/reports/dashboard_reports_service.h"
#include "services/reports/expenses_report_service.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/sales_reports_service.h"

QCoro::Task<int> ReportsService::getSuppliersCount()
{
    return _DashboardReportsService::getSuppliersCount();
}

QCoro::Task<int> ReportsService::getCustomersCount()
{
    return _DashboardReportsService::getCustomersCount();
}

QCoro::Task<int> ReportsService::getEmployeesCount()
{
    return _DashboardReportsService::getEmployeesCount();
}

QCoro::Task<int> ReportsService::getProductsCount()
{
    return _DashboardReportsService::getProductsCount();
}

QCoro::Task<double> ReportsService::getCashBox()
{
    return _DashboardReportsService::getCashBox();
}

QCoro::Task<double> ReportsService::getTotalExpenses()
{
    return _DashboardReportsService::getTotalExpenses();
}

QCoro::Task<SalesMovementReportDataModel> ReportsService::getSalesMovementReport(Dates from, Dates to, Tokens paymentMethods,
                                                                                bool withLines)
{
    return _SalesReportsService::getSalesMovementReport(from, to, std::move(paymentMethods), withLines);
}

QCoro::Task<SalesReturnReportDataModel> ReportsService::getSalesReturnReport(Dates from, Dates to, Tokens paymentMethods)
{
    return _SalesReportsService::getSalesReturnReport(from, to, std::move(paymentMethods));
}

QCoro::Task<SalesDiscountReportDataModel> ReportsService::getSalesDiscountReport(Dates from, Dates to, Tokens paymentMethods)
{
    return _SalesReportsService::getSalesDiscountReport(from, to, std::move(paymentMethods));
}

// Profitability and expenses.
QCoro::Task<ProfitBreakdownData> ReportsService::getProfitBundle(Dates from, Dates to, std::optional<ProfitGrain> grain)
{
    return _ProfitabilityReportService::getProfitBundle(from, grain, to);
}

QCoro::Task<QList<ItemWithoutCostRowModel>> ReportsService::getItemsWithoutCost(Dates from, Dates to)
{
    return _ProfitabilityReportService::getItemsWithoutCost(from, to);
}

QCoro::Task<PerItemProfitReportData> ReportsService::getPerItemProfitabilityReport(Dates from, Dates to)
{
    return _PerItemProfitabilityReportService::getReport(from, to);
}

QCoro::Task<ExpenseReportDataModel> ReportsService::getExpensesReportData(Dates from, Dates to)
{
    return _ExpensesReportService::getExpensesReportData(from, to);
}

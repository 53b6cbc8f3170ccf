#include "services/reports_service.h"

#include "services/reports/dashboard_reports_service.h"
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

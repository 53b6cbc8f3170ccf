#include "services/reports_service.h"

#include "services/reports/account_statement_service.h"
#include "services/reports/dashboard_reports_service.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/general_supplier_report_service.h"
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

// General supplier and customer reports, and the party statements.

QCoro::Task<QList<SupplierPurchasePointModel>> ReportsService::getSupplierPurchasePoints(QDate from, QDate to)
{
    return _GeneralSupplierReportService::getPurchasePoints(from, to);
}

QCoro::Task<GeneralSupplierSummaryModel> ReportsService::getSupplierRangeSummary(QDate from, QDate to)
{
    return _GeneralSupplierReportService::getRangeSummary(from, to);
}

QCoro::Task<QList<SupplierListItemModel>> ReportsService::getAllSuppliersWithTotals(QDate from, QDate to)
{
    return _GeneralSupplierReportService::getAllSuppliersWithTotals(from, to);
}

QCoro::Task<SupplierStatementData> ReportsService::getSupplierStatement(QString supplierId, QString supplierName, Dates start,
                                                                       Dates end, bool detailed)
{
    return _GeneralSupplierReportService::getSupplierStatement(std::move(supplierId), std::move(supplierName), start, end,
                                                               detailed);
}

QCoro::Task<QList<CustomerSalesPointModel>> ReportsService::getCustomerSalesPoints(QDate from, QDate to)
{
    return _GeneralCustomerReportService::getCustomerSalesPoints(from, to);
}

QCoro::Task<std::optional<QString>> ReportsService::getGuestCustomerId()
{
    return _GeneralCustomerReportService::getGuestCustomerId();
}

QCoro::Task<QList<GeneralCustomerReportModel>> ReportsService::getGeneralCustomerReports()
{
    return _GeneralCustomerReportService::getGeneralCustomerReports();
}

QCoro::Task<CustomerStatementData> ReportsService::getCustomerStatement(QString customerId, QString customerName, Dates start,
                                                                       Dates end, bool detailed)
{
    return _GeneralCustomerReportService::getCustomerStatement(std::move(customerId), std::move(customerName), start, end,
                                                               detailed);
}

QCoro::Task<AccountStatementData> ReportsService::getAccountStatement(QString employeeId, QString userId, Dates start, Dates end)
{
    return _AccountStatementService::getStatement(std::move(employeeId), std::move(userId), start, end);
}

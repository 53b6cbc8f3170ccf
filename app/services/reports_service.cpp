/*
 * Hands report requests on to the data service that owns each report and returns that service's
 * task as it is. No body here is a coroutine: each is one plain return, so this layer awaits,
 * caches, checks and catches nothing and adds no coroutine frame of its own. Text arguments arrive
 * by value and are moved on, while dates and small values are copied. The functions share no state
 * here and ask for no order of calls. A few of them change the argument order or the name on the
 * way, and those need care in an edit.
 */
#include "services/reports_service.h"

#include "services/reports/account_statement_service.h"
#include "services/reports/current_item_report_service.h"
#include "services/reports/customer_movement_report_service.h"
#include "services/reports/dashboard_reports_service.h"
#include "services/reports/expenses_report_service.h"
#include "services/reports/expired_items_report_service.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/general_employee_report_service.h"
#include "services/reports/general_supplier_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/reorder_point_report_service.h"
#include "services/reports/sales_by_hour_report_service.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports/top_selling_items_report_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "services/reports/supplier_purchase_report_service.h"
#include "services/reports/supplier_sell_through_report_service.h"

// Customer movement, employees and supplier sell-through.

QCoro::Task<QList<CustomerMovementSearchModel>> ReportsService::searchCustomersForMovementReport(QString term)
{
    // The term is passed on as it came, with no trimming or length check here, so an empty term
    // reaches the search as well.
    return _CustomerMovementReportService::searchCustomersForMovementReport(std::move(term));
}

QCoro::Task<CustomerMovementReportData> ReportsService::getCustomerMovementReport(QString customerId, std::optional<QDateTime> start,
                                                                                  std::optional<QDateTime> end)
{
    // The two ends are independent: with only a start the service gets (customerId, start,
    // nullopt). An end before the start is not caught here.
    return _CustomerMovementReportService::getCustomerMovementReport(std::move(customerId), start, end);
}

QCoro::Task<QList<GeneralEmployeeReportModel>> ReportsService::getGeneralEmployeeReports(Dates from, Dates to)
{
    return _GeneralEmployeeReportService::getGeneralEmployeeReports(from, to);
}

QCoro::Task<QList<EmployeeMonthlyPoint>> ReportsService::getEmployeeMonthlyTrend(QString employeeId, Dates from, Dates to,
                                                                                 QString userId)
{
    // Both ids are QString and stand at opposite ends of the list, the employee first and the user
    // last; swapping them would still compile.
    return _GeneralEmployeeReportService::getEmployeeMonthlyTrend(std::move(employeeId), from, to, std::move(userId));
}

QCoro::Task<SupplierSellThroughData> ReportsService::getSupplierSellThrough(Dates from, QString supplierId, Dates to,
                                                                          SupplierSellThroughFirstRows firstRows)
{
    // The id goes into a by-value parameter of getReport, so the report does not depend on this
    // function's own argument, which is gone once the task has been returned. firstRows may be
    // null, which asks for no early rows.
    return _SupplierSellThroughReportService::getReport(from, std::move(supplierId), to, std::move(firstRows));
}

// Profitability and expenses.
QCoro::Task<ProfitBreakdownData> ReportsService::getProfitBundle(Dates from, Dates to, std::optional<ProfitGrain> grain,
                                                                 ProfitBundleParts parts)
{
    // The order changes here: the service takes the grain between the two dates. With the defaults
    // from the header, getProfitBundle(from, to) becomes (from, nullopt, to, whole).
    return _ProfitabilityReportService::getProfitBundle(from, grain, to, parts);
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

// General supplier and customer reports, and the party statements.

QCoro::Task<QList<SupplierPurchasePointModel>> ReportsService::getSupplierPurchasePoints(QDate from, QDate to)
{
    // The service uses a shorter name, getPurchasePoints; getSupplierRangeSummary likewise becomes
    // getRangeSummary. A search for the public name therefore ends at this class.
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
    // Id and name are both text, and start and end are both optional dates, so a swap within
    // either pair compiles and shows only in the finished statement. The same holds for
    // getCustomerStatement.
    return _GeneralSupplierReportService::getSupplierStatement(std::move(supplierId), std::move(supplierName), start, end,
                                                               detailed);
}

QCoro::Task<QList<CustomerSalesPointModel>> ReportsService::getCustomerSalesPoints(QDate from, QDate to)
{
    return _GeneralCustomerReportService::getCustomerSalesPoints(from, to);
}

QCoro::Task<std::optional<QString>> ReportsService::getGuestCustomerId()
{
    // An empty optional comes back unchanged. No substitute id is made up here, so the caller has
    // to test the result before using it.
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
    // The employee id and the user id stand side by side here, while getEmployeeMonthlyTrend has
    // the dates between them, so an argument list cannot be copied from one call to the other.
    return _AccountStatementService::getStatement(std::move(employeeId), std::move(userId), start, end);
}

// Stock reports: current items.
QCoro::Task<QList<CurrentItemReportModel>> ReportsService::getCurrentItems()
{
    return _CurrentItemReportService::getCurrentItems();
}

// Stock reports: item movements, their ledger and the document distribution.
QCoro::Task<QList<ItemMovementReportModel>> ReportsService::getItemMovements(When from, When to)
{
    // A missing bound stays nullopt and is not replaced by a date here; what an open end covers is
    // decided in the service.
    return _ItemMovementReportService::getItemMovements(from, to);
}

QCoro::Task<QList<ItemMovementSummaryModel>> ReportsService::getItemMovementSummary(When from, When to)
{
    return _ItemMovementReportService::getItemMovementSummary(from, to);
}

QCoro::Task<ItemMovementHeadline> ReportsService::getItemMovementHeadline(When from, When to)
{
    return _ItemMovementReportService::getItemMovementHeadline(from, to);
}

QCoro::Task<QList<ItemMovementCardModel>> ReportsService::getItemMovementCards()
{
    return _ItemMovementReportService::getItemMovementCards();
}

QCoro::Task<QList<ItemMovementTransactionDetailModel>> ReportsService::getItemMovementTransactionsPage(
    QString productId, QString organizationId, QString kind, int limit, int offset)
{
    // limit and offset are neighbouring plain ints and pass unchecked, so a negative or swapped
    // value reaches the service as it is.
    return _ItemMovementReportService::getItemMovementTransactionsPage(std::move(productId), std::move(organizationId),
                                                                       std::move(kind), limit, offset);
}

QCoro::Task<std::optional<CurrentItemReportModel>> ReportsService::getItemMovementProductDetail(QString productId,
                                                                                               QString organizationId)
{
    return _ItemMovementReportService::getItemMovementProductDetail(std::move(productId), std::move(organizationId));
}

QCoro::Task<QMap<QString, double>> ReportsService::getTransactionTypeDistribution()
{
    // This call goes to a service of its own, although it is grouped with the item movements. No
    // include above bears that service's name, so its declaration arrives through another header;
    // check this line before removing an include that seems unneeded.
    return _TransactionDistributionReportService::getTransactionTypeDistribution();
}

// Stock reports: reorder points.
QCoro::Task<QList<ReorderPointReportModel>> ReportsService::getReorderPointItems()
{
    return _ReorderPointReportService::getReorderPointItems();
}

QCoro::Task<QMap<QString, int>> ReportsService::getReorderStatistics()
{
    return _ReorderPointReportService::getReorderStatistics();
}

// Stock reports: expired and near-expiry items.
QCoro::Task<QList<ExpiredItemReportModel>> ReportsService::getExpiredAndNearExpiryItems(When from, ExpiryStatusFilter status,
                                                                                       When to)
{
    return _ExpiredItemsReportService::getExpiredAndNearExpiryItems(from, status, to);
}

QCoro::Task<QList<ExpiredItemsChartPointModel>> ReportsService::getExpiredItemsMonthlyChart(When from,
                                                                                           ExpiryStatusFilter status, When to)
{
    return _ExpiredItemsReportService::getExpiredItemsMonthlyChart(from, status, to);
}

QCoro::Task<ExpiredItemsReportData> ReportsService::getExpiredItemsReport(When from, ExpiryStatusFilter status, When to)
{
    // Prefer this when both the rows and the chart are needed: the two functions above are
    // separate calls, and a change stored between them could make the table and the chart
    // disagree.
    return _ExpiredItemsReportService::getExpiredItemsReport(from, status, to);
}

// Stock reports: slow-moving items.
QCoro::Task<StagnantItemsReportData> ReportsService::getStagnantItemsReport(When from, When to, std::optional<int> maxDays)
{
    // The day limit moves between the two dates here; a date-time and an int do not convert into
    // each other, so the public order could not be passed on. No limit and a limit of 0 stay
    // distinct, as nullopt and 0.
    return _StagnantItemsReportService::getReport(from, maxDays, to);
}

QCoro::Task<QList<StagnantItemRowModel>> ReportsService::getStagnantItemsFirstRows(int count)
{
    // The count is handed on without a range check, so zero or a negative number is left to the
    // service.
    return _StagnantItemsReportService::getFirstRows(count);
}

// Stock reports: stocktakings.
QCoro::Task<QList<InventoryReportCardModel>> ReportsService::getInventoryReportCards()
{
    return _InventoryReportService::getInventoryReportCards();
}

QCoro::Task<InventoryReportSummaryModel> ReportsService::getInventoryReportSummary()
{
    return _InventoryReportService::getInventoryReportSummary();
}

QCoro::Task<QList<InventoryReportProductModel>> ReportsService::getInventoryReportProducts(QString stocktakingId)
{
    return _InventoryReportService::getInventoryReportProducts(std::move(stocktakingId));
}

QCoro::Task<SalesByHourReportData> ReportsService::getSalesByHourReport(Dates from, Dates to)
{
    return _SalesByHourReportService::getReport(from, to);
}

QCoro::Task<TopSellingItemsReportData> ReportsService::getTopSellingItemsReport(Dates from, Dates to)
{
    // getReport is a coroutine, and a QCoro task starts running when it is called, so the read of
    // the totals begins before the caller awaits the result.
    return _TopSellingItemsReportService::getReport(from, to);
}

#include "services/reports_service.h"

#include "services/reports/current_item_report_service.h"
#include "services/reports/dashboard_reports_service.h"
#include "services/reports/expired_items_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports/reorder_point_report_service.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports/stagnant_items_report_service.h"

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

// Stock reports: current items.
QCoro::Task<QList<CurrentItemReportModel>> ReportsService::getCurrentItems()
{
    return _CurrentItemReportService::getCurrentItems();
}

// Stock reports: item movements, their ledger and the document distribution.
QCoro::Task<QList<ItemMovementReportModel>> ReportsService::getItemMovements(When from, When to)
{
    return _ItemMovementReportService::getItemMovements(from, to);
}

QCoro::Task<QList<ItemMovementSummaryModel>> ReportsService::getItemMovementSummary(When from, When to)
{
    return _ItemMovementReportService::getItemMovementSummary(from, to);
}

QCoro::Task<QList<ItemMovementCardModel>> ReportsService::getItemMovementCards()
{
    return _ItemMovementReportService::getItemMovementCards();
}

QCoro::Task<QList<ItemMovementTransactionDetailModel>> ReportsService::getItemMovementTransactionsPage(
    QString productId, QString organizationId, QString kind, int limit, int offset)
{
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

// Stock reports: slow-moving items.
QCoro::Task<StagnantItemsReportData> ReportsService::getStagnantItemsReport(When from, When to, std::optional<int> maxDays)
{
    return _StagnantItemsReportService::getReport(from, maxDays, to);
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

/*
 * Joins two kinds of report functions under one class name: those taken over from three privately
 * inherited services by using declarations, and static ones whose bodies pass the call on to
 * further services. The functions declared here return QCoro tasks, so their results are there
 * only after an await. Periods come in three forms, optional days, optional date-times and
 * required days, and the parameter type tells whether a bound may be left out. Default arguments
 * stand only in this header, so callers must be recompiled for a changed default to take effect.
 */
#pragma once

#include "models/reports/account_statement_model.h"
#include "models/reports/current_item_report_model.h"
#include "models/reports/customer_movement_report_model.h"
#include "models/reports/expense_report_data_model.h"
#include "models/reports/expired_items_report_models.h"
#include "models/reports/general_customer_report_models.h"
#include "models/reports/general_employee_report_model.h"
#include "models/reports/general_supplier_report_models.h"
#include "models/reports/inventory_report_models.h"
#include "models/reports/item_movement_report_models.h"
#include "models/reports/item_without_cost_row_model.h"
#include "models/reports/party_statement_data.h"
#include "models/reports/per_item_profit_report_data.h"
#include "models/reports/profit_breakdown_data.h"
#include "models/reports/profit_grain.h"
#include "models/reports/reorder_point_report_model.h"
#include "models/reports/sales_discount_report_data_model.h"
#include "models/reports/sales_movement_report_data_model.h"
#include "models/reports/sales_return_report_data_model.h"
#include "models/reports/sales_by_hour_report_model.h"
#include "models/reports/top_selling_items_report_models.h"
#include "models/reports/stagnant_items_report_data.h"
#include "models/reports/supplier_purchase_report_model.h"
#include "models/reports/supplier_sell_through_model.h"
#include "services/reports/dashboard_reports_service.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports/supplier_purchase_report_service.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <optional>

class QObject;
namespace syncdb {
class Watch;
}

// The one entry of the report controllers into the report data: each operation forwards unchanged to
// the report's own data service under services/reports/.
class ReportsService : private _DashboardReportsService, private _SalesReportsService, private _SupplierPurchaseReportService {
public:
    // With no instance possible, the private bases hold no state for this class and merely lend
    // their names to the using declarations below. A function republished that way has to be
    // static to be callable. A base function that is not listed stays out of reach through
    // ReportsService, so a new one needs its own using line, which then brings in the overloads of
    // that name together.
    ReportsService() = delete;
    using Dates = std::optional<QDate>;
    using Tokens = std::optional<QStringList>;

    // The report hub's figures: _DashboardReportsService's own.
    using _DashboardReportsService::getSuppliersCount;
    using _DashboardReportsService::getCustomersCount;
    using _DashboardReportsService::getEmployeesCount;
    using _DashboardReportsService::getProductsCount;
    using _DashboardReportsService::getCashBox;
    using _DashboardReportsService::watchCashBox;
    using _DashboardReportsService::watchFigures;
    using _DashboardReportsService::getTotalExpenses;

    // Sales movement, returns and discounts, with the movement in the three reads a screen shows as
    // each comes: _SalesReportsService's own.
    using _SalesReportsService::getSalesMovementReport;
    using _SalesReportsService::getSalesMovementFirstRows;
    using _SalesReportsService::getSalesMovementFigures;
    using _SalesReportsService::getSalesMovementInvoices;
    using _SalesReportsService::getSalesReturnReport;
    using _SalesReportsService::getSalesDiscountReport;

    // Sales by hour and top selling items.
    static QCoro::Task<SalesByHourReportData> getSalesByHourReport(Dates from, Dates to);
    // Neither date has a default, so a caller who wants no bound writes std::nullopt for it.
    static QCoro::Task<TopSellingItemsReportData> getTopSellingItemsReport(Dates from, Dates to);

    // Supplier purchases (_SupplierPurchaseReportService's own), customer movement, employees and
    // supplier sell-through.
    using _SupplierPurchaseReportService::getSupplierPurchaseChartPoints;
    using _SupplierPurchaseReportService::getSupplierPurchaseRows;
    using _SupplierPurchaseReportService::getSupplierPurchaseSearchOptions;
    using _SupplierPurchaseReportService::getSupplierPurchaseSummary;
    // Returns search models, not report rows: a caller picks a customer from them and then asks
    // getCustomerMovementReport for that id.
    static QCoro::Task<QList<CustomerMovementSearchModel>> searchCustomersForMovementReport(QString term);
    // Takes date-times, unlike the day-based reports around it, so the caller chooses the time of
    // day of both ends. A last day given as its midnight would name the start of that day, not its
    // end.
    static QCoro::Task<CustomerMovementReportData> getCustomerMovementReport(QString customerId,
                                                                            std::optional<QDateTime> start = std::nullopt,
                                                                            std::optional<QDateTime> end = std::nullopt);
    // Called without arguments, it asks for both ends open, that is (nullopt, nullopt).
    static QCoro::Task<QList<GeneralEmployeeReportModel>> getGeneralEmployeeReports(Dates from = std::nullopt, Dates to = std::nullopt);
    // The user id comes last, after the dates, and has no default, so it has to be given even when
    // both dates are nullopt.
    static QCoro::Task<QList<EmployeeMonthlyPoint>> getEmployeeMonthlyTrend(QString employeeId, Dates from, Dates to, QString userId);
    // firstRows is the only argument that can be left out; nullptr means that just the finished
    // report is delivered, through the task.
    static QCoro::Task<SupplierSellThroughData> getSupplierSellThrough(Dates from, QString supplierId, Dates to,
                                                                      SupplierSellThroughFirstRows firstRows = nullptr);

    // Profitability: the profit bundle, the products sold without a cost, the per-item report; and
    // the expenses report.
    static QCoro::Task<ProfitBreakdownData> getProfitBundle(Dates from, Dates to, std::optional<ProfitGrain> grain = std::nullopt,
                                                            ProfitBundleParts parts = ProfitBundleParts::whole);
    static QCoro::Task<QList<ItemWithoutCostRowModel>> getItemsWithoutCost(Dates from, Dates to);
    // Its service also supplies the totals behind getTopSellingItemsReport, so a change to how
    // those are read affects both reports.
    static QCoro::Task<PerItemProfitReportData> getPerItemProfitabilityReport(Dates from, Dates to);
    static QCoro::Task<ExpenseReportDataModel> getExpensesReportData(Dates from, Dates to);

    // General supplier and customer reports, and the party statements (no dates: all time).
    static QCoro::Task<QList<SupplierPurchasePointModel>> getSupplierPurchasePoints(QDate from, QDate to);
    // The bounds are plain QDate values and cannot be omitted. A default-constructed QDate is an
    // invalid date, not an open end, so callers have to pass real days.
    static QCoro::Task<GeneralSupplierSummaryModel> getSupplierRangeSummary(QDate from, QDate to);
    static QCoro::Task<QList<SupplierListItemModel>> getAllSuppliersWithTotals(QDate from, QDate to);
    // detailed is a bare bool without a default, so each call has to choose the form of the
    // statement. The name is passed in beside the id, so the caller must already know it.
    static QCoro::Task<SupplierStatementData> getSupplierStatement(QString supplierId, QString supplierName, Dates start,
                                                                   Dates end, bool detailed);
    static QCoro::Task<QList<CustomerSalesPointModel>> getCustomerSalesPoints(QDate from, QDate to);
    // nullopt is a regular result that differs from an empty string, so test the optional and not
    // the text.
    static QCoro::Task<std::optional<QString>> getGuestCustomerId();
    // Takes no period, while the supplier list getAllSuppliersWithTotals requires one; the two
    // lists are not directly comparable for a chosen range.
    static QCoro::Task<QList<GeneralCustomerReportModel>> getGeneralCustomerReports();
    static QCoro::Task<CustomerStatementData> getCustomerStatement(QString customerId, QString customerName, Dates start,
                                                                   Dates end, bool detailed);
    static QCoro::Task<AccountStatementData> getAccountStatement(QString employeeId, QString userId, Dates start, Dates end);
    // Stock reports: current items.
    static QCoro::Task<QList<CurrentItemReportModel>> getCurrentItems();

    // Stock reports: item movements, their ledger and the document distribution.
    using When = std::optional<QDateTime>;
    // An optional QDate does not convert implicitly to When, so a caller that holds days has to
    // turn them into date-times first.
    static QCoro::Task<QList<ItemMovementReportModel>> getItemMovements(When from, When to);
    static QCoro::Task<QList<ItemMovementSummaryModel>> getItemMovementSummary(When from, When to);
    static QCoro::Task<ItemMovementHeadline> getItemMovementHeadline(When from, When to);
    static QCoro::Task<QList<ItemMovementCardModel>> getItemMovementCards();
    // The three leading arguments are all text, so the compiler does not notice a product id and
    // an organization id in the wrong order.
    static QCoro::Task<QList<ItemMovementTransactionDetailModel>> getItemMovementTransactionsPage(
        QString productId, QString organizationId, QString kind, int limit, int offset);
    // Returns the same model as getCurrentItems, but for one product, and nullopt has to be
    // handled before the model is read.
    static QCoro::Task<std::optional<CurrentItemReportModel>> getItemMovementProductDetail(QString productId,
                                                                                          QString organizationId);
    // A QMap runs in key order, so entries do not come sorted by their share. value() gives 0.0
    // for a type that is absent; contains() tells that apart from a stored zero.
    static QCoro::Task<QMap<QString, double>> getTransactionTypeDistribution();

    // Stock reports: reorder points.
    static QCoro::Task<QList<ReorderPointReportModel>> getReorderPointItems();
    // Read with value(), a missing key yields 0, while operator[] on a non-const map would insert
    // it.
    static QCoro::Task<QMap<QString, int>> getReorderStatistics();

    // Stock reports: expired and near-expiry items.
    static QCoro::Task<QList<ExpiredItemReportModel>> getExpiredAndNearExpiryItems(When from, ExpiryStatusFilter status,
                                                                                  When to);
    static QCoro::Task<QList<ExpiredItemsChartPointModel>> getExpiredItemsMonthlyChart(When from, ExpiryStatusFilter status,
                                                                                      When to);
    // Both from one read.
    static QCoro::Task<ExpiredItemsReportData> getExpiredItemsReport(When from, ExpiryStatusFilter status, When to);

    // Stock reports: slow-moving items.
    static QCoro::Task<StagnantItemsReportData> getStagnantItemsReport(When from, When to, std::optional<int> maxDays);
    // Takes neither period nor day limit, so its rows cannot reflect those of a
    // getStagnantItemsReport call that sets them.
    static QCoro::Task<QList<StagnantItemRowModel>> getStagnantItemsFirstRows(int count);

    // Stock reports: stocktakings.
    static QCoro::Task<QList<InventoryReportCardModel>> getInventoryReportCards();
    static QCoro::Task<InventoryReportSummaryModel> getInventoryReportSummary();
    // Needs the id of one stocktaking, whereas the cards and the summary above take no argument
    // and so cannot be narrowed to one.
    static QCoro::Task<QList<InventoryReportProductModel>> getInventoryReportProducts(QString stocktakingId);
};

#pragma once

#include "models/reports/current_item_report_model.h"
#include "models/reports/expired_items_report_models.h"
#include "models/reports/inventory_report_models.h"
#include "models/reports/item_movement_report_models.h"
#include "models/reports/reorder_point_report_model.h"
#include "models/reports/sales_discount_report_data_model.h"
#include "models/reports/stagnant_items_report_data.h"
#include "models/reports/sales_movement_report_data_model.h"
#include "models/reports/sales_return_report_data_model.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <optional>

// The one entry of the report controllers into the report data: each operation forwards unchanged to
// the report's own data service under services/reports/.
class ReportsService {
public:
    ReportsService() = delete;
    using Dates = std::optional<QDate>;
    using Tokens = std::optional<QStringList>;

    // The report hub's figures.
    static QCoro::Task<int> getSuppliersCount();
    static QCoro::Task<int> getCustomersCount();
    static QCoro::Task<int> getEmployeesCount();
    static QCoro::Task<int> getProductsCount();
    static QCoro::Task<double> getCashBox();
    static QCoro::Task<double> getTotalExpenses();

    // Sales movement, returns and discounts.
    static QCoro::Task<SalesMovementReportDataModel> getSalesMovementReport(Dates from, Dates to, Tokens paymentMethods,
                                                                            bool withLines = true);
    static QCoro::Task<SalesReturnReportDataModel> getSalesReturnReport(Dates from, Dates to, Tokens paymentMethods);
    static QCoro::Task<SalesDiscountReportDataModel> getSalesDiscountReport(Dates from, Dates to, Tokens paymentMethods);

    // Stock reports: current items.
    static QCoro::Task<QList<CurrentItemReportModel>> getCurrentItems();

    // Stock reports: item movements, their ledger and the document distribution.
    using When = std::optional<QDateTime>;
    static QCoro::Task<QList<ItemMovementReportModel>> getItemMovements(When from, When to);
    static QCoro::Task<QList<ItemMovementSummaryModel>> getItemMovementSummary(When from, When to);
    static QCoro::Task<QList<ItemMovementCardModel>> getItemMovementCards();
    static QCoro::Task<QList<ItemMovementTransactionDetailModel>> getItemMovementTransactionsPage(
        QString productId, QString organizationId, QString kind, int limit, int offset);
    static QCoro::Task<std::optional<CurrentItemReportModel>> getItemMovementProductDetail(QString productId,
                                                                                          QString organizationId);
    static QCoro::Task<QMap<QString, double>> getTransactionTypeDistribution();

    // Stock reports: reorder points.
    static QCoro::Task<QList<ReorderPointReportModel>> getReorderPointItems();
    static QCoro::Task<QMap<QString, int>> getReorderStatistics();

    // Stock reports: expired and near-expiry items.
    static QCoro::Task<QList<ExpiredItemReportModel>> getExpiredAndNearExpiryItems(When from, ExpiryStatusFilter status,
                                                                                  When to);
    static QCoro::Task<QList<ExpiredItemsChartPointModel>> getExpiredItemsMonthlyChart(When from, ExpiryStatusFilter status,
                                                                                      When to);

    // Stock reports: slow-moving items.
    static QCoro::Task<StagnantItemsReportData> getStagnantItemsReport(When from, When to, std::optional<int> maxDays);

    // Stock reports: stocktakings.
    static QCoro::Task<QList<InventoryReportCardModel>> getInventoryReportCards();
    static QCoro::Task<InventoryReportSummaryModel> getInventoryReportSummary();
    static QCoro::Task<QList<InventoryReportProductModel>> getInventoryReportProducts(QString stocktakingId);
};

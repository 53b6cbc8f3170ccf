#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One organization product sold or returned in a period: quantities, net revenue, the stamped cost
// and gross profit, and its share of the invoice discounts.
struct PerItemProfitRowModel {
    QString opId;
    QString productName;
    QString barCode;
    double netQty = 0;
    double soldQty = 0;
    double returnedQty = 0;
    double netRevenue = 0;
    double returnedValue = 0;
    double netCost = 0;
    double grossProfit = 0;
    double allocatedDiscount = 0;
    int invoiceCount = 0;
    int linesWithoutCost = 0;

    // Profit after discount over the revenue of the lines that have a cost, in percent, signed; none
    // without such revenue. The lines without a cost are in neither.
    std::optional<double> profitMargin() const;
    double costedRevenue() const { return netRevenue - revenueOutsideProfit(); }
    // The revenue of the row's sale lines without a cost, which its gross profit leaves out: the
    // revenue less this less the cost is the gross profit.
    double revenueOutsideProfit() const { return netRevenue - netCost - grossProfit; }
    static PerItemProfitRowModel fromMap(const QVariantMap &map);
    bool operator==(const PerItemProfitRowModel &) const = default;
};

struct PerItemProfitSummaryModel {
    double totalRevenue = 0;
    double totalCost = 0;
    double totalProfit = 0;
    int itemsWithoutCost = 0;
    int linesWithoutCost = 0;
    double revenueWithoutCost = 0;
    // What lies between the revenue less the cost and the profit: the invoice discounts spread over
    // the rows, and the revenue of the sale lines without a cost, which no profit counts.
    double totalDiscount = 0;
    double revenueOutsideProfit = 0;

    // The revenue of the lines that have a cost: what the total margin is taken over.
    double costedRevenue() const { return totalRevenue - revenueOutsideProfit; }
    static PerItemProfitSummaryModel fromRows(const QList<PerItemProfitRowModel> &rows);
    bool operator==(const PerItemProfitSummaryModel &) const = default;
};

struct PerItemProfitReportData {
    PerItemProfitSummaryModel summary;
    QList<PerItemProfitRowModel> rows;
};

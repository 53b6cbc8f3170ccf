#pragma once

#include "core/utils/top_selling_items_sort.h"
#include "models/reports/per_item_profit_report_data.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One product of the top selling items report, named after the per-product statement's columns.
struct TopSellingItemRowModel {
    QString productName;
    QString barCode;
    double netQty = 0;      // sold less returned
    double soldQty = 0;
    double returnedQty = 0;
    double netRevenue = 0;  // line totals of sales less those of returns
    double allocatedDiscount = 0;
    int invoiceCount = 0;   // sale invoices with the product

    // What sorting, totals and the screen use: net revenue less the share of invoice discounts.
    double netSales() const { return netRevenue - allocatedDiscount; }

    static TopSellingItemRowModel fromMap(const QVariantMap &row);
    static TopSellingItemRowModel fromPerItemRow(const PerItemProfitRowModel &row);
    // The name, net quantity and net sales the orders of the report compare.
    static const TopSellingSortKeys<TopSellingItemRowModel> &sortKeys();
    bool operator==(const TopSellingItemRowModel &) const = default;
};

struct TopSellingItemsSummaryModel {
    int itemsCount = 0;
    double totalNetQty = 0;
    double totalNetSales = 0;

    static TopSellingItemsSummaryModel fromRows(const QList<TopSellingItemRowModel> &rows);
    bool operator==(const TopSellingItemsSummaryModel &) const = default;
};

struct TopSellingItemsReportData {
    TopSellingItemsSummaryModel summary;
    QList<TopSellingItemRowModel> rows;
};

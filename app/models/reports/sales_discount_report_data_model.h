#pragma once

#include "models/reports/sales_movement_report_data_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One discounted sale of the sales discount report.
struct SalesDiscountRowModel {
    QString invoiceNumber;
    QString invoiceNo;     // the pharmacy's running number of the order (RecordNumbers); empty when unknown
    QString itemName;
    QString employeeName;
    QString customerName;
    std::optional<QDateTime> invoiceDate;
    QString invoiceDateKey;
    double invoiceValue = 0;
    QString paymentMethod; // a buckets token
    double discountPercentage = 0; // of the total after the discount
    double discountValue = 0;
    QString notes;

    static SalesDiscountRowModel fromMap(const QVariantMap &row);
    // Its local time read through the days' offsets of `times` (the same moment as fromMap's).
    static SalesDiscountRowModel fromGridRow(const GridRow &row, LocalDateTimes &times);
    bool operator==(const SalesDiscountRowModel &) const = default;
};

struct SalesDiscountSummaryModel {
    double totalDiscountValue = 0;
    // The mean of the discounted sales' discount percentages (0 without a discounted sale).
    double averageDiscountPercentage = 0;
    double highestDiscount = 0;
    QString topDiscountEmployeeName = QStringLiteral("-");

    static SalesDiscountSummaryModel fromMap(const QVariantMap &row);
    bool operator==(const SalesDiscountSummaryModel &) const = default;
};

struct SalesDiscountReportDataModel {
    SalesDiscountSummaryModel summary;
    QList<SalesDiscountRowModel> rows;
    QList<SalesChartPointModel> employeeDiscounts;
};

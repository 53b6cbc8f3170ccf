#pragma once

#include "models/reports/sales_movement_report_data_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One return invoice of the sales return report.
struct SalesReturnRowModel {
    QString invoiceNumber;
    QString invoiceNo;     // the pharmacy's running number of the order (RecordNumbers); empty when unknown
    QString itemName;
    QString employeeName;
    QString customerName;
    std::optional<QDateTime> returnDate;
    QString returnDateKey;
    double returnQuantity = 0;
    double returnValue = 0;
    QString returnReason;
    QString returnMethod; // a buckets token
    QString returnStatement; // the order's status

    static SalesReturnRowModel fromMap(const QVariantMap &row);
    bool operator==(const SalesReturnRowModel &) const = default;
};

struct SalesReturnSummaryModel {
    double totalReturnValue = 0;
    double returnedItemsCount = 0; // a sum of quantities
    int returningCustomersCount = 0;
    int returnedSalesInvoicesCount = 0;

    static SalesReturnSummaryModel fromMap(const QVariantMap &row);
    bool operator==(const SalesReturnSummaryModel &) const = default;
};

struct SalesReturnReportDataModel {
    SalesReturnSummaryModel summary;
    QList<SalesReturnRowModel> rows;
    QList<SalesChartPointModel> mostReturnedItems;
    QList<SalesChartPointModel> employeeReturns;
};

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

struct GridRow;
class LocalDateTimes;

// A customer offered by the movement report's search.
struct CustomerMovementSearchModel {
    QString customerId;
    QString customerName;
    QString nickname;
    QString idNumber;

    // The trimmed name, else the trimmed nickname, else the id.
    QString displayName() const;
    // The first character of the display name in upper case; "C" when there is none.
    QString avatarLetter() const;

    static CustomerMovementSearchModel fromMap(const QVariantMap &row);
    bool operator==(const CustomerMovementSearchModel &) const = default;
};

// One order of the customer, with the customer's all-time account figures on every line.
struct CustomerMovementOrderModel {
    QString invoiceNumber;
    QString invoiceNo; // the order's running number (RecordNumbers); empty when unknown
    QString itemName;
    QString customerName;
    QString employeeName;
    std::optional<QDateTime> orderDate;
    double quantity = 0;
    double invoiceValue = 0;
    double discount = 0;
    double payments = 0;
    double balance = 0;
    double totalInvoice = 0;
    double totalAccountStatement = 0;

    static CustomerMovementOrderModel fromMap(const QVariantMap &row);
    // The same reader over a row of a grid read, the order dates read through `times` (a calendar
    // day's offset from UTC worked out once for all the rows).
    static CustomerMovementOrderModel fromGridRow(const GridRow &row, LocalDateTimes &times);
    bool operator==(const CustomerMovementOrderModel &) const = default;
};

// One day of the chart: the discounts and totals of the customer's real orders.
struct CustomerMovementChartPointModel {
    QDateTime bucketDate; // the epoch in local time when the row has no readable date
    double discountTotal = 0;
    double expenseTotal = 0;

    static CustomerMovementChartPointModel fromMap(const QVariantMap &row);
    bool operator==(const CustomerMovementChartPointModel &) const = default;
};

// The customer's account over every transaction, whatever the dates chosen.
struct CustomerMovementSummaryModel {
    qint64 operationsCount = 0;
    double totalPayments = 0;
    double totalPurchases = 0;
    double currentBalance = 0;

    static const CustomerMovementSummaryModel empty;
    static CustomerMovementSummaryModel fromMap(const QVariantMap &row);
    bool operator==(const CustomerMovementSummaryModel &) const = default;
};

struct CustomerMovementReportData {
    CustomerMovementSummaryModel summary;
    QList<CustomerMovementOrderModel> orders;               // newest first
    QList<CustomerMovementChartPointModel> chartPoints;     // oldest day first
};

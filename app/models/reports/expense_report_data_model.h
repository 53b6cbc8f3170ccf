#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

struct GridRow;
class LocalDateTimes;

// One expense of the expenses report, with its total spread over its accrual window.
struct ExpenseReportRowModel {
    QString expenseId;
    QString expenseNumber; // the pharmacy's running number of the expense (RecordNumbers); empty when unknown
    QString expenseName;
    QString expenseType; // "daily", "weekly", "monthly", "yearly", "custom", or "-"
    QString attachment;
    QString description;
    double totalAmount = 0;
    std::optional<QDateTime> createdAt;
    double dailyAmount = 0;
    // The days the total is spread over (its accrual window), both included; none without a start.
    std::optional<QDate> windowStart;
    std::optional<QDate> windowEnd;

    static ExpenseReportRowModel fromMap(const QVariantMap &map);
    // The same reader over a row of a grid read, the recording time read through `times` (a calendar
    // day's offset from UTC worked out once for all the rows).
    static ExpenseReportRowModel fromGridRow(const GridRow &row, LocalDateTimes &times);
    bool operator==(const ExpenseReportRowModel &) const = default;
};

struct ExpenseReportSummaryModel {
    int registeredExpensesCount = 0;
    double totalAmountSpent = 0;
    double totalDailyAmount = 0;

    static ExpenseReportSummaryModel fromMap(const QVariantMap &map, double totalDailyAmount);
    bool operator==(const ExpenseReportSummaryModel &) const = default;
};

struct ExpenseMonthlyPointModel {
    QString ym; // "yyyy-MM"; empty when missing
    double totalAmount = 0;

    static ExpenseMonthlyPointModel fromMap(const QVariantMap &map);
    bool operator==(const ExpenseMonthlyPointModel &) const = default;
};

struct ExpenseByNamePointModel {
    QString expenseName;
    double totalAmount = 0;
    double sharePercent = 0;
    bool operator==(const ExpenseByNamePointModel &) const = default;
};

struct ExpenseReportDataModel {
    ExpenseReportSummaryModel summary;
    QList<ExpenseMonthlyPointModel> monthlyPoints;
    QList<ExpenseByNamePointModel> byNamePoints;
    QList<ExpenseReportRowModel> rows;
};

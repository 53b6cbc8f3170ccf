#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One expense as recorded.
struct Expense {
    std::optional<QString> id;
    QString organizationId;
    QString userId;
    QString name;
    double total = 0;
    QString type;
    std::optional<double> dailyAmount;
    std::optional<QString> description;
    std::optional<QString> image;
    std::optional<QDateTime> fromDate;
    std::optional<QDateTime> toDate;
    std::optional<QDateTime> dueDate;
    std::optional<QString> walletId;
    std::optional<QDateTime> postedAt;
    std::optional<QString> systemKey;
    QDateTime createdAt;

    int accrualWindowDays() const;
    double accrualDailyAmount() const;
    // The calendar days its total is spread over, both ends included.
    std::pair<QDate, QDate> accrualDays() const;
    // The first day of each month the spread counts in, in order.
    QList<QDate> accrualMonths() const;
};

// An expense with the name of the user who recorded it, read from a row.
struct ExpenseModel : Expense {
    std::optional<QString> userName;

    // Throws std::invalid_argument for a malformed row.
    static ExpenseModel fromMap(const QVariantMap &row);
};

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The daily amount of an expense: the total divided by the days of its accrual window ("daily": one
// day; "weekly": 7; "monthly": the days of the start date's month; "yearly": the days of its year;
// any other type: the days from start to end, both included, or one day without an end).
double expenseDailyAmount(const QDateTime &startDate, const std::optional<QDateTime> &endDate, const QString &type,
                          double total);

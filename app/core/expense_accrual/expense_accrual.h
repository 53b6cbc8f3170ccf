#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The accrual span of one expense: whole calendar days (UTC midnights), both ends included.
class ExpenseAccrualWindow {
public:
    ExpenseAccrualWindow(QDateTime start, QDateTime end) : start(std::move(start)), end(std::move(end)) {}
    QDateTime start;
    QDateTime end;
    int days() const;
};

// The UTC midnight of the date-time's own calendar day (a local date-time gives its local day).
QDateTime expenseDateOnly(const QDateTime &value);
ExpenseAccrualWindow expenseAccrualWindow(const QDateTime &start, const std::optional<QDateTime> &end, const QString &type);
int expenseWindowDays(const QDateTime &start, const std::optional<QDateTime> &end, const QString &type);
double expenseDailyAmount(const QDateTime &start, const std::optional<QDateTime> &end, const QString &type, double amount);
// The same from the calendar days alone (the window reads nothing else of a date-time), for lists
// of thousands of expenses: a local date-time asks the system's time zone rules each time one is made.
ExpenseAccrualWindow expenseAccrualWindowOfDays(const QDate &startDay, const std::optional<QDate> &endDay, const QString &type);
double expenseDailyAmountOfDays(const QDate &startDay, const std::optional<QDate> &endDay, const QString &type, double amount);
std::optional<QDateTime> expenseAccrualStart(const std::optional<QDateTime> &due, const std::optional<QDateTime> &start,
                                             const QString &type);
double expenseRecognisedInPeriod(const QDateTime &start, const std::optional<QDateTime> &periodStart,
                                 const std::optional<QDateTime> &periodEnd, const std::optional<QDateTime> &end,
                                 const QString &type, double amount);
// Rows carry total, type, from_date, to_date and created_at.
// The window proRatedExpenseTotal spreads the row over; none for a row it leaves out (no total, no
// day to start from).
std::optional<ExpenseAccrualWindow> expenseRowWindow(const QVariantMap &row);
double proRatedExpenseTotal(const QList<QVariantMap> &rows, const std::optional<QDateTime> &periodStart,
                            const std::optional<QDateTime> &periodEnd);
// The same rows' expenses recognised on each day from first to last, both included (index 0 is
// first): each expense's daily part on every day of its window among them, so that the days of any
// stretch sum to proRatedExpenseTotal over it. Empty when first is after last.
QList<double> proRatedExpenseByDay(const QList<QVariantMap> &rows, const QDate &first, const QDate &last);

// A stored date-time value: a date-time unchanged, a text parsed as ISO-8601 (a zoned text stays UTC,
// one without a zone is local time); absent when missing or unparsable.
std::optional<QDateTime> _parseDate(const QVariant &value);
// The calendar day of that date-time (the day as written, the UTC day of a zoned text), made without it.
std::optional<QDate> _parseDay(const QVariant &value);

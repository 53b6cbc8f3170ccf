/*
 * Picks a divisor of at least one day from the trimmed, lower-cased type, so the division never
 * meets zero.
 */
#include "services/money/expense_accrual.h"

#include <algorithm>

double expenseDailyAmount(const QDateTime &startDate, const std::optional<QDateTime> &endDate, const QString &type,
                          double total)
{
    const QDate start = startDate.date();
    // Stays one day when the type is not listed and a date is missing or invalid. From 1 to 10
    // March gives 9 + 1 = 10 days, and an end before the start is raised to one.
    qint64 days = 1;
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("daily"))
        days = 1;
    else if (t == QLatin1String("weekly"))
        days = 7;
    else if (t == QLatin1String("monthly"))
        days = start.isValid() ? start.daysInMonth() : 30;
    else if (t == QLatin1String("yearly") || t == QLatin1String("annual"))
        days = start.isValid() ? start.daysInYear() : 365;
    else if (endDate && endDate->isValid() && start.isValid())
        days = std::max<qint64>(1, start.daysTo(endDate->date()) + 1);
    return total / static_cast<double>(days);
}

/*
 * Three-way comparisons for sorting reports, each returning -1, 0 or 1.
 */
#include "core/utils/report_sort.h"

int compareReportNames(const QString &a, const QString &b)
{
    const int blind = QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive);
    if (blind != 0)
        return blind < 0 ? -1 : 1;
    // Names that differ only in case still get a fixed order.
    const int exact = QString::compare(a, b, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int compareReportNumbers(double a, double b, bool descending)
{
    // NaN compares as equal to every number.
    const int c = a < b ? -1 : (a > b ? 1 : 0);
    return descending ? -c : c;
}

int compareReportDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b, bool descending)
{
    const bool hasA = a && a->isValid();
    const bool hasB = b && b->isValid();
    // This is decided before descending applies, so absent dates stay last; two absent ones are
    // equal.
    if (!hasA || !hasB)
        return hasA == hasB ? 0 : (hasA ? -1 : 1);
    const QDate da = a->date();
    const QDate db = b->date();
    const int c = da < db ? -1 : (da > db ? 1 : 0);
    return descending ? -c : c;
}

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// Stable sorting of report rows: the chosen comparison, then the arrival order.
template <typename Row>
QList<Row> sortReportRows(const std::function<int(const Row &, const Row &)> &compare, const QList<Row> &rows)
{
    if (!compare || rows.size() < 2)
        return rows;
    std::vector<qsizetype> order(static_cast<size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = compare(rows[a], rows[b]);
        return c != 0 ? c < 0 : a < b;
    });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(rows[i]);
    return sorted;
}

// Case-blind comparison of names by code units, then the exact texts.
int compareReportNames(const QString &a, const QString &b);
// The natural order of the numbers, reversed when descending.
int compareReportNumbers(double a, double b, bool descending = false);
// By calendar day; an absent date sorts after a present one in both directions.
int compareReportDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b, bool descending = false);

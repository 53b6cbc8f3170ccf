#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// The positions 0 … count − 1 stably sorted by a comparison of them (negative, zero, positive),
// then by the arrival order.
template <typename CompareAt>
std::vector<qsizetype> reportOrderAt(qsizetype count, CompareAt compareAt)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = compareAt(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return order;
}

// The rows at the positions of an order.
template <typename Row>
QList<Row> reportRowsInOrder(const QList<Row> &rows, const std::vector<qsizetype> &order)
{
    QList<Row> sorted;
    sorted.reserve(qsizetype(order.size()));
    for (qsizetype i : order)
        sorted.append(rows[i]);
    return sorted;
}

// The rows stably sorted by a comparison of their positions (negative, zero, positive), then by
// the arrival order.
template <typename Row, typename CompareAt>
QList<Row> sortReportRowsAt(const QList<Row> &rows, CompareAt compareAt)
{
    const std::vector<qsizetype> order = reportOrderAt(rows.size(), compareAt);
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(rows[i]);
    return sorted;
}

// Stable sorting of report rows: the chosen comparison, then the arrival order.
template <typename Row>
QList<Row> sortReportRows(const std::function<int(const Row &, const Row &)> &compare, const QList<Row> &rows)
{
    if (!compare || rows.size() < 2)
        return rows;
    return sortReportRowsAt(rows, [&](qsizetype a, qsizetype b) { return compare(rows[a], rows[b]); });
}

// Case-blind comparison of names by code units, then the exact texts.
int compareReportNames(const QString &a, const QString &b);
// The natural order of the numbers, reversed when descending.
int compareReportNumbers(double a, double b, bool descending = false);
// By calendar day; an absent date sorts after a present one in both directions.
int compareReportDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b, bool descending = false);

/*
 * Sorts report rows of any copyable type through key functions that the caller supplies, then
 * numbers them. rankTopSellingItems calls apply, which builds one comparison for the chosen order
 * and hands it to sortReportRows. Ties on the main number go to the other number and then to the
 * name.
 */
#pragma once

#include "core/utils/report_sort.h"

#include <QList>
#include <QString>

#include <functional>

// How the top-selling report reads the sort keys of its rows.
template <typename Row>
struct TopSellingSortKeys {
    // Needed in every order, since the name settles the last tie.
    std::function<QString(const Row &)> name;
    std::function<double(const Row &)> netQuantity; // sold less returned
    std::function<double(const Row &)> netValue;    // net revenue less the allocated invoice discount
};

// Orders of the top-selling items report.
class TopSellingItemsSort {
public:
    enum Value { quantityHigh, quantityLow, valueHigh, nameAsc };
    // Not explicit, so a plain enumerator can be passed where an order is expected.
    constexpr TopSellingItemsSort(Value v = quantityHigh) : value(v) {}
    static QList<TopSellingItemsSort> values() { return {quantityHigh, quantityLow, valueHigh, nameAsc}; }
    QString label() const;

    template <typename Row>
    QList<Row> apply(const QList<Row> &rows, const TopSellingSortKeys<Row> &keys) const
    {
        const Value v = value;
        // Captures the keys and the order by value, so the comparison depends on neither
        // argument's lifetime. The key functions run again at each comparison and should stay
        // cheap.
        std::function<int(const Row &, const Row &)> compare = [keys, v](const Row &a, const Row &b) {
            int c = 0;
            switch (v) {
            case quantityHigh:
                c = compareReportNumbers(keys.netQuantity(a), keys.netQuantity(b), true);
                if (c == 0)
                    c = compareReportNumbers(keys.netValue(a), keys.netValue(b), true);
                break;
            case quantityLow:
                c = compareReportNumbers(keys.netQuantity(a), keys.netQuantity(b), false);
                // The tie follows the main direction: at equal quantities, values 40 and 60 put 40
                // first here, but 60 first under quantityHigh.
                if (c == 0)
                    c = compareReportNumbers(keys.netValue(a), keys.netValue(b), false);
                break;
            case valueHigh:
                c = compareReportNumbers(keys.netValue(a), keys.netValue(b), true);
                if (c == 0)
                    c = compareReportNumbers(keys.netQuantity(a), keys.netQuantity(b), true);
                break;
            case nameAsc:
                // Leaves c at 0, so the name comparison below decides alone.
                break;
            }
            return c != 0 ? c : compareReportNames(keys.name(a), keys.name(b));
        };
        return sortReportRows(compare, rows);
    }
    bool operator==(const TopSellingItemsSort &) const = default;
    Value value;
};

template <typename Row>
struct RankedRow {
    int rank;
    Row row;
};

// The rows in the order's sequence, numbered from 1.
template <typename Row>
QList<RankedRow<Row>> rankTopSellingItems(const QList<Row> &rows, TopSellingItemsSort order,
                                          const TopSellingSortKeys<Row> &keys)
{
    QList<RankedRow<Row>> ranked;
    const QList<Row> sorted = order.apply(rows, keys);
    ranked.reserve(sorted.size());
    int rank = 0;
    // Rows with equal keys still get successive ranks; no rank is shared or skipped.
    for (const Row &row : sorted)
        ranked.append({++rank, row});
    return ranked;
}

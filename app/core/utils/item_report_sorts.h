#pragma once

#include "core/utils/report_sort.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// How the item reports read the sort keys of their rows; each report fills the readers it needs.
template <typename Row>
struct ItemSortKeys {
    std::function<QString(const Row &)> name;
    std::function<double(const Row &)> quantity;
    std::function<std::optional<QDateTime>(const Row &)> expiry;
    std::function<double(const Row &)> outgoing;
    std::function<double(const Row &)> incoming;
    std::function<double(const Row &)> balance;
    std::function<QString(const Row &)> productId;
};

// One order of an item report as data: the key it compares first (none: the rows stay as the query
// delivered them; name: by name alone), its direction, and whether equal names fall back to the ids.
struct ItemSortRule {
    enum Key { none, name, quantity, expiry, outgoing, incoming, balance };
    Key key = none;
    bool descending = false;
    bool thenId = false;
    QString (*label)() = nullptr;
};

// Where a screen keeps the names of its rows ranked between two sorts of the same rows: the rank of
// each row's name in the order every item report order compares names (lower-cased, then exact;
// equal names share a rank). The ranked list is kept, so the same shared rows are recognised by
// their data; other rows are ranked again.
template <typename Row>
struct ItemNameRanks {
    QList<Row> rows;
    std::vector<int> rank;
    // The data of the rows last handed to a worker to rank (see rankNamesInWorker).
    const void *wanted = nullptr;
    bool covers(const QList<Row> &other) const
    {
        return rows.constData() == other.constData() && rows.size() == other.size() && rank.size() == size_t(other.size());
    }
};

// Comparisons of the item report orders: a primary comparison, then the names, then (where the rule
// says so) the ids.
struct ReportSortDetail {
    template <typename Row>
    using Compare = std::function<int(const Row &, const Row &)>;

    template <typename Row>
    static Compare<Row> _thenName(const ItemSortKeys<Row> &keys, Compare<Row> primary)
    {
        return [keys, primary](const Row &a, const Row &b) {
            const int c = primary ? primary(a, b) : 0;
            return c != 0 ? c : compareReportNames(keys.name(a), keys.name(b));
        };
    }
    template <typename Row>
    static Compare<Row> _thenNameAndId(const ItemSortKeys<Row> &keys, Compare<Row> primary)
    {
        auto byName = _thenName(keys, primary);
        return [keys, byName](const Row &a, const Row &b) {
            const int c = byName(a, b);
            if (c != 0)
                return c;
            const int id = QString::compare(keys.productId(a), keys.productId(b), Qt::CaseSensitive);
            return id < 0 ? -1 : (id > 0 ? 1 : 0);
        };
    }
    template <typename Row>
    static Compare<Row> byNumber(std::function<double(const Row &)> key, bool descending)
    {
        return [key, descending](const Row &a, const Row &b) { return compareReportNumbers(key(a), key(b), descending); };
    }
    template <typename Row>
    static Compare<Row> byExpiry(std::function<std::optional<QDateTime>(const Row &)> key, bool descending)
    {
        return [key, descending](const Row &a, const Row &b) { return compareReportDates(key(a), key(b), descending); };
    }
    // The comparison of a rule's key alone; an empty one for `none` and `name`.
    template <typename Row>
    static Compare<Row> primaryOf(const ItemSortRule &rule, const ItemSortKeys<Row> &keys)
    {
        switch (rule.key) {
        case ItemSortRule::none:
        case ItemSortRule::name:
            return {};
        case ItemSortRule::quantity:
            return byNumber(keys.quantity, rule.descending);
        case ItemSortRule::expiry:
            return byExpiry(keys.expiry, rule.descending);
        case ItemSortRule::outgoing:
            return byNumber(keys.outgoing, rule.descending);
        case ItemSortRule::incoming:
            return byNumber(keys.incoming, rule.descending);
        case ItemSortRule::balance:
            return byNumber(keys.balance, rule.descending);
        }
        return {};
    }
    // The comparison a rule describes; an empty one for `none`.
    template <typename Row>
    static Compare<Row> fromRule(const ItemSortRule &rule, const ItemSortKeys<Row> &keys)
    {
        if (rule.key == ItemSortRule::none)
            return {};
        const Compare<Row> primary = primaryOf(rule, keys);
        return rule.thenId ? _thenNameAndId(keys, primary) : _thenName(keys, primary);
    }
    // The rows in a rule's order, stable: what sorting by fromRule gives, with each row's keys read
    // once (the name lower-cased, the expiry's calendar day) instead of at every comparison.
    // With ranks, the names are compared through them: ranked once for the rows, a later sort of
    // the same rows compares numbers only.
    template <typename Row>
    static QList<Row> sorted(const ItemSortRule &rule, const ItemSortKeys<Row> &keys, const QList<Row> &rows,
                             ItemNameRanks<Row> *ranks = nullptr)
    {
        if (rule.key == ItemSortRule::none || rows.size() < 2)
            return rows;
        return reportRowsInOrder(rows, order(rule, keys, rows, ranks));
    }
    // The positions of the rows in a rule's order (as they came for `none`).
    template <typename Row>
    static std::vector<qsizetype> order(const ItemSortRule &rule, const ItemSortKeys<Row> &keys, const QList<Row> &rows,
                                        ItemNameRanks<Row> *ranks = nullptr)
    {
        if (rule.key == ItemSortRule::none || rows.size() < 2) {
            std::vector<qsizetype> same(size_t(rows.size()));
            for (size_t i = 0; i < same.size(); ++i)
                same[i] = qsizetype(i);
            return same;
        }
        const size_t n = size_t(rows.size());
        if (ranks && !ranks->covers(rows)) {
            ranks->rows = rows;
            ranks->rank = nameRanks(keys, rows);
        }
        const std::vector<int> *rank = ranks ? &ranks->rank : nullptr;
        const bool byDay = rule.key == ItemSortRule::expiry;
        const std::function<double(const Row &)> number = numberKey(rule, keys);
        std::vector<QString> names(rank ? 0 : n), lowered(rank ? 0 : n), ids(rule.thenId ? n : 0);
        std::vector<double> numbers(number ? n : 0);
        std::vector<std::optional<qint64>> days(byDay ? n : 0);
        for (size_t i = 0; i < n; ++i) {
            const Row &row = rows[qsizetype(i)];
            if (!rank) {
                names[i] = keys.name(row);
                lowered[i] = names[i].toLower();
            }
            if (rule.thenId)
                ids[i] = keys.productId(row);
            if (number)
                numbers[i] = number(row);
            if (byDay) {
                const std::optional<QDateTime> at = keys.expiry(row);
                if (at && at->isValid())
                    days[i] = at->date().toJulianDay();
            }
        }
        const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        return reportOrderAt(rows.size(), [&](qsizetype a, qsizetype b) {
            const size_t x = size_t(a), y = size_t(b);
            int c = 0;
            if (number) {
                c = compareReportNumbers(numbers[x], numbers[y], rule.descending);
            } else if (byDay) {
                // An absent date after a present one in both directions, as compareReportDates.
                const std::optional<qint64> &p = days[x], &q = days[y];
                if (!p || !q)
                    c = p.has_value() == q.has_value() ? 0 : (p ? -1 : 1);
                else
                    c = compareReportNumbers(double(*p), double(*q), rule.descending);
            }
            if (c == 0 && rank) {
                c = sign((*rank)[x] - (*rank)[y]);
            } else if (c == 0) {
                c = sign(QString::compare(lowered[x], lowered[y], Qt::CaseSensitive));
                if (c == 0)
                    c = sign(QString::compare(names[x], names[y], Qt::CaseSensitive));
            }
            if (c == 0 && rule.thenId)
                c = sign(QString::compare(ids[x], ids[y], Qt::CaseSensitive));
            return c;
        });
    }

    // The dense rank of each row's name: lower-cased first, then the exact text.
    template <typename Row>
    static std::vector<int> nameRanks(const ItemSortKeys<Row> &keys, const QList<Row> &rows)
    {
        const size_t n = size_t(rows.size());
        std::vector<QString> names(n), lowered(n);
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) {
            names[i] = keys.name(rows[qsizetype(i)]);
            lowered[i] = names[i].toLower();
            order[i] = i;
        }
        const auto compare = [&](size_t a, size_t b) {
            const int c = QString::compare(lowered[a], lowered[b], Qt::CaseSensitive);
            return c != 0 ? c : QString::compare(names[a], names[b], Qt::CaseSensitive);
        };
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compare(a, b) < 0; });
        std::vector<int> rank(n);
        int current = 0;
        for (size_t k = 0; k < n; ++k) {
            if (k > 0 && compare(order[k - 1], order[k]) != 0)
                ++current;
            rank[order[k]] = current;
        }
        return rank;
    }

private:
    // The number a rule compares first; none for the name, the expiry and no order.
    template <typename Row>
    static std::function<double(const Row &)> numberKey(const ItemSortRule &rule, const ItemSortKeys<Row> &keys)
    {
        switch (rule.key) {
        case ItemSortRule::quantity:
            return keys.quantity;
        case ItemSortRule::outgoing:
            return keys.outgoing;
        case ItemSortRule::incoming:
            return keys.incoming;
        case ItemSortRule::balance:
            return keys.balance;
        default:
            return {};
        }
    }
};

// The shared part of the item report orders. Each order lists its rules in `Order::rules()`, one per
// value in the enum's order: `values`, `label`, `comparator` and `apply` read that table; an order
// whose rule is `none` leaves the rows as the query delivered them.
template <typename Order>
struct ItemReportOrder {
    static QList<Order> values()
    {
        QList<Order> all;
        const auto &table = Order::rules();
        for (int i = 0; i < int(table.size()); ++i)
            all.append(Order(typename Order::Value(i)));
        return all;
    }
    const ItemSortRule &rule() const { return Order::rules()[size_t(self().value)]; }
    QString label() const { return rule().label ? rule().label() : QString(); }
    template <typename Row>
    ReportSortDetail::Compare<Row> comparator(const ItemSortKeys<Row> &keys) const
    {
        return ReportSortDetail::fromRule(rule(), keys);
    }
    template <typename Row>
    QList<Row> apply(const QList<Row> &rows, const ItemSortKeys<Row> &keys, ItemNameRanks<Row> *ranks = nullptr) const
    {
        return ReportSortDetail::sorted(rule(), keys, rows, ranks);
    }
    // The positions of the rows in this order: what apply lists, without copying the rows.
    template <typename Row>
    std::vector<qsizetype> order(const QList<Row> &rows, const ItemSortKeys<Row> &keys, ItemNameRanks<Row> *ranks = nullptr) const
    {
        return ReportSortDetail::order(rule(), keys, rows, ranks);
    }
    bool operator==(const ItemReportOrder &) const = default;

private:
    const Order &self() const { return static_cast<const Order &>(*this); }
};

// Declares an item report order: its enum (the default first given to the constructor), the table of
// its rules and equality.
#define KAVELO_ITEM_REPORT_ORDER(Name, Default, ...)                                                          \
public:                                                                                                       \
    enum Value { __VA_ARGS__ };                                                                               \
    constexpr Name(Value v = Default) : value(v) {}                                                           \
    static const std::vector<ItemSortRule> &rules();                                                          \
    bool operator==(const Name &) const = default;                                                            \
    Value value;

// Orders of the current-stock report.
class CurrentItemsSort : public ItemReportOrder<CurrentItemsSort> {
    KAVELO_ITEM_REPORT_ORDER(CurrentItemsSort, nameAsc, nameAsc, quantityHigh, quantityLow, expiryOldest)
};

// Orders of the item-movement report: equal names fall back to the product ids.
class ItemMovementSort : public ItemReportOrder<ItemMovementSort> {
    KAVELO_ITEM_REPORT_ORDER(ItemMovementSort, nameAsc, nameAsc, outgoingHigh, incomingHigh, balanceLow)
};

// Orders of the expired and near-expiry items report.
class ExpiredItemsSort : public ItemReportOrder<ExpiredItemsSort> {
    KAVELO_ITEM_REPORT_ORDER(ExpiredItemsSort, expiryOldest, expiryOldest, expiryNewest, quantityHigh, nameAsc)
};

// Orders of the reorder-point report.
class ReorderPointSort : public ItemReportOrder<ReorderPointSort> {
    KAVELO_ITEM_REPORT_ORDER(ReorderPointSort, nameAsc, nameAsc, quantityLow, quantityHigh)
};

#undef KAVELO_ITEM_REPORT_ORDER

// The shared sort-order labels in the active language.
class ReportSortLabels {
public:
    ReportSortLabels() = delete;
    static QString nameAsc();
    static QString quantityHigh();
    static QString quantityLow();
    static QString expiryOldest();
    static QString expiryNewest();
    static QString outgoingHigh();
    static QString incomingHigh();
    static QString balanceLow();
    static QString valueHigh();
};

#pragma once

#include "core/utils/report_sort.h"

#include <QDateTime>
#include <QList>
#include <QString>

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
    // The rows in a rule's order, stable: what sorting by fromRule gives, with each row's name read
    // and lower-cased once instead of at every comparison.
    template <typename Row>
    static QList<Row> sorted(const ItemSortRule &rule, const ItemSortKeys<Row> &keys, const QList<Row> &rows)
    {
        if (rule.key == ItemSortRule::none || rows.size() < 2)
            return rows;
        const Compare<Row> primary = primaryOf(rule, keys);
        const size_t n = size_t(rows.size());
        std::vector<QString> names(n), lowered(n), ids(rule.thenId ? n : 0);
        for (size_t i = 0; i < n; ++i) {
            names[i] = keys.name(rows[qsizetype(i)]);
            lowered[i] = names[i].toLower();
            if (rule.thenId)
                ids[i] = keys.productId(rows[qsizetype(i)]);
        }
        const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        return sortReportRowsAt(rows, [&](qsizetype a, qsizetype b) {
            int c = primary ? primary(rows[a], rows[b]) : 0;
            if (c == 0)
                c = sign(QString::compare(lowered[size_t(a)], lowered[size_t(b)], Qt::CaseSensitive));
            if (c == 0)
                c = sign(QString::compare(names[size_t(a)], names[size_t(b)], Qt::CaseSensitive));
            if (c == 0 && rule.thenId)
                c = sign(QString::compare(ids[size_t(a)], ids[size_t(b)], Qt::CaseSensitive));
            return c;
        });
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
    QList<Row> apply(const QList<Row> &rows, const ItemSortKeys<Row> &keys) const
    {
        return ReportSortDetail::sorted(rule(), keys, rows);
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

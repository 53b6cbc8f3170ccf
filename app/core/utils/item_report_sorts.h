#pragma once

#include "core/utils/report_sort.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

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

// Comparisons of the item report orders: a primary comparison, then the names, then the ids.
struct ReportSortDetail {
    template <typename Row>
    static std::function<int(const Row &, const Row &)> _thenName(const ItemSortKeys<Row> &keys,
                                                                  std::function<int(const Row &, const Row &)> primary)
    {
        return [keys, primary](const Row &a, const Row &b) {
            const int c = primary ? primary(a, b) : 0;
            return c != 0 ? c : compareReportNames(keys.name(a), keys.name(b));
        };
    }
    template <typename Row>
    static std::function<int(const Row &, const Row &)> _thenNameAndId(const ItemSortKeys<Row> &keys,
                                                                       std::function<int(const Row &, const Row &)> primary)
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
    static std::function<int(const Row &, const Row &)> byNumber(std::function<double(const Row &)> key, bool descending)
    {
        return [key, descending](const Row &a, const Row &b) { return compareReportNumbers(key(a), key(b), descending); };
    }
    template <typename Row>
    static std::function<int(const Row &, const Row &)> byExpiry(std::function<std::optional<QDateTime>(const Row &)> key,
                                                                 bool descending)
    {
        return [key, descending](const Row &a, const Row &b) { return compareReportDates(key(a), key(b), descending); };
    }
};

// The shared part of the item report orders: `apply` sorts a copy with the order's comparison; an
// order without one leaves the rows as the query delivered them.
template <typename Order>
struct ItemReportOrder {
    template <typename Row>
    QList<Row> apply(const QList<Row> &rows, const ItemSortKeys<Row> &keys) const
    {
        return sortReportRows(static_cast<const Order &>(*this).comparator(keys), rows);
    }
    bool operator==(const ItemReportOrder &) const = default;
};

// Orders of the current-stock report.
class CurrentItemsSort : public ItemReportOrder<CurrentItemsSort> {
public:
    enum Value { nameAsc, quantityHigh, quantityLow, expiryOldest };
    constexpr CurrentItemsSort(Value v = nameAsc) : value(v) {}
    static QList<CurrentItemsSort> values() { return {nameAsc, quantityHigh, quantityLow, expiryOldest}; }
    QString label() const;
    template <typename Row>
    std::function<int(const Row &, const Row &)> comparator(const ItemSortKeys<Row> &keys) const
    {
        using D = ReportSortDetail;
        switch (value) {
        case nameAsc:
            return {};
        case quantityHigh:
            return D::_thenName(keys, D::byNumber(keys.quantity, true));
        case quantityLow:
            return D::_thenName(keys, D::byNumber(keys.quantity, false));
        case expiryOldest:
            return D::_thenName(keys, D::byExpiry(keys.expiry, false));
        }
        return {};
    }
    bool operator==(const CurrentItemsSort &) const = default;
    Value value;
};

// Orders of the item-movement report.
class ItemMovementSort : public ItemReportOrder<ItemMovementSort> {
public:
    enum Value { nameAsc, outgoingHigh, incomingHigh, balanceLow };
    constexpr ItemMovementSort(Value v = nameAsc) : value(v) {}
    static QList<ItemMovementSort> values() { return {nameAsc, outgoingHigh, incomingHigh, balanceLow}; }
    QString label() const;
    template <typename Row>
    std::function<int(const Row &, const Row &)> comparator(const ItemSortKeys<Row> &keys) const
    {
        using D = ReportSortDetail;
        switch (value) {
        case nameAsc:
            return {};
        case outgoingHigh:
            return D::_thenNameAndId(keys, D::byNumber(keys.outgoing, true));
        case incomingHigh:
            return D::_thenNameAndId(keys, D::byNumber(keys.incoming, true));
        case balanceLow:
            return D::_thenNameAndId(keys, D::byNumber(keys.balance, false));
        }
        return {};
    }
    bool operator==(const ItemMovementSort &) const = default;
    Value value;
};

// Orders of the expired and near-expiry items report.
class ExpiredItemsSort : public ItemReportOrder<ExpiredItemsSort> {
public:
    enum Value { expiryOldest, expiryNewest, quantityHigh, nameAsc };
    constexpr ExpiredItemsSort(Value v = expiryOldest) : value(v) {}
    static QList<ExpiredItemsSort> values() { return {expiryOldest, expiryNewest, quantityHigh, nameAsc}; }
    QString label() const;
    template <typename Row>
    std::function<int(const Row &, const Row &)> comparator(const ItemSortKeys<Row> &keys) const
    {
        using D = ReportSortDetail;
        switch (value) {
        case expiryOldest:
            return {};
        case expiryNewest:
            return D::_thenName(keys, D::byExpiry(keys.expiry, true));
        case quantityHigh:
            return D::_thenName(keys, D::byNumber(keys.quantity, true));
        case nameAsc:
            return D::_thenName<Row>(keys, {});
        }
        return {};
    }
    bool operator==(const ExpiredItemsSort &) const = default;
    Value value;
};

// Orders of the reorder-point report.
class ReorderPointSort : public ItemReportOrder<ReorderPointSort> {
public:
    enum Value { nameAsc, quantityLow, quantityHigh };
    constexpr ReorderPointSort(Value v = nameAsc) : value(v) {}
    static QList<ReorderPointSort> values() { return {nameAsc, quantityLow, quantityHigh}; }
    QString label() const;
    template <typename Row>
    std::function<int(const Row &, const Row &)> comparator(const ItemSortKeys<Row> &keys) const
    {
        using D = ReportSortDetail;
        switch (value) {
        case nameAsc:
            return {};
        case quantityLow:
            return D::_thenName(keys, D::byNumber(keys.quantity, false));
        case quantityHigh:
            return D::_thenName(keys, D::byNumber(keys.quantity, true));
        }
        return {};
    }
    bool operator==(const ReorderPointSort &) const = default;
    Value value;
};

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

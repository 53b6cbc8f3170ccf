#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// An SQL text and its arguments, in the order of the placeholders.
struct QueryResult {
    QString sql;
    QVariantList arguments;
};

// The one select of a pharmacy's products: organization_products joined with the catalogue row and
// with the sum of its stock movements (the stock on hand).
class OrganizationProductsQueryBuilder {
public:
    std::optional<QString> organizationId;
    std::optional<QString> productId;
    std::optional<QStringList> productIds;
    // Only these rows of organization_products, their movements alone summed (for a live list that
    // reads again the rows a write touched).
    std::optional<QStringList> organizationProductIds;
    std::optional<QString> searchText;

    OrganizationProductsQueryBuilder &sortBy(const QString &key, bool ascending);
    OrganizationProductsQueryBuilder &paginate(int limit);
    // The rows in the sort's order; rows level in it by their ids.
    QueryResult build() const;
    // The first `limit` rows of the list build() reads, as the catalogue list shows them sorted again
    // in memory by shownKey ("name": the larger stock first, then the name; "price" and "quantity":
    // the smaller first; each reversed when not ascending; rows level in it, and every row for any
    // other key, in the list's own order) and kept to the rows of low stock and/or out of stock. The
    // stock on hand comes from product_movement_totals (a row per record) and only the rows kept read
    // their movements, for their expiry: a first screen of a large pharmacy without its whole history
    // summed. Not for the expiry order, nor the expiring rows, which need every row's movements.
    QueryResult buildFirstShown(const QString &shownKey, bool shownAscending, bool lowStock, bool outOfStock, int limit) const;
    QueryResult buildStatsQuery() const;

    // The stock on hand and the expiry of a row, as the select computes them.
    static const QString kStockOnHand;
    static const QString kExpiry;

private:
    QString _conditions(QVariantList &args) const;

    QString sortKey_ = QStringLiteral("name");
    QString sortColumn_ = QStringLiteral("p.name");
    bool ascending_ = true;
    std::optional<int> limit_;
    std::optional<int> offset_;
};

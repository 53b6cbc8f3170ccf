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
    QueryResult build() const;
    QueryResult buildStatsQuery() const;

    // The stock on hand and the expiry of a row, as the select computes them.
    static const QString kStockOnHand;
    static const QString kExpiry;

private:
    QString sortColumn_ = QStringLiteral("p.name");
    bool ascending_ = true;
    std::optional<int> limit_;
    std::optional<int> offset_;
};

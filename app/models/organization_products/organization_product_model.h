#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A product row of the pharmacy (its organization product joined with the catalogue product).
struct OrganizationProductModel {
    QString id; // organization product id
    std::optional<QString> productId;
    std::optional<QString> organizationId;
    QString name;
    std::optional<double> quantity;
    std::optional<double> costPrice;
    std::optional<double> lastPurchaseCost;
    std::optional<double> avgCostPrice;
    std::optional<double> latestOrderRequestCostPrice;
    std::optional<double> sellPrice;
    std::optional<int> reorderLimit;
    std::optional<QString> expireDate;
    std::optional<int> productStripsCount;
    std::optional<int> productPillsCount;
    std::optional<QString> barCode;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    // Accepts `op_id` or `id`, `op_expire_date` or `expire_date`, `product_name` or `name`,
    // `product_quantity` or `quantity`.
    static OrganizationProductModel fromMap(const QVariantMap &row);
    OrganizationProductModel copyWith(std::optional<double> costPrice = std::nullopt,
                                      std::optional<double> quantity = std::nullopt) const;
};

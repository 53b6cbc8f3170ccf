#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A product as the purchase workspace finds it: the catalogue product with this pharmacy's row of
// it (when the pharmacy stocks it), the quantity on hand and the latest purchase cost.
struct PurchaseSearchProductModel {
    QString productId;
    QString productName;
    std::optional<QString> organizationProductId;
    double currentQuantity = 0;
    std::optional<double> organizationCostPrice;
    std::optional<double> organizationSellPrice;
    std::optional<int> organizationReorderLimit;
    // The cost of this pharmacy's latest purchase line of the product; never the retail price.
    std::optional<double> latestOrderRequestCostPrice;
    std::optional<QString> organizationExpireDate;
    std::optional<QString> barCode;
    std::optional<QString> qrCode;
    int productStripsCount = 0;
    int productPillsCount = 0;
    // Set only by creating or binding a product: an existing catalogue product was taken, and the
    // pharmacy already had a row of it.
    bool matchedExistingProduct = false;
    bool reusedExistingOrganizationProduct = false;

    // Throws std::invalid_argument when a count or the reorder limit is present but not a number.
    static PurchaseSearchProductModel fromMap(const QVariantMap &row);

    // The pharmacy's cost when it is set and not 0, else the latest purchase cost (may be none).
    std::optional<double> resolvedCostPrice() const;
    bool hasOrganizationProduct() const { return organizationProductId && !organizationProductId->isEmpty(); }

    struct Changes {
        std::optional<std::optional<double>> latestOrderRequestCostPrice;
        std::optional<bool> matchedExistingProduct;
        std::optional<bool> reusedExistingOrganizationProduct;
    };
    PurchaseSearchProductModel copyWith(const Changes &changes) const;

    bool operator==(const PurchaseSearchProductModel &) const = default;
};

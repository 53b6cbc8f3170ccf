#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class LocalDayOffsets;

// One pharmacy's record of a catalogue product: its own prices, costs, reorder limit and expiry
// joined with the shared product's name, codes and pack, and the stock on hand the reading query
// computed. An immutable value: a changed record is a new one.
struct OrganizationProduct {
    QString id; // the organization_products row; empty when the row gave none
    QString organizationId;
    QString productId;
    std::optional<double> costPrice;
    std::optional<double> lastPurchaseCost;
    std::optional<double> avgCostPrice;
    std::optional<double> latestOrderRequestCostPrice;
    std::optional<double> sellPrice;
    std::optional<double> referenceSellPrice;
    std::optional<QString> referencePriceSource;
    std::optional<qint64> referencePriceSources;
    std::optional<qint64> reorderLimit;
    std::optional<QDateTime> expireDate;
    QString name;
    std::optional<QString> description;
    std::optional<QString> image;
    std::optional<QString> groupId;
    std::optional<QString> dosageFormId;
    std::optional<double> quantity; // stock on hand
    std::optional<qint64> productStripsCount;
    std::optional<qint64> productPillsCount;
    std::optional<QString> barCode;
    std::optional<QString> qrCode;
    std::optional<QStringList> alternativeBarcodes;
    std::optional<QString> activeIngredientId;
    std::optional<double> activeIngredientStrength;
    std::optional<QString> activeIngredientUnit;
    std::optional<QString> productStatus;
    std::optional<qint64> productIsActive;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // The system's single definitions of these states; "now" is the application clock.
    bool needsPricing() const;
    bool isExpiringSoon() const;
    // The same at a moment given once for many records (milliseconds since the epoch), a local expiry
    // read through `offsets`.
    bool isExpiringSoon(qint64 nowMs, LocalDayOffsets &offsets) const;
    bool isExpired() const;
    // "out_of_stock", "expired", "low_stock", "expiring_soon" or "in_stock".
    QString stockStatus() const;
    std::optional<double> profitMargin() const;
};

struct OrganizationProductModel : OrganizationProduct {
    // Reads a query row (op_id or id, op_expire_date or expire_date, product_name or name,
    // product_quantity or quantity, …). Throws std::invalid_argument for an unreadable row.
    static OrganizationProductModel fromMap(const QVariantMap &row);
    // A copy with the cost price and/or quantity replaced; an omitted argument keeps the value.
    OrganizationProductModel copyWith(std::optional<double> costPrice = std::nullopt,
                                      std::optional<double> quantity = std::nullopt) const;
};

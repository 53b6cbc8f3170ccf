#pragma once

#include "models/organization_products/cost_layer.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Where a cost layer came from.
enum class CostLayerSource { stocktaking, purchase, customerReturn, chainTransfer, supplierReturn, other };

// One cost layer with its source document, its share of the shelf and its correction stamps.
struct CostLayerProvenance {
    CostLayer layer;
    QString orgProductId;
    QString groupKind = QStringLiteral("ledger"); // "ledger", "stocktaking" or "return"
    QString groupKey;                              // movement id, stocktaking id or return line id
    CostLayerSource source = CostLayerSource::purchase;
    std::optional<QString> description;
    std::optional<QString> docTitle;
    std::optional<QString> expireDate;
    std::optional<QString> restatedAt;
    std::optional<double> restatedFrom;
    double onHandQty = 0;
    double returnedQty = 0;

    // A row of the layer query; onHandQty and returnedQty at 0.
    static CostLayerProvenance fromRow(const QVariantMap &row, const QString &orgProductId);
    // The classification of a layer by its branch, chain transfer id and description.
    static CostLayerSource classify(const QString &groupKind, const std::optional<QString> &chainTransferId,
                                    const std::optional<QString> &description);
    // A column's text, trimmed; none when missing, blank or "null" in any letter case.
    static std::optional<QString> blankToNone(const QVariant &value);

    bool isCorrectable() const { return !layer.isDisposal; }
    bool isSoldThrough() const { return !layer.isDisposal && !(onHandQty > 0) && !(returnedQty > 0); }
    bool isFullyReturned() const { return !layer.isDisposal && !(onHandQty > 0) && returnedQty > 0; }
    bool wasRestated() const;

    CostLayerProvenance withAllocation(double onHand, double returned) const
    {
        CostLayerProvenance copy = *this;
        copy.onHandQty = onHand;
        copy.returnedQty = returned;
        return copy;
    }
};

// A product's cost layers (newest first, with their shares of the shelf) and the average cost of
// the quantity on hand.
struct CostProvenance {
    double onHand = 0;
    std::optional<double> averageCost;
    QList<CostLayerProvenance> layers;
    bool loadFailed = false;

    bool isEmpty() const { return layers.isEmpty(); }
    static CostProvenance failure() { return CostProvenance{0, std::nullopt, {}, true}; }
};

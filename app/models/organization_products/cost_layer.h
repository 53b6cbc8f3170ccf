#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One priced receipt of a product into stock, one approved stocktaking that added stock at a cost,
// or one supplier-return line (a disposal, which takes units back out of the receipts before it).
struct CostLayer {
    double qty = 0;          // units; for a disposal, the units returned
    double value = 0;        // total cost of those units; always 0 for a disposal
    QString layerDate;       // as stored (ISO-8601 local time), empty when none; compared as text
    bool isDisposal = false;

    // A row of the layer query (layer_date, qty, value, is_disposal, …). A row whose is_disposal
    // reads as the integer 1 is a disposal of value 0, whatever its value column holds.
    static CostLayer fromRow(const QVariantMap &row);
    // value ÷ qty when qty is above 0.
    std::optional<double> unitCost() const
    {
        if (qty > 0)
            return value / qty;
        return std::nullopt;
    }
    bool operator==(const CostLayer &) const = default;
};

// The share of one layer in the on-hand quantity, for every layer the walk reached.
struct CostLayerAllocation {
    int layerIndex = 0;
    double onHandQty = 0;
    double onHandValue = 0;
    double returnedQty = 0;
    bool operator==(const CostLayerAllocation &) const = default;
};

// The cost of the units on the shelf, derived from the layers. Sales take the oldest units first,
// so the shelf holds the newest receipts, after supplier returns have taken back their units.
class CurrentStockCost {
public:
    CurrentStockCost() = delete;

    // Negative when a sorts before b: later dates first; on equal dates a disposal first.
    static int newestFirstComparator(const CostLayer &a, const CostLayer &b);
    // Layers newest first. None when onHand is not above 0 or no layer covers any of it; when the
    // layers cover less than onHand, the average of the covered part.
    static std::optional<double> averageForOnHand(const QList<CostLayer> &layers, double onHand);
    static QList<CostLayerAllocation> allocateForOnHand(const QList<CostLayer> &layers, double onHand);
};

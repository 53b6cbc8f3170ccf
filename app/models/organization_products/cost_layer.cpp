/*
 * Works out which stock layers the units on hand belong to and what they cost. The layers must
 * come sorted by newestFirstComparator, because walk goes through them once and lets a return
 * reduce only the receipts that follow it. The allocation and the average both feed on that walk,
 * so they agree on every share.
 */
#include "models/organization_products/cost_layer.h"

#include "core/utils/row_values.h"

#include <algorithm>

CostLayer CostLayer::fromRow(const QVariantMap &row)
{
    CostLayer layer;
    layer.qty = RowValues::toDouble(row.value(QStringLiteral("qty")));
    layer.layerDate = RowValues::toText(row.value(QStringLiteral("layer_date")));
    layer.isDisposal = RowValues::toInt(row.value(QStringLiteral("is_disposal"))) == 1;
    layer.value = layer.isDisposal ? 0.0 : RowValues::toDouble(row.value(QStringLiteral("value")));
    return layer;
}

int CurrentStockCost::newestFirstComparator(const CostLayer &a, const CostLayer &b)
{
    // The operands are swapped to put later dates first. An empty date sorts last.
    const int byDate = QString::compare(b.layerDate, a.layerDate, Qt::CaseSensitive);
    if (byDate != 0)
        return byDate;
    // The disposal must come first so that its units are already pending when walk reaches a
    // receipt of the same date.
    if (a.isDisposal != b.isDisposal)
        return a.isDisposal ? -1 : 1;
    return 0;
}

namespace {

// The one walk behind the allocation and the average: returns are absorbed by the receipts after
// them, then the on-hand quantity takes the newest remaining units first.
template <typename Take>
void walk(const QList<CostLayer> &layers, double onHand, Take take)
{
    // Written as a negated comparison so that NaN is turned away as well as zero and negatives.
    if (!(onHand > 0))
        return;
    double pending = 0;
    for (int i = 0; i < layers.size(); ++i) {
        const CostLayer &layer = layers.at(i);
        if (layer.isDisposal) {
            if (layer.qty > 0)
                pending += layer.qty;
            continue;
        }
        if (!(onHand > 0))
            break;
        if (!(layer.qty > 0))
            continue;
        double absorbed = 0;
        double remaining = layer.qty;
        double value = layer.value;
        if (pending > 0) {
            absorbed = std::min(pending, layer.qty);
            pending -= absorbed;
            remaining = layer.qty - absorbed;
            if (!(remaining > 0)) {
                // A receipt used up by returns is still reported, with no units on hand. Leaving
                // here also avoids dividing by a remaining quantity of 0 below.
                take(i, 0.0, 0.0, absorbed);
                continue;
            }
            // The returned units leave at the layer's own unit cost. With 10 units worth 50 and 4
            // pending, 6 units worth 30 remain; 3 on hand then take 15.
            value = layer.value - absorbed / layer.qty * layer.value;
        }
        const double taken = std::min(onHand, remaining);
        take(i, taken, value * taken / remaining, absorbed);
        onHand -= taken;
    }
}

} // namespace

QList<CostLayerAllocation> CurrentStockCost::allocateForOnHand(const QList<CostLayer> &layers, double onHand)
{
    QList<CostLayerAllocation> out;
    walk(layers, onHand, [&out](int i, double qty, double value, double returned) {
        out.append(CostLayerAllocation{i, qty, value, returned});
    });
    return out;
}

std::optional<double> CurrentStockCost::averageForOnHand(const QList<CostLayer> &layers, double onHand)
{
    double coveredQty = 0;
    double coveredValue = 0;
    walk(layers, onHand, [&](int, double qty, double value, double) {
        coveredQty += qty;
        coveredValue += value;
    });
    if (!(onHand > 0) || !(coveredQty > 0))
        return std::nullopt;
    return coveredValue / coveredQty;
}

#pragma once

#include <QString>

// Why a product's sold units have no cost: some invoice's units meet no priced stock layer, every
// invoice's units can be priced by the layers (the cost is only not stamped yet), or not classified.
enum class ItemCostGapKind { noCostSource, awaitingCost, unknown };

// One product whose sale lines of a period lack a stamped cost, with how much of its sales that is.
struct ItemWithoutCostRowModel {
    QString organizationProductId; // may be empty for lines without a product
    QString productId;
    QString organizationId;
    QString productName; // empty for a deleted product
    QString barCode;
    int lineCount = 0;
    int invoiceCount = 0;
    double unitsWithoutCost = 0;
    double amountWithoutCost = 0;
    double onHand = 0;
    ItemCostGapKind gapKind = ItemCostGapKind::unknown;

    bool canOpenCostSource() const { return !productId.isEmpty() && !organizationId.isEmpty(); }
    ItemWithoutCostRowModel withGapKind(ItemCostGapKind kind) const
    {
        ItemWithoutCostRowModel copy = *this;
        copy.gapKind = kind;
        return copy;
    }
};

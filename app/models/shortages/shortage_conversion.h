#pragma once

#include "models/purchasing_items/purchase_draft.h"
#include "models/shortages/shortage_item_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The result of turning shortage entries into purchase lines: the new lines in the order of the
// converted entries, the ids of those entries, and the entries left on the list (their product is
// gone from the catalogue, or already a line of the chosen tab).
struct ShortageConversion {
    QList<PurchaseDraftItem> items;
    QStringList convertedIds;
    QList<ShortageItemModel> missing;
    QList<ShortageItemModel> alreadyInTab;

    bool isEmpty() const { return items.isEmpty(); }
};

// What the add sheet hands back: the chosen product with an optional quantity and note.
struct ShortageDraftInput {
    QString productId;
    QString productName;
    std::optional<QString> organizationProductId;
    std::optional<double> quantity; // none unless greater than 0
    std::optional<QString> note;    // none when blank
};

// What the edit dialog hands back; 0 and negative quantities are passed on as they are.
struct ShortageEditResult {
    std::optional<double> quantity;
    QString note;
};

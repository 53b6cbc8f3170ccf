#pragma once

#include "models/active_ingredients/active_ingredient.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The values of the add and edit product form: a product the pharmacy creates in the shared
// catalogue (stored as pending until it is reviewed), or an existing catalogue product to take
// into the pharmacy instead (existingProductId).
struct CreatePendingProductInput {
    QString name;
    std::optional<QString> categoryId;
    std::optional<QString> dosageFormId;
    int stripsCount = 0;   // strips per box
    int pillsCount = 0;    // pills per strip
    double costPrice = 0;
    QString expiryDate;    // as typed
    std::optional<QString> barcode;
    std::optional<QString> qrCode;
    QStringList alternativeBarcodes;
    std::optional<QString> description;
    std::optional<double> sellPrice;
    std::optional<int> reorderLimit;
    std::optional<QString> existingProductId;
    std::optional<QString> activeIngredientId; // the first one chosen
    QStringList activeIngredientIds;           // used when activeIngredients is empty
    QList<ActiveIngredientEntry> activeIngredients;

    bool operator==(const CreatePendingProductInput &) const = default;
};

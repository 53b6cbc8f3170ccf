#pragma once

#include "models/active_ingredients/active_ingredient.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The active ingredients of catalogue products, on the local database.
class ActiveIngredientsService {
public:
    ActiveIngredientsService() = delete;
    // The product's live ingredients by name, each with the link's strength and unit. Never fails:
    // errors are reported and give an empty list.
    static QCoro::Task<QList<ActiveIngredient>> getForProduct(QString productId);
};

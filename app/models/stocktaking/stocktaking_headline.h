#pragma once

#include "core/localization/app_language.h"
#include "models/stocktaking/stocktaking_product_model.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The headline amounts of a stocktaking: the opening goods balance of an opening count, and the
// missing cost of every stocktaking.
class StocktakingHeadline {
public:
    // "Total Opening Goods Balance" for an opening count, else "Total Missing Cost".
    static QString label(bool isOpeningCount);
    // Counted quantity × cost for an opening count, else the line's difference cost.
    static double lineAmount(const StocktakingProductModel &line, bool isOpeningCount);
    static double total(const QList<StocktakingProductModel> &lines, bool isOpeningCount);
    static QString openingBalanceLabel();
    static QString missingCostLabel();
    // In order: the opening balance with `openingValue` for an opening count, then always the
    // missing cost.
    static QList<QPair<QString, double>> jardTotals(bool isPartial, const std::optional<QString> &type,
                                                    double openingValue, double missingCost);
};

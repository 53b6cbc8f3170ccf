#pragma once

#include "models/stocktaking/stocktaking_product_model.h"

#include <QList>
#include <QSet>
#include <QString>

// The narrowing passes of a stocktaking's count lines that do not depend on a screen.
class StocktakingLineFilter {
public:
    StocktakingLineFilter() = delete;
    // The lines of those products, in list order; nothing for an empty set.
    static QList<StocktakingProductModel> byProductIds(const QList<StocktakingProductModel> &lines,
                                                       const QSet<QString> &productIds);
    // The lines whose name, bar code or QR code contains the trimmed text (case-insensitive); every
    // line for a blank text.
    static QList<StocktakingProductModel> bySearch(const QList<StocktakingProductModel> &lines, const QString &text);
};

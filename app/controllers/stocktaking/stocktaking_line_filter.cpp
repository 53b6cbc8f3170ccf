#include "controllers/stocktaking/stocktaking_line_filter.h"

QList<StocktakingProductModel> StocktakingLineFilter::byProductIds(const QList<StocktakingProductModel> &lines,
                                                                   const QSet<QString> &productIds)
{
    QList<StocktakingProductModel> kept;
    if (productIds.isEmpty())
        return kept;
    for (const StocktakingProductModel &line : lines)
        if (productIds.contains(line.productId))
            kept << line;
    return kept;
}

QList<StocktakingProductModel> StocktakingLineFilter::bySearch(const QList<StocktakingProductModel> &lines,
                                                               const QString &text)
{
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return lines;
    QList<StocktakingProductModel> kept;
    for (const StocktakingProductModel &line : lines)
        if (line.productName.value_or(QString()).toLower().contains(needle) ||
            line.barCode.value_or(QString()).toLower().contains(needle) ||
            line.qrCode.value_or(QString()).toLower().contains(needle))
            kept << line;
    return kept;
}

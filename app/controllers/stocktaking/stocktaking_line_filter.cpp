/*
 * Narrows a stocktaking's count lines in single passes that copy the matches to a new list and
 * leave the input as it was.
 */
#include "controllers/stocktaking/stocktaking_line_filter.h"

QList<StocktakingProductModel> StocktakingLineFilter::byProductIds(const QList<StocktakingProductModel> &lines,
                                                                   const QSet<QString> &productIds)
{
    QList<StocktakingProductModel> kept;
    if (productIds.isEmpty())
        return kept;
    // Walking the lines, not the set, keeps their order and keeps several lines of one product.
    for (const StocktakingProductModel &line : lines)
        if (productIds.contains(line.productId))
            kept << line;
    return kept;
}

QList<StocktakingProductModel> StocktakingLineFilter::bySearch(const QList<StocktakingProductModel> &lines,
                                                               const QString &text)
{
    // "  ASP " becomes "asp" and finds a product named "Aspirin". A field without a value does not
    // match.
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return lines;
    // A case-insensitive search of the lower-cased needle: no lower-cased copy of every field.
    const auto has = [&needle](const std::optional<QString> &field) {
        return field && field->contains(needle, Qt::CaseInsensitive);
    };
    QList<StocktakingProductModel> kept;
    for (const StocktakingProductModel &line : lines)
        if (has(line.productName) || has(line.barCode) || has(line.qrCode))
            kept << line;
    return kept;
}

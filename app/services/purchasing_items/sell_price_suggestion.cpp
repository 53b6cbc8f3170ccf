/*
 * Offers the reference price only while a product still needs pricing; a typed cost is first
 * filled into a copy, which then passes the same test, so the caller's product keeps its costs.
 */
#include "services/purchasing_items/sell_price_suggestion.h"

#include <cmath>

std::optional<SellPriceSuggestion> SellPriceSuggestion::fromOrganizationProduct(const OrganizationProduct &product)
{
    if (!product.needsPricing() || !product.referenceSellPrice)
        return std::nullopt;
    return SellPriceSuggestion{*product.referenceSellPrice};
}

std::optional<SellPriceSuggestion> SellPriceSuggestion::fromOrganizationProductWithLiveCost(const OrganizationProduct &product,
                                                                                            std::optional<double> liveCost)
{
    // NaN, infinity, zero and negative numbers count as no typed cost.
    if (!liveCost || !std::isfinite(*liveCost) || !(*liveCost > 0))
        return fromOrganizationProduct(product);
    OrganizationProduct withCost = product;
    withCost.costPrice = liveCost;
    withCost.avgCostPrice = liveCost;
    return fromOrganizationProduct(withCost);
}

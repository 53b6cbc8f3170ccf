#pragma once

#include "models/organization_products/organization_product_model.h"

#include <optional>

// The catalogue's reference sell price offered as the sell price of a product the pharmacy has not
// priced yet. It exists only when a suggestion applies.
struct SellPriceSuggestion {
    double suggestedSellPrice = 0;

    // The reference sell price when the product needs pricing (OrganizationProduct::needsPricing),
    // else none.
    static std::optional<SellPriceSuggestion> fromOrganizationProduct(const OrganizationProduct &product);
    // The same with a typed cost: above 0 it stands for both the cost price and the average cost
    // price; otherwise the product's own costs count.
    static std::optional<SellPriceSuggestion> fromOrganizationProductWithLiveCost(const OrganizationProduct &product,
                                                                                  std::optional<double> liveCost);

    bool operator==(const SellPriceSuggestion &) const = default;
};

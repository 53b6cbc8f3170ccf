/*
 * Treats a cost as given when it is a number above zero.
 */
#include "core/utils/display_cost.h"

#include "core/utils/business_math.h"

#include <cmath>

bool isBlankCostText(const QString &text)
{
    return parseFlexibleDouble(text) <= 0;
}

std::optional<double> firstPositiveCost(const std::vector<std::optional<double>> &costs)
{
    for (const std::optional<double> &cost : costs) {
        // NaN and infinity are passed over like absent costs: {none, 0, 2.5} gives 2.5.
        if (cost && std::isfinite(*cost) && *cost > 0)
            return cost;
    }
    return std::nullopt;
}

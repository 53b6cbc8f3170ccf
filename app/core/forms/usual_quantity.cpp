/*
 * Takes the median of a product's recent positive quantities and judges an entered quantity
 * against it.
 */
#include "core/forms/usual_quantity.h"

#include "core/forms/input_rule.h"

#include <algorithm>
#include <vector>

std::optional<double> UsualQuantity::of(const QList<double> &newestFirst)
{
    std::vector<double> quantities;
    for (const double q : newestFirst) {
        // Negated so that NaN is skipped too; it would break the ordering the sort relies on.
        if (!(q > 0))
            continue;
        quantities.push_back(q);
        if (int(quantities.size()) == kLines)
            break;
    }
    if (quantities.empty())
        return std::nullopt;
    std::sort(quantities.begin(), quantities.end());
    const size_t n = quantities.size();
    // 4, 6, 10 and 12 give (6 + 10) / 2 = 8.
    return n % 2 ? quantities[n / 2] : (quantities[n / 2 - 1] + quantities[n / 2]) / 2;
}

bool UsualQuantity::asksFirst(double entered, std::optional<double> usual)
{
    return usual && entered > *usual && InputRule::farFromUsual(entered, *usual);
}

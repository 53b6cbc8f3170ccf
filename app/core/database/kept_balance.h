#pragma once

#include <QString>

// A stock balance summed from the movements, whether kept row by row in product_movement_totals or
// product_storage_stock or added up from the movements themselves, holds what adding and taking
// away the same decimals leaves (in 1, out 0.3, out 0.7 sums to -5.5e-17, the same movements in
// another order to +8.3e-17). Every reader of a balance takes it through this rule, nine places,
// so that a record sold to nought reads 0 and out of stock on every screen.
namespace KeptBalance {

// The balance expression rounded, as SQL; nought is always +0 (ROUND leaves -0 of a sum a hair
// below it, which a screen would show as "-0").
inline QString rounded(const QString &balance)
{
    return QStringLiteral("(ROUND(%1, 9) + 0.0)").arg(balance);
}

} // namespace KeptBalance

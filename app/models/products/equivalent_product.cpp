/*
 * Turns loosely typed row values into an equivalent product and gives a badge its text; fromValues
 * leaves the badges empty.
 */
#include "models/products/equivalent_product.h"

#include "core/utils/row_values.h"

QString toString(EquivalenceBadge badge)
{
    // There is no default case, so compilers that check enum switches can point out a badge added
    // later without a case.
    switch (badge) {
    case EquivalenceBadge::nearestExpiry:
        break;
    }
    return QStringLiteral("EquivalenceBadge.nearestExpiry");
}

EquivalentProduct EquivalentProduct::fromValues(const QVariant &productId, const QVariant &productName,
                                                const QVariant &sellPrice, const QVariant &onHand,
                                                const QVariant &earliestExpiry)
{
    EquivalentProduct p;
    p.productId = RowValues::toText(productId);
    p.productName = RowValues::toText(productName);
    // The price may stay absent, so an unpriced product differs from one priced 0.
    p.sellPrice = RowValues::toOptionalDouble(sellPrice);
    p.onHand = RowValues::toDouble(onHand);
    const QString expiry = RowValues::toText(earliestExpiry);
    if (!expiry.isEmpty())
        p.earliestExpiry = RowValues::parseIsoLocal(QStringView(expiry));
    return p;
}

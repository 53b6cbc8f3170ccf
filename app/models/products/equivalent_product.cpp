#include "models/products/equivalent_product.h"

#include "core/utils/row_values.h"

QString toString(EquivalenceBadge badge)
{
    switch (badge) {
    case EquivalenceBadge::nearestExpiry:
        break;
    }
    return QStringLiteral("EquivalenceBadge.nearestExpiry");
}

EquivalentProduct EquivalentProduct::fromRow(const QVariantMap &row)
{
    EquivalentProduct p;
    p.productId = RowValues::toText(row.value(QStringLiteral("product_id")));
    p.productName = RowValues::toText(row.value(QStringLiteral("product_name")));
    p.sellPrice = RowValues::toOptionalDouble(row.value(QStringLiteral("sell_price")));
    p.onHand = RowValues::toDouble(row.value(QStringLiteral("on_hand")));
    const QString expiry = RowValues::toText(row.value(QStringLiteral("earliest_expiry")));
    if (!expiry.isEmpty())
        p.earliestExpiry = RowValues::parseIsoLocal(QStringView(expiry));
    return p;
}

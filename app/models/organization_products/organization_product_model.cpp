#include "models/organization_products/organization_product_model.h"

#include "core/utils/row_values.h"

namespace {

QVariant firstOf(const QVariantMap &row, const char *a, const char *b)
{
    const QVariant v = row.value(QString::fromUtf8(a));
    return RowValues::isNull(v) ? row.value(QString::fromUtf8(b)) : v;
}

std::optional<QString> text(const QVariant &v) { return RowValues::toOptionalText(v); }

std::optional<int> integer(const QVariant &v)
{
    if (RowValues::isNull(v))
        return std::nullopt;
    return static_cast<int>(RowValues::toInt(v));
}

} // namespace

OrganizationProductModel OrganizationProductModel::fromMap(const QVariantMap &row)
{
    OrganizationProductModel m;
    m.id = RowValues::toText(firstOf(row, "op_id", "id"));
    m.productId = text(row.value(QStringLiteral("product_id")));
    m.organizationId = text(row.value(QStringLiteral("organization_id")));
    m.name = RowValues::toText(firstOf(row, "product_name", "name"));
    m.quantity = RowValues::toOptionalDouble(firstOf(row, "product_quantity", "quantity"));
    m.costPrice = RowValues::toOptionalDouble(row.value(QStringLiteral("cost_price")));
    m.lastPurchaseCost = RowValues::toOptionalDouble(row.value(QStringLiteral("last_purchase_cost")));
    m.avgCostPrice = RowValues::toOptionalDouble(row.value(QStringLiteral("avg_cost_price")));
    m.latestOrderRequestCostPrice =
        RowValues::toOptionalDouble(row.value(QStringLiteral("latest_order_request_cost_price")));
    m.sellPrice = RowValues::toOptionalDouble(row.value(QStringLiteral("sell_price")));
    m.reorderLimit = integer(row.value(QStringLiteral("reorder_limit")));
    m.expireDate = text(firstOf(row, "op_expire_date", "expire_date"));
    m.productStripsCount = integer(row.value(QStringLiteral("product_strips_count")));
    m.productPillsCount = integer(row.value(QStringLiteral("product_pills_count")));
    m.barCode = text(row.value(QStringLiteral("bar_code")));
    m.createdAt = text(row.value(QStringLiteral("created_at")));
    m.updatedAt = text(row.value(QStringLiteral("updated_at")));
    return m;
}

OrganizationProductModel OrganizationProductModel::copyWith(std::optional<double> cost, std::optional<double> qty) const
{
    OrganizationProductModel copy = *this;
    if (cost)
        copy.costPrice = cost;
    if (qty)
        copy.quantity = qty;
    return copy;
}

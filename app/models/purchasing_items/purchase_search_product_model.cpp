/*
 * Turns a product search row into a value and settles which of its two costs applies. Prices and
 * texts are read loosely, but a count or reorder limit that is present and not a number throws, so
 * the whole row fails instead of passing with a false zero. Changes are made on a copy and leave
 * the source as it was.
 */
#include "models/purchasing_items/purchase_search_product_model.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

// A whole number cut toward zero; none when absent. A value that is not a number fails the row.
std::optional<qint64> strictCount(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    if (RowValues::isNull(value))
        return std::nullopt;
    // Bool is refused by its own test, so true cannot pass as a count of 1.
    if (!RowValues::isNumber(value) || value.typeId() == QMetaType::Bool)
        throw std::invalid_argument(std::string("PurchaseSearchProductModel: ") + key + " is not a number");
    return RowValues::toInt(value);
}

std::optional<double> looseReal(const QVariantMap &row, const char *key)
{
    return RowValues::toOptionalDouble(row.value(QLatin1String(key)));
}

std::optional<QString> optionalText(const QVariantMap &row, const char *key)
{
    return RowValues::toOptionalText(row.value(QLatin1String(key)));
}

bool strictTrue(const QVariantMap &row, const char *key)
{
    // The type is tested before the value, since toBool alone would also accept 1 or the text
    // "true".
    const QVariant value = row.value(QLatin1String(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

PurchaseSearchProductModel PurchaseSearchProductModel::fromMap(const QVariantMap &row)
{
    PurchaseSearchProductModel m;
    m.productId = RowValues::toText(row.value(QStringLiteral("product_id")));
    m.productName = RowValues::toText(row.value(QStringLiteral("product_name")));
    m.organizationProductId = optionalText(row, "organization_product_id");
    m.currentQuantity = RowValues::toDouble(row.value(QStringLiteral("current_quantity")));
    m.organizationCostPrice = looseReal(row, "organization_cost_price");
    m.organizationSellPrice = looseReal(row, "organization_sell_price");
    // An absent limit stays empty, which keeps it distinct from a stored limit of 0; the pack
    // counts below turn absence into 0 instead.
    if (const std::optional<qint64> limit = strictCount(row, "organization_reorder_limit"))
        m.organizationReorderLimit = static_cast<int>(*limit);
    m.latestOrderRequestCostPrice = looseReal(row, "latest_order_request_cost_price");
    m.organizationExpireDate = optionalText(row, "organization_expire_date");
    m.barCode = optionalText(row, "bar_code");
    m.qrCode = optionalText(row, "qr_code");
    m.productStripsCount = static_cast<int>(strictCount(row, "product_strips_count").value_or(0));
    m.productPillsCount = static_cast<int>(strictCount(row, "product_pills_count").value_or(0));
    m.matchedExistingProduct = strictTrue(row, "matched_existing_product");
    m.reusedExistingOrganizationProduct = strictTrue(row, "reused_existing_organization_product");
    return m;
}

std::optional<double> PurchaseSearchProductModel::resolvedCostPrice() const
{
    // A cost of 0 counts as not set: 0 with a latest cost of 12.5 gives 12.5, and 0 with no latest
    // cost gives none, not 0.
    if (organizationCostPrice && *organizationCostPrice != 0)
        return organizationCostPrice;
    return latestOrderRequestCostPrice;
}

PurchaseSearchProductModel PurchaseSearchProductModel::copyWith(const Changes &changes) const
{
    PurchaseSearchProductModel copy = *this;
    // Two optionals are nested here: an empty outer one keeps the current cost, while a filled
    // outer one holding an empty inner one clears it.
    if (changes.latestOrderRequestCostPrice)
        copy.latestOrderRequestCostPrice = *changes.latestOrderRequestCostPrice;
    if (changes.matchedExistingProduct)
        copy.matchedExistingProduct = *changes.matchedExistingProduct;
    if (changes.reusedExistingOrganizationProduct)
        copy.reusedExistingOrganizationProduct = *changes.reusedExistingOrganizationProduct;
    return copy;
}

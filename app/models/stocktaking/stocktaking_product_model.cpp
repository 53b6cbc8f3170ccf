/*
 * Reads a count line from either a query map or a grid row through one template, so both sources
 * follow the same rules. The small column readers decide what null means (none, 0 or the current
 * time) and throw when a value has the wrong type. readLine lets those exceptions through, so one
 * bad column refuses the whole line.
 */
#include "models/stocktaking/stocktaking_product_model.h"

#include "core/utils/clock.h"
#include "core/utils/grid_row.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

template <typename Row>
std::optional<QString> text(const Row &row, const char *column)
{
    return RowValues::toOptionalText(row.value(QLatin1String(column)));
}

// Unlike the converters of the stocktaking itself, this one does not parse text: "5" throws, as
// does a bool. The message names the column.
template <typename Row>
std::optional<double> number(const Row &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    if (RowValues::isNull(v))
        return std::nullopt;
    if (!RowValues::isNumber(v) || v.typeId() == QMetaType::Bool)
        throw std::invalid_argument(std::string("not a number in ") + column);
    return v.toDouble();
}

// Only null turns into 0; a value of the wrong type still throws from number().
template <typename Row>
double real(const Row &row, const char *column) { return number(row, column).value_or(0); }

// The fraction is cut off, not rounded: 2.9 gives 2.
template <typename Row>
int whole(const Row &row, const char *column) { return static_cast<int>(real(row, column)); }

// A missing time becomes the current one, but a time that is there and cannot be read throws, so a
// damaged value is not replaced unnoticed.
template <typename Row>
QDateTime stamp(const Row &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    if (RowValues::isNull(v))
        return Clock::now();
    const std::optional<QDateTime> t = RowValues::parseIsoLocal(QStringView(v.toString()));
    if (!t)
        throw std::invalid_argument(std::string("not a timestamp in ") + column);
    return *t;
}


template <typename Row>
StocktakingProductModel readLine(const Row &row)
{
    StocktakingProductModel m;
    m.id = text(row, "id");
    m.stocktakingId = text(row, "stocktaking_id").value_or(QString());
    m.organizationId = text(row, "organization_id").value_or(QString());
    m.productId = text(row, "product_id").value_or(QString());
    m.organizationProductId = text(row, "organization_product_id");
    m.storageId = text(row, "storage_id");
    // The expiry is treated more gently than the two time stamps: an unreadable one leaves the
    // date unset and the line is still read.
    if (const std::optional<QString> expiry = text(row, "expire_date")) {
        const std::optional<QDateTime> t = RowValues::parseIsoLocal(QStringView(*expiry));
        if (t)
            m.expireDate = t->date();
    }
    m.costPrice = real(row, "cost_price");
    m.sellPrice = number(row, "sell_price");
    // Stays unset on null, so "no limit" remains distinct from a limit of 0.
    if (const std::optional<double> limit = number(row, "reorder_limit"))
        m.reorderLimit = static_cast<int>(*limit);
    m.productsCount = real(row, "products_count");
    m.productsCountInStock = real(row, "products_count_in_stock");
    m.difference = real(row, "difference");
    m.differenceCost = real(row, "difference_cost");
    m.productPacksCount = whole(row, "product_packs_count");
    m.productStripsCount = whole(row, "product_strips_count");
    m.productPillsCount = whole(row, "product_pills_count");
    m.createdAt = stamp(row, "created_at");
    m.updatedAt = stamp(row, "updated_at");
    m.productName = text(row, "product_name");
    m.barCode = text(row, "bar_code");
    m.qrCode = text(row, "qr_code");
    m.countedByName = text(row, "counted_by_name");
    return m;
}

} // namespace

StocktakingProductModel StocktakingProductModel::fromMap(const QVariantMap &row) { return readLine(row); }

StocktakingProductModel StocktakingProductModel::fromGridRow(const GridRow &row) { return readLine(row); }

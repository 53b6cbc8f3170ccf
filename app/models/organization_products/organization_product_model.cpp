/*
 * Decides the stock, expiry and pricing states of a product record and builds such records from
 * query rows. The state methods are computed on demand from the record's fields, and those that
 * depend on the time ask Clock, except the isExpiringSoon overload that is given the moment.
 * stockStatus combines the other checks in a fixed order of priority. fromMap reads most columns
 * through a StrictRowReader, while copyWith gives a changed copy and leaves the source alone.
 */
#include "models/organization_products/organization_product_model.h"

#include "core/utils/clock.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "models/products/product_model.h"
#include "models/products/strict_row_reader.h"
#include "core/expense_accrual/expense_accrual.h"

namespace {

// An unknown quantity counts as 0, so such a record is out of stock and neither expired nor
// expiring soon.
double quantityOf(const OrganizationProduct &p) { return p.quantity.value_or(0); }

// Whole days of 24 hours from now to the expiry, truncated toward zero, in [0, 30].
bool withinThirtyDays(qint64 expiryMs, qint64 nowMs)
{
    // Because of the truncation, an expiry 23 hours in the past still gives 0 and passes, as does
    // one 30 days and 23 hours ahead. A caller that must tell expired from expiring has to test
    // isExpired first.
    const qint64 days = (expiryMs - nowMs) / (24LL * 3600 * 1000);
    return days >= 0 && days <= 30;
}

// A local wall-clock time of a day without a clock change as milliseconds since the epoch, by
// arithmetic alone (the C library would read the zone again at every conversion).
qint64 epochMsOf(const QDateTime &at, LocalDayOffsets &offsets)
{
    // The wall-clock time is first taken as if it were UTC, then the day's offset in seconds is
    // removed: 10:00 with an offset of 7200 becomes 08:00 UTC. A day for which no offset is given
    // falls through to Qt's own conversion.
    if (at.timeSpec() == Qt::LocalTime)
        if (const std::optional<int> offset = offsets.of(at.date()))
            return QDateTime(at.date(), at.time(), QTimeZone::utc()).toMSecsSinceEpoch() - qint64(*offset) * 1000;
    return at.toMSecsSinceEpoch();
}

} // namespace

// True when there is no selling price, or it is 0, and a usable reference price exists that is not
// too close to cost or below it.
bool OrganizationProduct::needsPricing() const
{
    if (sellPrice && *sellPrice != 0)
        return false;
    if (!referenceSellPrice || !(*referenceSellPrice > 0))
        return false;
    // The average cost wins whenever it is present, even at 0, and a cost of 0 or none skips the
    // check. With a cost of 10 the bound is 10.50: a reference of 10.40 is refused, 10.50 is
    // accepted.
    const std::optional<double> cost = avgCostPrice ? avgCostPrice : costPrice;
    // "Below 1.05 × cost" within the money tolerance, so that a reference equal to the bound in cents
    // is not refused for a floating residue.
    if (cost && *cost > 0 && Money::compare(*referenceSellPrice, *cost * 1.05) < 0)
        return false;
    return true;
}

bool OrganizationProduct::isExpiringSoon() const
{
    if (!expireDate || !(quantityOf(*this) > 0))
        return false;
    return withinThirtyDays(expireDate->toMSecsSinceEpoch(), Clock::nowMs());
}

bool OrganizationProduct::isExpiringSoon(qint64 nowMs, LocalDayOffsets &offsets) const
{
    if (!expireDate || !(quantityOf(*this) > 0))
        return false;
    return withinThirtyDays(epochMsOf(*expireDate, offsets), nowMs);
}

bool OrganizationProduct::isExpired() const
{
    if (!expireDate || !(quantityOf(*this) > 0))
        return false;
    return *expireDate < Clock::now();
}

// The first matching state wins, so the order is part of the meaning. Three units with a limit of
// 5 that expire in ten days are "low_stock", not "expiring_soon". Expired stock is reported as
// such however much there is.
QString OrganizationProduct::stockStatus() const
{
    const double q = quantityOf(*this);
    if (!(q > 0))
        return QStringLiteral("out_of_stock");
    if (isExpired())
        return QStringLiteral("expired");
    // Stock exactly at the limit is not low, and a record without a limit never is.
    if (reorderLimit && quantity && q < double(*reorderLimit))
        return QStringLiteral("low_stock");
    if (isExpiringSoon())
        return QStringLiteral("expiring_soon");
    return QStringLiteral("in_stock");
}

// The percentage is of the cost, not of the selling price: cost 8 and price 10 give 25. It is
// negative when selling below cost, and none for a cost of 0, which can't be divided by.
std::optional<double> OrganizationProduct::profitMargin() const
{
    if (!costPrice || !sellPrice || *costPrice == 0)
        return std::nullopt;
    return (*sellPrice - *costPrice) / *costPrice * 100;
}

// Required texts that the row lacks become empty strings, so a caller that needs an id must check
// it for emptiness.
OrganizationProductModel OrganizationProductModel::fromMap(const QVariantMap &row)
{
    const StrictRowReader r(row, "OrganizationProductModel");
    OrganizationProductModel m;
    m.id = r.text("op_id", "id").value_or(QString());
    m.organizationId = r.text("organization_id").value_or(QString());
    m.productId = r.text("product_id").value_or(QString());
    m.costPrice = r.real("cost_price");
    m.lastPurchaseCost = r.real("last_purchase_cost");
    m.avgCostPrice = r.real("avg_cost_price");
    m.latestOrderRequestCostPrice = r.real("latest_order_request_cost_price");
    m.sellPrice = r.real("sell_price");
    m.referenceSellPrice = r.real("reference_sell_price");
    m.referencePriceSource = r.text("reference_price_source");
    {
        // Parsed by hand so that an unreadable count, such as "3.5", only leaves this field unset
        // and the rest of the row still loads.
        const QVariant v = r.firstOf("reference_price_sources");
        if (!RowValues::isNull(v)) {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (ok)
                m.referencePriceSources = n;
        }
    }
    m.reorderLimit = r.integer("reorder_limit");
    m.expireDate = _parseDate(r.firstOf("op_expire_date", "expire_date"));
    m.name = r.text("product_name", "name").value_or(QString());
    m.description = r.text("product_description", "description");
    m.image = r.text("product_image", "image");
    m.groupId = r.text("group_id");
    m.dosageFormId = r.text("dosage_form_id");
    m.quantity = r.real("product_quantity", "quantity");
    m.productStripsCount = r.integer("product_strips_count");
    m.productPillsCount = r.integer("product_pills_count");
    m.barCode = r.text("bar_code");
    m.qrCode = r.text("qr_code");
    m.alternativeBarcodes = decodeAlternativeBarcodes(r.firstOf("alternative_barcodes"));
    m.activeIngredientId = r.text("active_ingredient_id");
    m.activeIngredientStrength = r.real("active_ingredient_strength");
    m.activeIngredientUnit = r.text("active_ingredient_unit");
    m.productStatus = r.text("product_status", "status");
    m.productIsActive = r.integer("product_is_active", "is_active");
    // The clock is read only for a row without its times (a search or a list makes many rows).
    const std::optional<QDateTime> createdAt = r.isoTime("created_at");
    const std::optional<QDateTime> updatedAt = r.isoTime("updated_at");
    // A row without its times takes the moment of reading, so loading it again can give a
    // different value.
    m.createdAt = createdAt ? *createdAt : Clock::now();
    m.updatedAt = updatedAt ? *updatedAt : Clock::now();
    m.deletedAt = _parseDate(r.firstOf("deleted_at"));
    return m;
}

// Only costPrice changes, not avgCostPrice. profitMargin follows the new cost, but needsPricing
// keeps using the average when there is one.
OrganizationProductModel OrganizationProductModel::copyWith(std::optional<double> cost, std::optional<double> qty) const
{
    OrganizationProductModel copy = *this;
    if (cost)
        copy.costPrice = cost;
    if (qty)
        copy.quantity = qty;
    return copy;
}

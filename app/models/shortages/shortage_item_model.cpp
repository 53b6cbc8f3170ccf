/*
 * Reads one shortage row into a model, reducing blank texts and non-positive quantities to none so
 * that callers need a single test for "not given". A quantity text that cannot be parsed throws
 * out of fromRow and no model is returned.
 */
#include "models/shortages/shortage_item_model.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

std::optional<QString> trimmedOrNone(const QVariant &value)
{
    const QString text = RowValues::toText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> positiveQuantity(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    double number = 0;
    if (RowValues::isNumber(value)) {
        number = value.toDouble();
    } else {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("shortage quantity is not a number: " + value.toString().toStdString());
    }
    // Written as a negated comparison so that NaN also ends up as none; "number <= 0" would let it
    // through. 0 and -2 give none, "3.5" gives 3.5.
    if (!(number > 0))
        return std::nullopt;
    return number;
}

} // namespace

ShortageItemModel ShortageItemModel::fromRow(const QVariantMap &row)
{
    ShortageItemModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.productId = RowValues::toText(row.value(QStringLiteral("product_id")));
    m.productName = RowValues::toText(row.value(QStringLiteral("product_name"))).trimmed();
    m.quantity = positiveQuantity(row.value(QStringLiteral("quantity")));
    m.note = trimmedOrNone(row.value(QStringLiteral("note")));
    m.creatorName = trimmedOrNone(row.value(QStringLiteral("creator_name")));
    m.barCode = trimmedOrNone(row.value(QStringLiteral("bar_code")));
    m.createdAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("created_at")));
    // Tests for the column and not for its value: a row without the column leaves the stock
    // unknown, while a column that is there gives a number.
    if (row.contains(QStringLiteral("current_quantity")))
        m.currentQuantity = RowValues::toDouble(row.value(QStringLiteral("current_quantity")));
    m.reorderLimit = RowValues::toOptionalDouble(row.value(QStringLiteral("reorder_limit")));
    m.purchaseOrderCount = int(RowValues::toInt(row.value(QStringLiteral("purchase_order_count"))));
    return m;
}

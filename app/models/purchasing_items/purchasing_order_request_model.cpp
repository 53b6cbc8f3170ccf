/*
 * Reads one order row into a model and chooses the number shown for it. Columns are looked up by
 * name, and a missing amount ends up as 0 while a missing text stays empty, so a partly filled row
 * still loads.
 */
#include "models/purchasing_items/purchasing_order_request_model.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

std::optional<QString> text(const QVariantMap &row, const char *key)
{
    return RowValues::toOptionalText(row.value(QLatin1String(key)));
}

// A number as is; any other value parsed as a decimal; 0 when absent or unparsable.
double real(const QVariantMap &row, const char *key)
{
    return RowValues::toDouble(row.value(QLatin1String(key)));
}

} // namespace

PurchasingOrderRequestModel PurchasingOrderRequestModel::fromMap(const QVariantMap &row)
{
    // Without this check an empty map would pass as an order with no id and zero totals.
    if (row.isEmpty())
        throw std::invalid_argument("an order request row without columns");
    PurchasingOrderRequestModel m;
    m.id = text(row, "id");
    m.supplierId = text(row, "supplier_id");
    m.invoiceNumber = text(row, "invoice_number");
    m.subTotal = real(row, "sub_total");
    m.discount = real(row, "discount");
    m.tax = real(row, "tax");
    m.taxPercentage = real(row, "tax_percentage");
    m.total = real(row, "total");
    m.notes = text(row, "notes");
    m.status = text(row, "status");
    m.type = text(row, "type");
    m.parentId = text(row, "parent_id");
    m.createdAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("created_at")));
    m.supplierName = text(row, "supplier_name");
    return m;
}

QString PurchasingOrderRequestModel::displayNumber() const
{
    // An empty invoice number is treated like a missing one: number "" with id "42" shows "42".
    if (invoiceNumber && !invoiceNumber->isEmpty())
        return *invoiceNumber;
    if (id && !id->isEmpty())
        return *id;
    return QStringLiteral("--");
}

/*
 * Builds order request headers, their lines and the joined line view from database rows. The small
 * readers at the top are templates over the row type, so a QVariantMap and a GridRow pass through
 * the same field list and can't drift apart. Header amounts are strict and may throw, while line
 * amounts are lenient and become 0. Nothing here computes totals: each amount is taken from its
 * own column.
 */
#include "models/order_request/order_request_model.h"

#include "core/utils/grid_row.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

template <typename Row>
std::optional<QString> text(const Row &row, const char *key)
{
    return RowValues::toOptionalText(row.value(QLatin1String(key)));
}

template <typename Row>
std::optional<QDateTime> date(const Row &row, const char *key)
{
    return RowValues::parseIsoLocalValue(row.value(QLatin1String(key)));
}

// Null and blank count as 0, but other text must parse in full: " 12.50 " gives 12.5, while "12
// USD" throws with the column name in the message.
template <typename Row>
double amount(const Row &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    if (RowValues::isNull(value))
        return 0;
    // A value that is already numeric is returned directly, without a detour through text.
    if (RowValues::isNumber(value))
        return value.toDouble();
    const QString form = value.toString().trimmed();
    if (form.isEmpty())
        return 0;
    bool ok = false;
    const double parsed = form.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(std::string("order request ") + key + " is not a number: " + form.toStdString());
    return parsed;
}

// A column added here reaches both fromMap and fromGridRow. An exception from amount() abandons
// the whole record, so no half-filled header is returned.
template <typename Row>
OrderRequestModel readOrderRequest(const Row &row)
{
    OrderRequestModel m;
    m.id = text(row, "id");
    m.employeeId = text(row, "employee_id");
    m.organizationId = text(row, "organization_id");
    m.supplierId = text(row, "supplier_id");
    m.invoiceNumber = text(row, "invoice_number");
    m.notes = text(row, "notes");
    m.status = text(row, "status");
    m.type = text(row, "type");
    m.parentId = text(row, "parent_id");
    m.sourceOrganizationId = text(row, "source_organization_id");
    m.sourceUserId = text(row, "source_user_id");
    m.destinationOrganizationId = text(row, "destination_organization_id");
    m.supplierName = text(row, "supplier_name");
    m.employeeName = text(row, "employee_name");
    m.subTotal = amount(row, "sub_total");
    m.discount = amount(row, "discount");
    m.tax = amount(row, "tax");
    m.taxPercentage = amount(row, "tax_percentage");
    m.total = amount(row, "total");
    m.invoiceDate = date(row, "invoice_date");
    m.createdAt = date(row, "created_at");
    m.updatedAt = date(row, "updated_at");
    m.deletedAt = date(row, "deleted_at");
    return m;
}

} // namespace

OrderRequestModel OrderRequestModel::fromMap(const QVariantMap &row) { return readOrderRequest(row); }

OrderRequestModel OrderRequestModel::fromGridRow(const GridRow &row) { return readOrderRequest(row); }

// An empty argument means "keep", so this method can't clear a supplier, invoice number or date.
// An amount of 0 is a real value and does replace the old one. The amounts are independent:
// passing a new discount alone leaves subTotal and total as they were, so the caller must pass the
// matching total too.
OrderRequestModel OrderRequestModel::copyWith(std::optional<QString> supplierId, std::optional<QString> invoiceNumber,
                                              std::optional<QDateTime> invoiceDate, std::optional<double> discount,
                                              std::optional<double> subTotal, std::optional<double> total) const
{
    OrderRequestModel copy = *this;
    if (supplierId)
        copy.supplierId = supplierId;
    if (invoiceNumber)
        copy.invoiceNumber = invoiceNumber;
    if (invoiceDate)
        copy.invoiceDate = invoiceDate;
    if (discount)
        copy.discount = *discount;
    if (subTotal)
        copy.subTotal = *subTotal;
    if (total)
        copy.total = *total;
    return copy;
}

double OrderRequestItemModel::_toNum(const QVariant &value) { return RowValues::toDouble(value); }

OrderRequestItemModel OrderRequestItemModel::fromMap(const QVariantMap &row)
{
    OrderRequestItemModel m;
    m.id = text(row, "id");
    m.orderRequestId = text(row, "order_request_id");
    m.organizationId = text(row, "organization_id");
    m.productId = text(row, "product_id");
    m.organizationProductId = text(row, "organization_product_id");
    // These go through _toNum and not amount(), so a bad number in one line doesn't stop the other
    // lines from loading.
    m.quantity = _toNum(row.value(QStringLiteral("quantity")));
    m.costPrice = _toNum(row.value(QStringLiteral("cost_price")));
    m.unitPrice = _toNum(row.value(QStringLiteral("unit_price")));
    m.bonus = _toNum(row.value(QStringLiteral("bonus")));
    m.discount = _toNum(row.value(QStringLiteral("discount")));
    m.expireDate = date(row, "expire_date");
    m.createdAt = date(row, "created_at");
    m.updatedAt = date(row, "updated_at");
    m.deletedAt = date(row, "deleted_at");
    return m;
}

// Expects a joined row that carries product_name and invoice_number beside the line's own columns;
// either one may be none. The initializers follow the declaration order of the fields.
InvoiceItemViewModel InvoiceItemViewModel::fromMap(const QVariantMap &row)
{
    return InvoiceItemViewModel{OrderRequestItemModel::fromMap(row), text(row, "product_name"),
                                text(row, "invoice_number")};
}

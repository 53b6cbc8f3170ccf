/*
 * Builds the rows and the summary of the sales discount report from query results. Row maps and
 * grid rows share one template, so a column is named once for both; they differ only in the
 * function that reads the time. Values pass through the common text and number parsers, and the
 * summary puts a placeholder where no employee is named.
 */
#include "models/reports/sales_discount_report_data_model.h"

#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

namespace {
// A row map or a grid's row; its time read by `date` (ModelUtils::parseDate, with or without the
// days' offsets).
template <typename Row, typename Date>
SalesDiscountRowModel discountRowOf(const Row &row, Date date)
{
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QLatin1String(key))); };
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    SalesDiscountRowModel m;
    m.invoiceNumber = text("invoice_number");
    m.itemName = text("item_name");
    m.employeeName = text("employee_name");
    m.customerName = text("customer_name");
    m.invoiceDate = date(row.value(QStringLiteral("invoice_date")));
    // The day key is taken from its own column as text and not derived from the time parsed above.
    m.invoiceDateKey = text("invoice_date_key");
    m.invoiceValue = real("invoice_value");
    m.paymentMethod = text("payment_method");
    m.discountPercentage = real("discount_percentage");
    m.discountValue = real("discount_value");
    m.notes = text("notes");
    return m;
}

// Gives the one-argument reading of a date a name of its own that can be passed to the template;
// parseDate is also called with two arguments.
std::optional<QDateTime> plainDate(const QVariant &value)
{
    return ModelUtils::parseDate(value);
}
} // namespace

SalesDiscountRowModel SalesDiscountRowModel::fromMap(const QVariantMap &row)
{
    return discountRowOf(row, &plainDate);
}

SalesDiscountRowModel SalesDiscountRowModel::fromGridRow(const GridRow &row, LocalDateTimes &times)
{
    // The offsets are held by reference, so one object serves all the rows a caller reads with it.
    return discountRowOf(row, [&times](const QVariant &value) { return ModelUtils::parseDate(value, times); });
}

SalesDiscountSummaryModel SalesDiscountSummaryModel::fromMap(const QVariantMap &row)
{
    SalesDiscountSummaryModel m;
    m.totalDiscountValue = ModelUtils::parseDouble(row.value(QStringLiteral("total_discount_value")));
    m.averageDiscountPercentage = ModelUtils::parseDouble(row.value(QStringLiteral("average_discount_percentage")));
    m.highestDiscount = ModelUtils::parseDouble(row.value(QStringLiteral("highest_discount")));
    const QString name = RowValues::toText(row.value(QStringLiteral("top_discount_employee_name")));
    // An empty name gets the same dash as a summary that was never filled.
    m.topDiscountEmployeeName = name.isEmpty() ? QStringLiteral("-") : name;
    return m;
}

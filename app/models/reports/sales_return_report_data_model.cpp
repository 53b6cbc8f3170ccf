/*
 * Builds the rows and the summary of the sales return report from maps keyed by column name.
 * Fields are read one by one through the shared text, date and number helpers, so a column the map
 * does not hold reaches its helper as an invalid QVariant.
 */
#include "models/reports/sales_return_report_data_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

// invoiceNo is not read from the map, so it stays empty in the returned row.
SalesReturnRowModel SalesReturnRowModel::fromMap(const QVariantMap &row)
{
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QLatin1String(key))); };
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    SalesReturnRowModel m;
    m.invoiceNumber = text("invoice_number");
    m.itemName = text("item_name");
    m.employeeName = text("employee_name");
    m.customerName = text("customer_name");
    m.returnDate = ModelUtils::parseDate(row.value(QStringLiteral("return_date")));
    m.returnDateKey = text("return_date_key");
    m.returnQuantity = real("return_quantity");
    m.returnValue = real("return_value");
    m.returnReason = text("return_reason");
    m.returnMethod = text("return_method");
    m.returnStatement = text("return_statement");
    return m;
}

SalesReturnSummaryModel SalesReturnSummaryModel::fromMap(const QVariantMap &row)
{
    SalesReturnSummaryModel m;
    m.totalReturnValue = ModelUtils::parseDouble(row.value(QStringLiteral("total_return_value")));
    // Read as a real number because it sums quantities: a total of 2.5 keeps its half, while the
    // two counts below are narrowed to int.
    m.returnedItemsCount = ModelUtils::parseDouble(row.value(QStringLiteral("returned_items_count")));
    m.returningCustomersCount = int(ModelUtils::parseInt(row.value(QStringLiteral("returning_customers_count"))));
    m.returnedSalesInvoicesCount = int(ModelUtils::parseInt(row.value(QStringLiteral("returned_sales_invoices_count"))));
    return m;
}

#include "core/utils/invoice_employee_filter.h"

#include "core/utils/row_values.h"

QString InvoiceEmployeeFilter::keyOf(const QVariantMap &row)
{
    if (RowValues::toText(row.value(QStringLiteral("employee_name"))).trimmed().isEmpty())
        return {};
    return RowValues::toText(row.value(QStringLiteral("employee_id"))).trimmed();
}

bool InvoiceEmployeeFilter::matchesRow(const QVariantMap &row, const std::optional<QString> &selectedKey)
{
    if (!selectedKey)
        return true;
    return keyOf(row) == *selectedKey;
}

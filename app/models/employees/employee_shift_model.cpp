#include "models/employees/employee_shift_model.h"

#include "core/utils/row_values.h"

EmployeeShiftModel EmployeeShiftModel::fromMap(const QVariantMap &row)
{
    // The keys are literals: a schedule reads thousands of rows on each change.
    const auto text = [&row](const QString &key) { return RowValues::toText(row.value(key)); };
    const auto optional = [&row](const QString &key) { return RowValues::toOptionalText(row.value(key)); };
    EmployeeShiftModel s;
    const QVariant id = row.value(QStringLiteral("id"));
    s.id = RowValues::isNull(id) ? text(QStringLiteral("uuid")) : RowValues::toText(id);
    s.organizationId = optional(QStringLiteral("organization_id"));
    s.employeeId = text(QStringLiteral("employee_id"));
    s.type = text(QStringLiteral("type"));
    s.startTime = text(QStringLiteral("start_time"));
    s.endTime = text(QStringLiteral("end_time"));
    s.day = text(QStringLiteral("day"));
    s.createdAt = optional(QStringLiteral("created_at"));
    s.updatedAt = optional(QStringLiteral("updated_at"));
    s.deletedAt = optional(QStringLiteral("deleted_at"));
    return s;
}

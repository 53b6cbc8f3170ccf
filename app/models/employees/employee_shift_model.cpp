/*
 * Reads one schedule row into a shift, taking values as text without checking weekday keys or
 * times, so a malformed time is noticed only by code that interprets it.
 */
#include "models/employees/employee_shift_model.h"

#include "core/utils/row_values.h"

EmployeeShiftModel EmployeeShiftModel::fromMap(const QVariantMap &row)
{
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QString::fromLatin1(key))); };
    const auto optional = [&row](const char *key) { return RowValues::toOptionalText(row.value(QString::fromLatin1(key))); };
    EmployeeShiftModel s;
    // A NULL or missing id selects uuid; an empty text id does not.
    s.id = RowValues::isNull(row.value(QStringLiteral("id"))) ? text("uuid") : text("id");
    s.organizationId = optional("organization_id");
    s.employeeId = text("employee_id");
    s.type = text("type");
    s.startTime = text("start_time");
    s.endTime = text("end_time");
    s.day = text("day");
    s.createdAt = optional("created_at");
    s.updatedAt = optional("updated_at");
    s.deletedAt = optional("deleted_at");
    return s;
}

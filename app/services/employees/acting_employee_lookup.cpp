/*
 * Finds which employee a user acts as in a pharmacy: the terminal's operator wins, and only
 * without one is the employees table asked.
 */
#include "services/employees/acting_employee_lookup.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/row_values.h"
#include "services/terminal/terminal_operator_state.h"

QCoro::Task<std::optional<QString>> actingEmployeeIdFor(QString userId, QString organizationId, QString errorTag)
{
    if (std::optional<QString> op =
            TerminalOperatorState::effectiveEmployeeIdFor(std::optional<QString>(userId), organizationId))
        co_return op;
    // A missing employee and a failed lookup both give none; only the failure is reported, under
    // errorTag, so callers cannot tell the two apart from the result.
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral(
            "SELECT id FROM employees WHERE user_id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");
        const QVariantList params{userId, organizationId};
        const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
        if (!row || RowValues::isNull(row->value(QStringLiteral("id"))))
            co_return std::nullopt;
        co_return row->value(QStringLiteral("id")).toString();
    } catch (const std::exception &e) {
        AppErrors::report(e, errorTag);
    }
    co_return std::nullopt;
}

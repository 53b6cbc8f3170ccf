#include "services/employees/employees_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"

QCoro::Task<bool> EmployeesService::isEmployeeActive(QString organizationId, QString userId)
{
    std::exception_ptr error;
    try {
        const QVariantList args{userId, organizationId};
        const syncdb::Rows rows = co_await PowerSyncManager::execute(
            QStringLiteral("SELECT is_active, suspended_at FROM employees WHERE user_id = ? AND organization_id = ? "
                           "AND (deleted_at IS NULL OR deleted_at = '') LIMIT 1"),
            args);
        if (rows.isEmpty())
            co_return true;
        const QVariant active = rows.first().value(QStringLiteral("is_active"));
        const QVariant suspended = rows.first().value(QStringLiteral("suspended_at"));
        const bool isActive = active.isNull() || active.toString().trimmed() == QStringLiteral("1");
        const bool notSuspended = suspended.isNull() || suspended.toString().isEmpty();
        co_return isActive && notSuspended;
    } catch (...) {
        error = std::current_exception();
    }
    AppErrors::report(messageFromException(error), QStringLiteral("EmployeesService.isEmployeeActive"));
    co_return true;
}

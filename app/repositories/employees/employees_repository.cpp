#include "repositories/employees/employees_repository.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

namespace {
const QString kCountSql =
    QStringLiteral("SELECT COUNT(*) AS cnt FROM employees WHERE deleted_at IS NULL AND organization_id = ?");
}

QCoro::Task<int> EmployeesRepository::count()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return 0;
    const QVariantList params{*organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kCountSql, params);
    co_return rows.isEmpty() ? 0 : int(RowValues::toInt(rows.first().value(QStringLiteral("cnt"))));
}

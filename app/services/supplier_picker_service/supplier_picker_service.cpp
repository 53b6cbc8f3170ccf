/*
 * Reads the suppliers of the cached current pharmacy from the local database and turns each row
 * into a picker option.
 */
#include "services/supplier_picker_service/supplier_picker_service.h"

#include "services/sync/power_sync_manager.h"
#include "repositories/_shared/sql_fragments.h"

QCoro::Task<QList<PartyOption>> SupplierPickerService::load()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId || organizationId->isEmpty())
        co_return QList<PartyOption>();
    // The deleted_at test on users sits in the join, not in WHERE, so a supplier whose user is
    // deleted stays listed with a null name and email.
    const QString sql = QStringLiteral(
        "SELECT s.id, u.name, u.email, s.phone_num_1, s.phone_num_2 FROM suppliers s "
        "LEFT JOIN users u ON u.id = s.user_id AND u.deleted_at IS NULL "
        "WHERE s.deleted_at IS NULL AND s.organization_id = ? ORDER BY COALESCE(u.name, '') ASC");
    const QVariantList params{*organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    QList<PartyOption> options;
    options.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        options << PartyOption::fromRow(row);
    co_return options;
}

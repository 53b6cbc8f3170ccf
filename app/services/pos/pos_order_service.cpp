#include "services/pos/pos_order_service.h"

#include "core/config/guest_account.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/row_values.h"

QCoro::Task<std::optional<QString>> PosOrderService::getGuestCustomerId(QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList params{organizationId, QString::fromLatin1(kGuestAccountEmail)};
    const syncdb::Rows rows = co_await db.getAll(
        QStringLiteral("SELECT c.id AS id FROM customers c JOIN users u ON u.id = c.user_id "
                       "WHERE c.organization_id = ? AND c.deleted_at IS NULL AND u.email = ? LIMIT 1"),
        params);
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString id = RowValues::toText(rows.first().value(QStringLiteral("id"))).trimmed();
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QDateTime PosOrderService::resolveInvoiceTimestamp(const QDateTime &now, const std::optional<QDateTime> &chosenDay)
{
    if (!chosenDay || chosenDay->date() == now.date())
        return now;
    return QDateTime(chosenDay->date(), now.time(), now.timeSpec());
}

#include "services/money/cashbox_counts_service.h"

#include "core/database/power_sync_manager.h"

QCoro::Task<std::optional<QDateTime>> CashboxCountsService::primaryCompletedAt(QString organizationId)
{
    QVariantList params{organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::execute(
        QStringLiteral("SELECT MIN(counted_at) AS first_at FROM cashbox_counts WHERE organization_id = ? AND is_primary = 1 "
                       "AND deleted_at IS NULL"),
        params);
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString text = rows.first().value(QStringLiteral("first_at")).toString().trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        co_return std::nullopt;
    co_return parsed;
}

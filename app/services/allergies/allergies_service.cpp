/*
 * Loads the live allergies through the sync database and reports problems as a DatabaseFailure
 * instead of throwing.
 */
#include "services/allergies/allergies_service.h"

#include "services/sync/power_sync_manager.h"

QCoro::Task<Result<QList<AllergyModel>>> AllergiesService::getAllergies()
{
    // Asking for the database throws when it is not open. Testing that first gives this case its
    // own message, apart from a query that fails.
    bool open = true;
    try {
        (void)PowerSyncManager::db();
    } catch (const std::exception &) {
        open = false;
    }
    if (!open)
        co_return Result<QList<AllergyModel>>(DatabaseFailure(PowerSyncManager::kNotInitializedShort));
    QString error;
    try {
        const syncdb::Rows rows = co_await PowerSyncManager::execute(
            QStringLiteral("SELECT * FROM allergies WHERE deleted_at IS NULL ORDER BY name ASC"));
        QList<AllergyModel> list;
        // One row that fails to convert fails the whole list.
        list.reserve(rows.size());
        for (const QVariantMap &row : rows)
            list << AllergyModel::fromMap(row);
        co_return Result<QList<AllergyModel>>(std::move(list));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    co_return Result<QList<AllergyModel>>(DatabaseFailure(QStringLiteral("Failed to fetch allergies: ") + error));
}

/*
 * Writes one supplier's balance limit to the local database, scoped to the cached current
 * pharmacy, and reports the outcome as a Result.
 */
#include "services/suppliers_service/suppliers_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/utils/local_timestamp.h"
#include "repositories/_shared/sql_fragments.h"

namespace {
QString noPharmacySelectedText()
{
    return tx(u"لم يتم اختيار صيدلية", u"No pharmacy selected", u"Eczane seçilmedi");
}

const QString kUpdate = QStringLiteral(
    "UPDATE suppliers SET max_balance_limit = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
}

QCoro::Task<Result<Unit>> SuppliersService::updateSupplier(QString supplierId, double maxBalanceLimit)
{
    try {
        // The row is chosen by its id within the selected pharmacy only.
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        // Without a pharmacy nothing is written and the caller gets a localised failure.
        if (!organizationId)
            co_return Result<Unit>(UnexpectedFailure(noPharmacySelectedText()));
        // The values bind by position, so their order must match the placeholders in kUpdate:
        // limit, time, supplier id, pharmacy id.
        const QVariantList params{maxBalanceLimit, LocalTimestamp::now(), supplierId, *organizationId};
        co_await PowerSyncManager::db().execute(kUpdate, params);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        // Exceptions from the database end here as a failure carrying their text.
        co_return Result<Unit>(UnexpectedFailure(QString::fromUtf8(e.what())));
    }
}

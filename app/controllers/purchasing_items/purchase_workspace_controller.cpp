#include "controllers/purchasing_items/purchase_workspace_controller.h"

#include "core/cache/cache_controller.h"

QString PurchaseWorkspaceController::draftsBaseKeyFor(bool isReturn)
{
    return cacheKeyName(isReturn ? CacheKeys::purchaseReturnDrafts : CacheKeys::purchaseDrafts);
}

QString PurchaseWorkspaceController::draftsCacheKeyFor(bool isReturn, const std::optional<QString> &organizationId)
{
    const QString base = draftsBaseKeyFor(isReturn);
    if (!organizationId || organizationId->isEmpty())
        return base;
    return base + QLatin1Char('_') + *organizationId;
}

PurchaseDraftState PurchaseWorkspaceController::peekDraftState(const CacheController &cache,
                                                                const std::optional<QString> &organizationId)
{
    try {
        const std::optional<CacheController::Json> stored = cache.getterRaw(draftsCacheKeyFor(false, organizationId), true);
        if (!stored || !stored->is_object())
            return PurchaseDraftState::empty();
        return PurchaseDraftState::fromMap(*stored);
    } catch (const std::exception &) {
        return PurchaseDraftState::empty();
    }
}

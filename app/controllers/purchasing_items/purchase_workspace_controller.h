#pragma once

#include "models/purchasing_items/purchase_draft.h"

#include <QString>

#include <optional>

class CacheController;

// The purchase workspace of one screen: its tabs of purchase invoices or purchase returns, stored
// per mode and pharmacy in the settings store.
class PurchaseWorkspaceController {
public:
    PurchaseWorkspaceController() = delete;

    // "purchaseDrafts" or "purchaseReturnDrafts".
    static QString draftsBaseKeyFor(bool isReturn);
    // The base name, followed by "_" and the pharmacy id when there is one.
    static QString draftsCacheKeyFor(bool isReturn, const std::optional<QString> &organizationId);
    // The purchase-mode tabs stored for the pharmacy; the empty state when there are none or they
    // cannot be read.
    static PurchaseDraftState peekDraftState(const CacheController &cache, const std::optional<QString> &organizationId);
};

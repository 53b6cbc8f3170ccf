#pragma once

#include "models/chain_stock/chain_stock_models.h"
#include "models/chain_transfer/chain_transfer_draft.h"

#include <QList>
#include <QString>

#include <optional>

// The stored tabs of the chain send and request screen, one draft per pharmacy and mode, and the
// number of visible tabs, in the settings store.
class ChainTransferDraftService {
public:
    static constexpr int kMaxTabs = 20;

    static QString _key(bool isRequest, const QString &organizationId);
    static QString _tabCountKey(bool isRequest, const QString &organizationId);
    static std::optional<ChainTransferDraftData> loadDraft(bool isRequest, const QString &organizationId);
    static void saveDraft(bool isRequest, const QString &organizationId, int selectedTabIndex,
                          const QList<ChainTransferTabData> &tabs);
    static void clearTab(bool isRequest, const QString &organizationId, int selectedTabIndex, int indexToClear,
                         QList<ChainTransferTabData> &tabs);
    static void clearAll(bool isRequest, const QString &organizationId);
    static std::optional<int> loadTabCount(bool isRequest, const QString &organizationId);
    static void saveTabCount(int count, bool isRequest, const QString &organizationId);
};

// Fills in what a loaded draft does not store: a branch that is no sibling becomes the default
// branch, cart lines and the picker get their product records back.
void _rehydrateTabs(QList<ChainTransferTabData> &tabs, const QList<ChainSiblingBranch> &siblings,
                    const QList<OrganizationProductModel> &products);

#pragma once

#include "models/chain_stock/chain_stock_models.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class AuthService;
class ChainStockService;

// Chain membership of the selected pharmacy, its sibling branches, and the steps every chain
// transfer operation starts with: the chain key, the acting employee and the permission test.
class ChainTransferService {
public:
    ChainTransferService(AuthService &auth, ChainStockService &chainStock) : auth_(auth), chainStock_(chainStock) {}

    static inline const QString kPermissionSend = QStringLiteral("chain_transfer_send");
    static inline const QString kPermissionAccept = QStringLiteral("chain_transfer_accept");

    bool isAvailable() const;
    bool isInChain() const;
    bool isFeatureEnabled() const;
    QCoro::Task<bool> isAvailableResolved();
    void primeChainMembership();
    QList<ChainSiblingBranch> siblingBranches() const;
    QCoro::Task<QList<ChainSiblingBranch>> siblingBranchesResolved();

    QCoro::Task<bool> _readFeatureFlag(QString organizationId);
    QCoro::Task<std::optional<QString>> _resolveChainKey();
    QCoro::Task<std::optional<QString>> _resolveEmployeeId(QString organizationId, std::optional<QString> userId);
    void _requirePermission(const QString &permission) const;

    static void resetCachesForTests();

private:
    std::optional<QString> currentOrganizationId() const;
    std::optional<QString> currentManagerId() const;
    static QHash<QString, bool> &_featureEnabledByOrg();

    AuthService &auth_;
    ChainStockService &chainStock_;
};

#pragma once

#include "models/chain_stock/chain_stock_models.h"
#include "models/chain_transfer/chain_transfer_records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QList>
#include <QString>

#include <optional>

class AuthService;
class ChainStockService;

namespace syncdb {
class Watch;
class WriteContext;
} // namespace syncdb

// The live inbox of one pharmacy's chain transfers (newest pending first, at most 200).
class ChainTransfersWatch : public QObject {
    Q_OBJECT
public:
    explicit ChainTransfersWatch(QObject *parent = nullptr) : QObject(parent) {}
    void attach(syncdb::Watch *watch);
    static ChainTransferRow rowFrom(const QVariantMap &row);
signals:
    void results(const QList<ChainTransferRow> &rows);
    void error(const QString &message);
};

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

    // Sending (a push written "sent" with the sender's "out" rows), asking a sibling for goods, and
    // the source's approval of such a request. Each writes in one write transaction.
    QCoro::Task<QString> executeSend(QString destination, QList<ChainSendItem> items, std::optional<QString> notes);
    QCoro::Task<QString> createPullRequest(QString source, QList<ChainRequestItem> items,
                                           std::optional<QString> notes = std::nullopt);
    QCoro::Task<void> approveRequest(QString transferId);
    // Stock on hand of one pharmacy product over all storages.
    static QCoro::Task<double> onHandForOrgProduct(QString organizationProductId);

    // The end of a transfer: receipt (whole or in part), refusal or decline, and cancellation.
    QCoro::Task<void> acceptTransfer(QString transferId, QList<ChainReceiptLine> lines);
    static QCoro::Task<std::optional<QString>> _findOrCreateBatchId(syncdb::WriteContext &tx,
                                                                   QString organizationProductId,
                                                                   QString organizationId,
                                                                   std::optional<QString> expiry, QString now);
    QCoro::Task<void> _setStatusRejected(QString transferId);
    QCoro::Task<void> cancelTransfer(QString transferId);

    // The sender's own repair of its stock: what the receiver did not take comes back, and the
    // "out" rows of rejected transfers and cancelled requests are removed.
    QCoro::Task<void> reconcileShortfallReturns();
    QCoro::Task<void> _returnShortfallForTransfer(std::optional<QString> employeeId, QString organizationId,
                                                  QString transferId);
    QCoro::Task<void> reconcilePendingReversals();
    static QString _shortfallReturnRowId(const QString &outgoingMovementId);
    static QString _approvalMovementId(const QString &itemId);

    // The inbox and its sheets. The watch belongs to the caller (parent); throws when the database
    // is not open.
    ChainTransfersWatch *watchAll(const QString &organizationId, QObject *parent = nullptr);
    static QCoro::Task<QList<ChainTransferItemRow>> loadTransferItems(QString transferId);
    QCoro::Task<ChainReorderResult> loadReorderLines(QString transferId);
    static QCoro::Task<ChainReorderResult> loadReorderRequestLines(QString transferId);

    static void resetCachesForTests();

private:
    // The acting employee and the main storage of the branch that books the movements.
    struct _ActingBranch {
        std::optional<QString> employeeId;
        QString storageId;
    };
    QCoro::Task<_ActingBranch> _actingBranch(QString organizationId);
    std::optional<QString> currentUserId() const;
    // The chain key, or the state failure of a pharmacy outside any chain.
    QCoro::Task<QString> requireChainKey();
    std::optional<QString> currentOrganizationId() const;
    std::optional<QString> currentManagerId() const;
    static QHash<QString, bool> &_featureEnabledByOrg();

    AuthService &auth_;
    ChainStockService &chainStock_;
};

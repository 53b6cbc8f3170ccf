#pragma once

#include "services/sync/pending_sync_dump.h"
#include "services/terminal/terminal_operator_log.h"

#include <QCoroTask>
#include <QVariantMap>

// Collects every change the server has not received (parked batches, then the upload queue) into a
// rescue dump.
class PendingSyncDumpBuilder {
public:
    // Nothing when there is no unsent change. Never fails because one source is unreadable.
    static QCoro::Task<std::optional<PendingSyncDump>> build(QString trigger);

    // Queue rows with "id", "tx_id" and "data", attributed to the operator windows.
    static std::vector<PendingSyncOp> psCrudRowsToOps(const QList<QVariantMap> &rows, const QList<OperatorWindow> &windows);

    static QString renderSql(const QDateTime &generatedAt, const std::vector<PendingSyncOp> &operations,
                             const std::optional<QString> &organizationId, const std::optional<QString> &organizationName,
                             const QString &reference, const QString &trigger, const std::optional<QString> &userId,
                             const std::optional<QString> &userName);
};

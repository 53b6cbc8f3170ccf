#include "core/database/power_sync_manager.h"

#include <QDebug>

// The upload drain and the queue kept across a forced session end are the upload machinery's; the
// connection calls these two steps before every connect.

void PowerSyncManager::cancelActiveUpload(const QString &reason)
{
    qInfo().noquote() << QStringLiteral("[Upload] cancel requested: ") + reason;
}

QCoro::Task<void> PowerSyncManager::discardForeignPreservedQueue()
{
    co_return;
}

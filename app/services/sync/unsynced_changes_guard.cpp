/*
 * Adds the queued uploads to the parked operations and lets a departure pass at once only when the
 * sum is zero; otherwise the answer comes from the backup dialog.
 */
#include "services/sync/unsynced_changes_guard.h"

#include "bindings/registry.h"
#include "core/session/ui_requests.h"
#include "services/upload/pending_uploads_service.h"
#include "services/upload/sidelined_uploads_service.h"

#include <QPointer>
#include <QWidget>

namespace {

int parkedOperations()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<SidelinedUploadsService>())
        return 0;
    return Registry::instance().get<SidelinedUploadsService>().opCountNotifier.get();
}

} // namespace

QCoro::Task<bool> ensureUnsyncedChangesBackedUp(QWidget *context, QString trigger)
{
    // The widget may be destroyed while the queue is read; QPointer then turns null, where a raw
    // pointer would dangle.
    QPointer<QWidget> screen(context);
    const QList<PendingUpload> queued = co_await PendingUploadsService::getPendingUploads();
    const int waiting = int(queued.size()) + parkedOperations();
    if (waiting == 0)
        co_return true;
    if (!screen || !screen->isVisible())
        co_return false;
    const bool answer = co_await UiRequests::backupBeforeLeaving(screen, trigger);
    co_return answer;
}

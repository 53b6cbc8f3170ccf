/*
 * Keeps one change subscription on the database being followed and tells the owner when its copied
 * data must be discarded.
 */
#include "services/sync/database_change_follower.h"

#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

void DatabaseChangeFollower::follow(syncdb::Database &db, std::function<void(const QSet<QString> &)> changed,
                                    std::function<void()> dropped)
{
    if (!openings_) {
        Observable<bool> &opened = PowerSyncManager::isInitializedNotifier();
        openings_ = QObject::connect(&opened, &ObservableBase::changed, &opened, [this, dropped] {
            stop();
            dropped();
        });
    }
    // The guarded pointer becomes null when its database is destroyed, so a new one at the same
    // address is still followed.
    if (db_ == &db)
        return;
    stop();
    dropped();
    db_ = &db;
    notices_ = QObject::connect(&db, &syncdb::Database::tablesChanged, &db, std::move(changed));
}

void DatabaseChangeFollower::stop()
{
    QObject::disconnect(notices_);
    db_.clear();
}

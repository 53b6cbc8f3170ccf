/*
 * Gives the notification tests a signed-in session, a temporary home and short calls to write and
 * read the local database. SetUp prepares the settings and signs in u1 at org-1, but a test has to
 * call openDatabase itself before it uses sql, query, count or notice, which share the database of
 * PowerSyncManager. The helpers wait for their task, so a row is written when the call returns.
 * The session, clock and managers are shared by the process, so TearDown resets them for the next
 * test.
 */
#pragma once

#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "core/config/firebase_config.h"
#include "core/config/local_notifications.h"
#include "core/database/database_key_manager.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/sync/power_sync_manager.h"
#include "support/await_task.h"
#include "support/local_settings_setup.h"
#include "support/temp_home.h"

#include <syncdb/database.h>

#include <nlohmann/json.hpp>

namespace notifications_test {

// Publishes a whole new state: with no organization the user is signed in without a pharmacy.
inline void signIn(const QString &user, std::optional<QString> organization)
{
    SessionState s;
    s.userId = user;
    s.organizationId = std::move(organization);
    SessionContext::publish(s);
}

// A settings store in a temporary home; the local database opened when asked.
class NotificationsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        prepareLocalSettings(home);
        FirebaseConfig::resetForTests();
        LocalNotifications::resetForTests();
        signIn(QStringLiteral("u1"), QStringLiteral("org-1"));
    }
    // The database manager's reset is awaited before the key cache and the stores are reset.
    void TearDown() override
    {
        Clock::setNowForTesting(nullptr);
        SessionContext::clear();
        FirebaseConfig::resetForTests();
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        StorageBox::flushAll();
        AppStorage::resetForTests();
        EnvConfig::resetForTests();
    }

    void openDatabase() { awaitTask(PowerSyncManager::initialize()); }
    syncdb::Rows sql(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().execute(statement, params));
    }
    syncdb::Rows query(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(statement, params));
    }
    // Reads the first column of the first row; no row counts as 0.
    int count(const QString &statement, const QVariantList &params = {})
    {
        const syncdb::Rows rows = query(statement, params);
        return rows.isEmpty() ? 0 : rows.first().first().toInt();
    }
    // One notification row; the envelope as JSON text.
    void notice(const QString &id, const QString &type, const QVariant &organization, const QString &createdAt,
                const QVariant &readAt = QVariant(), const QString &user = QStringLiteral("u1"),
                const nlohmann::ordered_json &data = nlohmann::ordered_json::object(), const QVariant &deletedAt = QVariant(),
                const nlohmann::ordered_json &title = {{"ar", "عنوان"}, {"en", "Title"}})
    {
        // The type lives only inside the envelope, not in a column of its own. createdAt below
        // fills both created_at and updated_at.
        nlohmann::ordered_json envelope = {{"type", type.toStdString()}, {"title", title}, {"body", {{"en", "Body"}}}, {"data", data}};
        sql("INSERT INTO notifications (id, notifiable_id, organization_id, data, read_at, created_at, updated_at, deleted_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, user, organization, QString::fromStdString(envelope.dump()), readAt, createdAt, createdAt, deletedAt});
    }
    int pendingUploads() { return count("SELECT COUNT(*) FROM ps_crud"); }
};

} // namespace notifications_test

/*
 * Reads and writes a user's on/off switches for notification groups in a local table, treating a
 * switch as on whenever it can't be determined. A row is keyed by user, group and, except for the
 * organization-free groups, organization. kOwnRow and ownRowParams express that key for both the
 * single lookup and the write, so the two meet on the same row. Stored values pass through _asBool
 * on the way out. The list load and the write hold a SessionTicket across their waits and drop
 * their work if the session ended meanwhile.
 */
#include "services/notifications/notification_preferences_service.h"

#include "core/utils/session_teardown.h"

#include "core/constants/notification_groups.h"
#include "core/error/app_errors.h"
#include "core/session/session_ticket.h"
#include "services/notifications/notifications_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QUuid>

#include <functional>

#include <cmath>

namespace {

QString describe(std::exception_ptr error) { return SessionTeardown::describe(error); }

bool databaseOpen() { return NotificationsService::databaseOpen(); }

// An empty id and a throwing SessionContext both count as no user, so callers have a single absent
// case to test.
std::optional<QString> currentUserId()
{
    try {
        const std::optional<QString> id = SessionContext::userId();
        return id && !id->isEmpty() ? id : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> currentOrganizationId()
{
    try {
        const std::optional<QString> id = SessionContext::organizationId();
        return id && !id->isEmpty() ? id : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// The row of a user, group and pharmacy; an absent pharmacy matches only rows without one.
const QString kOwnRow = QStringLiteral("user_id = ? AND group_key = ? AND "
                                       "((? IS NULL AND organization_id IS NULL) OR organization_id = ?)");

// Yields the four values in the order of kOwnRow's placeholders: user, group, then the
// organization twice, once for the NULL test and once for the comparison. The separate NULL test
// is needed because a comparison with NULL is never true in SQL. For user u1, group g and no
// organization the list is u1, g, NULL, NULL.
QVariantList ownRowParams(const QString &user, const QString &group, const std::optional<QString> &organization)
{
    const QVariant org = organization ? QVariant(*organization) : QVariant();
    return {user, group, org, org};
}

} // namespace

// Decodes a stored switch in whatever type the column value arrives, leaning towards on: a null
// value is on, and among whole numbers 0 alone is off.
bool NotificationPreferencesService::_asBool(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        // Truncation comes before the comparison, so 0.5 counts as off and 1.5 as on.
        return std::trunc(value.toDouble()) != 0;
    default: {
        // Just the texts "0" and "false", in any letter case, mean off: "FALSE" is off, while
        // "0.0" is on.
        const QString text = value.toString().toLower();
        return text != QLatin1String("0") && text != QLatin1String("false");
    }
    }
}

// Maps the type to its group and looks up that group's row. An unknown type, a group without a
// switch, a closed database or a missing user is answered with true before any query runs.
QCoro::Task<bool> NotificationPreferencesService::isPushAllowed(QString type)
{
    const std::optional<QString> group = notification_groups::groupForType(type);
    if (!group || !notification_groups::isSwitchable(*group) || !databaseOpen())
        co_return true;
    const std::optional<QString> user = currentUserId();
    if (!user)
        co_return true;
    std::optional<QString> organization;
    // A group that depends on the organization can't name its row without one, so it is answered
    // as on. For an organization-free group the optional stays empty, which makes kOwnRow look for
    // the row whose organization is NULL.
    if (!organizationFreeGroups().contains(*group)) {
        organization = currentOrganizationId();
        if (!organization)
            co_return true;
    }
    std::exception_ptr error;
    try {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
            QStringLiteral("SELECT enabled FROM notification_preferences WHERE ") + kOwnRow + QStringLiteral(" LIMIT 1"),
            ownRowParams(*user, *group, organization));
        if (rows.isEmpty())
            co_return true;
        co_return _asBool(rows.first().value(QStringLiteral("enabled")));
    } catch (...) {
        error = std::current_exception();
    }
    // Reached only after an exception, since both paths through the try block return.
    AppErrors::report(describe(error), QStringLiteral("NotificationPreferencesService.isPushAllowed"));
    co_return true;
}

QCoro::Task<QList<QPair<QString, bool>>> NotificationPreferencesService::loadForOrg(std::optional<QString> organizationId)
{
    QList<QPair<QString, bool>> switches;
    // The result is seeded with every group on, and the rows found later only overwrite values.
    // This fixes the order and length of the list whatever the table holds, and the early returns
    // can hand it out as it is.
    for (const NotificationGroup &g : switchableNotificationGroups())
        switches.append({g.key, true});
    const std::optional<QString> user = currentUserId();
    if (!user || !databaseOpen())
        co_return switches;
    std::exception_ptr error;
    const SessionTicket session;
    try {
        const QVariantList params{*user, organizationId.value_or(QString())};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
            QStringLiteral("SELECT group_key, organization_id, enabled FROM notification_preferences WHERE user_id = ? "
                           "AND (organization_id IS NULL OR organization_id = ?)"),
            params);
        // The switches of a user whose session ended meanwhile are not shown to the next one.
        if (session.ended())
            co_return switches;
        for (const syncdb::Row &row : rows) {
            const QVariant rawGroup = row.value(QStringLiteral("group_key"));
            const QString group = rawGroup.isNull() ? QString() : rawGroup.toString();
            const auto slot = std::find_if(switches.begin(), switches.end(), [&](const auto &s) { return s.first == group; });
            // A row whose group is not among the switchable ones has no slot and is skipped, so it
            // can't add an entry.
            if (slot == switches.end())
                continue;
            const QVariant org = row.value(QStringLiteral("organization_id"));
            // The query returns rows with and without an organization for all groups, so the right
            // one is picked here. With organization A, an organization-free group takes only its
            // NULL row and ignores one stored for A; other groups do the reverse. Without this
            // test the last row read would win.
            const bool use = organizationFreeGroups().contains(group)
                                 ? org.isNull()
                                 : (organizationId && !org.isNull() && org.toString() == *organizationId);
            if (use)
                slot->second = _asBool(row.value(QStringLiteral("enabled")));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        AppErrors::report(describe(error), QStringLiteral("NotificationPreferencesService.loadForOrg"));
    co_return switches;
}

QCoro::Task<void> NotificationPreferencesService::setEnabled(bool enabled, QString groupKey,
                                                             std::optional<QString> organizationId)
{
    const std::optional<QString> user = currentUserId();
    if (!notification_groups::isSwitchable(groupKey) || !user || !databaseOpen())
        co_return;
    std::optional<QString> organization = organizationId;
    // The organization is dropped here even if the caller passed one, so the write lands on the
    // NULL row that isPushAllowed and loadForOrg read for such a group.
    if (organizationFreeGroups().contains(groupKey))
        organization.reset();
    else if (!organization || organization->isEmpty()) {
        AppErrors::report(QStringLiteral("Bad state: notification group \"") + groupKey +
                              QStringLiteral("\" needs an organization"),
                          QStringLiteral("NotificationPreferencesService.setEnabled"));
        co_return;
    }
    const QString now = NotificationsService::_nowIso();
    std::exception_ptr error;
    const SessionTicket session;
    try {
        // The row is looked for and written under the write lock, and only while the session that
        // asked is still the one signed in: a switch whose session ended while it waited (for the
        // lock, behind a download or a drop) is not written, or it would go up with the next
        // user's changes.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> lookAndWrite =
            [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                if (session.ended())
                    co_return;
                // Looking and writing in one transaction keeps two quick toggles from both finding
                // nothing and both inserting a row.
                const syncdb::Rows found = co_await tx.getAll(
                    QStringLiteral("SELECT id FROM notification_preferences WHERE ") + kOwnRow + QStringLiteral(" LIMIT 1"),
                    ownRowParams(*user, groupKey, organization));
                if (!found.isEmpty()) {
                    // The flag is stored as 1 or 0, which _asBool reads back as a number. The row
                    // keeps its id and creation time.
                    const QVariantList params{enabled ? 1 : 0, now, found.first().value(QStringLiteral("id"))};
                    co_await tx.execute(
                        QStringLiteral("UPDATE notification_preferences SET enabled = ?, updated_at = ? WHERE id = ?"),
                        params);
                } else {
                    // The values follow the column order of the INSERT below; the creation and
                    // update times start out equal.
                    const QVariantList params{QUuid::createUuid().toString(QUuid::WithoutBraces), *user,
                                              organization ? QVariant(*organization) : QVariant(), groupKey,
                                              enabled ? 1 : 0, now, now};
                    co_await tx.execute(
                        QStringLiteral("INSERT INTO notification_preferences (id, user_id, organization_id, group_key, "
                                       "enabled, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        params);
                }
            };
        // The closure captures locals by reference and is itself a local, so the transaction has
        // to be awaited here: both must outlive it.
        co_await PowerSyncManager::db().writeTransaction(lookAndWrite);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        AppErrors::report(describe(error), QStringLiteral("NotificationPreferencesService.setEnabled"));
}

/*
 * Registers the device for push messages and serves the notification feed and unread count from
 * the local database. Both streams are built by liveStream, which fixes the user and organization
 * when called, waits for the database if needed and turns query results into signals. Read marks
 * are plain updates to the same table, and the running watches bring them back to the streams.
 * Token requests catch and report their errors, whereas the read marks let database errors through
 * to whoever awaits them.
 */
#include "services/notifications/notifications_service.h"

#include "core/utils/session_teardown.h"

#include "core/api_helper/api_consumer.h"
#include "core/config/firebase_config.h"
#include "core/config/version_config.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_ticket.h"
#include "core/utils/clock.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QPointer>
#include <QTimer>

namespace {

QString describe(std::exception_ptr error) { return SessionTeardown::describe(error); }

// The rows of the user in the pharmacy (or, without one, only those without a pharmacy).
const QString kScope = QStringLiteral("notifiable_id = ? AND deleted_at IS NULL AND "
                                      "(organization_id IS NULL OR organization_id = ?)");

// Gives the values in the order of kScope's two placeholders, so the fragment and this list have
// to change together.
QVariantList scopeParams(const NotificationsService::_FeedContext &context)
{
    return {context.userId, context.organizationId.value_or(QString())};
}

// Reads the column aliased as c from the first row. A value of another type is parsed as text, so
// "12" gives 12; no rows or unparsable text gives 0.
int countOf(const syncdb::Rows &rows)
{
    if (rows.isEmpty())
        return 0;
    const QVariant c = rows.first().value(QStringLiteral("c"));
    if (c.typeId() == QMetaType::LongLong || c.typeId() == QMetaType::Int)
        return c.toInt();
    bool ok = false;
    const int n = c.toString().toInt(&ok);
    return ok ? n : 0;
}

// Emits the empty value, then, once the database is open, the live query's results.
template <typename Emit, typename Empty>
NotificationStream *liveStream(QObject *parent, QString sql, QString context, Emit emitRows, Empty emitEmpty)
{
    auto *stream = new NotificationStream(parent);
    // The session is read once, here. A later change of user or organization does not alter a
    // running stream, so its owner has to open a new one.
    const std::optional<NotificationsService::_FeedContext> feed = NotificationsService::_feedContext();
    QPointer<NotificationStream> guard(stream);
    // Dereferences feed, so it may only run when feed has a value; both places that call it come
    // after that check.
    const auto start = [guard, sql, context, feed, emitRows] {
        if (!guard || !NotificationsService::databaseOpen())
            return;
        syncdb::WatchOptions options;
        options.tables = QStringList{QStringLiteral("notifications")};
        syncdb::Watch *watch = PowerSyncManager::db().watch(sql, scopeParams(*feed), options, guard);
        // The stream is the receiver of both connections, so destroying it ends the delivery of
        // results and errors.
        QObject::connect(watch, &syncdb::Watch::results, guard, [guard, emitRows](const syncdb::Rows &rows) {
            if (guard)
                emitRows(guard.data(), rows);
        });
        QObject::connect(watch, &syncdb::Watch::error, guard, [context](const QString &message) {
            AppErrors::report(message, context);
        });
    };
    // The zero timer postpones the first emission to the event loop, which gives the caller time
    // to connect to the returned stream. An emission made directly here would reach nobody. With
    // the stream as context, the timer does nothing once the stream is gone.
    QTimer::singleShot(0, stream, [guard, feed, start, emitEmpty] {
        if (!guard)
            return;
        // Without a signed-in user the stream emits the empty value once and never starts a watch.
        if (!feed) {
            emitEmpty(guard.data());
            return;
        }
        // With the database already open the empty value is skipped, and the first emission is the
        // watch's own result.
        if (NotificationsService::databaseOpen()) {
            start();
            return;
        }
        emitEmpty(guard.data());
        // Starts once the database opens; the wait is a connection to the stream, so it ends with it.
        Observable<bool> &opened = PowerSyncManager::isInitializedNotifier();
        // The handler must be able to cut its own connection, which is known only after connect
        // returns; the shared holder is filled then and read when the signal comes.
        const auto link = std::make_shared<QMetaObject::Connection>();
        *link = QObject::connect(&opened, &ObservableBase::changed, guard.data(), [&opened, link, start] {
            // The notifier can also change to false, and such a change leaves the wait in place.
            if (!opened.get())
                return;
            // Disconnecting before the start keeps a later closing and reopening from adding a
            // second watch to the same stream.
            QObject::disconnect(*link);
            start();
        });
    });
    return stream;
}

} // namespace

NotificationsService::NotificationsService(ApiConsumer &api) : api_(api) {}

bool NotificationsService::databaseOpen() { return PowerSyncManager::watchSyncStatus() != nullptr; }

// An unreadable session and a missing or empty user id all give no context. An empty organization
// id is turned into an absent one, so later code has one form to handle.
std::optional<NotificationsService::_FeedContext> NotificationsService::_feedContext()
{
    try {
        const std::optional<QString> user = SessionContext::userId();
        if (!user || user->isEmpty())
            return std::nullopt;
        std::optional<QString> organization = SessionContext::organizationId();
        if (organization && organization->isEmpty())
            organization.reset();
        return _FeedContext{*user, organization};
    } catch (...) {
        return std::nullopt;
    }
}

QString NotificationsService::_nowIso() { return Clock::nowUtc().toString(Qt::ISODateWithMs); }

nlohmann::ordered_json NotificationsService::_tokenBody(const QString &token)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["token"] = token.toStdString();
    body["platform"] = "desktop";
    // The app_version key is present even when the version is unknown, with null as its value.
    const std::optional<VersionConfig::PackageInfo> info = VersionConfig::packageInfo();
    if (info)
        body["app_version"] = info->version.toStdString();
    else
        body["app_version"] = nullptr;
    // The fallback language stays in place if reading the active one throws, so the body can still
    // be built.
    QString locale = QStringLiteral("en");
    try {
        locale = languageCode(activeLanguage());
    } catch (...) {
    }
    body["locale"] = locale.toStdString();
    return body;
}

QCoro::Task<void> NotificationsService::registerDeviceToken(QString token)
{
    std::exception_ptr error;
    try {
        co_await api_.post(QStringLiteral("device-tokens"), _tokenBody(token));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        AppErrors::report(describe(error), QStringLiteral("NotificationsService.registerDeviceToken"));
}

QCoro::Task<void> NotificationsService::registerCurrentDeviceToken()
{
    std::optional<QString> token;
    std::exception_ptr error;
    // The device is registered for the session that asked: once it has ended, not for the next one.
    const SessionTicket session;
    try {
        token = co_await FirebaseConfig::getToken();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        AppErrors::report(describe(error), QStringLiteral("NotificationsService.registerCurrentDeviceToken"));
        co_return;
    }
    // The session is checked after the wait for the token, since a sign-out may have happened
    // during it. A missing or empty token ends the call without a report.
    if (!token || token->isEmpty() || session.ended())
        co_return;
    co_await registerDeviceToken(*token);
}

// An empty result means either that no token was there or that fetching it failed; only the
// failure is reported.
QCoro::Task<std::optional<QString>> NotificationsService::currentDeviceToken()
{
    std::exception_ptr error;
    try {
        std::optional<QString> token = co_await FirebaseConfig::getToken();
        co_return token;
    } catch (...) {
        error = std::current_exception();
    }
    AppErrors::report(describe(error), QStringLiteral("NotificationsService.currentDeviceToken"));
    co_return std::nullopt;
}

QList<AppNotification> NotificationsService::FeedRecords::make(const syncdb::Rows &rows)
{
    // A record is made from the row's id, envelope, read time and creation time alone: a row whose
    // four values are those of a record made before gives that record again, and one whose read time
    // alone changed (a read mark, "mark all as read") gives it with the new read time, its envelope
    // not read again.
    static const QString kId = QStringLiteral("id"), kData = QStringLiteral("data"), kReadAt = QStringLiteral("read_at"),
                         kCreatedAt = QStringLiteral("created_at");
    QList<AppNotification> list;
    list.reserve(rows.size());
    // The new table is filled beside the old one, which the loop still reads, and replaces it at
    // the end. Rows that have left the feed are thereby forgotten, so the table doesn't grow
    // beyond the latest result.
    QHash<QString, Made> next;
    next.reserve(rows.size());
    for (const syncdb::Row &row : rows) {
        Made made{row.value(kData), row.value(kReadAt), row.value(kCreatedAt), {}};
        const QString id = row.value(kId).toString();
        const auto before = made_.constFind(id);
        if (before != made_.cend() && before->data == made.data && before->createdAt == made.createdAt) {
            made.record = before->record;
            // If a row's read time goes from null to a value while its data and creation time stay
            // equal, only this one field is converted again.
            if (before->readAt != made.readAt)
                made.record.readAt = AppNotification::_toDate(made.readAt);
        } else {
            made.record = AppNotification::fromMap(row);
        }
        // The record has to be copied into the list before the next line moves it away.
        list.append(made.record);
        next.insert(id, std::move(made));
    }
    made_ = std::move(next);
    return list;
}

NotificationStream *NotificationsService::watchFeed(QObject *parent)
{
    const QString sql = QStringLiteral("SELECT * FROM notifications WHERE ") + kScope +
                        QStringLiteral(" ORDER BY created_at DESC LIMIT ") + QString::number(kFeedLimit);
    // The streams share the record table by shared pointer, so it stays valid even if the service
    // is destroyed before a stream.
    const std::shared_ptr<FeedRecords> records = feedRecords_;
    return liveStream(
        parent, sql, QStringLiteral("NotificationsService.watchFeed"),
        [records](NotificationStream *s, const syncdb::Rows &rows) { emit s->list(records->make(rows)); },
        [](NotificationStream *s) { emit s->list({}); });
}

NotificationStream *NotificationsService::watchUnreadCount(QObject *parent)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS c FROM notifications WHERE ") + kScope +
                        QStringLiteral(" AND read_at IS NULL");
    return liveStream(
        parent, sql, QStringLiteral("NotificationsService.watchUnreadCount"),
        [](NotificationStream *s, const syncdb::Rows &rows) { emit s->count(countOf(rows)); },
        [](NotificationStream *s) { emit s->count(0); });
}

QCoro::Task<void> NotificationsService::markRead(QString id)
{
    if (id.isEmpty() || !databaseOpen())
        co_return;
    // The user id is part of the WHERE clause below, so an id belonging to another user updates no
    // row.
    const std::optional<_FeedContext> context = _feedContext();
    if (!context)
        co_return;
    const QString now = _nowIso();
    // Only the user's own row, and only while unread: a read row keeps its first read time.
    const QVariantList params{now, now, id, context->userId};
    co_await PowerSyncManager::db().execute(
        QStringLiteral("UPDATE notifications SET read_at = ?, updated_at = ? WHERE id = ? AND notifiable_id = ? AND "
                       "read_at IS NULL"),
        params);
}

QCoro::Task<void> NotificationsService::markAllRead()
{
    const std::optional<_FeedContext> context = _feedContext();
    if (!context || !databaseOpen())
        co_return;
    const QString now = _nowIso();
    // The two times fill the SET clause and scopeParams then fills kScope, giving time, time,
    // user, organization. All rows marked by one call share the same read time.
    QVariantList params{now, now};
    params << scopeParams(*context);
    co_await PowerSyncManager::db().execute(
        QStringLiteral("UPDATE notifications SET read_at = ?, updated_at = ? WHERE ") + kScope +
            QStringLiteral(" AND read_at IS NULL"),
        params);
}

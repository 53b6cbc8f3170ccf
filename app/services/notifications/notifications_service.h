#pragma once

#include "models/notifications/app_notification.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class ApiConsumer;
namespace syncdb {
class Watch;
}

// A live feed or unread-count stream: emits at once and again after every change of the
// `notifications` table; deleting it ends it.
class NotificationStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void list(const QList<AppNotification> &notifications);
    void count(int unread);
};

// The device-token registration and the notification feed of the signed-in user.
class NotificationsService {
public:
    explicit NotificationsService(ApiConsumer &api);

    // Device token. None of them fails towards the caller.
    QCoro::Task<void> registerDeviceToken(QString token);
    QCoro::Task<void> registerCurrentDeviceToken();
    QCoro::Task<std::optional<QString>> currentDeviceToken();
    // The registration body: token, "desktop", the version text (null when unknown), the language.
    static nlohmann::ordered_json _tokenBody(const QString &token);

    // The feed (at most 200 rows, newest first) and the unread count of the user and pharmacy of
    // the session at the time of the call.
    NotificationStream *watchFeed(QObject *parent = nullptr);
    NotificationStream *watchUnreadCount(QObject *parent = nullptr);

    QCoro::Task<void> markRead(QString id);
    QCoro::Task<void> markAllRead();

    struct _FeedContext {
        QString userId;
        std::optional<QString> organizationId;
    };
    static std::optional<_FeedContext> _feedContext();
    // Whether the local database is open (it may still wait for its first connection).
    static bool databaseOpen();
    static QString _nowIso();

    static inline const int kFeedLimit = 200;

private:
    // The records of the feed's last rows, by id, so that a feed delivered again (after a read mark,
    // a download, a reopening) makes records only for the rows that changed.
    class FeedRecords {
    public:
        QList<AppNotification> make(const QList<QVariantMap> &rows);

    private:
        struct Made {
            QVariant data, readAt, createdAt;
            AppNotification record;
        };
        QHash<QString, Made> made_;
    };

    ApiConsumer &api_;
    std::shared_ptr<FeedRecords> feedRecords_ = std::make_shared<FeedRecords>();
};

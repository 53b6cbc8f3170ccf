#pragma once

#include "bindings/lifecycle.h"
#include "models/notifications/app_notification.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class NotificationsService;
class NotificationStream;

// The live notification feed and unread count of the signed-in user in the selected pharmacy, for
// the notifications screen and the header's bell. changed() follows every update.
class NotificationsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit NotificationsController(NotificationsService &service, QObject *parent = nullptr);
    ~NotificationsController() override;

    QList<AppNotification> notifications;
    int unreadCount = 0;
    bool isLoading = true;
    QString errorText;

    void onInit() override;
    void onClose() override;

    // Restarts the subscriptions and completes a short moment later (the pull-to-refresh indicator
    // stays until then).
    QCoro::Task<void> loadNotifications();
    QCoro::Task<void> markRead(AppNotification notification);
    QCoro::Task<void> markAllRead();
    // Sign-out: everything forgotten, back to loading.
    void clear();

    // 250 ms; settable in tests.
    static int &reloadSettleMs();

signals:
    void changed();

private:
    void _wireStreams();
    void _cancel();

    NotificationsService &service_;
    QPointer<NotificationStream> feed_;
    QPointer<NotificationStream> unread_;
};

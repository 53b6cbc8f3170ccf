/*
 * Keeps the feed and the unread count in plain members, filled by two streams of the service, and
 * emits changed() after each store. Start and reload both go through _wireStreams(), which drops
 * the old streams first, so a reload never leaves two feeding the same member.
 */
#include "controllers/notifications/notifications_controller.h"

#include "services/notifications/notifications_service.h"

#include "core/utils/owned_wait.h"

#include <chrono>

NotificationsController::NotificationsController(NotificationsService &service, QObject *parent)
    : QObject(parent), service_(service)
{
}

NotificationsController::~NotificationsController() { _cancel(); }

int &NotificationsController::reloadSettleMs()
{
    static int ms = 250;
    return ms;
}

void NotificationsController::onInit() { _wireStreams(); }
void NotificationsController::onClose() { _cancel(); }

void NotificationsController::_cancel()
{
    delete feed_.data();
    delete unread_.data();
    feed_.clear();
    unread_.clear();
}

void NotificationsController::_wireStreams()
{
    _cancel();
    feed_ = service_.watchFeed(this);
    connect(feed_, &NotificationStream::list, this, [this](const QList<AppNotification> &list) {
        notifications = list;
        isLoading = false;
        errorText.clear();
        emit changed();
    });
    unread_ = service_.watchUnreadCount(this);
    connect(unread_, &NotificationStream::count, this, [this](int count) {
        unreadCount = count;
        emit changed();
    });
}

QCoro::Task<void> NotificationsController::loadNotifications()
{
    _wireStreams();
    // A fixed wait, not one for the first list: the task can complete before anything is
    // delivered.
    co_await sleepWhileAlive(this, reloadSettleMs());
}

QCoro::Task<void> NotificationsController::markRead(AppNotification notification)
{
    if (notification.readAt)
        co_return;
    co_await service_.markRead(notification.id);
}

QCoro::Task<void> NotificationsController::markAllRead() { co_await service_.markAllRead(); }

void NotificationsController::clear()
{
    // The streams go first, so no late delivery refills the emptied members. Another onInit() or
    // loadNotifications() is needed to receive again.
    _cancel();
    notifications.clear();
    unreadCount = 0;
    isLoading = true;
    errorText.clear();
    emit changed();
}

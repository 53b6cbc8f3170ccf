#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

// Turns a notification's type, or failing that its deep link, into a named route with an optional
// argument, and opens the notification feed when it finds nothing better.
class NotificationRouter {
public:
    NotificationRouter() = delete;

    struct _NotificationTarget {
        QString routeName;
        std::optional<QString> arguments;
        bool operator==(const _NotificationTarget &) const = default;
    };

    static inline const QString kFeedRouteName = QStringLiteral("/NotificationsScreen");

    // Opens the target screen, else the feed; any failure of resolution or navigation opens the feed.
    static void route(const QVariantMap &data, std::optional<QString> type = std::nullopt);
    // Empties the pending tap of the launch push and, when there was one, routes it.
    static void consumePending();

    static std::optional<_NotificationTarget> _resolve(const QVariantMap &data, const std::optional<QString> &type);
    static std::optional<_NotificationTarget> _targetForType(const QString &type);
    static std::optional<_NotificationTarget> _targetForDeeplink(const QString &link);
    // Pushes the feed unless it is already the current page.
    static void _openFeed();

    // Builds the notifications screen; installed by the views.
    static std::function<QWidget *()> &feedFactory();
};

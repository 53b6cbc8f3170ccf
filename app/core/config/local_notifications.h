#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The local-notification display. On the desktop it shows nothing; it keeps the calls it was given
// so that what would have been displayed can be checked.
class LocalNotifications {
public:
    LocalNotifications() = delete;

    struct Shown {
        std::optional<QString> title;
        std::optional<QString> body;
        QVariantMap data;
    };

    static QCoro::Task<void> initialize();
    static QCoro::Task<void> show(std::optional<QString> title, std::optional<QString> body, QVariantMap data);

    static bool isInitialized();
    static const QList<Shown> &shown();
    static void resetForTests();
};

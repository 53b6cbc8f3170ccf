#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

// The user's switches of the notification groups, in the synchronised `notification_preferences`
// table. A missing row means on; every failure falls back to on.
class NotificationPreferencesService {
public:
    NotificationPreferencesService() = default;

    QCoro::Task<bool> isPushAllowed(QString type);
    // Every switchable group, in table order, with its switch for the pharmacy.
    QCoro::Task<QList<QPair<QString, bool>>> loadForOrg(std::optional<QString> organizationId);
    QCoro::Task<void> setEnabled(bool enabled, QString groupKey, std::optional<QString> organizationId);

    static bool _asBool(const QVariant &value);
};

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Every notification type belongs to one group. The switchable groups can be turned off per user
// (per pharmacy, except the organisation-free ones); the fixed groups are always delivered.
struct NotificationGroup {
    QString key;
    QStringList types;
};

const std::vector<NotificationGroup> &switchableNotificationGroups();
const std::vector<NotificationGroup> &fixedNotificationGroups();
// Groups whose switch is one per user for all pharmacies (stored without an organisation).
const QSet<QString> &organizationFreeGroups();

namespace notification_groups {
// The group of a type: the switchable groups first, then the fixed ones; none for an unknown type.
std::optional<QString> groupForType(const std::optional<QString> &type);
bool isSwitchable(const QString &groupKey);
} // namespace notification_groups

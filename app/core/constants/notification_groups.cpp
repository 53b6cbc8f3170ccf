/*
 * Holds the fixed tables that sort notification types into groups, and answers which group a type
 * belongs to and whether a group can be switched. The tables are built at their first use and
 * handed out by reference, so callers share one unchanging copy.
 */
#include "core/constants/notification_groups.h"

const std::vector<NotificationGroup> &switchableNotificationGroups()
{
    static const std::vector<NotificationGroup> groups = {
        {QStringLiteral("inventory"), {"low_stock", "negative_stock", "expiring_stock"}},
        {QStringLiteral("purchasing"), {"purchase_recorded", "purchase_draft_finalized"}},
        {QStringLiteral("cash"), {"cashbox_shortage", "negative_wallet", "large_expense"}},
        {QStringLiteral("stocktaking"), {"stocktaking_unapproved"}},
        {QStringLiteral("chain_transfers"),
         {"chain_transfer_incoming", "chain_transfer_request", "chain_transfer_received", "chain_transfer_request_declined",
          "chain_transfer_rejected", "chain_transfer_cancelled", "chain_transfer_request_cancelled"}},
        {QStringLiteral("catalog"), {"product_approved", "product_rejected"}},
        {QStringLiteral("students"), {"student_registration_submitted"}},
        {QStringLiteral("zakat"), {"zakat_hawl_due"}},
    };
    return groups;
}

const std::vector<NotificationGroup> &fixedNotificationGroups()
{
    static const std::vector<NotificationGroup> groups = {
        {QStringLiteral("account_access"),
         {"permissions_changed", "account_approved", "account_rejected", "student_approved", "student_rejected"}},
        {QStringLiteral("audit"), {"order_reversed_admin"}},
        {QStringLiteral("announcement"), {"announcement", "staff_announcement"}},
    };
    return groups;
}

const QSet<QString> &organizationFreeGroups()
{
    // The entry must be spelt like the group's key in the table above, as nothing ties the two
    // together at compile time.
    static const QSet<QString> groups{QStringLiteral("catalog")};
    return groups;
}

namespace notification_groups {

std::optional<QString> groupForType(const std::optional<QString> &type)
{
    if (!type)
        return std::nullopt;
    // The switchable table is searched first and the first match wins, so a type should stand in
    // one group only. "low_stock" gives "inventory", "order_reversed_admin" gives "audit", and an
    // unknown type gives no group.
    for (const auto *list : {&switchableNotificationGroups(), &fixedNotificationGroups()})
        for (const NotificationGroup &group : *list)
            if (group.types.contains(*type))
                return group.key;
    return std::nullopt;
}

bool isSwitchable(const QString &groupKey)
{
    // Expects a group's key, not a type: "inventory" is true, "low_stock" is false. Fixed groups
    // such as "audit" and unknown keys both give false.
    for (const NotificationGroup &group : switchableNotificationGroups())
        if (group.key == groupKey)
            return true;
    return false;
}

} // namespace notification_groups

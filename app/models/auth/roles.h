#pragma once

#include "models/auth/organization.h"

#include <QStringList>

// One membership of a user in a pharmacy: its type, money fields and permission keys.
struct Roles {
    using Json = nlohmann::ordered_json;

    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> type;
    std::optional<double> salaryAmount;
    std::optional<double> balance;
    std::optional<double> maxBalanceLimit;
    std::optional<int> isActive;
    std::optional<QString> lastTransactionAt;
    std::optional<QString> lastPaymentAt;
    std::optional<double> lastPaymentAmount;
    std::optional<double> totalBalance;
    std::optional<QDateTime> suspendedAt;
    std::optional<QDateTime> suspendedBy;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<Organization> organization;
    std::optional<QStringList> permissions; // nothing differs from an empty list
    std::optional<QString> studentStatus;
    std::optional<QString> rejectionReason;
    std::optional<QString> cardImage;
    std::optional<QString> university;
    std::optional<QString> studentNumber;

    static Roles fromJson(const Json &json);
    Json toJson() const;

    bool isStudent() const { return type == QStringLiteral("student"); }
    bool isApprovedStudent() const { return isStudent() && studentStatus == QStringLiteral("approved"); }

    // The permission reading rule: a list, or text holding a JSON list; anything else is nothing.
    static std::optional<QStringList> readPermissions(const Json &value);

    bool operator==(const Roles &) const = default;
};

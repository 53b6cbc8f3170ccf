#pragma once

#include "models/auth/roles.h"

#include <QList>
#include <QVariantMap>

struct UserSetting {
    using Json = nlohmann::ordered_json;
    std::optional<double> taxPercentage;

    static UserSetting fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const UserSetting &) const = default;
};

struct UserCountry {
    using Json = nlohmann::ordered_json;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> isoCode;
    std::optional<QString> isoCode2;
    std::optional<QString> phoneCode;
    std::optional<QString> currency;
    std::optional<QString> icon;
    std::optional<double> taxPercentage;
    std::optional<QString> createdAt; // kept as text

    static UserCountry fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const UserCountry &) const = default;
};

// A person as the server sends it and the settings store keeps it.
struct User {
    using Json = nlohmann::ordered_json;

    std::optional<QString> id;
    std::optional<QString> idNumber;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QDateTime> birthDate;
    std::optional<QString> balance;    // held as text
    std::optional<QString> maxBalance; // held as text
    std::optional<QString> address;
    std::optional<QString> photo;
    std::optional<QString> status;
    std::optional<bool> isActive;
    std::optional<bool> emailVerified;
    std::optional<bool> mustChangePassword;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<UserCountry> country;
    std::optional<UserSetting> setting;
    std::optional<QList<Roles>> roles;

    // A user prepared while offline also carries the local row to insert for it (not in the JSON).
    std::optional<QVariantMap> pendingRow;

    static User fromJson(const Json &json);
    // From a row of the local users table.
    static User fromMap(const QVariantMap &row);
    Json toJson() const;

    bool operator==(const User &) const = default;
};

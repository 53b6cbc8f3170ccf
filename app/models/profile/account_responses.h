#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A deletion reason's wording in English and Arabic.
struct Reason {
    using Json = nlohmann::ordered_json;
    std::optional<QString> en;
    std::optional<QString> ar;

    static Reason fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Reason &) const = default;
};

// One reason a user can give for deleting the account.
struct ReasonBaseResponse {
    using Json = nlohmann::ordered_json;
    std::optional<int> id;
    std::optional<QString> uuid;
    std::optional<Reason> name;
    std::optional<QString> key;
    std::optional<bool> isActive;
    std::optional<int> order;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    Json deletedAt; // as received

    static ReasonBaseResponse fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const ReasonBaseResponse &) const = default;
};

// The answer with the deletion reasons.
struct AccountBaseResponse {
    using Json = nlohmann::ordered_json;
    QList<ReasonBaseResponse> data;

    static AccountBaseResponse fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AccountBaseResponse &) const = default;
};

// The user's editable profile as the local database holds it.
struct LocalProfile {
    QString name;
    QString email;
    QString address;
    std::optional<QString> employeeId;
    QString phoneNum1;
    QString phoneNum2;
    bool operator==(const LocalProfile &) const = default;
};

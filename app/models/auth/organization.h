#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The manager account of a pharmacy; pharmacies sharing a manager form a chain.
struct OrganizationManager {
    using Json = nlohmann::ordered_json;

    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> idNumber;
    std::optional<QString> address;
    std::optional<QString> photo;
    std::optional<bool> isActive;

    static OrganizationManager fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const OrganizationManager &) const = default;
};

// A pharmacy.
struct Organization {
    using Json = nlohmann::ordered_json;

    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> phoneNum;
    std::optional<QString> logo;
    std::optional<bool> isActive;
    std::optional<QString> fastSailingProducts;
    std::optional<OrganizationManager> manager;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<Json> features;       // kept and written back unchanged
    std::optional<bool> studentsEnabled; // nothing when the key is missing

    static Organization fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Organization &) const = default;
};

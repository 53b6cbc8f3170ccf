#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

// One parked upload operation.
struct SidelinedOperation {
    QString table;
    QString op;    // "INSERT", "PATCH" or "DELETE"
    QString rowId;
    QVariantMap data;
    std::optional<QString> actorUserId;
    std::optional<QString> actorGrantId;

    // "table", "op", "rowId", "data", then "actorUserId" and "actorGrantId" when set.
    nlohmann::ordered_json toJson() const;
    // Throws std::invalid_argument on a missing or mistyped field.
    static SidelinedOperation fromJson(const nlohmann::ordered_json &json);
};

// One parked upload transaction.
struct SidelinedBatch {
    QString id;
    QList<SidelinedOperation> ops;
    QString organizationId;
    qint64 attempts = 0;
    qint64 lastAttemptMs = 0;
    std::optional<int> lastStatusCode;
    std::optional<QString> lastError;
    std::optional<QString> permanentReason;

    int opCount() const { return static_cast<int>(ops.size()); }

    // The stored form, keys in the fixed order; a missing optional value as null.
    nlohmann::ordered_json toJson() const;
    // Reads the current form (with "ops") or the legacy one-operation form; throws
    // std::invalid_argument on a value of the wrong type.
    static SidelinedBatch fromJson(const nlohmann::ordered_json &json);
};

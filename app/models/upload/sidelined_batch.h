#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One parked upload operation.
struct SidelinedOperation {
    QString table;
    QString op;    // "INSERT", "PATCH" or "DELETE"
    QString rowId;
    QVariantMap data;
    std::optional<QString> actorUserId;
    std::optional<QString> actorGrantId;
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
};

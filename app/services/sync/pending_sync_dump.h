#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One unsent change in a rescue dump: a row of the local upload queue or an operation of a parked
// upload batch.
struct PendingSyncOp {
    using Json = nlohmann::ordered_json;

    QString source; // "ps_crud" or "sidelined"
    QString op;     // upper case verb
    QString table;
    QString id;
    Json data = Json::object();
    std::optional<qint64> crudId;
    std::optional<qint64> txId;
    std::optional<QString> batchId;
    std::optional<QString> permanentReason;
    std::optional<qint64> attempts;
    std::optional<qint64> lastStatusCode;
    std::optional<QString> actorUserId;
    std::optional<QString> actorGrantId;

    Json toJson() const;
    static PendingSyncOp fromJson(const Json &json);
};

// A rescue dump: every change the server has not received, with its SQL script rendered once.
struct PendingSyncDump {
    using Json = nlohmann::ordered_json;

    QString reference;
    std::vector<PendingSyncOp> operations;
    QString trigger;
    std::optional<QString> organizationId;
    std::optional<QString> organizationName;
    std::optional<QString> userId;
    std::optional<QString> employeeId;
    std::optional<QString> userName;
    std::optional<QString> roleType;
    QString platform = QStringLiteral("desktop");
    QString appVersion;
    QDateTime generatedAt;
    QString sqlScript;
    QString checksum;

    int queuedCount() const;
    int sidelinedCount() const;
    std::vector<std::pair<QString, int>> tableCounts() const;
    QStringList tables() const;
    QString operationsJson() const;
    QString fileName() const;

    Json toMetaJson() const;
    Json toSpoolJson(const QString &operationsPath, const QString &sqlPath) const;
    // Fails with a format error when the operations text is not a JSON array.
    static PendingSyncDump fromSpoolJson(const Json &entry, const QString &operationsText, const QString &sqlText);
};

namespace PendingSyncDumpFormat {
// The operations JSON text: compact, non-ASCII as itself.
QString operationsJson(const std::vector<PendingSyncOp> &operations);
// SHA-256 of the UTF-8 bytes, lowercase hex.
QString checksumOf(const QString &operationsJson);
// UTC, milliseconds (microseconds when not zero) and "Z".
QString utcIso(const QDateTime &moment);
QString identifier(const QString &name);
QString literal(const nlohmann::ordered_json &value);
QString quoteText(const QString &text);
} // namespace PendingSyncDumpFormat

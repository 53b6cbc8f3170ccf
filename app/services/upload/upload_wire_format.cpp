/*
 * Builds the JSON of upload requests and works out the size and time limits that go with them.
 * ordered_json keeps keys in the order they are first assigned, so the order of the assignments is
 * the order on the wire.
 */
#include "services/upload/upload_wire_format.h"

#include "core/utils/json_qt.h"

#include <algorithm>

nlohmann::ordered_json uploadOperationJson(const std::optional<QString> &actorUserId,
                                           const std::optional<QString> &actorGrantId, nlohmann::ordered_json data,
                                           const QString &rowId, const QString &op, const QString &table)
{
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["op"] = op.toStdString();
    o["table"] = table.toStdString();
    o["id"] = rowId.toStdString();
    // Anything but an object, null included, is sent as an empty object, so "data" is present in
    // each operation.
    o["data"] = data.is_object() ? std::move(data) : nlohmann::ordered_json::object();
    if (actorUserId) {
        o["actor_user_id"] = actorUserId->toStdString();
        if (actorGrantId)
            o["actor_grant_id"] = actorGrantId->toStdString();
    }
    return o;
}

qint64 uploadOperationSize(const nlohmann::ordered_json &operation)
{
    // The text is valid UTF-8 (invalid bytes are replaced): one unit per sequence, two for the
    // four-byte ones, counted without converting the text.
    const std::string text = operation.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    qint64 units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) add nothing. A two-byte "é" counts 1 through its lead
        // byte, and a four-byte emoji counts 2, its surrogate pair in UTF-16.
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

int uploadTimeoutSeconds(qint64 operationCount)
{
    // Whole-number division drops the fraction: 500 operations give 30 + 12500 / 1000 = 42 s. The
    // 300 s ceiling is reached at 10 800 operations, and a negative count is taken as 0.
    const qint64 t = 30 + (25 * std::max<qint64>(operationCount, 0)) / 1000;
    return static_cast<int>(std::clamp<qint64>(t, 30, 300));
}

QString uploadGroupOf(qint64 transactionId)
{
    return QStringLiteral("grp|") + QString::number(transactionId);
}

nlohmann::ordered_json uploadRequestBody(const QString &organizationId, nlohmann::ordered_json operations,
                                         qint64 transactionId, int chunkIndex, int chunkCount)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["organization_id"] = organizationId.toStdString();
    body["operations"] = std::move(operations);
    // A transaction that fits one request carries no group keys at all.
    if (chunkCount >= 2) {
        body["upload_group"] = uploadGroupOf(transactionId).toStdString();
        body["chunk_index"] = chunkIndex;
        body["chunk_count"] = chunkCount;
    }
    return body;
}

/*
 * Converts parked upload batches and their operations to JSON and back. Reading is strict: the
 * small readers check presence and type and report the offending key through bad(), so a batch is
 * either read whole or not at all. fromJson accepts two layouts, while toJson writes only the one
 * with "ops", so an old batch changes layout once it is written back.
 */
#include "models/upload/sidelined_batch.h"

#include "core/utils/json_qt.h"

#include <QDateTime>

#include <cmath>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void bad(const char *key)
{
    throw std::invalid_argument(std::string("Invalid or missing \"") + key + "\"");
}

QString requiredText(const Json &j, const char *key)
{
    // Absent, null and non-text values all fail, but an empty string passes.
    if (!j.contains(key) || !j[key].is_string())
        bad(key);
    return QString::fromStdString(j[key].get<std::string>());
}

std::optional<QString> optionalText(const Json &j, const char *key)
{
    // Absent and null read the same, which lets the writers either omit an unset key or store
    // null.
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_string())
        bad(key);
    return QString::fromStdString(j[key].get<std::string>());
}

std::optional<qint64> optionalInteger(const Json &j, const char *key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_number())
        bad(key);
    // A fractional number is cut toward zero: 3.9 gives 3 and -3.9 gives -3. Infinity and NaN are
    // refused first, since they have no integer value to cast to.
    if (j[key].is_number_float()) {
        const double d = j[key].get<double>();
        if (!std::isfinite(d))
            bad(key);
        return static_cast<qint64>(std::trunc(d));
    }
    return j[key].get<qint64>();
}

QVariantMap requiredData(const Json &j)
{
    if (!j.contains("data") || !j["data"].is_object())
        bad("data");
    return JsonQt::toVariant(j["data"]).toMap();
}

Json textOrNull(const std::optional<QString> &s)
{
    return s ? Json(s->toStdString()) : Json(nullptr);
}

void readCounters(const Json &j, SidelinedBatch &b)
{
    // Missing counters start at 0, while a missing status code stays unset, so "no status" differs
    // from a status of 0.
    b.attempts = optionalInteger(j, "attempts").value_or(0);
    b.lastAttemptMs = optionalInteger(j, "lastAttemptMs").value_or(0);
    if (auto code = optionalInteger(j, "lastStatusCode"))
        b.lastStatusCode = static_cast<int>(*code);
    b.lastError = optionalText(j, "lastError");
    b.permanentReason = optionalText(j, "permanentReason");
}

} // namespace

Json SidelinedOperation::toJson() const
{
    Json j = Json::object();
    j["table"] = table.toStdString();
    j["op"] = op.toStdString();
    j["rowId"] = rowId.toStdString();
    // An empty map is written explicitly as an object because requiredData accepts nothing else
    // when reading it back.
    j["data"] = data.isEmpty() ? Json::object() : JsonQt::fromVariant(data);
    if (actorUserId)
        j["actorUserId"] = actorUserId->toStdString();
    if (actorGrantId)
        j["actorGrantId"] = actorGrantId->toStdString();
    return j;
}

SidelinedOperation SidelinedOperation::fromJson(const Json &j)
{
    if (!j.is_object())
        bad("ops");
    SidelinedOperation o;
    o.table = requiredText(j, "table");
    o.op = requiredText(j, "op");
    o.rowId = requiredText(j, "rowId");
    o.data = requiredData(j);
    o.actorUserId = optionalText(j, "actorUserId");
    o.actorGrantId = optionalText(j, "actorGrantId");
    return o;
}

Json SidelinedBatch::toJson() const
{
    // ordered_json keeps insertion order, so the order of these assignments is the stored key
    // order.
    Json j = Json::object();
    j["id"] = id.toStdString();
    Json list = Json::array();
    for (const SidelinedOperation &o : ops)
        list.push_back(o.toJson());
    j["ops"] = std::move(list);
    j["organizationId"] = organizationId.toStdString();
    j["attempts"] = attempts;
    j["lastAttemptMs"] = lastAttemptMs;
    j["lastStatusCode"] = lastStatusCode ? Json(*lastStatusCode) : Json(nullptr);
    j["lastError"] = textOrNull(lastError);
    j["permanentReason"] = textOrNull(permanentReason);
    return j;
}

SidelinedBatch SidelinedBatch::fromJson(const Json &j)
{
    if (!j.is_object())
        bad("batch");
    SidelinedBatch b;
    // The mere presence of "ops" selects the layout. A null "ops" therefore throws and does not
    // fall back to the single-operation form.
    if (j.contains("ops")) {
        b.id = requiredText(j, "id");
        if (!j["ops"].is_array())
            bad("ops");
        for (const Json &o : j["ops"])
            b.ops.append(SidelinedOperation::fromJson(o));
        b.organizationId = requiredText(j, "organizationId");
    } else {
        const std::optional<QString> id = optionalText(j, "id");
        // A batch without an id gets one from the current time in milliseconds times 1000:
        // 1700000000000 gives "batch|legacy|1700000000000000". Reading the same JSON later gives a
        // different id, so it is settled only once the batch is written back.
        b.id = id ? *id
                  : QStringLiteral("batch|legacy|") +
                        QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
        SidelinedOperation o;
        o.table = requiredText(j, "table");
        o.op = requiredText(j, "op");
        o.rowId = requiredText(j, "rowId");
        o.data = requiredData(j);
        b.ops.append(o);
        b.organizationId = requiredText(j, "organizationId");
    }
    // Both layouts keep the counters at the top level, so one reader serves them.
    readCounters(j, b);
    return b;
}

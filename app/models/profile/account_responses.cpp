/*
 * Converts the account deletion reasons between JSON and their structs, from the answer's data
 * list down to each reason and its two-language name. Reading is tolerant: for the kinds checked
 * here, a missing key or a value of another kind leaves the member absent rather than failing.
 * Writing sets every key whether or not the member is present, so a round trip can add keys the
 * input lacked.
 */
#include "models/profile/account_responses.h"

#include "models/auth/json_fields.h"

namespace {

using Json = nlohmann::ordered_json;

using JsonFields::dateTime;
using JsonFields::ofText;
using JsonFields::text;

Json ofDate(const std::optional<QDateTime> &d)
{
    return JsonFields::ofDateTime(d);
}

// An integer as is; any other value as text parsed as an integer.
std::optional<int> lenientInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_null())
        return std::nullopt;
    // The text "12" gives 12, but the number 12.0 is dumped with its fraction and true as a word,
    // so neither parses and the result is absent.
    const std::string s = value.is_string() ? value.get<std::string>() : value.dump();
    bool ok = false;
    const int n = QString::fromStdString(s).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

Reason Reason::fromJson(const Json &json)
{
    return Reason{text(json, "en"), text(json, "ar")};
}

Reason::Json Reason::toJson() const
{
    Json j = Json::object();
    j["en"] = ofText(en);
    j["ar"] = ofText(ar);
    return j;
}

ReasonBaseResponse ReasonBaseResponse::fromJson(const Json &json)
{
    ReasonBaseResponse r;
    // The const operator[] must not be given a missing key, hence the contains test before each
    // lookup.
    if (json.contains("id"))
        r.id = lenientInt(json["id"]);
    r.uuid = text(json, "uuid");
    if (json.contains("name") && json["name"].is_object())
        r.name = Reason::fromJson(json["name"]);
    r.key = text(json, "key");
    if (json.contains("is_active") && json["is_active"].is_boolean())
        r.isActive = json["is_active"].get<bool>();
    // Unlike id, a text such as "3" is not parsed here and leaves order absent.
    if (json.contains("order") && json["order"].is_number_integer())
        r.order = json["order"].get<int>();
    r.createdAt = dateTime(json, "created_at");
    r.updatedAt = dateTime(json, "updated_at");
    // A missing key becomes JSON null.
    r.deletedAt = json.contains("deleted_at") ? json["deleted_at"] : Json();
    return r;
}

ReasonBaseResponse::Json ReasonBaseResponse::toJson() const
{
    Json j = Json::object();
    j["id"] = id ? Json(*id) : Json();
    j["uuid"] = ofText(uuid);
    j["name"] = name ? name->toJson() : Json();
    j["key"] = ofText(key);
    j["is_active"] = isActive ? Json(*isActive) : Json();
    j["order"] = order ? Json(*order) : Json();
    j["created_at"] = ofDate(createdAt);
    j["updated_at"] = ofDate(updatedAt);
    j["deleted_at"] = deletedAt;
    return j;
}

AccountBaseResponse AccountBaseResponse::fromJson(const Json &json)
{
    AccountBaseResponse a;
    // Any other shape gives an empty list.
    if (json.is_object() && json.contains("data") && json["data"].is_array())
        for (const Json &item : json["data"])
            a.data << ReasonBaseResponse::fromJson(item);
    return a;
}

AccountBaseResponse::Json AccountBaseResponse::toJson() const
{
    Json list = Json::array();
    for (const ReasonBaseResponse &r : data)
        list.push_back(r.toJson());
    Json j = Json::object();
    j["data"] = list;
    return j;
}

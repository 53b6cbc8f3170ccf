/*
 * Converts the reply envelopes between JSON and structs. Each fromJson first insists on a JSON
 * object, then reads its keys through the JsonFields readers or the stricter local ones, and hands
 * a nested object to the fromJson of its own type. A wrong shape raises RecordFormatError, also
 * from a nested record, and the caller then gets no envelope at all.
 */
#include "models/auth/auth_responses.h"

#include "models/auth/json_fields.h"

using namespace JsonFields;

namespace {
bool requiredBool(const Json &json, const char *key)
{
    const auto it = json.find(key);
    // A missing key, a null and the number 1 all fail here, whereas flag would read 1 as true and
    // a missing key as nothing.
    if (it == json.end() || !it->is_boolean())
        throw RecordFormatError(std::string("\"") + key + "\" must be a boolean");
    return it->get<bool>();
}

QString requiredText(const Json &json, const char *key)
{
    const auto it = json.find(key);
    // Nothing is converted: the number 5 is refused, while the shared text reader would accept it
    // in its text form.
    if (it == json.end() || !it->is_string())
        throw RecordFormatError(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> optionalBool(const Json &json, const char *key)
{
    const auto it = json.find(key);
    // Only a missing key or a null counts as unstated; a value of another type, such as 1, still
    // throws below.
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw RecordFormatError(std::string("\"") + key + "\" must be a boolean");
    return it->get<bool>();
}
} // namespace

Data Data::fromJson(const Json &json)
{
    requireMap(json, "Data");
    Data d;
    if (const Json *u = nestedMap(json, "user"))
        d.user = User::fromJson(*u);
    d.token = text(json, "token");
    d.tokenType = text(json, "token_type");
    return d;
}

Data::Json Data::toJson() const
{
    Json j = Json::object();
    // Without a user the key is left out, while an absent token is written as null. Both forms
    // read back as nothing.
    if (user)
        j["user"] = user->toJson();
    j["token"] = ofText(token);
    j["token_type"] = ofText(tokenType);
    return j;
}

UserBaseResponse UserBaseResponse::fromJson(const Json &json)
{
    requireMap(json, "UserBaseResponse");
    UserBaseResponse r;
    r.status = requiredBool(json, "status");
    r.message = requiredText(json, "message");
    if (const Json *d = nestedMap(json, "data"))
        r.data = Data::fromJson(*d);
    return r;
}

UserBaseResponse::Json UserBaseResponse::toJson() const
{
    Json j = Json::object();
    j["status"] = status;
    j["message"] = message.toStdString();
    // The key is written even without data, as null, which nestedMap reads back as no data.
    j["data"] = data ? data->toJson() : Json(nullptr);
    return j;
}

PowerSyncTokenModel PowerSyncTokenModel::fromJson(const Json &json)
{
    requireMap(json, "PowerSyncTokenModel");
    PowerSyncTokenModel m;
    // No key is required, so an empty object gives a model with three empty fields. The expiry
    // stays text, so a malformed time does not fail the read.
    m.powersyncToken = text(json, "powersync_token");
    m.expiresAt = text(json, "expires_at");
    m.powersyncUrl = text(json, "powersync_url");
    return m;
}

PowerSyncTokenModel::Json PowerSyncTokenModel::toJson() const
{
    Json j = Json::object();
    j["powersync_token"] = ofText(powersyncToken);
    j["expires_at"] = ofText(expiresAt);
    j["powersync_url"] = ofText(powersyncUrl);
    return j;
}

Otp Otp::fromJson(const Json &json)
{
    requireMap(json, "Otp");
    Otp o;
    o.email = text(json, "email");
    o.resetToken = text(json, "reset_token");
    return o;
}

Otp::Json Otp::toJson() const
{
    Json j = Json::object();
    j["email"] = ofText(email);
    j["reset_token"] = ofText(resetToken);
    return j;
}

OtpBaseResponse OtpBaseResponse::fromJson(const Json &json)
{
    requireMap(json, "OtpBaseResponse");
    OtpBaseResponse r;
    // Status and message may be missing here, unlike in UserBaseResponse, so the caller has to
    // handle an unstated status.
    r.status = optionalBool(json, "status");
    r.message = text(json, "message");
    if (const Json *d = nestedMap(json, "data"))
        r.data = Otp::fromJson(*d);
    return r;
}

OtpBaseResponse::Json OtpBaseResponse::toJson() const
{
    Json j = Json::object();
    j["status"] = ofFlag(status);
    j["message"] = ofText(message);
    j["data"] = data ? data->toJson() : Json(nullptr);
    return j;
}

Status Status::fromJson(const Json &json)
{
    requireMap(json, "Status");
    Status s;
    s.status = requiredBool(json, "status");
    s.message = requiredText(json, "message");
    return s;
}

Status::Json Status::toJson() const
{
    Json j = Json::object();
    j["status"] = status;
    j["message"] = message.toStdString();
    return j;
}

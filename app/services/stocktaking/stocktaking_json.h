#pragma once

// Reading the answers of the stocktaking requests.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace stocktaking_json {

using Json = nlohmann::ordered_json;

inline Json objectOf(const Json &value) { return value.is_object() ? value : Json::object(); }

// The "data" object of an answer; an empty object when absent or not an object.
inline Json dataOf(const Json &object)
{
    const auto it = object.find("data");
    return it != object.end() && it->is_object() ? *it : Json::object();
}

// A value as text: strings as they are, anything else in its JSON form; none when absent or null.
inline std::optional<QString> text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

// A status from 200 to 299 whose body says "status": "success".
inline bool succeeded(const Json &object, int statusCode)
{
    return statusCode >= 200 && statusCode <= 299 && text(object, "status") == QStringLiteral("success");
}

} // namespace stocktaking_json

#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

// QString is written and read as a JSON string, so that ordered_json values can be built from and
// read into Qt text directly.
inline void to_json(nlohmann::ordered_json &j, const QString &s)
{
    j = s.toStdString();
}
inline void from_json(const nlohmann::ordered_json &j, QString &s)
{
    s = QString::fromStdString(j.get<std::string>());
}

namespace JsonQt {

using Json = nlohmann::ordered_json;

inline QString toQString(const std::string &s)
{
    return QString::fromStdString(s);
}

// The text form of a value: a string unchanged, null as an empty text, anything else as JSON.
QString textForm(const Json &value);

// Parses JSON text; nothing when it is not valid JSON or nests too deep (see syncdb::parseJson).
std::optional<Json> parse(const QByteArray &text);
std::optional<Json> parse(const QString &text);

// Compact UTF-8 JSON text.
QString dump(const Json &value);

// Between JSON values and Qt variants (maps become QVariantMap, lists QVariantList).
QVariant toVariant(const Json &value);
Json fromVariant(const QVariant &value);

} // namespace JsonQt

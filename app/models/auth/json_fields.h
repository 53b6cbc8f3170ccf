#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// A record could not be read from its JSON map.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reading rules shared by the account records.
namespace JsonFields {

using Json = nlohmann::ordered_json;

// The value's text form; nothing when the key is missing or null.
std::optional<QString> text(const Json &map, const char *key);
// A number, or text that parses as a decimal number; anything else raises RecordFormatError.
std::optional<double> number(const Json &map, const char *key);
// ISO-8601 date-time, in local time; text that does not parse gives nothing.
std::optional<QDateTime> dateTime(const Json &map, const char *key);
// boolean as is; number true unless 0; "1"/"true" and "0"/"false" in any case; else nothing.
std::optional<bool> flag(const Json &map, const char *key);
std::optional<bool> flagValue(const Json &value);
// The value when present and a map; nothing when absent or null; RecordFormatError otherwise.
const Json *nestedMap(const Json &map, const char *key);

// The written forms.
Json ofText(const std::optional<QString> &v);
Json ofNumber(const std::optional<double> &v);
Json ofDateTime(const std::optional<QDateTime> &v);
Json ofFlag(const std::optional<bool> &v);

// Parses ISO-8601 text as local time.
std::optional<QDateTime> parseDateTime(const QString &text);

void requireMap(const Json &value, const char *record);

} // namespace JsonFields

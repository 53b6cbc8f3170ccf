#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <optional>
#include <string>

namespace syncdb {

// Deeper JSON than this is refused: no row, setting or stream line needs more than a handful of levels,
// and walking, copying or writing a value nested thousands deep overflows the stack.
inline constexpr int maxJsonDepth = 256;

// Parses JSON text from outside (the network, a file, a stored column); nothing when it is not valid
// JSON or nests deeper than maxJsonDepth. Every such text is read through here.
std::optional<nlohmann::ordered_json> parseJson(const char *begin, const char *end);
std::optional<nlohmann::ordered_json> parseJson(const QByteArray &text);
std::optional<nlohmann::ordered_json> parseJson(const std::string &text);

// Appends the text as a JSON string, byte for byte as ordered_json's compact dump writes it
// (ensure_ascii off: the quotation mark, the reverse solidus and control characters escaped; bytes
// that are not UTF-8 replaced).
void appendJsonString(std::string &out, const char *text, size_t size);

} // namespace syncdb

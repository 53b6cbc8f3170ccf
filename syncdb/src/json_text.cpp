#include "syncdb/json_text.h"

#include <cstdio>

namespace syncdb {

namespace {
// The deepest nesting of arrays and objects in the text, brackets inside strings not counted; stops
// counting once past the limit.
bool nestsWithin(const char *p, const char *end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p; // the escaped character never ends the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}
} // namespace

std::optional<nlohmann::ordered_json> parseJson(const char *begin, const char *end)
{
    if (!begin || !nestsWithin(begin, end, maxJsonDepth))
        return std::nullopt;
    nlohmann::ordered_json out = nlohmann::ordered_json::parse(begin, end, nullptr, false);
    if (out.is_discarded())
        return std::nullopt;
    return out;
}

std::optional<nlohmann::ordered_json> parseJson(const QByteArray &text)
{
    return parseJson(text.constData(), text.constData() + text.size());
}

std::optional<nlohmann::ordered_json> parseJson(const std::string &text)
{
    return parseJson(text.data(), text.data() + text.size());
}

namespace {
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool validUtf8(const unsigned char *p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += len;
    }
    return true;
}

} // namespace

void appendJsonString(std::string &out, const char *text, size_t n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    if (!validUtf8(p, n)) {
        // Broken text is written as the JSON library writes it (invalid bytes replaced).
        out += nlohmann::ordered_json(std::string(text, n)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return;
    }
    out += '"';
    // Runs of bytes that need no escape are copied whole.
    size_t plain = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        }
        }
    }
    out.append(text + plain, n - plain);
    out += '"';
}

} // namespace syncdb

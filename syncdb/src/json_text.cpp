#include "syncdb/json_text.h"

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

} // namespace syncdb

#pragma once

#include <QByteArray>

#include "syncdb/json_text.h"

#include <nlohmann/json.hpp>

namespace syncdb {

// The one parse of a line of the sync stream (and of the service's small answers), with the nesting
// limit of parseJson: a discarded value when the text is not JSON or nests too deep.
inline nlohmann::ordered_json parseStreamLine(const QByteArray &text)
{
    std::optional<nlohmann::ordered_json> parsed = parseJson(text);
    return parsed ? std::move(*parsed) : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
}

} // namespace syncdb

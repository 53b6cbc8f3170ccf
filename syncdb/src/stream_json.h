#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace syncdb {

// The one parse of a line of the sync stream (and of the service's small answers): a discarded
// value when the text is not JSON.
inline nlohmann::ordered_json parseStreamLine(const QByteArray &text)
{
    return nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
}

} // namespace syncdb

#pragma once

#include "core/utils/local_instant.h"

#include <QString>

#include <nlohmann/json.hpp>

// One assistant conversation as the history lists it; its messages are stored apart.
struct ChatConversation {
    using Json = nlohmann::ordered_json;

    QString id;
    QString title;
    LocalInstant createdAt;
    LocalInstant updatedAt;

    Json toJson() const;
    // Throws std::invalid_argument unless the four members are texts (and the dates readable).
    static ChatConversation fromJson(const Json &json);

    bool operator==(const ChatConversation &other) const = default;
};

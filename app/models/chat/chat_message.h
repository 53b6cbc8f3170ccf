#pragma once

#include "core/utils/local_instant.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The stored form of the chat's dates: local ISO-8601 text without a zone, to the millisecond, with
// three more digits when the microseconds are not zero. Reading takes that form (with up to six
// fraction digits) and throws std::invalid_argument on anything else.
namespace ChatDates {
QString format(const LocalInstant &value);
LocalInstant parse(const QString &text);
} // namespace ChatDates

namespace ChatJson {
// A member that must be a text; throws std::invalid_argument otherwise.
QString requiredText(const nlohmann::ordered_json &json, const char *key);
} // namespace ChatJson

// One message of an assistant conversation: the user's question or the assistant's reply.
struct ChatMessage {
    using Json = nlohmann::ordered_json;

    QString id;
    QString text;
    bool isUser = false;
    LocalInstant timestamp;
    QStringList sources;
    bool failed = false;

    // A copy with the given failed flag and, when given, a new text.
    ChatMessage copyWith(bool newFailed, std::optional<QString> newText = std::nullopt) const;

    Json toJson() const;
    // Throws std::invalid_argument when a required member is missing or of the wrong kind.
    static ChatMessage fromJson(const Json &json);

    bool operator==(const ChatMessage &other) const = default;
};

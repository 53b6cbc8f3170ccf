/*
 * Turns a history entry into a JSON object and back, with dates passing through ChatDates as text
 * and malformed input ending in an exception.
 */
#include "models/chat/chat_conversation.h"

#include "models/chat/chat_message.h"

#include <stdexcept>

using ChatJson::requiredText;

ChatConversation::Json ChatConversation::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["title"] = title.toStdString();
    json["createdAt"] = ChatDates::format(createdAt).toStdString();
    json["updatedAt"] = ChatDates::format(updatedAt).toStdString();
    return json;
}

ChatConversation ChatConversation::fromJson(const Json &json)
{
    // Checked first, so the member lookups below run on an object.
    if (!json.is_object())
        throw std::invalid_argument("a conversation is not an object");
    ChatConversation c;
    c.id = requiredText(json, "id");
    c.title = requiredText(json, "title");
    // An unreadable date throws here, so no half-filled conversation is returned.
    c.createdAt = ChatDates::parse(requiredText(json, "createdAt"));
    c.updatedAt = ChatDates::parse(requiredText(json, "updatedAt"));
    return c;
}

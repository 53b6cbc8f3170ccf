/*
 * Turns JSON replies about staff notices into value records: targets, sent history and the result
 * of a send. Both list readers go through listUnder, which checks the shape of the body and calls
 * the record's own fromJson on each object. Scalar fields pass through textOf and countOf, so an
 * absent key becomes an empty text or 0 and not an error. A send result is judged by the HTTP
 * status and the body together.
 */
#include "models/notifications/staff_notification.h"

#include "core/utils/json_qt.h"

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? QString() : JsonQt::textForm(*it);
}

// The count is parsed from its trimmed text form; a text that toInt refuses, such as "12.5" or an
// empty one, gives 0.
int countOf(const Json &object, const char *key)
{
    bool ok = false;
    const int n = textOf(object, key).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A body of the wrong shape gives the same empty list as a body with no records, so a caller can't
// tell the two apart from the result.
template <typename T>
QList<T> listUnder(const Json &body, const char *key)
{
    QList<T> out;
    if (!body.is_object())
        return out;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return out;
    const auto list = data->find(key);
    if (list == data->end() || !list->is_array())
        return out;
    for (const Json &element : *list) {
        if (!element.is_object())
            continue;
        T record = T::fromJson(element);
        if (!record.id.isEmpty())
            out.append(std::move(record));
    }
    return out;
}

} // namespace

StaffNotificationTarget StaffNotificationTarget::fromJson(const Json &json)
{
    StaffNotificationTarget t;
    t.id = textOf(json, "id");
    t.name = textOf(json, "name");
    t.recipientsCount = countOf(json, "recipients_count");
    if (const auto ids = json.find("recipient_ids"); ids != json.end() && ids->is_array())
        for (const Json &id : *ids) {
            // The ids go into a set, so a recipient listed twice is held once.
            const QString text = JsonQt::textForm(id);
            if (!text.isEmpty())
                t.recipientIds.insert(text);
        }
    return t;
}

QList<StaffNotificationTarget> StaffNotificationTarget::listFromBody(const Json &body)
{
    return listUnder<StaffNotificationTarget>(body, "organizations");
}

StaffNotificationHistoryItem StaffNotificationHistoryItem::fromJson(const Json &json)
{
    StaffNotificationHistoryItem h;
    h.id = textOf(json, "id");
    h.title = textOf(json, "title");
    h.body = textOf(json, "body");
    h.recipientsCount = countOf(json, "recipients_count");
    if (const auto orgs = json.find("organizations"); orgs != json.end() && orgs->is_array())
        for (const Json &org : *orgs) {
            if (!org.is_object())
                continue;
            const QString name = textOf(org, "name").trimmed();
            if (!name.isEmpty())
                h.organizations << name;
        }
    const QString sent = textOf(json, "sent_at").trimmed();
    // Qt reads a time without a zone as local time. One ending in Z is UTC and is shifted below,
    // so 10:00Z becomes 13:00 at UTC+3.
    const QDateTime at = QDateTime::fromString(sent, Qt::ISODateWithMs);
    if (!sent.isEmpty() && at.isValid())
        h.sentAt = at.toLocalTime();
    return h;
}

QList<StaffNotificationHistoryItem> StaffNotificationHistoryItem::listFromBody(const Json &body)
{
    return listUnder<StaffNotificationHistoryItem>(body, "sends");
}

StaffNotificationSendResult StaffNotificationSendResult::fromBody(const Json &rawBody, int statusCode)
{
    // Any other kind of body is replaced by an empty object, so the lookups below find nothing and
    // the result is a failure with reason "unknown".
    const Json body = rawBody.is_object() ? rawBody : Json::object();
    // Both signs are required: a 200 whose "status" is not exactly "success" is still a failure.
    if (statusCode >= 200 && statusCode <= 299 && textOf(body, "status") == QLatin1String("success")) {
        const auto data = body.find("data");
        return {true, data != body.end() && data->is_object() ? countOf(*data, "recipients_count") : 0, std::nullopt,
                std::nullopt};
    }
    StaffNotificationSendResult r;
    const auto reason = body.find("reason");
    r.reason = reason == body.end() || reason->is_null() ? QStringLiteral("unknown") : JsonQt::textForm(*reason);
    const QString message = textOf(body, "message").trimmed();
    if (!message.isEmpty())
        r.message = message;
    return r;
}

// The text is built here and kept in the object, so what() can hand out a pointer that stays valid
// while the exception lives.
StaffNotificationServerError::StaffNotificationServerError(int code)
    : statusCode(code), text_("StaffNotificationServerError(" + std::to_string(code) + ")")
{
}

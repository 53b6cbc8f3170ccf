/*
 * Converts chat messages and their dates between memory and stored JSON. ChatDates::parse first
 * tries a digit-by-digit reader for the stored form and falls back to a regular expression.
 * ChatMessage::fromJson builds on that and on ChatJson::requiredText, and a wrong member surfaces
 * as std::invalid_argument instead of a partly filled message.
 */
#include "models/chat/chat_message.h"

#include "core/utils/json_qt.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <stdexcept>

namespace ChatDates {

QString format(const LocalInstant &value) { return value.text(); }

namespace {

// The stored form itself, "yyyy-MM-ddTHH:mm:ss.mmm" with three more digits or none, read digit by
// digit; anything else goes the general way.
std::optional<LocalInstant> parseStored(const QString &text)
{
    // 23 characters end at the milliseconds and 26 at the microseconds; other lengths, such as a
    // text with a zone suffix "Z", go to the general reader.
    if (text.size() != 23 && text.size() != 26)
        return std::nullopt;
    static const char form[] = "0000-00-00T00:00:00.000000";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A '0' in the form stands for a digit, other characters must match exactly. Only ASCII
        // digits pass, because number() below subtracts '0' from the code unit.
        if (form[i] == '0' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(form[i]))
            return std::nullopt;
    }
    auto number = [&text](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (text[i].unicode() - '0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    // The shape alone admits a month 13 or an hour 25, so the calendar check is still needed.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // "2024-05-01T08:30:15.123456" gives 123 ms in the QDateTime and 456 in the second field,
    // which holds what QDateTime cannot.
    return LocalInstant{QDateTime(date, time), text.size() == 26 ? number(23, 3) : 0};
}

} // namespace

LocalInstant parse(const QString &text)
{
    if (const std::optional<LocalInstant> stored = parseStored(text))
        return *stored;
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        throw std::invalid_argument("not a date: " + text.toStdString());
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QString fraction = m.captured(7);
    // Padding on the right keeps the place value: ".5" becomes 500000 microseconds, that is 500 ms
    // with remainder 0. An absent fraction becomes 0 in the same way.
    fraction = fraction.leftJustified(6, QLatin1Char('0'));
    const int micros = fraction.toInt();
    // Absent seconds are an empty capture, which toInt reads as 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), micros / 1000);
    if (!date.isValid() || !time.isValid())
        throw std::invalid_argument("not a date: " + text.toStdString());
    QDateTime at(date, time);
    const QString zone = m.captured(8);
    if (zone == QLatin1String("Z")) {
        // A text with a zone is converted to local time; one without is taken as local already.
        at = QDateTime(date, time, Qt::UTC).toLocalTime();
    } else if (!zone.isEmpty()) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        // "+03:30" becomes "0330", then (3 * 60 + 30) * 60 = 12600 seconds; the sign is applied on
        // the next line.
        const int seconds = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
        at = QDateTime(date, time, QTimeZone(zone.startsWith(QLatin1Char('-')) ? -seconds : seconds)).toLocalTime();
    }
    return LocalInstant{at, micros % 1000};
}

} // namespace ChatDates

QString ChatJson::requiredText(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        throw std::invalid_argument(std::string("the member ") + key + " is not a text");
    return QString::fromStdString(it->get<std::string>());
}

using ChatJson::requiredText;

ChatMessage ChatMessage::copyWith(bool newFailed, std::optional<QString> newText) const
{
    ChatMessage copy = *this;
    copy.failed = newFailed;
    // An empty text that is given still replaces the old one; only nullopt keeps it.
    if (newText)
        copy.text = *newText;
    return copy;
}

ChatMessage::Json ChatMessage::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["text"] = text.toStdString();
    json["isUser"] = isUser;
    json["timestamp"] = ChatDates::format(timestamp).toStdString();
    Json list = Json::array();
    for (const QString &source : sources)
        list.push_back(source.toStdString());
    json["sources"] = std::move(list);
    json["failed"] = failed;
    return json;
}

ChatMessage ChatMessage::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("a message is not an object");
    ChatMessage m;
    m.id = requiredText(json, "id");
    m.text = requiredText(json, "text");
    const auto isUser = json.find("isUser");
    if (isUser == json.end() || !isUser->is_boolean())
        throw std::invalid_argument("the member isUser is not a truth value");
    m.isUser = isUser->get<bool>();
    m.timestamp = ChatDates::parse(requiredText(json, "timestamp"));
    const auto sources = json.find("sources");
    // Missing or null sources leave the list empty, whereas another kind of value throws.
    if (sources != json.end() && !sources->is_null()) {
        if (!sources->is_array())
            throw std::invalid_argument("the member sources is not a list");
        for (const Json &source : *sources)
            m.sources << JsonQt::textForm(source);
    }
    // Optional like sources: missing or null means not failed.
    const auto failed = json.find("failed");
    if (failed != json.end() && !failed->is_null()) {
        if (!failed->is_boolean())
            throw std::invalid_argument("the member failed is not a truth value");
        m.failed = failed->get<bool>();
    }
    return m;
}

#include "models/notifications/app_notification.h"

#include "core/utils/json_qt.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QString jsonText(const Json &value) { return JsonQt::textForm(value); }

// An object becomes its texts by key; a plain text stands for both "ar" and "en"; else empty.
AppNotification::LangMap toLangMap(const Json &value)
{
    AppNotification::LangMap map;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            map.append({QString::fromStdString(it.key()), jsonText(it.value())});
    } else if (value.is_string()) {
        const QString text = jsonText(value);
        map = {{QStringLiteral("ar"), text}, {QStringLiteral("en"), text}};
    }
    return map;
}

Json envelopeOf(const QVariant &data)
{
    try {
        if (data.typeId() == QMetaType::QVariantMap)
            return JsonQt::fromVariant(data);
        const QString text = data.toString();
        if (text.isEmpty())
            return Json::object();
        const std::optional<Json> parsed = JsonQt::parse(text);
        return parsed && parsed->is_object() ? *parsed : Json::object();
    } catch (...) {
        return Json::object();
    }
}

} // namespace

std::optional<QDateTime> AppNotification::_toDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression zone(QStringLiteral("(?:[Zz]|[+-]\\d{2}(?::?\\d{2})?)$"));
    static const QRegularExpression time(QStringLiteral("\\d{2}:\\d{2}"));
    const bool hasTime = time.match(text).hasMatch();
    if (hasTime && !zone.match(text).hasMatch()) {
        const int blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            text[blank] = QLatin1Char('T');
        text += QLatin1Char('Z');
    }
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QString AppNotification::_pick(const LangMap &map, const QString &languageCode)
{
    const auto find = [&](const QString &code) -> std::optional<QString> {
        for (const auto &[key, text] : map)
            if (key == code)
                return text;
        return std::nullopt;
    };
    if (languageCode == QLatin1String("ar")) {
        if (auto t = find(QStringLiteral("ar")))
            return *t;
    }
    if (auto t = find(QStringLiteral("en")))
        return *t;
    if (auto t = find(QStringLiteral("ar")))
        return *t;
    return map.isEmpty() ? QString() : map.first().second;
}

AppNotification AppNotification::fromMap(const QVariantMap &row)
{
    AppNotification n;
    n.id = row.value(QStringLiteral("id")).toString();
    const Json envelope = envelopeOf(row.value(QStringLiteral("data")));
    if (auto it = envelope.find("type"); it != envelope.end() && !it->is_null())
        n.type = jsonText(*it);
    if (auto it = envelope.find("title"); it != envelope.end())
        n.title = toLangMap(*it);
    if (auto it = envelope.find("body"); it != envelope.end())
        n.body = toLangMap(*it);
    if (auto it = envelope.find("data"); it != envelope.end() && it->is_object())
        n.data = JsonQt::toVariant(*it).toMap();
    n.readAt = _toDate(row.value(QStringLiteral("read_at")));
    n.createdAt = _toDate(row.value(QStringLiteral("created_at")));
    return n;
}

std::optional<QString> AppNotification::senderName() const
{
    const QVariant v = data.value(QStringLiteral("sender_name"));
    const QString text = v.isNull() ? QString() : v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool AppNotification::isFromAdmin() const
{
    const QVariant blast = data.value(QStringLiteral("blast_id"));
    if (!blast.isNull() && !blast.toString().trimmed().isEmpty())
        return true;
    return type == QLatin1String("announcement");
}

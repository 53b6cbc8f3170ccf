/*
 * Reads a stored notification, whose "data" column is an envelope holding the type, the title and
 * body in several languages, and a nested "data" object with extras. fromMap unpacks the envelope
 * and reads the dates, which become local time. senderName and isFromAdmin then look into the
 * nested extras, so they depend on fromMap having filled them.
 */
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
        // Keys are kept in the order they were sent, which matters because _pick falls back to the
        // first entry.
        for (auto it = value.begin(); it != value.end(); ++it)
            map.append({QString::fromStdString(it.key()), jsonText(it.value())});
    } else if (value.is_string()) {
        const QString text = jsonText(value);
        map = {{QStringLiteral("ar"), text}, {QStringLiteral("en"), text}};
    }
    return map;
}

// Accepts a ready map or JSON text. Empty, unparseable or non-object text gives an empty object,
// and so does any exception, so a broken envelope costs the notification its content but not its
// id and dates.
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

// The form the server and the read marks write, "2026-01-31T09:05:00Z" or with milliseconds
// ".123" before the "Z", read without the general parser; none for any other text.
std::optional<QDateTime> plainUtc(const QString &text)
{
    const qsizetype n = text.size();
    // The two lengths are those of the form without and with milliseconds. Checking them first
    // also keeps every fixed position read below inside the text.
    if ((n != 20 && n != 24) || text.at(n - 1) != QLatin1Char('Z'))
        return std::nullopt;
    const auto digits = [&](int from, int count, int &out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            // Compares against ASCII digits, so digits of other scripts are refused.
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    const auto at = [&](int i, char c) { return text.at(i) == QLatin1Char(c); };
    int y, mo, d, h, mi, sec, ms = 0;
    if (!digits(0, 4, y) || !at(4, '-') || !digits(5, 2, mo) || !at(7, '-') || !digits(8, 2, d) || !at(10, 'T') ||
        !digits(11, 2, h) || !at(13, ':') || !digits(14, 2, mi) || !at(16, ':') || !digits(17, 2, sec))
        return std::nullopt;
    if (n == 24 && (!at(19, '.') || !digits(20, 3, ms)))
        return std::nullopt;
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    // The digits may still form an impossible moment, such as 30 February or 25:00; QDate and
    // QTime reject those.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

// A text with a time but no zone is taken as UTC: "2026-01-31 09:05:00" is read as
// "2026-01-31T09:05:00Z" and shows as 12:05 on a machine at UTC+3. The cheap fixed-form reader
// goes first, and whatever it refuses goes on to the general parser.
std::optional<QDateTime> AppNotification::_toDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<QDateTime> utc = plainUtc(text))
        return utc->toLocalTime();
    // Matches an ending such as Z, +03, +0300 or +03:00.
    static const QRegularExpression zone(QStringLiteral("(?:[Zz]|[+-]\\d{2}(?::?\\d{2})?)$"));
    static const QRegularExpression time(QStringLiteral("\\d{2}:\\d{2}"));
    const bool hasTime = time.match(text).hasMatch();
    // A date without a time gets no Z, so Qt reads it as local time and its day does not shift.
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

// Arabic tries "ar", then "en"; every other language code tries "en", then "ar". With neither
// present the first entry is used, and an empty map gives an empty text. A translation that exists
// but is empty still counts as found.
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
    // A null type is treated as missing and leaves the field at its default.
    if (auto it = envelope.find("type"); it != envelope.end() && !it->is_null())
        n.type = jsonText(*it);
    if (auto it = envelope.find("title"); it != envelope.end())
        n.title = toLangMap(*it);
    if (auto it = envelope.find("body"); it != envelope.end())
        n.body = toLangMap(*it);
    // This is the object nested inside the envelope, not the column of the same name; anything but
    // an object is ignored.
    if (auto it = envelope.find("data"); it != envelope.end() && it->is_object())
        n.data = JsonQt::toVariant(*it).toMap();
    n.readAt = _toDate(row.value(QStringLiteral("read_at")));
    n.createdAt = _toDate(row.value(QStringLiteral("created_at")));
    return n;
}

// A name that is missing, null or blank gives none, so callers need not test for an empty text.
std::optional<QString> AppNotification::senderName() const
{
    const QVariant v = data.value(QStringLiteral("sender_name"));
    const QString text = v.isNull() ? QString() : v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A non-blank blast_id is enough whatever the type; without one, the type must be exactly
// "announcement".
bool AppNotification::isFromAdmin() const
{
    const QVariant blast = data.value(QStringLiteral("blast_id"));
    if (!blast.isNull() && !blast.toString().trimmed().isEmpty())
        return true;
    return type == QLatin1String("announcement");
}

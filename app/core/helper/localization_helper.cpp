/*
 * Brings a map, a hash or JSON object text into one form, a key list plus a value map, and picks
 * one text from it. The wanted language is tried first, then English, then Arabic, then the keys
 * in list order. A value that is no such map, or an empty one, comes back as its own string.
 */
#include "core/helper/localization_helper.h"

#include "core/localization/app_language.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

// Keys in their original order: a QVariantMap sorts them, so the JSON object is walked for "first value".
struct LocalizedMap {
    QStringList keys;
    QVariantMap values;
};

std::optional<LocalizedMap> mapOf(const QVariant &value)
{
    // A QVariantMap is already sorted, so here the last fallback takes the alphabetically first
    // key.
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return LocalizedMap{map.keys(), map};
    }
    if (value.metaType().id() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return LocalizedMap{map.keys(), map};
    }
    const QString text = value.toString();
    if (!text.startsWith(QLatin1Char('{')))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    // The first key of the text as written, for the last fallback.
    QStringList keys;
    const QJsonObject object = doc.object();
    // QJsonObject returns its keys sorted, so the first written key is cut from the raw text:
    // {"tr":"x","de":"y"} gives the list tr, de. A key written with escapes is cut undecoded,
    // finds no value later and is passed over.
    const int firstQuote = text.indexOf(QLatin1Char('"'));
    if (firstQuote >= 0) {
        const int end = text.indexOf(QLatin1Char('"'), firstQuote + 1);
        if (end > firstQuote)
            keys << text.mid(firstQuote + 1, end - firstQuote - 1);
    }
    for (const QString &key : object.keys()) {
        if (!keys.contains(key))
            keys << key;
    }
    return LocalizedMap{keys, object.toVariantMap()};
}

QString textOf(const QVariant &v)
{
    return v.toString();
}

} // namespace

QString LocalizationHelper::parseLocalized(const QVariant &value, const std::optional<QString> &languageCode)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("_");
    std::optional<QString> language = languageCode;
    if (!language)
        language = ::languageCode(activeLanguage());
    const std::optional<LocalizedMap> map = mapOf(value);
    if (!map || map->values.isEmpty())
        return textOf(value);
    const QString wanted = language && !language->isEmpty() ? *language : QStringLiteral("en");
    for (const QString &key : {wanted, QStringLiteral("en"), QStringLiteral("ar")}) {
        auto it = map->values.constFind(key);
        // A null entry moves on to the next language, but an empty string counts as found and is
        // returned.
        if (it != map->values.constEnd() && it->isValid() && !it->isNull())
            return textOf(*it);
    }
    for (const QString &key : map->keys) {
        auto it = map->values.constFind(key);
        if (it != map->values.constEnd())
            return textOf(*it);
    }
    return textOf(value);
}

/*
 * Reads the release check answer from JSON into nested values and writes it back. Control runs
 * downward: the check data passes its "latest" object on, that passes each platform object on, and
 * the platform link builds the package. Missing parts become empty optionals or defaults. Texts
 * are partly normalised on reading, so writing gives the cleaned form, which need not equal the
 * input.
 */
#include "models/release/release_check_data.h"

#include "core/utils/json_qt.h"

using Json = nlohmann::ordered_json;

namespace {

// The checks must run in this order: a const lookup needs the key to exist, and get<bool> throws
// on another type. The number 1 and the text "true" therefore read as false.
bool exactlyTrue(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

// The value converted to text; none when missing or null.
std::optional<QString> textOf(const Json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return std::nullopt;
    return JsonQt::textForm(object[key]);
}

// Blank text becomes none, so callers can move on to their next choice with a plain test.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<ReleasePlatformLink> platformOf(const Json &object, const char *key)
{
    if (!object.contains(key) || !object[key].is_object())
        return std::nullopt;
    return ReleasePlatformLink::fromJson(object[key]);
}

// Brings three shapes into one list of pairs. An object gives one pair per key, while a list or a
// single text goes under the key "_". Blank entries are dropped, so ["Fix", " ", "New"] becomes
// one note, "Fix" and "New" on two lines. Any other type gives no notes.
std::vector<std::pair<QString, QString>> notesOf(const Json &value)
{
    std::vector<std::pair<QString, QString>> notes;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString text = JsonQt::textForm(it.value()).trimmed();
            if (!text.isEmpty())
                notes.emplace_back(QString::fromStdString(it.key()), text);
        }
    } else if (value.is_array()) {
        QStringList lines;
        for (const Json &item : value) {
            const QString text = JsonQt::textForm(item).trimmed();
            if (!text.isEmpty())
                lines << text;
        }
        if (!lines.isEmpty())
            notes.emplace_back(QStringLiteral("_"), lines.join(QLatin1Char('\n')));
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (!text.isEmpty())
            notes.emplace_back(QStringLiteral("_"), text);
    }
    return notes;
}

} // namespace

ReleaseApk ReleaseApk::fromJson(const Json &json)
{
    ReleaseApk apk;
    apk.url = textOf(json, "url").value_or(QString()).trimmed();
    // Compared after both are trimmed, so a fallback that merely repeats the main address is
    // dropped.
    const std::optional<QString> fallback = nonEmpty(textOf(json, "fallback_url"));
    if (fallback && *fallback != apk.url)
        apk.fallbackUrl = fallback;
    // A fractional size is cut toward zero, 1024.7 to 1024; a size sent as text leaves the field
    // empty.
    if (json.contains("size") && json["size"].is_number()) {
        if (json["size"].is_number_float())
            apk.size = static_cast<qint64>(json["size"].get<double>());
        else
            apk.size = json["size"].get<qint64>();
    }
    // Lower case gives the hex digest one form, whatever letter case the server uses.
    if (const std::optional<QString> sha = textOf(json, "sha256"))
        apk.sha256 = sha->trimmed().toLower();
    return apk;
}

Json ReleaseApk::toJson() const
{
    Json j{{"url", url}};
    if (fallbackUrl)
        j["fallback_url"] = *fallbackUrl;
    if (size)
        j["size"] = *size;
    if (sha256)
        j["sha256"] = *sha256;
    return j;
}

ReleasePlatformLink ReleasePlatformLink::fromJson(const Json &json)
{
    ReleasePlatformLink link;
    // "installer" counts only when "apk" is missing or null. An "apk" of an unusable type, such as
    // a number, still wins and leaves the link without a package.
    Json package = json.contains("apk") && !json["apk"].is_null() ? json["apk"]
                   : json.contains("installer")                   ? json["installer"]
                                                                  : Json();
    if (package.is_object()) {
        link.apk = ReleaseApk::fromJson(package);
    } else if (package.is_string()) {
        // A bare text is the short form of a package that has an address and nothing else.
        const QString url = QString::fromStdString(package.get<std::string>()).trimmed();
        if (!url.isEmpty())
            link.apk = ReleaseApk{url, std::nullopt, std::nullopt, std::nullopt};
    }
    link.link = textOf(json, "link");
    return link;
}

Json ReleasePlatformLink::toJson() const
{
    Json j = Json::object();
    if (apk)
        j["apk"] = apk->toJson();
    // Written as null when there is none, unlike the package, which is left out; textOf reads null
    // back as none.
    j["link"] = link ? Json(*link) : Json();
    return j;
}

std::optional<QString> ReleasePlatformLink::apkUrl() const
{
    // A package with a blank address counts as having none, which lets bestLink fall back to the
    // page link.
    return apk ? nonEmpty(apk->url) : std::nullopt;
}

std::optional<QString> ReleasePlatformLink::bestLink() const
{
    if (const auto url = apkUrl())
        return url;
    return nonEmpty(link);
}

ReleaseLatest ReleaseLatest::fromJson(const Json &json)
{
    ReleaseLatest latest;
    latest.version = textOf(json, "version");
    latest.forceUpdate = exactlyTrue(json, "force_update");
    latest.releasedAt = textOf(json, "released_at");
    if (json.contains("release_notes"))
        latest.releaseNotes = notesOf(json["release_notes"]);
    latest.android = platformOf(json, "android");
    latest.ios = platformOf(json, "ios");
    latest.windows = platformOf(json, "windows");
    return latest;
}

Json ReleaseLatest::toJson() const
{
    // Notes go out as an object even if they came as a list or a text; the "_" key survives the
    // round trip.
    Json notes = Json::object();
    for (const auto &[key, value] : releaseNotes)
        notes[key.toStdString()] = value;
    Json j{{"version", version ? Json(*version) : Json()},
           {"force_update", forceUpdate},
           {"released_at", releasedAt ? Json(*releasedAt) : Json()},
           {"release_notes", notes}};
    if (android)
        j["android"] = android->toJson();
    if (ios)
        j["ios"] = ios->toJson();
    if (windows)
        j["windows"] = windows->toJson();
    return j;
}

// Tries the exact code, then its language part in lower case, then "_", and at last the first note
// with any text, in stored order. For "ar_EG" the keys are "ar_EG", "ar" and "_". None is returned
// only when no note has text.
std::optional<QString> ReleaseLatest::notesFor(const QString &code) const
{
    if (releaseNotes.empty())
        return std::nullopt;
    // Keys are matched with case, so "EN" finds a note under "en" only through the lower-cased
    // language part.
    auto lookup = [this](const QString &key) -> std::optional<QString> {
        for (const auto &[k, v] : releaseNotes)
            if (k == key && !v.trimmed().isEmpty())
                return v.trimmed();
        return std::nullopt;
    };
    QString base = code;
    // The earlier of the two separators ends the language part, and -1 means neither occurs.
    // "zh-Hans_CN" has '-' at 2 and '_' at 7, so the cut is 2 and the base "zh".
    const int cut = [&] {
        const int u = code.indexOf(QLatin1Char('_')), d = code.indexOf(QLatin1Char('-'));
        if (u < 0)
            return d;
        return d < 0 ? u : std::min(u, d);
    }();
    if (cut >= 0)
        base = code.left(cut);
    for (const QString &key : {code, base.toLower(), QStringLiteral("_")})
        if (const auto found = lookup(key))
            return found;
    for (const auto &[k, v] : releaseNotes)
        if (!v.trimmed().isEmpty())
            return v.trimmed();
    return std::nullopt;
}

ReleaseCheckData ReleaseCheckData::fromJson(const Json &json)
{
    ReleaseCheckData data;
    data.hasUpdate = exactlyTrue(json, "has_update");
    data.forceUpdate = exactlyTrue(json, "force_update");
    if (json.contains("latest") && json["latest"].is_object())
        data.latest = ReleaseLatest::fromJson(json["latest"]);
    // An empty object stands in for a missing or malformed section, so the reads below yield
    // maintenance off and no message.
    const Json maintenance = json.contains("maintenance") && json["maintenance"].is_object() ? json["maintenance"]
                                                                                             : Json::object();
    data.maintenanceEnabled = exactlyTrue(maintenance, "enabled");
    data.maintenanceMessage = textOf(maintenance, "message");
    const Json edit = json.contains("edit_requests") && json["edit_requests"].is_object() ? json["edit_requests"]
                                                                                         : Json::object();
    // The default is reversed here: only a boolean false switches edit requests off, while a
    // missing, null or text value leaves them on.
    data.editRequestsEnabled = !(edit.contains("enabled") && edit["enabled"].is_boolean() && !edit["enabled"].get<bool>());
    return data;
}

Json ReleaseCheckData::toJson() const
{
    Json j{{"has_update", hasUpdate}, {"force_update", forceUpdate}};
    if (latest)
        j["latest"] = latest->toJson();
    j["maintenance"] = Json{{"enabled", maintenanceEnabled},
                            {"message", maintenanceMessage ? Json(*maintenanceMessage) : Json()}};
    j["edit_requests"] = Json{{"enabled", editRequestsEnabled}};
    return j;
}

/*
 * Reads single keys out of a JSON object and writes optional values back as JSON. The readers
 * share find, which folds a missing key, a null and a non-object container into one null pointer.
 * They part ways on a value of the wrong kind: number and nestedMap throw, flag and dateTime give
 * nothing, and text converts it.
 */
#include "models/auth/json_fields.h"

#include "core/utils/json_qt.h"

namespace JsonFields {

namespace {
// The result points into the given map, so it is valid only while that map lives and is not
// changed.
const Json *find(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}
} // namespace

void requireMap(const Json &value, const char *record)
{
    if (!value.is_object())
        throw RecordFormatError(std::string(record) + " must be read from a map");
}

std::optional<QString> text(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v)
        return std::nullopt;
    return JsonQt::textForm(*v);
}

std::optional<double> number(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        // Text like " 12.5 " gives 12.5; an empty text or "12,5" leaves ok false and reaches the
        // throw.
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    throw RecordFormatError(std::string("\"") + key + "\" is not a number");
}

std::optional<QDateTime> parseDateTime(const QString &raw)
{
    QString s = raw.trimmed();
    // Text of the form "yyyy-MM-dd HH:mm:ss" has its space at index 10. The size test keeps that
    // index in range and leaves a plain ten-character date alone.
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // When no date-time can be read, a valid date is still accepted and stands for the start
        // of that day.
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        dt = d.startOfDay();
    }
    // Text with an offset is shifted: 22:00Z becomes 01:00 of the next day at UTC+3.
    return dt.toLocalTime();
}

std::optional<QDateTime> dateTime(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v)
        return std::nullopt;
    return parseDateTime(JsonQt::textForm(*v));
}

std::optional<bool> flagValue(const Json &v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    if (v.is_string()) {
        const QString s = QString::fromStdString(v.get<std::string>()).toLower();
        // Case is ignored but spaces are not, so " true" gives nothing.
        if (s == QLatin1String("1") || s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("0") || s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<bool> flag(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v)
        return std::nullopt;
    return flagValue(*v);
}

const Json *nestedMap(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v)
        return nullptr;
    if (!v->is_object())
        throw RecordFormatError(std::string("\"") + key + "\" must be a map");
    return v;
}

Json ofText(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}

Json ofNumber(const std::optional<double> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

Json ofDateTime(const std::optional<QDateTime> &v)
{
    if (!v)
        return nullptr;
    // Local time is written without an offset, which parseDateTime takes as local again.
    return v->toLocalTime().toString(Qt::ISODateWithMs).toStdString();
}

Json ofFlag(const std::optional<bool> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

} // namespace JsonFields

/*
 * Converts between nlohmann ordered JSON values, Qt text and Qt variants. Text input passes
 * through the byte-array parse into syncdb::parseJson, the QString form being encoded as UTF-8
 * first. toVariant and fromVariant call themselves for nested arrays and objects, so a whole tree
 * is converted in one call. The functions share no state.
 */
#include "core/utils/json_qt.h"

#include "syncdb/json_text.h"

#include <QVariantList>
#include <QVariantMap>

namespace JsonQt {

QString textForm(const Json &value)
{
    // Taken out directly because dump() would add quotes and escapes: the JSON string "abc" gives
    // abc.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

std::optional<Json> parse(const QByteArray &text)
{
    return syncdb::parseJson(text);
}

std::optional<Json> parse(const QString &text)
{
    return parse(text.toUtf8());
}

QString dump(const Json &value)
{
    // An indent of -1 keeps the text on one line. The replace handler puts U+FFFD where the string
    // bytes are not valid UTF-8; the default handler would throw there.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QVariant();
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<qlonglong>());
    // Kept apart from the signed case so that values above the signed 64-bit maximum survive.
    case Json::value_t::number_unsigned:
        return QVariant::fromValue<qulonglong>(value.get<qulonglong>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
        QVariantList list;
        for (const auto &e : value)
            list.append(toVariant(e));
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the member order of the JSON object is lost: {"b":1,"a":2}
        // is iterated as a, then b.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary:
        return QVariant();
    }
    return QVariant();
}

Json fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json arr = Json::array();
        for (const QVariant &e : value.toList())
            arr.push_back(fromVariant(e));
        return arr;
    }
    case QMetaType::QVariantMap: {
        Json obj = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[it.key().toStdString()] = fromVariant(it.value());
        return obj;
    }
    // A hash has no defined order, so the member order of this object is not predictable.
    case QMetaType::QVariantHash: {
        Json obj = Json::object();
        const QVariantHash map = value.toHash();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[it.key().toStdString()] = fromVariant(it.value());
        return obj;
    }
    // Plain strings arrive here too, along with types that have no case above; those are stored in
    // their QVariant text form.
    default:
        return value.toString().toStdString();
    }
}

} // namespace JsonQt

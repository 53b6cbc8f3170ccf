/*
 * Turns key names and typed values into reads and writes on one StorageBox handle. The enum forms
 * go through cacheKeyName to the raw forms, and both setters end in write. The handle is taken at
 * construction from the main container's name at that moment, so AppStorage::init has to set the
 * name first.
 */
#include "core/cache/cache_controller.h"

#include "core/cache/app_storage.h"
#include "core/utils/json_qt.h"

CacheController::CacheController() : box_(AppStorage::box()) {}

std::optional<CacheController::Json> CacheController::getter(CacheKeys key, bool json) const
{
    return getterRaw(cacheKeyName(key), json);
}

// The write has already been made in memory when the call returns, since a QCoro task runs at once
// up to its first suspension and there is none here.
QCoro::Task<void> CacheController::setter(CacheKeys key, std::optional<Json> value, bool json)
{
    write(cacheKeyName(key), std::move(value), json);
    co_return;
}

std::optional<CacheController::Json> CacheController::getterRaw(const QString &key, bool json) const
{
    std::optional<Json> stored = box_.read(key);
    if (!stored || stored->is_null())
        return std::nullopt;
    if (!json)
        return stored;
    // The reader must pass the same json flag as the writer: a plain number 5 throws here, while
    // the text "5" decodes to 5.
    if (!stored->is_string())
        throw CacheTypeError("settings value of " + key.toStdString() + " is not JSON text");
    auto decoded = JsonQt::parse(QByteArray::fromStdString(stored->get<std::string>()));
    if (!decoded)
        throw CacheTypeError("settings value of " + key.toStdString() + " is not valid JSON");
    // Text that decodes to null counts as absent, just like a stored null.
    if (decoded->is_null())
        return std::nullopt;
    return decoded;
}

QCoro::Task<void> CacheController::setterRaw(QString key, std::optional<Json> value, bool json)
{
    write(key, std::move(value), json);
    co_return;
}

void CacheController::write(const QString &key, std::optional<Json> value, bool json)
{
    if (!value || value->is_null()) {
        box_.remove(key);
        return;
    }
    // With json, {"a":1} is stored as a string holding that text, not as an object. Invalid UTF-8
    // is replaced instead of making dump throw.
    if (json)
        box_.write(key, Json(value->dump(-1, ' ', false, Json::error_handler_t::replace)));
    else
        box_.write(key, std::move(*value));
}

void CacheController::writeJsonText(const QString &key, std::string text)
{
    box_.write(key, Json(std::move(text)));
}

std::optional<QString> CacheController::getString(CacheKeys key) const
{
    auto v = getter(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<bool> CacheController::getBool(CacheKeys key) const
{
    auto v = getter(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<qint64> CacheController::getInt(CacheKeys key) const
{
    auto v = getter(key);
    if (!v || !v->is_number())
        return std::nullopt;
    // A fraction is cut toward zero: 2.9 gives 2.
    if (v->is_number_float())
        return static_cast<qint64>(v->get<double>());
    return v->get<qint64>();
}

#pragma once

#include "core/cache/cache_keys.h"
#include "core/cache/storage_box.h"
#include "core/utils/json_qt.h" // QString values convert to JSON

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// Reading with the json option a value that is not JSON text.
class CacheTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Typed access to the main settings container. Every controller sees the same data.
class CacheController {
public:
    using Json = nlohmann::ordered_json;

    CacheController();

    // The stored value, or nothing when the key is absent. With json the stored text is decoded
    // (CacheTypeError when it is not text or not JSON).
    std::optional<Json> getter(CacheKeys key, bool json = false) const;
    // Nothing (or null) removes the key; with json the value is stored as its JSON text.
    QCoro::Task<void> setter(CacheKeys key, std::optional<Json> value, bool json = false);

    std::optional<Json> getterRaw(const QString &key, bool json = false) const;
    QCoro::Task<void> setterRaw(QString key, std::optional<Json> value, bool json = false);

    // Conveniences over getter: the text, truth value or integer stored, nothing when absent or
    // of another type.
    std::optional<QString> getString(CacheKeys key) const;
    std::optional<bool> getBool(CacheKeys key) const;
    std::optional<qint64> getInt(CacheKeys key) const;

    // The same write done at once, for callers that are not coroutines.
    void write(const QString &key, std::optional<Json> value, bool json = false);
    // Stores text that already is a value's JSON form (compact, as write with json makes it), for
    // callers that keep the text of a large document's unchanged parts.
    void writeJsonText(const QString &key, std::string text);

    StorageBox box() const { return box_; }

private:
    StorageBox box_;
};

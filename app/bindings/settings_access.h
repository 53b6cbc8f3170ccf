#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// How the language and theme controllers read and write their one settings key. The registry binds
// it to the application's settings container; tests bind it to a map.
struct SettingsAccess {
    // The stored value, or nothing when the key is absent. May throw.
    std::function<std::optional<QVariant>(const QString &key)> read;
    // Stores a value; completes when the store has taken it. May throw.
    std::function<QCoro::Task<void>(QString key, QVariant value)> write;

    // Access through a CacheController on the application's main settings container.
    static SettingsAccess cache();
};

/*
 * Binds the two settings functions to one CacheController, converting between its JSON and
 * QVariant on the way. Both functions share ownership of the controller, which therefore lives as
 * long as either of them.
 */
#include "bindings/settings_access.h"

#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"

SettingsAccess SettingsAccess::cache()
{
    auto cache = std::make_shared<CacheController>();
    SettingsAccess access;
    access.read = [cache](const QString &key) -> std::optional<QVariant> {
        const std::optional<CacheController::Json> stored = cache->getterRaw(key);
        if (!stored)
            return std::nullopt;
        return JsonQt::toVariant(*stored);
    };
    access.write = [cache](QString key, QVariant value) -> QCoro::Task<void> {
        std::optional<CacheController::Json> json;
        // A null value reaches the store as an empty optional, not as a JSON null.
        if (!value.isNull())
            json = JsonQt::fromVariant(value);
        co_await cache->setterRaw(std::move(key), std::move(json));
    };
    return access;
}

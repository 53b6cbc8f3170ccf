/*
 * Records which setup steps were postponed and tells whether the opening cash-box count is
 * complete. A skip is stored in the cache as JSON true under the key from skipKey, which both
 * writer and reader must use to meet. Cache errors never reach the caller: a failed write is
 * dropped and a failed read means not skipped.
 */
#include "services/setup/setup_progress_service.h"

#include "bindings/registry.h"
#include "core/cache/cache_controller.h"

QString SetupProgressService::skipKey(const QString &organizationId, const QString &stepId)
{
    return QStringLiteral("setup_skipped_") + organizationId + QLatin1Char('_') + stepId;
}

QCoro::Task<bool> SetupProgressService::isPrimaryCashboxDone(QString organizationId)
{
    const std::optional<QDateTime> at = co_await counts_.primaryCompletedAt(organizationId);
    co_return at.has_value();
}

QCoro::Task<void> SetupProgressService::skipStep(QString organizationId, QString stepId)
{
    try {
        CacheController &cache = Registry::instance().get<CacheController>();
        const std::optional<nlohmann::ordered_json> value = nlohmann::ordered_json(true);
        co_await cache.setterRaw(skipKey(organizationId, stepId), value);
    } catch (...) {
    }
}

QCoro::Task<bool> SetupProgressService::isStepSkipped(QString organizationId, QString stepId)
{
    try {
        const std::optional<nlohmann::ordered_json> value =
            Registry::instance().get<CacheController>().getterRaw(skipKey(organizationId, stepId));
        // The type test comes before get<bool>, which throws on a value that is not a boolean.
        co_return value && value->is_boolean() && value->get<bool>();
    } catch (...) {
        co_return false;
    }
}

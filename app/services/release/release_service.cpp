/*
 * Asks the server about the running version and keeps the last usable answer in the cache.
 * `checkRelease` gets the version, stops when offline, then starts a detached request beside a
 * timer; both complete the same Completion, the request with true and the timer with false. The
 * request leaves its body or its exception in a shared Outcome, which is read only after a true
 * completion. A usable answer is cached as JSON text, and `getCachedRelease` reads it back without
 * the network.
 */
#include "services/release/release_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/end_points.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/config/version_config.h"
#include "core/error/exceptions.h"
#include "core/utils/json_qt.h"

#include "core/utils/completion.h"
#include "core/utils/detach.h"

#include <QPointer>
#include <QTimer>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// Both members are empty while the request runs; when it ends, one of them is set.
struct Outcome {
    std::optional<Json> body;
    std::exception_ptr error;
};

// Runs the request and reports its end into the shared slot; the slot outlives a time-out.
QCoro::Task<void> request(ApiConsumer *api, QString version, std::shared_ptr<Outcome> outcome,
                          QPointer<Completion> finished)
{
    // The task runs detached and nobody awaits it, so an exception has to be handed over as a
    // value. The ApiConsumer must outlive the request, even one that has timed out.
    try {
        Json query{{"version", version.toStdString()}};
        Json body = co_await api->get(EndPoints::releaseCheck, query);
        outcome->body = std::move(body);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // The QPointer is null once the Completion is destroyed, so a reply after the time-out
    // completes nothing.
    if (finished)
        finished->complete(true);
}

Result<ReleaseCheckData> failureOf(std::exception_ptr error)
{
    return ServerFailure(messageFromException(error));
}

} // namespace

ReleaseService::ReleaseService(ApiConsumer &api, CacheController &cache, NetworkInfo &network)
    : api_(api), cache_(cache), network_(network)
{
    // A default only: the member is public and can be replaced, and an empty function counts as no
    // version.
    packageVersion = []() -> std::optional<QString> {
        const auto info = VersionConfig::packageInfo();
        if (!info)
            return std::nullopt;
        return info->version;
    };
}

QString ReleaseService::semanticVersionOf(const QString &version)
{
    int cut = -1;
    for (int i = 0; i < version.size(); ++i)
        if (version[i] == QLatin1Char('-') || version[i] == QLatin1Char('+')) {
            cut = i;
            break;
        }
    const QString head = (cut < 0 ? version : version.left(cut)).trimmed();
    // "2.5.0-beta+7" gives "2.5.0"; "+57" has nothing before the cut and comes back whole.
    return head.isEmpty() ? version.trimmed() : head;
}

QCoro::Task<QString> ReleaseService::currentSemanticVersion()
{
    // Worked out once. A failure is kept as well, as an empty text, so later calls do not try
    // again.
    if (!version_) {
        std::optional<QString> full;
        try {
            full = packageVersion ? packageVersion() : std::nullopt;
        } catch (...) {
        }
        version_ = full ? semanticVersionOf(*full) : QString();
    }
    // A copy: QCoro's promise moves from an lvalue given to co_return, which would empty the kept version.
    co_return QString(*version_);
}

QCoro::Task<Result<ReleaseCheckData>> ReleaseService::checkRelease()
{
    const QString version = co_await currentSemanticVersion();
    if (!(co_await network_.isConnected()))
        co_return OfflineFailure();

    auto outcome = std::make_shared<Outcome>();
    auto sink = std::make_unique<Completion>();
    QPointer<Completion> slot(sink.get());
    // The Completion is the timer's context object, so destroying it also cancels the pending
    // shot.
    QTimer::singleShot(timeout, sink.get(), [slot] {
        if (slot)
            slot->complete(false);
    });
    // Started now; it reports into the slot when it ends (the slot may be gone by then).
    startDetached(request(&api_, version, outcome, slot));
    const QVariant answered = co_await awaitCompletion(std::move(sink));
    if (!answered.toBool())
        co_return ServerFailure(QStringLiteral("Request timeout"));
    if (outcome->error)
        co_return failureOf(outcome->error);
    try {
        // The request has ended without an error by now, so `body` holds a value.
        const Json &body = *outcome->body;
        if (body.is_object() && body.contains("status") && body["status"].is_boolean() && body["status"].get<bool>() &&
            body.contains("data") && body["data"].is_object()) {
            const Json data = body["data"];
            ReleaseCheckData answer = ReleaseCheckData::fromJson(data);
            // Only a usable answer gets here, so an error reply never replaces the last good one.
            // The object is stored as a string of JSON, which is why getCachedRelease tests
            // is_string() and parses once more.
            co_await cache_.setter(CacheKeys::releaseCheck, Json(JsonQt::dump(answer.toJson())));
            co_return answer;
        }
        if (body.is_object() && body.contains("message") && !body["message"].is_null())
            co_return ServerFailure(JsonQt::textForm(body["message"]));
        co_return ServerFailure(QStringLiteral("Bad response"));
    } catch (...) {
        co_return failureOf(std::current_exception());
    }
}

std::optional<ReleaseCheckData> ReleaseService::getCachedRelease() const
{
    try {
        const std::optional<Json> stored = cache_.getter(CacheKeys::releaseCheck);
        if (!stored || !stored->is_string())
            return std::nullopt;
        const std::optional<Json> parsed = JsonQt::parse(QString::fromStdString(stored->get<std::string>()));
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        return ReleaseCheckData::fromJson(*parsed);
    } catch (...) {
        return std::nullopt;
    }
}

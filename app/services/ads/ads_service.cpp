/*
 * Fetches the home feed and sends votes, answering with a Result instead of throwing for failed
 * requests. Both calls probe the network first and, after waiting, check that the service still
 * exists and that the session which asked has not ended. The feed call reads the stored feed
 * before it suspends, so that it can stand in when the request fails. A new answer is stored in an
 * envelope that getCachedHomeData opens again.
 */
#include "services/ads/ads_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/end_points.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/session/session_context.h"
#include "core/session/session_ticket.h"

using Json = nlohmann::ordered_json;

namespace {
const QString kUnableToLoad = QStringLiteral("Unable to load ads data.");
const QString kVoteSubmitted = QStringLiteral("Vote submitted successfully.");

// The failure reaches the caller only when no cached feed can take its place.
Result<AdsHomeDataModel> cachedOr(const std::optional<AdsHomeDataModel> &cached, Failure failure)
{
    if (cached)
        return *cached;
    return failure;
}
} // namespace

AdsService::AdsService(ApiConsumer &api, NetworkInfo &network, CacheController &cache)
    : api_(api), network_(network), cache_(cache)
{
}

QString AdsService::_resolveHomeLang()
{
    return languageCode(activeLanguage()).trimmed().toLower() == QLatin1String("ar") ? QStringLiteral("ar")
                                                                                      : QStringLiteral("en");
}

// A blank id and a failed read both count as no pharmacy. The trim serves the test only; the id is
// returned as stored.
std::optional<QString> AdsService::_selectedOrganizationId()
{
    try {
        const std::optional<QString> id = currentOrganizationIdFromCache();
        if (id && !id->trimmed().isEmpty())
            return id;
    } catch (...) {
    }
    return std::nullopt;
}

// A missing, null or blank message gives "", which callers replace with their own default text.
QString AdsService::_tryExtractMessage(const Json &body)
{
    if (!body.is_object())
        return QString();
    auto it = body.find("message");
    if (it == body.end() || it->is_null())
        return QString();
    const QString text = JsonQt::textForm(*it);
    return text.trimmed().isEmpty() ? QString() : text;
}

QString AdsService::_extractErrorMessage(const Json &body)
{
    const QString message = _tryExtractMessage(body);
    return message.isEmpty() ? kUnableToLoad : message;
}

std::optional<AdsHomeDataModel> AdsService::getCachedHomeData() const
{
    try {
        const std::optional<Json> stored = cache_.getter(CacheKeys::adsHome, true);
        if (!stored || !stored->is_object())
            return std::nullopt;
        // Two stored shapes are understood: the envelope with "lang" and "payload" that
        // getHomeData writes, and a bare feed. A stored value that makes the parser throw counts
        // as no feed.
        auto payload = stored->find("payload");
        if (payload != stored->end() && payload->is_object())
            return AdsHomeResponseModel::fromJson(*payload).data;
        return AdsHomeResponseModel::fromJson(*stored).data;
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<Result<AdsHomeDataModel>> AdsService::getHomeData()
{
    const QString lang = _resolveHomeLang();
    // Read before the first wait: once the service is gone `cache_` can no longer be used, but
    // this local copy can still be returned.
    const std::optional<AdsHomeDataModel> cached = getCachedHomeData();
    const std::weak_ptr<int> alive = alive_;
    // The feed is asked for the session's pharmacy: one that ended meanwhile takes none of it, and
    // the stored feed stays what it was.
    const SessionTicket session;
    const bool online = co_await network_.isConnected();
    // This test comes before the next use of a member, because the service may have been destroyed
    // during the probe.
    if (alive.expired())
        co_return cachedOr(cached, ServerFailure(kUnableToLoad));
    // An ended session gets its own failure and not the cached feed, which could belong to another
    // pharmacy's screen by now.
    if (session.ended())
        co_return SessionTicket::endedFailure();
    if (!online)
        co_return cachedOr(cached, OfflineFailure());
    try {
        Json query = Json::object();
        // Without a selected pharmacy the parameter is left out, not sent empty.
        if (const std::optional<QString> org = _selectedOrganizationId())
            query["organization_id"] = org->toStdString();
        HttpHeaders headers;
        headers.insert(QStringLiteral("lang"), lang);
        // "lang" knows Arabic and English only: the interface's own language rides beside it, as on
        // every request, and read now (the one set at sign-in may be older than the language picked).
        headers.insert(QStringLiteral("Accept-Language"), canonicalLanguageCode(languageCode(activeLanguage())).toLower());
        const Json body = co_await api_.get(EndPoints::home, query, headers);
        if (alive.expired())
            co_return cachedOr(cached, ServerFailure(kUnableToLoad));
        if (session.ended())
            co_return SessionTicket::endedFailure();
        // An answer that is not an object is not stored, so the last good feed stays in the cache.
        if (!body.is_object()) {
            if (cached)
                co_return *cached;
            co_return AdsHomeDataModel::empty();
        }
        Json entry = Json::object();
        entry["lang"] = lang.toStdString();
        entry["payload"] = body;
        // From here on only locals are used, so the service may go away during the write without
        // another check.
        co_await cache_.setter(CacheKeys::adsHome, entry, true);
        co_return AdsHomeResponseModel::fromJson(body).data;
    } catch (const ServerException &e) {
        // Caught ahead of the general handler because this type carries the server's body, from
        // which the message is taken.
        co_return cachedOr(cached, ServerFailure(_extractErrorMessage(e.body)));
    } catch (const std::exception &e) {
        co_return cachedOr(cached, ServerFailure(messageFromException(e)));
    } catch (...) {
        co_return cachedOr(cached, ServerFailure(kUnableToLoad));
    }
}

QCoro::Task<bool> AdsService::networkConnected()
{
    const bool online = co_await network_.isConnected();
    co_return online;
}

QCoro::Task<Result<QString>> AdsService::voteQuestionnaire(QString questionnaireId, QString optionId)
{
    const std::weak_ptr<int> alive = alive_;
    // A vote is the voter's: once their session has ended it is not sent under the next one.
    const SessionTicket session;
    const bool online = co_await network_.isConnected();
    if (alive.expired())
        co_return ServerFailure(kUnableToLoad);
    if (session.ended())
        co_return SessionTicket::endedFailure();
    if (!online)
        co_return OfflineFailure();
    try {
        Json body = Json::object();
        body["questionnaire_option_id"] = optionId.toStdString();
        const Json answer = co_await api_.post(EndPoints::questionnaireVote(questionnaireId), body);
        // The vote has been sent by now, but its outcome is not reported to a session that did not
        // cast it. No member is used after the request, so `alive` needs no second look.
        if (session.ended())
            co_return SessionTicket::endedFailure();
        const QString message = _tryExtractMessage(answer);
        co_return message.isEmpty() ? kVoteSubmitted : message;
    } catch (const ServerException &e) {
        co_return ServerFailure(_extractErrorMessage(e.body));
    } catch (const std::exception &e) {
        co_return ServerFailure(messageFromException(e));
    } catch (...) {
        co_return ServerFailure(kUnableToLoad);
    }
}

#pragma once

#include "core/error/result.h"
#include "models/ads/ads_home_models.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiConsumer;
class CacheController;
class NetworkInfo;

// The client of the home feed: fetches the selected pharmacy's feed from "v1/home" in the interface
// language, keeps the last answer under "adsHome" so that the feed shows at once and while offline,
// and sends questionnaire votes. It keeps no state besides its collaborators.
class AdsService {
public:
    AdsService(ApiConsumer &api, NetworkInfo &network, CacheController &cache);

    // A failure only when no feed was ever cached: otherwise the cached feed stands in.
    QCoro::Task<Result<AdsHomeDataModel>> getHomeData();
    std::optional<AdsHomeDataModel> getCachedHomeData() const;
    // The server's confirmation text, or "Vote submitted successfully.".
    QCoro::Task<Result<QString>> voteQuestionnaire(QString questionnaireId, QString optionId);
    // The reachability probe the service asks before each request.
    QCoro::Task<bool> networkConnected();

    // "ar" for an Arabic interface, "en" for every other language.
    static QString _resolveHomeLang();
    static std::optional<QString> _selectedOrganizationId();
    static QString _tryExtractMessage(const nlohmann::ordered_json &body);
    static QString _extractErrorMessage(const nlohmann::ordered_json &body);

private:
    // Expires with the service: a request that ends after it is gone touches nothing of it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    ApiConsumer &api_;
    NetworkInfo &network_;
    CacheController &cache_;
};

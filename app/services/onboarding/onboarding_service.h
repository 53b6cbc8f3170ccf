#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

class ApiConsumer;
class NetworkInfo;

// One onboarding page: a network image address for a server page, an asset path for a built-in one.
struct PageContent {
    QString image;
    QString title;
    QString description;
    bool isRemote = false;

    static PageContent fromApiJson(const nlohmann::ordered_json &object);
    bool operator==(const PageContent &) const = default;
};

// The three built-in pages in the active language.
QList<PageContent> builtInOnboardingPages();

// The onboarding pages of the server.
class OnboardingService {
public:
    OnboardingService(ApiConsumer &api, NetworkInfo &network);
    // The usable server pages sorted by "order"; empty offline, on any error or malformed answer.
    QCoro::Task<QList<PageContent>> getOnboardingPages();

    // Reads a "v1/onboarding" answer; throws on an "order" that is not a number.
    static QList<PageContent> pagesFromAnswer(const nlohmann::ordered_json &answer);

private:
    ApiConsumer &api_;
    NetworkInfo &network_;
};

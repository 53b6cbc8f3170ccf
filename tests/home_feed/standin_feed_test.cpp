// The feed client against the stand-in's demo pharmacy: the demo feed, a vote and its lock after a
// fresh fetch, and the cache standing in once the server is gone.
#include "../manual_invoices/manual_invoices_fixture.h"
#include "controllers/ads/ads_controller.h"
#include "core/api_helper/app_interceptors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "services/ads/ads_service.h"

class HomeFeedStandinTest : public ManualInvoicesStandinTest {};

TEST_F(HomeFeedStandinTest, DemoFeedVoteAndCache)
{
    signIn(kDemoManager);
    SessionState session;
    session.organizationId = demoOrganizationId;
    SessionContext::publish(session);
    const QString org = demoOrganizationId;
    auto previous = AuthInterceptor::currentOrganizationId();
    AuthInterceptor::currentOrganizationId() = [org] { return std::optional<QString>(org); };
    activeLanguageObs().set(AppLanguage::English);

    AdsService service(*api, network, *cache);
    AdsController controller(&service);
    QCoro::waitFor(controller.loadHome());
    ASSERT_TRUE(controller.errorMessage.isEmpty()) << controller.errorMessage.toStdString();
    ASSERT_EQ(controller.questionnaires().size(), 2);
    EXPECT_EQ(controller.latestAds().size(), 6);
    EXPECT_EQ(controller.latestAdsItems().size(), 5);
    EXPECT_EQ(controller.jobsList().size(), 4);
    EXPECT_EQ(controller.doctorsList().size(), 3);
    ASSERT_TRUE(controller.featuredTip());
    EXPECT_TRUE(controller.featuredTip()->link.startsWith("https://"));
    EXPECT_EQ(controller.latestProductItems().at(1).subtitle, "40 IL");
    EXPECT_EQ(controller.homeData.jobs.at(0).requirements.size(), 2); // sent as JSON text
    EXPECT_EQ(controller.homeData.doctors.at(0).workLocations.size(), 2);

    const QString id = controller.questionnaires().at(0).id;
    QCoro::waitFor(controller.selectSurveyOption(id, controller.surveyOptionsFor(id).at(0).value("value").toString()));
    QCoro::waitFor(controller.submitSurveyAnswer(id));
    EXPECT_TRUE(controller.isQuestionnaireLocked(id));
    QCoro::waitFor(controller.loadHome());
    EXPECT_TRUE(controller.homeData.questionnaires.at(0).hasVoted);

    // The server gone: a new start shows the cached feed, the vote locked, without an error.
    server->stop();
    AdsController restarted(&service);
    QCoro::waitFor(restarted.loadHome());
    EXPECT_TRUE(restarted.errorMessage.isEmpty());
    EXPECT_TRUE(restarted.isQuestionnaireLocked(id));
    EXPECT_EQ(restarted.jobsList().size(), 4);

    AuthInterceptor::currentOrganizationId() = previous;
    SessionContext::clear();
    activeLanguageObs().set(AppLanguage::Arabic);
}

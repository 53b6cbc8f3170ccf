// The home feed's state: derived lists, loads, picks, votes and dismissals.
#include "home_feed_fixture.h"

#include <QDate>

namespace {
// Adds the outer "data" object that a feed answer carries, so a test writes just the lists it
// needs. oneOfEach() already has that object and must not go through here.
Json feedOf(const char *data) { return Json{{"data", Json::parse(data)}}; }
} // namespace

// The controller gets the service as a bare pointer. It is therefore made after the base SetUp has
// built the service, and dropped before the base TearDown releases it.
class AdsControllerTest : public HomeFeedTest {
protected:
    void SetUp() override
    {
        HomeFeedTest::SetUp();
        controller = std::make_unique<AdsController>(service.get());
    }
    void TearDown() override
    {
        controller.reset();
        HomeFeedTest::TearDown();
    }
    // Installs the answer and blocks until the load is done. The answer stays in api.onGet
    // afterwards, so a later plain loadHome() gets the same feed again.
    void load(const Json &answer)
    {
        api.onGet = [answer] { return answer; };
        runVoid(controller->loadHome());
    }
    std::unique_ptr<AdsController> controller;
};

// One feed with active, inactive, blank and incomplete records goes in, and the test reads the
// rows derived from it. The short lists stop at five items, while latestAds() and latestProducts()
// hold every active record.
TEST_F(AdsControllerTest, DerivedRows)
{
    Json data = Json::object();
    Json offers = Json::array(), products = Json::array();
    for (int i = 0; i < 7; ++i) {
        // Items 0 to 5 are active and item 6 is not, so the full lists have 6 entries and the
        // short ones 5. With i below 9 the single digit after "2026-01-0" keeps the date well
        // formed.
        offers.push_back({{"title", "O" + std::to_string(i)}, {"start_date", "2026-01-0" + std::to_string(i + 1)}, {"status", i < 6}});
        products.push_back({{"title", "P" + std::to_string(i)}, {"status", i < 6}});
    }
    // The spaces are trimmed before the unit is added, so " 25 " becomes "25 IL". Product 1 has no
    // cost and gets "-", and product 1 alone has a picture of its own.
    products[0]["publish_cost"] = " 25 ";
    products[1]["image"] = "https://x/p.png";
    data["offers"] = offers;
    data["latest_products"] = products;
    // A status of true, 1 or "true" counts as active, so J1 to J4 stay and J5 drops out. The four
    // also cover the subtitle: company alone, company and location, location alone, and neither.
    data["ads"] = Json::parse(R"([{"title": "J1", "company_name": "Co", "status": true},
        {"title": "J2", "company_name": "Co", "location": "Amman", "image": "https://x/j.png", "status": 1},
        {"title": "J3", "location": "Irbid", "status": "true"}, {"title": "J4", "status": true}, {"title": "J5", "status": false}])");
    data["doctors"] = Json::parse(R"([{"name": "D1", "specialty": "S", "status": true}, {"name": "D2", "status": false}])");
    // The first tip is active but blank and the second is switched off, so the featured tip must
    // be the third.
    data["tips"] = Json::parse(R"([{"description": "  ", "status": true}, {"description": "Off", "status": false},
        {"description": "Real", "status": true}])");
    load(Json{{"data", data}});

    EXPECT_EQ(controller->latestAds().size(), 6);
    EXPECT_EQ(controller->latestAdsItems().size(), 5);
    // An offer without an image gets the logo asset, and its start date becomes the subtitle.
    EXPECT_EQ(controller->latestAdsItems()[0], (AdsEntity{"assets/images/logo.png", "O0", "2026-01-01"}));
    EXPECT_EQ(controller->latestProducts().size(), 6);
    const QList<AdsEntity> products5 = controller->latestProductItems();
    ASSERT_EQ(products5.size(), 5);
    EXPECT_EQ(products5[0].subtitle, "25 IL");
    EXPECT_EQ(products5[1].subtitle, "-");
    EXPECT_EQ(products5[1].image, "https://x/p.png");

    const QList<AdsEntity> jobs = controller->jobsList();
    ASSERT_EQ(jobs.size(), 4);
    EXPECT_EQ(jobs[0], (AdsEntity{"assets/images/logo.png", "J1", "Co"}));
    EXPECT_EQ(jobs[1].subtitle, "Co - Amman");
    EXPECT_EQ(jobs[2].subtitle, "Irbid");
    // With neither company nor location a job's subtitle is empty, unlike a product without a
    // cost, which shows "-".
    EXPECT_EQ(jobs[3].subtitle, "");
    ASSERT_EQ(controller->doctorsList().size(), 1);
    EXPECT_EQ(controller->doctorsList()[0], (AdsEntity{"", "D1", "S"})); // no logo for doctors
    ASSERT_TRUE(controller->featuredTip());
    EXPECT_EQ(controller->featuredTip()->description, "Real");
    controller->dismissTipSection();
    EXPECT_FALSE(controller->hasTips());
    runVoid(controller->loadHome());
    EXPECT_TRUE(controller->hasTips()); // a load brings it back

    // An active tip with a blank description does not count as content. The lists of the earlier
    // load are replaced too, so the whole feed is empty.
    load(feedOf(R"({"tips": [{"description": " ", "status": true}]})"));
    EXPECT_FALSE(controller->hasTips());
    EXPECT_TRUE(controller->isEmpty());
}

// The label counts whole calendar days from today to the end date, so the cases are built from the
// current date and do not age.
TEST_F(AdsControllerTest, RemainingDays)
{
    const QDate today = QDate::currentDate();
    struct Case {
        QString end;
        const char *label;
    };
    // A past date gives 0 and not a negative number. A time of day adds nothing: ten days ahead at
    // 23:59 is still "10". Text that is no date, or no text, gives "-".
    const Case cases[] = {
        {today.toString(Qt::ISODate), "0"},
        {today.addDays(-4).toString(Qt::ISODate), "0"},
        {today.addDays(1).toString(Qt::ISODate), "1"},
        {today.addDays(10).toString(Qt::ISODate) + "T23:59:00", "10"},
        {"soon", "-"},
        {"", "-"},
    };
    Json list = Json::array();
    // The index makes each id unique, so the second loop can ask for case i as "q" and i. Each
    // questionnaire has an option, since one without options is left out of questionnaires().
    for (int i = 0; i < int(std::size(cases)); ++i)
        list.push_back({{"id", "q" + std::to_string(i)}, {"status", true}, {"end_date", cases[i].end.toStdString()},
                        {"options", {{{"id", "o"}, {"content", "A"}}}}});
    load(Json{{"data", {{"questionnaires", list}}}});
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].end.toStdString());
        EXPECT_EQ(controller->questionnaireRemainingDaysLabel(QStringLiteral("q%1").arg(i)), cases[i].label);
    }
    // An id that is not in the feed gets neutral answers: "-" for the days, not locked, and no
    // options.
    EXPECT_EQ(controller->questionnaireRemainingDaysLabel("missing"), "-");
    EXPECT_FALSE(controller->isQuestionnaireLocked("missing"));
    EXPECT_TRUE(controller->surveyOptionsFor("missing").isEmpty());
}

TEST_F(AdsControllerTest, QuestionnairesPicksAndVotes)
{
    load(feedOf(R"({"questionnaires": [
        {"id": "q1", "status": true, "options": [{"id": "b", "content": "B", "order": 2}, {"id": "a", "content": "A", "order": 1}]},
        {"id": "q2", "status": true, "options": []},
        {"id": "q3", "status": false, "options": [{"id": "x"}]}]})"));
    // q2 has no options and q3 is inactive, which leaves q1.
    ASSERT_EQ(controller->questionnaires().size(), 1);
    // Options are sorted by "order", not by their place in the answer: "a" has order 1 and comes
    // first although "b" is listed before it.
    EXPECT_EQ(controller->surveyOptionsFor("q1").at(0).value("value"), "a");
    runVoid(controller->selectSurveyOption("q3", QStringLiteral("x")));
    // A pick of nothing but spaces is ignored, so q1 still has no selection.
    runVoid(controller->selectSurveyOption("q1", QStringLiteral("  ")));
    EXPECT_EQ(controller->selectedSurveyOptionFor("q1"), std::nullopt);
    EXPECT_EQ(controller->selectedSurveyOptionFor("q3"), "x"); // an inactive one keeps its pick
    runVoid(controller->selectSurveyOption("q1", QStringLiteral("b")));

    // Two quick submits send one vote; the card locks while it is sent.
    api.hold = true;
    // Both submits start while the POST is held, so the second one meets a vote still on its way.
    // Run with runVoid(), the first would wait for a hold that no later line could clear.
    startDetached(controller->submitSurveyAnswer("q1"));
    startDetached(controller->submitSurveyAnswer("q1"));
    ASSERT_EVENTUALLY(controller->isQuestionnaireSubmitting("q1"));
    EXPECT_TRUE(controller->isQuestionnaireLocked("q1"));
    api.hold = false;
    ASSERT_EVENTUALLY(!controller->isQuestionnaireSubmitting("q1"));
    int votes = 0;
    // The load's GET is in the same record, so the POSTs are counted on their own.
    for (const ScriptApi::Call &c : api.calls)
        votes += c.method == "POST";
    EXPECT_EQ(votes, 1);
    EXPECT_TRUE(controller->homeData.questionnaires.at(0).hasVoted);
    // Neither the scripted feed nor the vote's answer carries has_voted or a total, so both values
    // come from the controller's own update: 0 + 1 = 1.
    EXPECT_EQ(controller->homeData.questionnaires.at(0).totalVotes, 1);
    EXPECT_TRUE(controller->isQuestionnaireLocked("q1"));
    // After the vote the questionnaire stays locked, so this pick changes nothing and "b" remains.
    runVoid(controller->selectSurveyOption("q1", QStringLiteral("a")));
    EXPECT_EQ(controller->selectedSurveyOptionFor("q1"), "b");
    EXPECT_TRUE(controller->pendingQuestionnaires().isEmpty());

    // The server's vote overrides a local pick.
    load(feedOf(R"({"questionnaires": [{"id": "q9", "status": true, "options": [{"id": "a"}, {"id": "b"}]}]})"));
    runVoid(controller->selectSurveyOption("q9", QStringLiteral("a")));
    EXPECT_EQ(controller->selectedSurveyOptions.size(), 1); // q1 and q3 have left the feed
    // The same id comes back with a vote for "b", which replaces the local "a".
    load(feedOf(R"({"questionnaires": [{"id": "q9", "status": true, "has_voted": true, "voted_option_id": "b",
        "options": [{"id": "a"}, {"id": "b"}]}]})"));
    EXPECT_EQ(controller->selectedSurveyOptionFor("q9"), "b");
}

// A refused vote must leave the questionnaire usable: no longer submitting, with its pick kept.
// The refusal's text decides whether the feed is loaded again.
TEST_F(AdsControllerTest, FailedVotes)
{
    const Json feed = feedOf(R"({"questionnaires": [{"id": "q1", "status": true, "options": [{"id": "a"}]}]})");
    struct Case {
        const char *message;
        bool reloads;
    };
    // "already voted" is found whatever its case and leads to a reload. Another message does not.
    const Case cases[] = {{"You have ALREADY VOTED.", true}, {"This questionnaire is closed.", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        load(feed);
        runVoid(controller->selectSurveyOption("q1", QStringLiteral("a")));
        // Drops the GET of load(), so the count below starts with the vote: POST and reload make
        // 2, a POST alone makes 1.
        api.calls.clear();
        const std::string message = c.message;
        // The return type must be written out: a lambda that just throws would deduce void, which
        // does not fit a function returning Json.
        api.onPost = [message]() -> Json { throw ServerException(Json{{"message", message}}); };
        runVoid(controller->submitSurveyAnswer("q1"));
        // The reload may still be running when the submit ends, so the checks wait for it.
        ASSERT_EVENTUALLY(!controller->isLoading);
        EXPECT_FALSE(controller->isQuestionnaireSubmitting("q1"));
        EXPECT_EQ(api.calls.size(), c.reloads ? 2 : 1);
        EXPECT_EQ(controller->selectedSurveyOptionFor("q1"), "a"); // back to picked
    }
}

// The steps share one controller and build on each other: a failed start, a cached start,
// dismissals, then a language change. Their order matters.
TEST_F(AdsControllerTest, LoadStatesAndDismissals)
{
    // Offline on the first start: the error and the empty feed.
    net.online = false;
    runVoid(controller->loadHome());
    EXPECT_TRUE(controller->hasError());
    // An error is not an empty feed: while the error stands, isEmpty() stays false.
    EXPECT_FALSE(controller->isEmpty());
    EXPECT_FALSE(controller->hasLoadedOnce);

    // A cached feed shows at once, before the server answers.
    net.online = true;
    // The entry keeps the language beside the payload, and the payload is the whole answer with
    // its "data" object.
    storeCache(Json{{"lang", "en"}, {"payload", oneOfEach()}});
    api.onGet = [] { return oneOfEach(); };
    // Holding the GET keeps the load between the cached feed and the server's answer, so the state
    // in between can be read.
    api.hold = true;
    startDetached(controller->loadHome());
    ASSERT_EVENTUALLY(controller->isLoading);
    EXPECT_TRUE(controller->hasLoadedOnce);
    EXPECT_TRUE(controller->isRefreshingVisibleContent());
    // The offline error from the first attempt is gone once this load is under way.
    EXPECT_TRUE(controller->errorMessage.isEmpty());
    // This call must return at once. If it waited for the held GET the test would hang, as the
    // hold is cleared on the next line.
    runVoid(controller->loadHome()); // ignored while one runs
    api.hold = false;
    ASSERT_EVENTUALLY(!controller->isLoading);
    // One GET in all: the offline attempt sent none, and neither did the ignored call.
    EXPECT_EQ(api.calls.size(), 1);

    // A dismissed questionnaire section comes back when a load finds an unvoted questionnaire.
    runVoid(controller->dismissQuestionnaireSection());
    EXPECT_FALSE(controller->hasQuestionnaire());
    api.hold = true;
    startDetached(controller->loadHome());
    ASSERT_EVENTUALLY(controller->isLoading);
    runVoid(controller->dismissQuestionnaireSection()); // closed during the load
    api.hold = false;
    ASSERT_EVENTUALLY(!controller->isLoading);
    // q1 is unvoted, so the end of the load shows the section again, even though it was dismissed
    // while the load ran.
    EXPECT_TRUE(controller->hasQuestionnaire());

    // Offline, a language change leaves the feed as it is.
    net.online = false;
    api.calls.clear();
    runVoid(controller->refreshHomeForLanguageChange());
    EXPECT_TRUE(api.calls.isEmpty());
    EXPECT_FALSE(controller->isLoading);
}

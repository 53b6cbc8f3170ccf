// The feed client: language, pharmacy, cache and failures.
#include "home_feed_fixture.h"

namespace {
// Setting the key on an object gives an object body whatever the message is. The rows use it both
// for server errors and for successful vote answers.
Json bodyWithMessage(Json message)
{
    Json b = Json::object();
    b["message"] = message;
    return b;
}
} // namespace

TEST_F(HomeFeedTest, RequestCarriesLanguageAndPharmacy)
{
    struct Case {
        AppLanguage language;
        std::optional<QString> org;
        const char *lang;
    };
    // Turkish is sent as "en" in this header. The last row also has no organization, which covers
    // the request without a query.
    const Case cases[] = {
        {AppLanguage::Arabic, QStringLiteral("org-1"), "ar"},
        {AppLanguage::English, QStringLiteral("org-1"), "en"},
        {AppLanguage::Turkish, std::nullopt, "en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        activeLanguageObs().set(c.language);
        SessionState session;
        session.organizationId = c.org;
        // getHomeData takes no arguments, so the language and the session have to be in place
        // before it is called.
        SessionContext::publish(session);
        // Without clearing, the size check and calls[0] below would see an earlier row's request.
        api.calls.clear();
        ASSERT_TRUE(runTask(service->getHomeData()));
        ASSERT_EQ(api.calls.size(), 1);
        EXPECT_EQ(api.calls[0].path, "v1/home");
        EXPECT_EQ(api.calls[0].headers.value("lang"), c.lang);
        // With no organization the query has to be empty, not carry a blank organization_id.
        if (c.org)
            EXPECT_EQ(api.calls[0].query, Json({{"organization_id", "org-1"}}));
        else
            EXPECT_TRUE(api.calls[0].query.empty());
    }
    // The loop leaves Turkish active, so this checks the fallback to "en" directly.
    EXPECT_EQ(AdsService::_resolveHomeLang(), "en");
}

TEST_F(HomeFeedTest, CacheStandsInForTheServer)
{
    // Offline on the first start: the offline failure, no request.
    net.online = false;
    Result<AdsHomeDataModel> first = runTask(service->getHomeData());
    ASSERT_FALSE(first);
    EXPECT_EQ(first.failure().kind(), Failure::Kind::Offline);
    EXPECT_TRUE(api.calls.isEmpty());

    // Online: the answer is cached as {"lang", "payload"}.
    net.online = true;
    api.onGet = [] { return oneOfEach(); };
    ASSERT_TRUE(runTask(service->getHomeData()));
    // Kept as the baseline: each row below compares the cache with this copy.
    const Json stored = *cache->getter(CacheKeys::adsHome, true);
    EXPECT_EQ(stored["lang"], "en");
    EXPECT_EQ(stored["payload"], oneOfEach());

    // Offline, a server error and an odd body: the cached feed, and the cache stays.
    struct Case {
        const char *what;
        bool online;
        std::function<Json()> answer;
    };
    // The last two rows are answers that arrive without an error but are not objects, and they
    // must fall back to the cache as a thrown error does. The throwing lambdas name their return
    // type because one that just throws would return void and not fit std::function<Json()>.
    const Case cases[] = {
        {"offline", false, [] { return Json(); }},
        {"server error", true, []() -> Json { throw ServerException(Json{{"message", "Down"}}); }},
        {"other error", true, []() -> Json { throw std::runtime_error("boom"); }},
        {"array body", true, [] { return Json::array({1, 2}); }},
        {"text body", true, [] { return Json("hello"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        net.online = c.online;
        api.onGet = c.answer;
        Result<AdsHomeDataModel> r = runTask(service->getHomeData());
        ASSERT_TRUE(r);
        // The one tip comes from the stored feed, which tells it apart from an empty feed that
        // would also count as success.
        EXPECT_EQ(r.value().tips.size(), 1);
        EXPECT_EQ(*cache->getter(CacheKeys::adsHome, true), stored);
    }
}

TEST_F(HomeFeedTest, FailuresWithoutCache)
{
    struct Case {
        const char *what;
        std::function<Json()> answer;
        const char *message; // empty: success with the empty feed
    };
    // A blank message, such as two spaces, gives way to the default text, while " Not a member "
    // is passed on with its spaces. Another exception shows its own text, "boom". An array body
    // raises no error, so without a cache it gives success with an empty feed.
    const Case cases[] = {
        {"blank message", []() -> Json { throw ServerException(bodyWithMessage("  ")); }, "Unable to load ads data."},
        {"no body", []() -> Json { throw ServerException(); }, "Unable to load ads data."},
        {"message", []() -> Json { throw ServerException(bodyWithMessage(" Not a member ")); }, " Not a member "},
        {"other error", []() -> Json { throw std::runtime_error("boom"); }, "boom"},
        {"array body", [] { return Json::array(); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        api.onGet = c.answer;
        Result<AdsHomeDataModel> r = runTask(service->getHomeData());
        // Tests the first character: an empty text picks the success branch.
        if (*c.message) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.failure().message(), c.message);
        } else {
            ASSERT_TRUE(r);
            EXPECT_FALSE(r.value().hasContent());
        }
        // No row may leave a cache entry, including the array body that counted as success.
        EXPECT_FALSE(cache->getter(CacheKeys::adsHome));
    }
}

TEST_F(HomeFeedTest, CachedEntryForms)
{
    // A text "data" is cached unchanged and gives the empty feed.
    api.onGet = [] { return Json{{"data", "soon"}}; };
    // The body is an object, so it is accepted and cached although its "data" cannot be read as a
    // feed.
    Result<AdsHomeDataModel> r = runTask(service->getHomeData());
    ASSERT_TRUE(r);
    EXPECT_FALSE(r.value().hasContent());
    EXPECT_EQ((*cache->getter(CacheKeys::adsHome, true))["payload"]["data"], "soon");

    // The bare response object, without "payload", is read too; an unreadable entry is no cache.
    storeCache(oneOfEach());
    // Asserted first because the next line reads through the result.
    ASSERT_TRUE(service->getCachedHomeData());
    EXPECT_EQ(service->getCachedHomeData()->doctors.size(), 1);
    // This stores a JSON string whose text does not parse, and the 42 below is valid JSON of the
    // wrong type. Waiting for each write makes sure the read after it sees the new entry.
    QCoro::waitFor(cache->setter(CacheKeys::adsHome, Json("{not json")));
    EXPECT_FALSE(service->getCachedHomeData());
    QCoro::waitFor(cache->setter(CacheKeys::adsHome, Json(42)));
    EXPECT_FALSE(service->getCachedHomeData());
}

TEST_F(HomeFeedTest, VoteAnswers)
{
    struct Case {
        const char *what;
        std::function<Json()> answer;
        bool ok;
        const char *text;
    };
    // A successful vote without a usable message gets a fixed thank-you text, even when the body
    // is not an object. A failure without a message gets the same default text as a failed feed
    // load.
    const Case cases[] = {
        {"message", [] { return bodyWithMessage("Thanks for voting."); }, true, "Thanks for voting."},
        {"empty object", [] { return Json::object(); }, true, "Vote submitted successfully."},
        {"not an object", [] { return Json("ok"); }, true, "Vote submitted successfully."},
        {"server message", []() -> Json { throw ServerException(bodyWithMessage("You have already voted.")); }, false,
         "You have already voted."},
        {"no message", []() -> Json { throw ServerException(Json::object()); }, false, "Unable to load ads data."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        api.onPost = c.answer;
        api.calls.clear();
        Result<QString> r = runTask(service->voteQuestionnaire("q 1", "o1"));
        EXPECT_EQ(bool(r), c.ok);
        // One column serves both outcomes: the value on success, the failure's message otherwise.
        EXPECT_EQ(r ? r.value() : r.failure().message(), c.text);
        ASSERT_EQ(api.calls.size(), 1);
        // The id goes into the path, so the space in "q 1" has to be encoded as %20. The option
        // travels in the body.
        EXPECT_EQ(api.calls[0].path, "v1/questionnaires/q%201/vote");
        EXPECT_EQ(api.calls[0].body, Json({{"questionnaire_option_id", "o1"}}));
    }
    net.online = false;
    Result<QString> offline = runTask(service->voteQuestionnaire("q1", "o1"));
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.failure().kind(), Failure::Kind::Offline);
    // Neither the accepted nor the failed votes above may write to the feed's cache.
    EXPECT_FALSE(cache->getter(CacheKeys::adsHome));
}

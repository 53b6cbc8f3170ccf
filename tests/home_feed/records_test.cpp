// Reading the home feed leniently: every reader's edges and the list rules.
#include "models/ads/ads_home_models.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

// Each row sends one value form through the flag reader and the number reader together, so no row
// may throw, however odd its values. SCOPED_TRACE puts the row's JSON into a failure's message.
TEST(AdsRecords, ReadersTakeOddValuesAsTheirDefaults)
{
    struct Case {
        const char *json;
        bool status;
        qint64 votes;
    };
    // A JSON number loses its fraction, so 7.9 gives 7, but text has to be a whole number: "7.5"
    // gives 0. Text is trimmed and the flag ignores case, so "  TRUE " is true, while "yes" is
    // false. Null, an array and a missing key all give the default.
    const Case cases[] = {
        {R"({"status": true, "total_votes": 7})", true, 7},
        {R"({"status": 1, "total_votes": 7.9})", true, 7},
        {R"({"status": "1", "total_votes": "7"})", true, 7},
        {R"({"status": "  TRUE ", "total_votes": " -3 "})", true, -3},
        {R"({"status": false, "total_votes": "7.5"})", false, 0},
        {R"({"status": 0, "total_votes": "seven"})", false, 0},
        {R"({"status": "0", "total_votes": null})", false, 0},
        {R"({"status": "yes", "total_votes": [7]})", false, 0},
        {R"({"status": null})", false, 0},
        {R"({})", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const AdsQuestionnaireModel q = AdsQuestionnaireModel::fromJson(Json::parse(c.json));
        EXPECT_EQ(q.status, c.status);
        EXPECT_EQ(q.totalVotes, c.votes);
        // No row has an id, so a missing id must read as empty text.
        EXPECT_EQ(q.id, "");
    }
    // The model holds ids as text, so the number 15 has to come out as "15".
    EXPECT_EQ(AdsQuestionnaireModel::fromJson(Json::parse(R"({"id": 15, "question": "  Why? "})")).id, "15");
    EXPECT_EQ(AdsQuestionnaireModel::fromJson(Json::parse(R"({"question": "  Why? "})")).question, "Why?");
    EXPECT_EQ(AdsJson::asString(Json(true)), "true");
}

TEST(AdsRecords, OptionsAreSortedByOrder)
{
    // The input runs 3, a bare text, 1, "2". The text entry is dropped, and the order "2" sorts as
    // the number 2, which gives a, b, c.
    const AdsQuestionnaireModel q = AdsQuestionnaireModel::fromJson(Json::parse(
        R"({"options": [{"id": "c", "order": 3}, "skip", {"id": "a", "order": 1}, {"id": "b", "order": "2"}]})"));
    // Stops the test when an option is missing, because the indexing below would run past the end
    // of the list.
    ASSERT_EQ(q.options.size(), 3);
    EXPECT_EQ(q.options[0].id, "a");
    EXPECT_EQ(q.options[1].id, "b");
    EXPECT_EQ(q.options[2].id, "c");
}

TEST(AdsRecords, NestedTextLists)
{
    struct Case {
        Json value;
        QStringList expected;
    };
    // The first row is a JSON string that holds an encoded array, so it has to be parsed a second
    // time. Its texts and "location" values are trimmed, and the empty location, the 5 and the
    // object without a location are dropped, leaving two entries. An encoded object is not a list
    // and gives none.
    const Case cases[] = {
        {Json::parse(R"(" [\" Clinic A \", {\"location\": \" B \"}, {\"location\": \"\"}, 5, {\"other\": 1}] ")"), {"Clinic A", "B"}},
        {Json::parse(R"(["X", {"location": "Y"}])"), {"X", "Y"}},
        {Json("not json"), {}},
        {Json("   "), {}},
        {Json::parse(R"("{\"location\": \"A\"}")"), {}},
        {Json(nullptr), {}},
        {Json(12), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.dump());
        // Assigning the value under its key keeps a string row a JSON string, so the model's
        // reader has to do the decoding.
        Json doctor = Json::object();
        doctor["work_locations"] = c.value;
        EXPECT_EQ(AdsDoctorModel::fromJson(doctor).workLocations, c.expected);
    }
    // Requirements mix objects and plain texts in the same way, with "requirement" as the inner
    // key.
    EXPECT_EQ(AdsJobModel::fromJson(Json::parse(R"({"requirements": [{"requirement": " R1 "}, " R2"]})")).requirements,
              QStringList({"R1", "R2"}));
}

TEST(AdsRecords, FeedListsAndQuestionnaireFallback)
{
    struct Case {
        const char *json;
        int questionnaires, tips;
    };
    // The single "questionnaire" steps in when the list is missing or null. An empty list counts
    // as present, so the first row stays at 0. One object under "questionnaires" counts as a list
    // of one, but one object under "tips" gives 0. Inside a tips array the entries that are not
    // objects are skipped, so four entries leave one tip.
    const Case cases[] = {
        {R"({"questionnaires": [], "questionnaire": {"id": "x"}})", 0, 0},
        {R"({"questionnaire": {"id": "x"}})", 1, 0},
        {R"({"questionnaires": null, "questionnaire": {"id": "x"}})", 1, 0},
        {R"({"questionnaires": {"id": "x"}})", 1, 0},
        {R"({"questionnaires": "x", "tips": {"description": "a"}})", 0, 0},
        {R"({"tips": ["text", {"description": "a"}, null, [1]]})", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const AdsHomeDataModel d = AdsHomeDataModel::fromJson(Json::parse(c.json));
        EXPECT_EQ(d.questionnaires.size(), c.questionnaires);
        EXPECT_EQ(d.tips.size(), c.tips);
    }
    const AdsHomeDataModel full = AdsHomeDataModel::fromJson(Json::parse(
        R"({"latest_products": [{"publish_duration": "4", "publish_cost": " 25 "}], "offers": [{}], "ads": [{}], "doctors": [{}]})"));
    EXPECT_EQ(full.latestProducts.at(0).publishDuration, 4);
    EXPECT_EQ(full.latestProducts.at(0).publishCost, "25");
    // The feed's "ads" key fills jobs, and an empty object still makes a record.
    EXPECT_EQ(full.jobs.size(), 1);
    EXPECT_TRUE(full.hasContent());
    // Lists that are present but empty are not content. The two checks below expect the same empty
    // feed from a "data" that is text and from a response that is an array.
    EXPECT_FALSE(AdsHomeDataModel::fromJson(Json::parse(R"({"tips": [], "ads": []})")).hasContent());
    EXPECT_FALSE(AdsHomeResponseModel::fromJson(Json::parse(R"({"data": "text"})")).data.hasContent());
    EXPECT_FALSE(AdsHomeResponseModel::fromJson(Json::parse(R"([1, 2])")).data.hasContent());
}

TEST(AdsRecords, CopiesAfterAVote)
{
    AdsHomeDataModel d = AdsHomeDataModel::fromJson(Json::parse(R"({"questionnaires": [{"id": "q", "total_votes": 4}], "tips": [{}]})"));
    // The new total is passed in: the copy takes 5 in place of the feed's 4, marks the vote and
    // keeps the id.
    const AdsQuestionnaireModel voted = d.questionnaires.at(0).copyWith("o1", 5);
    EXPECT_TRUE(voted.hasVoted);
    EXPECT_EQ(voted.votedOptionId, "o1");
    EXPECT_EQ(voted.totalVotes, 5);
    EXPECT_EQ(voted.id, "q");
    // The list given here replaces the questionnaires, and the tips carry over unchanged.
    const AdsHomeDataModel copy = d.copyWith({voted});
    EXPECT_EQ(copy.questionnaires.at(0), voted);
    EXPECT_EQ(copy.tips, d.tips);
}

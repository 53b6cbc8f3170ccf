// The home feed and the questionnaire votes of each pharmacy.
#include "standin_fixture.h"

using namespace standin_test;

namespace {
// Reads the home feed and casts questionnaire votes over REST as the accounts of two pharmacies.
// Every request goes through call, which adds the bearer token to the given headers and sends a
// GET or, for any other method name, a POST with a JSON body; without a response the Answer keeps
// its defaults. The feed takes its pharmacy from the query and a vote takes it from a header, both
// named organization_id, while the language comes from the headers.
Answer call(int port, const std::string &method, const std::string &path, const std::string &token,
            httplib::Headers extra, const Json &body = nullptr)
{
  httplib::Client c("127.0.0.1", port);
  extra.emplace("Authorization", "Bearer " + token);
  httplib::Result r = method == "GET" ? c.Get(path.c_str(), extra) : c.Post(path.c_str(), extra, body.dump(), "application/json");
  Answer a;
  if (r) {
    a.status = r->status;
    a.body = Json::parse(r->body, nullptr, false);
  }
  return a;
}
} // namespace

TEST_F(StandinTest, HomeFeedInTheRequestsLanguageForMembersOnly)
{
  const std::string token = login("a@test.kavelo");
  const int port = server->restPort();
  const std::string path = std::string("/v1/home?organization_id=") + kOrgA;
  // Turkish is not a value "lang" knows, and the feed must still come complete.
  Answer en = call(port, "GET", path, token, {{"lang", "tr"}});
  ASSERT_EQ(en.status, 200);
  const Json &data = en.body["data"];
  for (const char *key : {"questionnaires", "tips", "latest_products", "offers", "ads", "doctors"})
    EXPECT_TRUE(data[key].is_array()) << key;
  EXPECT_EQ(data["questionnaires"][0]["question"].get<std::string>().size(), 100u);
  EXPECT_EQ(data["questionnaires"][0]["options"][0]["order"], 3);
  EXPECT_EQ(data["offers"].size(), 7u);
  EXPECT_EQ(data["ads"].size(), 5u);
  EXPECT_EQ(data["doctors"].size(), 4u);
  Answer ar = call(port, "GET", path, token, {{"lang", "ar"}});
  // The same question must read differently in Arabic, so the header really chooses the text.
  EXPECT_NE(ar.body["data"]["questionnaires"][0]["question"], data["questionnaires"][0]["question"]);
  // Without an organization_id a signed-in user still gets a feed, so the refusal below comes from
  // naming a pharmacy the user does not belong to.
  EXPECT_EQ(call(port, "GET", "/v1/home", token, {}).status, 200);

  Answer other = call(port, "GET", std::string("/v1/home?organization_id=") + kOrgB, token, {});
  EXPECT_EQ(other.status, 403);
  EXPECT_EQ(other.body["message"], "You are not a member of this pharmacy.");
  // A token the server does not know is a 401, unlike the 403 for a known user in the wrong
  // pharmacy.
  EXPECT_EQ(call(port, "GET", "/v1/home", "forged", {}).status, 401);
}

// "lang" knows Arabic and English; a client in Turkish names its language in "Accept-Language", and
// the questionnaires come in Turkish (a text without a Turkish one stays English).
TEST_F(StandinTest, TheHomeSurveyOfATurkishClientIsInTurkish)
{
  const std::string token = login("a@test.kavelo");
  const std::string path = std::string("/v1/home?organization_id=") + kOrgA;
  // Both requests send "lang" and "X-App-Locale" as English and differ only in "Accept-Language",
  // so that header alone makes the text Turkish.
  const Json tr = call(server->restPort(), "GET", path, token, {{"lang", "en"}, {"X-App-Locale", "en"}, {"Accept-Language", "tr"}})
                      .body["data"];
  EXPECT_EQ(tr["questionnaires"][1]["question"], "En çok hangi raporu kullanıyorsunuz?");
  EXPECT_EQ(tr["questionnaires"][1]["options"][0]["content"], "Stok");
  const Json en = call(server->restPort(), "GET", path, token, {{"lang", "en"}, {"X-App-Locale", "en"}, {"Accept-Language", "en"}})
                      .body["data"];
  EXPECT_EQ(en["questionnaires"][1]["question"], "Which report do you use most?");
  EXPECT_EQ(tr["tips"][0]["description"], en["tips"][0]["description"]);
}

TEST_F(StandinTest, QuestionnaireVotesArePerPharmacy)
{
  const std::string a = login("a@test.kavelo");
  const std::string b = login("b@test.kavelo");
  const int port = server->restPort();
  const Json feed = call(port, "GET", std::string("/v1/home?organization_id=") + kOrgA, a, {}).body["data"]["questionnaires"];
  // The cases rely on the order of the feed: the first questionnaire is open, the third is closed,
  // and the second lends an option that does not belong to the first.
  const std::string openId = feed[0]["id"], closed = feed[2]["id"];
  const std::string option = feed[0]["options"][1]["id"], foreign = feed[1]["options"][0]["id"];
  // Taken before any vote is cast, as the base for the count at the end.
  const long long votes = feed[0]["total_votes"];
  auto vote = [&](const std::string &token, const char *org, const std::string &id, const std::string &opt) {
    return call(port, "POST", "/v1/questionnaires/" + id + "/vote", token, {{"organization_id", org}},
                Json{{"questionnaire_option_id", opt}});
  };
  struct Case {
    const char *what;
    Answer answer;
    int status;
    const char *message;
  };
  // The votes are cast while this list is built, and a braced list is evaluated from first to
  // last. The refused ones must leave no vote behind, or "first" would fail; "again" needs "first"
  // before it.
  const Case cases[] = {
      {"unknown", vote(a, kOrgA, "00000000-0000-4000-8000-000000000000", option), 404, "Questionnaire not found."},
      {"closed", vote(a, kOrgA, closed, option), 422, "This questionnaire is closed."},
      {"foreign option", vote(a, kOrgA, openId, foreign), 422, "This option does not belong to the questionnaire."},
      {"other pharmacy", vote(a, kOrgB, openId, option), 403, "You are not a member of this pharmacy."},
      {"first", vote(a, kOrgA, openId, option), 200, "Thanks for voting."},
      {"again", vote(a, kOrgA, openId, option), 422, "You have already voted."},
      {"pharmacy B", vote(b, kOrgB, openId, option), 200, "Thanks for voting."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.answer.status, c.status);
    EXPECT_EQ(c.answer.body["message"], c.message);
  }
  const Json after = call(port, "GET", std::string("/v1/home?organization_id=") + kOrgA, a, {}).body["data"]["questionnaires"][0];
  EXPECT_TRUE(after["has_voted"].get<bool>());
  EXPECT_EQ(after["voted_option_id"], option);
  // Two votes were accepted, one for each pharmacy, yet A's total grows by one: B's vote is not
  // counted in A's feed.
  EXPECT_EQ(after["total_votes"], votes + 1);
  EXPECT_FALSE(call(port, "GET", "/v1/home", a, {}).body["data"]["questionnaires"][0]["has_voted"].get<bool>());
}

// The stand-in accepts of the notification tables only a user's own read marks and own switches.
#include "standin_fixture.h"

using namespace standin_test;

// The cases run in order against one store, and the checks at the end read what they left behind.
// The preference "p-1" is first refused three times, then created, and only then can the two PATCH
// cases act on it, so reordering the table changes what it proves.
TEST_F(StandinTest, OnlyTheRecipientMarksNotificationsReadAndOnlyOwnSwitchesAreWritten)
{
  server->injectRow("notifications", Json{{"id", "n-a"}, {"notifiable_id", kManagerA}, {"organization_id", kOrgA},
                                          {"data", "{}"}, {"created_at", "2026-01-01T00:00:00Z"}});
  server->injectRow("notifications", Json{{"id", "n-cashier"}, {"notifiable_id", kEmployeeA}, {"organization_id", nullptr},
                                          {"data", "{}"}, {"created_at", "2026-01-01T00:00:00Z"}});
  const std::string a = login("a@test.kavelo");
  // Sends a batch of one operation as manager A and gives back only the HTTP status. A null data
  // argument leaves the "data" key out altogether, which is how the DELETE case is sent.
  const auto upload = [&](const char *verb, const char *table, const char *id, const Json &data) {
    Json op{{"op", verb}, {"table", table}, {"id", id}};
    if (!data.is_null())
      op["data"] = data;
    return request("POST", "/powersync/upload", Json{{"organization_id", kOrgA}, {"operations", Json::array({op})}}, a).status;
  };
  const Json readMark{{"read_at", "2026-01-02T00:00:00.000Z"}, {"updated_at", "2026-01-02T00:00:00.000Z"}};
  // The refused preference PUTs each differ in one respect from an acceptable one: another user's
  // id, no organization_id beside "announcement", or the other pharmacy's id.
  const struct {
    const char *verb, *table, *id;
    Json data;
    int status;
  } cases[] = {
      {"PATCH", "notifications", "n-cashier", readMark, 403},               // another user's row
      {"PATCH", "notifications", "n-a", Json{{"data", "{\"type\":\"x\"}"}}, 403}, // more than the read mark
      {"PUT", "notifications", "n-new", Json{{"notifiable_id", kManagerA}}, 403},
      {"DELETE", "notifications", "n-a", nullptr, 403},
      {"PATCH", "notifications", "n-a", readMark, 200},
      {"PUT", "notification_preferences", "p-1", Json{{"user_id", kEmployeeA}, {"group_key", "cash"}, {"organization_id", kOrgA}}, 403},
      {"PUT", "notification_preferences", "p-1", Json{{"user_id", kManagerA}, {"group_key", "announcement"}}, 403},
      {"PUT", "notification_preferences", "p-1", Json{{"user_id", kManagerA}, {"group_key", "cash"}, {"organization_id", kOrgB}}, 403},
      {"PUT", "notification_preferences", "p-1", Json{{"user_id", kManagerA}, {"group_key", "catalog"}, {"organization_id", nullptr}, {"enabled", 0}}, 200},
      {"PATCH", "notification_preferences", "p-1", Json{{"user_id", kEmployeeA}}, 403},
      {"PATCH", "notification_preferences", "p-1", Json{{"enabled", 1}}, 200},
  };
  for (const auto &c : cases)
    EXPECT_EQ(upload(c.verb, c.table, c.id, c.data), c.status) << c.verb << " " << c.table << " " << c.data.dump();
  EXPECT_EQ(server->row("notifications", "n-a")["read_at"], "2026-01-02T00:00:00.000Z");
  // The refused PATCH must leave no trace, so a 403 that still wrote the row would fail here.
  EXPECT_TRUE(server->row("notifications", "n-cashier")["read_at"].is_null());
  // The accepted PUT stored 0, so 1 can only come from the last PATCH.
  EXPECT_EQ(server->row("notification_preferences", "p-1")["enabled"], 1);
}

// The zakat calculations of the stand-in: a manager's stream carries every managed branch's, and only
// a manager of the pharmacy may upload one.
#include "standin_fixture.h"

using namespace standin_test;

namespace {

const char *kOrgC = "00000000-0000-4000-8000-00000000000c"; // a second branch of A's manager

Json zakatRow(const char *id, const char *org)
{
  return Json{{"id", id}, {"organization_id", org}, {"calendar", "hijri"}, {"hawl_date", "2025-03-01"}, {"branch_amount", 100.0}};
}

} // namespace

TEST_F(StandinTest, AManagersStreamCarriesTheCalculationsOfEveryBranchHeManages)
{
  server->injectRow("organizations", Json{{"id", kOrgC}, {"manager_id", kManagerA}, {"name", "Pharmacy C"}});
  server->injectRow("zakat_calculations", zakatRow("z-a", kOrgA));
  server->injectRow("zakat_calculations", zakatRow("z-c", kOrgC));
  server->injectRow("zakat_calculations", zakatRow("z-b", kOrgB));

  const std::string a = login("a@test.kavelo");
  StreamReader manager(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(manager.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  EXPECT_TRUE(streamHasRow(manager.lines(), "zakat_calculations", "z-a"));
  EXPECT_TRUE(streamHasRow(manager.lines(), "zakat_calculations", "z-c"));
  EXPECT_FALSE(streamHasRow(manager.lines(), "zakat_calculations", "z-b"));
  // other tables of the other branch stay in its own stream
  EXPECT_FALSE(streamHasRow(manager.lines(), "organization_storages", "storage-b"));

  const std::string cashier = login("cashier@test.kavelo");
  StreamReader employee(server->syncPort(), syncToken(cashier, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(employee.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  EXPECT_FALSE(streamHasRow(employee.lines(), "zakat_calculations", "z-c"));
}

TEST_F(StandinTest, OnlyAManagerOfThePharmacyUploadsItsCalculations)
{
  const Json upload{{"organization_id", kOrgA},
                    {"operations", Json::array({Json{{"op", "PUT"},
                                                     {"table", "zakat_calculations"},
                                                     {"id", "z-new"},
                                                     {"data", {{"organization_id", kOrgA}, {"calendar", "hijri"}, {"branch_amount", 5.0}}}}})}};
  EXPECT_EQ(request("POST", "/powersync/upload", upload, login("cashier@test.kavelo")).status, 403);
  EXPECT_EQ(request("POST", "/powersync/upload", upload, login("a@test.kavelo")).status, 200);
  // a row of another pharmacy is refused whoever sends it
  Json other = upload;
  other["operations"][0]["id"] = "z-other";
  other["operations"][0]["data"]["organization_id"] = kOrgB;
  EXPECT_EQ(request("POST", "/powersync/upload", other, login("a@test.kavelo")).status, 403);
}

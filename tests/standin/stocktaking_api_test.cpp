// Approving a stocktaking and withdrawing the approval on the stand-in: who may, the refusals, the
// adjustment movements, the snapshots and the preview's counts.
#include "standin_fixture.h"

#include "catalogue_generator.h"

using namespace standin_test;

namespace {

// Every test starts from the pending count "st-1" with two lines. The first adds 2 to product 0 in
// a storage and has an expiry date; the second takes 1 from product 1 and has neither storage nor
// expiry.
class StocktakingApiTest : public StandinTest {
protected:
  void SetUp() override
  {
    // Has to come first, because everything below writes to or reads from the server that it
    // starts.
    StandinTest::SetUp();
    op0 = standin::catalogueOrganizationProductId(kOrgA, 0);
    op1 = standin::catalogueOrganizationProductId(kOrgA, 1);
    // Remembered before any approval overwrites it, so that the tests can compare the snapshot and
    // the restored cost with it.
    cost0 = server->row("organization_products", op0)["cost_price"];
    // Gives product 1 a stock of exactly 1. The line that takes 1 away then brings it to zero on
    // approval, which is what the preview's zeroed_count looks at.
    server->injectRow("organization_product_transactions",
                      Json{{"id", "opening-1"}, {"organization_id", kOrgA}, {"organization_product_id", op1},
                           {"storage_id", "storage-a"}, {"type", "in"}, {"quantity", "1"}, {"created_at", "2026-01-01T08:00:00"}});
    stocktaking("st-1", "2026-01-02T10:00:00");
    line("l1", "st-1", 0, "storage-a", 2, "2028-05-01");
    line("l2", "st-1", 1, nullptr, -1, "");
    manager = login("a@test.kavelo");
  }
  void stocktaking(const std::string &id, const std::string &created)
  {
    server->injectRow("stocktakings", Json{{"id", id}, {"organization_id", kOrgA}, {"title", "Count " + id},
                                           {"status", "pending"}, {"type", "seasonal"}, {"created_at", created}});
  }
  // The product index yields both catalogue ids and also the minute of created_at: product 1 gives
  // "2026-01-02T10:01:00". It must therefore be a single digit. The cost is 7.5 on every line, the
  // value expected on the product after approval.
  void line(const std::string &id, const std::string &stocktakingId, int product, const Json &storage, double difference,
            const std::string &expiry)
  {
    server->injectRow("stocktaking_products",
                      Json{{"id", id}, {"stocktaking_id", stocktakingId}, {"organization_id", kOrgA},
                           {"product_id", standin::catalogueProductId(product)},
                           {"organization_product_id", standin::catalogueOrganizationProductId(kOrgA, product)},
                           {"storage_id", storage}, {"expire_date", expiry}, {"cost_price", 7.5},
                           {"difference", difference}, {"created_at", "2026-01-02T10:0" + std::to_string(product) + ":00"}});
  }
  Answer approve(const std::string &id, Json lineIds, const std::string &token)
  {
    return request("POST", "/v1/stocktakings/" + id + "/approve", Json{{"line_ids", lineIds}}, token);
  }
  std::string op0, op1, manager;
  Json cost0;
};

} // namespace

// The cashier belongs to the right pharmacy but is no manager, and the other user is a manager but
// of pharmacy B. Both must be refused, so neither the role nor the membership is enough alone.
TEST_F(StocktakingApiTest, OnlyTheManagerOrOwnerOfItsPharmacy)
{
  for (const char *email : {"cashier@test.kavelo", "b@test.kavelo"}) {
    SCOPED_TRACE(email);
    const std::string token = login(email);
    EXPECT_EQ(approve("st-1", {"l1", "l2"}, token).status, 403);
    EXPECT_EQ(request("GET", "/v1/stocktakings/st-1/unapprove-preview", nullptr, token).status, 403);
    const Answer refused = request("POST", "/v1/stocktakings/st-1/unapprove", Json::object(), token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["reason"], "forbidden");
  }
  // An empty token sends no Authorization header, so this is 401 for a missing sign-in and not 403
  // for a missing right.
  EXPECT_EQ(approve("st-1", {"l1", "l2"}, "").status, 401);
  EXPECT_EQ(approve("missing", {}, manager).status, 404);
  // None of the refused calls may have changed the count.
  EXPECT_EQ(server->row("stocktakings", "st-1")["status"], "pending");
}

TEST_F(StocktakingApiTest, ApproveThenWithdraw)
{
  // The ids must be the live lines, no more and no fewer.
  for (const Json &ids : {Json{"l1"}, Json{"l1", "l2", "l3"}}) {
    // The first list leaves out l2 and the second names l3, which does not exist. Both are
    // answered as a stale view of the lines.
    const Answer stale = approve("st-1", ids, manager);
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.body["reason"], "lines_changed");
  }
  // The ids are given in the opposite order on purpose: they are compared as a set, not as a
  // sequence.
  const Answer done = approve("st-1", {"l2", "l1"}, manager);
  ASSERT_EQ(done.status, 200) << done.body.dump();
  EXPECT_EQ(done.body["status"], "success");
  const Json st = server->row("stocktakings", "st-1");
  EXPECT_EQ(st["status"], "approved");
  EXPECT_FALSE(st["approved_at"].is_null());
  // Snapshots of the product's values, then the counted cost and expiry on the product.
  const Json l1 = server->row("stocktaking_products", "l1");
  EXPECT_EQ(l1["pre_approval_cost_price"], cost0);
  EXPECT_FALSE(l1["pre_approval_snapshot_at"].is_null());
  EXPECT_EQ(server->row("organization_products", op0)["cost_price"], 7.5);
  EXPECT_EQ(server->row("organization_products", op0)["expire_date"], "2028-05-01");

  Answer preview = request("GET", "/v1/stocktakings/st-1/unapprove-preview", nullptr, manager);
  ASSERT_EQ(preview.status, 200);
  // One reversal for each of the two lines, since each had a difference other than zero and so led
  // to a movement.
  EXPECT_EQ(preview.body["data"]["reversal_count"], 2);
  EXPECT_EQ(preview.body["data"]["restorable_count"], 2);
  EXPECT_EQ(preview.body["data"]["blocked"], false);
  EXPECT_EQ(preview.body["data"]["already_unapproved"], false);
  EXPECT_EQ(preview.body["data"]["zeroed_count"], 1); // op1: 1 in, 1 out; the reversal brings it back
  EXPECT_EQ(preview.body["data"]["mode"], "fk");

  const Answer withdrawn = request("POST", "/v1/stocktakings/st-1/unapprove", Json::object(), manager);
  ASSERT_EQ(withdrawn.status, 200) << withdrawn.body.dump();
  EXPECT_EQ(withdrawn.body["data"]["reversals"], 2);
  const Json back = server->row("stocktakings", "st-1");
  EXPECT_EQ(back["status"], "pending");
  EXPECT_FALSE(back["unapproved_at"].is_null());
  // The cost comes back from the snapshot taken at approval, not from the line, which still says
  // 7.5.
  EXPECT_EQ(server->row("organization_products", op0)["cost_price"], cost0);

  // Repeating the withdrawal is not an error: it answers 200, says that it was already done and
  // reverses nothing, so a client can send it again after a lost answer.
  const Answer again = request("POST", "/v1/stocktakings/st-1/unapprove", Json::object(), manager);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["data"]["already_unapproved"], true);
  EXPECT_EQ(again.body["data"]["reversals"], 0);
  preview = request("GET", "/v1/stocktakings/st-1/unapprove-preview", nullptr, manager);
  EXPECT_EQ(preview.body["data"]["already_unapproved"], true);

  // Approved again: only the new approval's movements are withdrawn the next time.
  ASSERT_EQ(approve("st-1", {"l1", "l2"}, manager).status, 200);
  // The count is 2 and not 4, although the store has by now seen two approvals of both lines.
  preview = request("GET", "/v1/stocktakings/st-1/unapprove-preview", nullptr, manager);
  EXPECT_EQ(preview.body["data"]["reversal_count"], 2);
  EXPECT_EQ(approve("st-1", {"l1", "l2"}, manager).body["reason"], "already_approved");
}

TEST_F(StocktakingApiTest, ImpossibleExpiriesAndALaterApprovalRefuse)
{
  // Month 13 and day 40 do not exist. The line uses product 2, the last of the three seeded ones,
  // so it does not disturb the other two lines.
  line("l3", "st-1", 2, "storage-a", 1, "2026-13-40");
  const Answer refused = approve("st-1", {"l1", "l2", "l3"}, manager);
  ASSERT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["reason"], "invalid_expiry");
  // Only the line at fault is reported, with its id, the date as it was entered and a product name
  // to show to the user.
  ASSERT_EQ(refused.body["meta"]["lines"].size(), 1u);
  EXPECT_EQ(refused.body["meta"]["lines"][0]["id"], "l3");
  EXPECT_EQ(refused.body["meta"]["lines"][0]["expire_date"], "2026-13-40");
  EXPECT_FALSE(refused.body["meta"]["lines"][0]["product_name"].get<std::string>().empty());
  EXPECT_EQ(server->row("stocktakings", "st-1")["status"], "pending");

  // With l3 gone the live lines are l1 and l2 again, so the approval below must name just these
  // two.
  server->removeRow("stocktaking_products", "l3");
  ASSERT_EQ(approve("st-1", {"l1", "l2"}, manager).status, 200);
  // A later count of the same product, approved, blocks the withdrawal of the first.
  stocktaking("st-2", "2026-01-03T10:00:00");
  // The difference is 0, so this count corrects no quantity. Its approval still blocks the
  // withdrawal of the earlier one, because it covers the same product.
  line("m1", "st-2", 0, "storage-a", 0, "2028-05-01");
  ASSERT_EQ(approve("st-2", {"m1"}, manager).status, 200);
  const Answer preview = request("GET", "/v1/stocktakings/st-1/unapprove-preview", nullptr, manager);
  EXPECT_EQ(preview.body["data"]["blocked"], true);
  // The reason names the later count by its title, which stocktaking() builds as "Count " followed
  // by the id.
  EXPECT_NE(preview.body["data"]["block_reason"].get<std::string>().find("Count st-2"), std::string::npos);
  const Answer blocked = request("POST", "/v1/stocktakings/st-1/unapprove", Json::object(), manager);
  EXPECT_EQ(blocked.status, 409);
  EXPECT_EQ(blocked.body["reason"], "blocked");
  // The refused withdrawal leaves the first count approved.
  EXPECT_EQ(server->row("stocktakings", "st-1")["status"], "approved");
}

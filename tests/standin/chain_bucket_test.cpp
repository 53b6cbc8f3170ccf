// Chain buckets of the stand-in: sibling branches share the chain's rows, never each other's own.
#include "crypto.h"
#include "standin_fixture.h"

using namespace standin_test;

namespace {

const char *kOrgC = "00000000-0000-4000-8000-00000000000c"; // a sibling of A (same manager)

// Finds a row by table and owner, for rows whose id the test does not know. An operation whose
// data is not an object is passed over before value() is called, because value() throws on
// anything else.
bool hasRowOfOrg(const std::vector<Json> &lines, const std::string &table, const std::string &org)
{
  for (const auto &l : lines) {
    // Lines such as checkpoints carry no data, and reading a missing key of a const Json is
    // undefined, so this check has to come first.
    if (!l.contains("data"))
      continue;
    for (const auto &op : l["data"]["data"])
      if (op["object_type"] == table && op["data"].is_object() && op["data"].value("organization_id", "") == org)
        return true;
  }
  return false;
}

// Looks at the first line only, so the stream must have delivered something and must open with its
// full checkpoint.
std::set<std::string> checkpointBuckets(const std::vector<Json> &lines)
{
  std::set<std::string> names;
  for (const auto &b : lines.front()["checkpoint"]["buckets"])
    names.insert(b["bucket"].get<std::string>());
  return names;
}

} // namespace

TEST_F(StandinTest, SiblingBranchesSeeTheChainsRowsAndOnlyTheirOwnPharmacyRows)
{
  server->injectRow("organizations", Json{{"id", kOrgC}, {"manager_id", kManagerA}, {"name", "Pharmacy C"},
                                          {"chain_transfer_enabled", 1}});
  server->injectRow("organization_storages",
                    Json{{"id", "storage-c"}, {"organization_id", kOrgC}, {"name", "Main"}, {"is_main", 1}});
  // One customer per branch lets the same two rows prove both directions: each stream must show
  // its own and lack the other.
  server->injectRow("customers", Json{{"id", "cust-a"}, {"organization_id", kOrgA}});
  server->injectRow("customers", Json{{"id", "cust-c"}, {"organization_id", kOrgC}});
  server->injectRow("chain_transfers", Json{{"id", "ct-1"}, {"chain_key", kManagerA}, {"from_organization_id", kOrgA},
                                            {"to_organization_id", kOrgC}, {"status", "sent"}});

  const std::string a = login("a@test.kavelo");
  // An upload of A refreshes A's chain stock figures.
  const std::string op = standin::stableUuid(std::string("organization_product:") + kOrgA + ":0");
  const Json upload{{"organization_id", kOrgA},
                    {"operations", Json::array({Json{{"op", "PUT"},
                                                     {"table", "organization_product_transactions"},
                                                     {"id", "m-1"},
                                                     {"data", {{"organization_id", kOrgA},
                                                               {"organization_product_id", op},
                                                               {"storage_id", "storage-a"},
                                                               {"type", "in"},
                                                               {"quantity", "7"}}}}})}};
  // Fatal on failure: the stock figures expected below, and the absence of m-1 from C's stream,
  // mean nothing unless this movement was stored.
  ASSERT_EQ(request("POST", "/powersync/upload", upload, a).status, 200);
  // Clients never write the computed figures, nor rows of another chain.
  const Json forged{{"organization_id", kOrgA},
                    {"operations", Json::array({Json{{"op", "PUT"}, {"table", "chain_stock_snapshot"}, {"id", "x"},
                                                     {"data", {{"organization_id", kOrgA}, {"chain_key", kManagerA}}}}})}};
  // The row names A's own organization and chain, so ownership gives no ground for refusal and the
  // table itself has to.
  EXPECT_EQ(request("POST", "/powersync/upload", forged, a).status, 403);
  const Json otherChain{{"organization_id", kOrgA},
                        {"operations", Json::array({Json{{"op", "PUT"}, {"table", "chain_transfers"}, {"id", "ct-x"},
                                                         {"data", {{"chain_key", kManagerB}}}}})}};
  // The upload is sent for A, but the row's chain_key is B's manager, so a correct outer
  // organization_id does not excuse the row.
  EXPECT_EQ(request("POST", "/powersync/upload", otherChain, a).status, 403);

  const std::string chainBucket = std::string("chain:") + kManagerA;
  // The streams open after the uploads, so the first complete checkpoint already covers the
  // accepted movement.
  StreamReader streamA(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(streamA.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  // The same account signs both streams; only the organization in the token and the body differs,
  // so that alone must separate the rows.
  StreamReader streamC(server->syncPort(), syncToken(a, kOrgC), streamBody(kOrgC));
  ASSERT_TRUE(streamC.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  const auto linesA = streamA.lines();
  const auto linesC = streamC.lines();
  EXPECT_TRUE(checkpointBuckets(linesA).count(chainBucket));
  EXPECT_TRUE(checkpointBuckets(linesC).count(chainBucket));

  // Both branches must get the same chain rows, including each other's organizations row and the
  // stock figures that carry A's organization_id.
  for (const auto *lines : {&linesA, &linesC}) {
    EXPECT_TRUE(streamHasRow(*lines, "chain_transfers", "ct-1"));
    EXPECT_TRUE(streamHasRow(*lines, "organizations", kOrgA));
    EXPECT_TRUE(streamHasRow(*lines, "organizations", kOrgC));
    EXPECT_TRUE(hasRowOfOrg(*lines, "chain_stock_snapshot", kOrgA));
  }
  EXPECT_TRUE(streamHasRow(linesA, "customers", "cust-a"));
  EXPECT_FALSE(streamHasRow(linesA, "customers", "cust-c"));
  EXPECT_FALSE(streamHasRow(linesA, "organization_storages", "storage-c"));
  EXPECT_TRUE(streamHasRow(linesC, "customers", "cust-c"));
  EXPECT_FALSE(streamHasRow(linesC, "customers", "cust-a"));
  // C sees the stock figures of A but not the movement behind them.
  EXPECT_FALSE(streamHasRow(linesC, "organization_product_transactions", "m-1"));

  // A pharmacy of another manager has no chain and sees none of it.
  const std::string b = login("b@test.kavelo");
  StreamReader streamB(server->syncPort(), syncToken(b, kOrgB), streamBody(kOrgB));
  // Without this wait the two absence checks would also pass on a stream that had delivered
  // nothing yet.
  ASSERT_TRUE(streamB.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  EXPECT_FALSE(streamHasRow(streamB.lines(), "chain_transfers", "ct-1"));
  EXPECT_FALSE(streamHasRow(streamB.lines(), "organizations", kOrgC));
}

// One account sends every upload, so the outcome turns on the organization_id of the request and
// the two ends of the transfer. The refused writes come first and must leave ct-1 and cti-1
// untouched for the accepted ones after them.
TEST_F(StandinTest, OnlyTheTwoBranchesOfATransferWriteItAndItsLines)
{
  // C and D are siblings of A; a transfer between A and C is not D's to write.
  const char *kOrgD = "00000000-0000-4000-8000-00000000000d";
  for (const char *org : {kOrgC, kOrgD})
    server->injectRow("organizations", Json{{"id", org}, {"manager_id", kManagerA}, {"chain_transfer_enabled", 1}});
  server->injectRow("chain_transfers", Json{{"id", "ct-1"}, {"chain_key", kManagerA}, {"from_organization_id", kOrgA},
                                            {"to_organization_id", kOrgC}, {"status", "sent"}});
  const std::string a = login("a@test.kavelo");
  // Sends a PATCH holding just the changed columns. A change of status names neither end of the
  // transfer, so the server has to take them from the stored row.
  auto upload = [&](const char *org, const char *table, const char *id, Json data) {
    const Json body{{"organization_id", org},
                    {"operations", Json::array({Json{{"op", "PATCH"}, {"table", table}, {"id", id}, {"data", data}}})}};
    return request("POST", "/powersync/upload", body, a).status;
  };
  auto put = [&](const char *org, const char *table, const char *id, Json data) {
    const Json body{{"organization_id", org},
                    {"operations", Json::array({Json{{"op", "PUT"}, {"table", table}, {"id", id}, {"data", data}}})}};
    return request("POST", "/powersync/upload", body, a).status;
  };
  EXPECT_EQ(upload(kOrgD, "chain_transfers", "ct-1", Json{{"status", "rejected"}}), 403);
  // A line names no branch itself, only its chain_transfer_id, so the right to write it follows
  // from ct-1.
  EXPECT_EQ(put(kOrgD, "chain_transfer_items", "cti-1",
                Json{{"chain_key", kManagerA}, {"chain_transfer_id", "ct-1"}, {"qty_sent", "1.0"}}),
            403);
  // D belongs to the chain, yet it may not create a transfer between two other branches.
  EXPECT_EQ(put(kOrgD, "chain_transfers", "ct-2",
                Json{{"chain_key", kManagerA}, {"from_organization_id", kOrgA}, {"to_organization_id", kOrgC}}),
            403);
  // A branch cannot move a transfer away from itself either.
  EXPECT_EQ(upload(kOrgC, "chain_transfers", "ct-1", Json{{"to_organization_id", kOrgD}}), 403);
  // Passes only while ct-1 still names C, so it also shows that the refused move changed nothing.
  EXPECT_EQ(upload(kOrgC, "chain_transfers", "ct-1", Json{{"status", "rejected"}}), 200);
  EXPECT_EQ(put(kOrgA, "chain_transfer_items", "cti-1",
                Json{{"chain_key", kManagerA}, {"chain_transfer_id", "ct-1"}, {"qty_sent", "1.0"}}),
            200);
  // Needs the line A has just put; the patch has no chain_transfer_id, so the transfer is found
  // through the stored line.
  EXPECT_EQ(upload(kOrgC, "chain_transfer_items", "cti-1", Json{{"qty_received", "1"}}), 200);
}

TEST_F(StandinTest, APharmacyWritesItsOwnOrganizationsRowOnly)
{
  const std::string a = login("a@test.kavelo");
  // The request always speaks for A and only the target row's id varies. An organizations row is
  // its own owner, so the id is what has to be checked.
  auto update = [&](const char *org) {
    const Json body{{"organization_id", kOrgA},
                    {"operations", Json::array({Json{{"op", "PATCH"},
                                                     {"table", "organizations"},
                                                     {"id", org},
                                                     {"data", {{"fast_sailing_products", R"({"1":["Panadol"]})"}}}}})}};
    return request("POST", "/powersync/upload", body, a).status;
  };
  EXPECT_EQ(update(kOrgB), 403);
  EXPECT_EQ(update(kOrgA), 200);
  const Json row = server->row("organizations", kOrgA);
  ASSERT_TRUE(row.is_object());
  // The column holds JSON as text, so it is compared as a string and must come back exactly as
  // sent.
  EXPECT_EQ(row.value("fast_sailing_products", std::string()), R"({"1":["Panadol"]})");
}

// The sync service of the stand-in: stream lines, checkpoints, checksums, uploads and buckets.
#include "standin_fixture.h"
#include "support/eventually.h"

using namespace standin_test;

namespace {

// The id sits beside data, not inside it, so a caller passes the columns alone. Data may be an
// empty object, as in the unknown table case below.
Json insert(const std::string &table, const std::string &id, Json data)
{
  return Json{{"op", "INSERT"}, {"table", table}, {"id", id}, {"data", std::move(data)}};
}

// This organization_id names the pharmacy the whole upload is for and is separate from the one
// inside a row's data. The two may differ: FailedUploadChangesNothing puts a kOrgB row into a
// kOrgA body and expects 403.
Json uploadBody(const std::string &org, Json operations)
{
  return Json{{"organization_id", org}, {"operations", std::move(operations)}};
}

// Returns a set so that comparisons do not depend on the order in which the server lists the
// buckets.
std::set<std::string> bucketNames(const Json &checkpoint)
{
  std::set<std::string> names;
  for (const auto &b : checkpoint["buckets"])
    names.insert(b["bucket"].get<std::string>());
  return names;
}

} // namespace

TEST_F(StandinTest, FirstStreamSendsCheckpointDataAndCompletions)
{
  std::string a = login("a@test.kavelo");
  StreamReader stream(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  // A copy taken after the first completion: cp below refers into it, so it stays valid while the
  // stream goes on receiving.
  auto lines = stream.lines();
  ASSERT_TRUE(lines.front().contains("checkpoint"));
  const Json &cp = lines.front()["checkpoint"];
  // a manager also receives the zakat calculations of the branches he manages
  EXPECT_EQ(bucketNames(cp), (std::set<std::string>{std::string("org:") + kOrgA, std::string("user:") + kManagerA,
                                                    "global", "licensed_suppliers", std::string("zakat:") + kOrgA}));
  EXPECT_EQ(cp["last_op_id"], std::to_string(server->headOpId()));

  // Counts and additive checksums of the data lines match the checkpoint, bucket by bucket;
  // batches chain through after/next_after with has_more.
  std::map<std::string, std::pair<long long, uint32_t>> got;
  std::map<std::string, std::string> lastNext;
  size_t partialAt = 0, completeAt = 0, lastUrgentData = 0, firstGlobalData = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Json &l = lines[i];
    if (l.contains("partial_checkpoint_complete")) {
      partialAt = i;
      EXPECT_EQ(l["partial_checkpoint_complete"]["priority"], 2);
    }
    if (l.contains("checkpoint_complete"))
      completeAt = i;
    if (!l.contains("data"))
      continue;
    const Json &d = l["data"];
    std::string bucket = d["bucket"].get<std::string>();
    // The first batch of a bucket has no predecessor to compare with. From the second on, after
    // must equal the next_after of the batch before it, so a skipped or repeated stretch shows up.
    // Batches of different buckets may interleave, hence one entry per bucket.
    if (lastNext.count(bucket)) {
      EXPECT_EQ(d["after"], lastNext[bucket]);
    }
    lastNext[bucket] = d["next_after"].get<std::string>();
    // With at most four operations to a line, a bucket of nine rows needs three lines or more,
    // which gives the chain check above something to compare.
    EXPECT_LE(d["data"].size(), 4u);
    for (const auto &op : d["data"]) {
      got[bucket].first += 1;
      // The sum is unsigned 32-bit and wraps: 4294967295 + 2 gives 1. Addition makes it
      // independent of the order of the operations, but the type must stay uint32_t, since a wider
      // sum would differ from the checkpoint's after a wrap.
      got[bucket].second += op["checksum"].get<uint32_t>();
      EXPECT_TRUE(op["op_id"].is_string());
      if (op["object_type"] == "users") {
        EXPECT_FALSE(op["data"].contains("password"));
      }
    }
    // Only global counts as the late bucket; data of all the others, licensed_suppliers included,
    // has to come before the partial completion. The first global line and the last of the others
    // are kept, as these two are the ones nearest the boundary.
    if (bucket == "global") {
      if (!firstGlobalData)
        firstGlobalData = i;
    } else {
      lastUrgentData = i;
    }
  }
  for (const auto &b : cp["buckets"]) {
    // Indexing the map creates a zero pair for a bucket that had no data line, so an empty bucket
    // has to announce count 0 and checksum 0.
    auto &g = got[b["bucket"].get<std::string>()];
    EXPECT_EQ(g.first, b["count"].get<long long>()) << b.dump();
    EXPECT_EQ(g.second, b["checksum"].get<uint32_t>()) << b.dump();
  }
  EXPECT_GT(partialAt, lastUrgentData);
  EXPECT_LT(partialAt, firstGlobalData);
  EXPECT_EQ(completeAt, lines.size() - 1);
  EXPECT_EQ(lines.back()["checkpoint_complete"]["last_op_id"], cp["last_op_id"]);
}

TEST_F(StandinTest, UploadIsAppliedAndSeenInTheStream)
{
  std::string a = login("a@test.kavelo");
  StreamReader stream(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  // Read before the upload, so that the comparison further down shows that the log of operations
  // has moved on.
  long long before = server->headOpId();

  // One upload mixes an insert with a patch of an existing row. The patch carries just the changed
  // column, and actor_user_id stands on the operation itself, not in its data.
  Json ops = Json::array({insert("customers", "cust-1", {{"organization_id", kOrgA}, {"nickname", "Layla"},
                                                         {"max_balance_limit", 2.0}}),
                          Json{{"op", "PATCH"}, {"table", "organization_storages"}, {"id", "storage-a"},
                               {"data", {{"notes", "patched"}}}, {"actor_user_id", kManagerA}}});
  Answer up = request("POST", "/powersync/upload", uploadBody(kOrgA, ops), a);
  ASSERT_EQ(up.status, 200) << up.body.dump();
  EXPECT_EQ(server->row("customers", "cust-1")["nickname"], "Layla");
  EXPECT_EQ(server->row("organization_storages", "storage-a")["notes"], "patched");

  // The reader keeps the lines it has received, so completions add up: the first round gave one,
  // and the second belongs to the round with the upload.
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 2; }));
  auto lines = stream.lines();
  EXPECT_EQ(countKey(lines, "checkpoint_diff"), 1u);
  EXPECT_TRUE(streamHasRow(lines, "customers", "cust-1"));
  for (const auto &l : lines)
    if (l.contains("data"))
      for (const auto &op : l["data"]["data"])
        if (op["object_id"] == "cust-1") {
          // Compared as text, because 2 and 2.0 are equal as JSON numbers. Only the dump shows
          // whether the decimal form survived storage and streaming.
          EXPECT_EQ(op["data"]["max_balance_limit"].dump(), "2.0");
        }
  // Write checkpoints are numbered per user, as the sync service numbers them: this user's first is 1,
  // the next 2, another user's first 1 again. The user's open stream then sends a checkpoint that
  // carries the newest.
  httplib::Client c("127.0.0.1", server->syncPort());
  // Gets a new sync token on each call, so the rising numbers show that the count belongs to the
  // user and not to the token. The number arrives as a string. A failed request yields -1, which
  // matches none of the expected values and avoids reading a missing response.
  const auto writeCheckpoint = [&c, this](const std::string &apiToken, const char *org) -> long long {
    auto wc = c.Get("/write-checkpoint2.json?client_id=test-client", {{"Authorization", "Token " + syncToken(apiToken, org)}});
    EXPECT_TRUE(wc);
    return wc ? std::stoll(Json::parse(wc->body)["data"]["write_checkpoint"].get<std::string>()) : -1;
  };
  EXPECT_EQ(writeCheckpoint(a, kOrgA), 1);
  EXPECT_EQ(writeCheckpoint(a, kOrgA), 2);
  EXPECT_EQ(writeCheckpoint(login("b@test.kavelo"), kOrgB), 1);
  EXPECT_GT(server->headOpId(), before);
  // Diffs without a write checkpoint fall back to an empty string and are passed over. The search
  // covers all lines, so it does not matter whether a diff carrying 1 was sent first.
  ASSERT_TRUE(stream.waitFor([](auto &lines) {
    for (const auto &l : lines)
      if (l.contains("checkpoint_diff") && l["checkpoint_diff"].value("write_checkpoint", std::string()) == "2")
        return true;
    return false;
  }));

  // DELETE removes the row from the stream.
  Answer del = request("POST", "/powersync/upload",
                       uploadBody(kOrgA, Json::array({Json{{"op", "DELETE"}, {"table", "customers"}, {"id", "cust-1"}}})), a);
  EXPECT_EQ(del.status, 200);
  // The lines still hold the earlier operation that brought cust-1, so the object id alone would
  // match at once; the REMOVE is what shows the deletion.
  ASSERT_TRUE(stream.waitFor([](auto &l) {
    for (const auto &x : l)
      if (x.contains("data"))
        for (const auto &op : x["data"]["data"])
          if (op["op"] == "REMOVE" && op["object_id"] == "cust-1")
            return true;
    return false;
  }));
}

TEST_F(StandinTest, ChunkedGroupAppliedOnlyWhenAllChunksArrived)
{
  std::string a = login("a@test.kavelo");
  // Builds one of three chunks with a single customer in it. chunk_index counts from 1, and the
  // shared upload_group ties the separate requests together.
  auto chunk = [&](int index, const std::string &id) {
    Json body = uploadBody(kOrgA, Json::array({insert("customers", id, {{"organization_id", kOrgA}})}));
    body["upload_group"] = "grp|7";
    body["chunk_index"] = index;
    body["chunk_count"] = 3;
    return request("POST", "/powersync/upload", body, a);
  };
  // Chunks 1 and 3 arrive first, leaving a gap. The 200 here says that a chunk was accepted, not
  // that its operations were applied, which is why the rows are still null.
  EXPECT_EQ(chunk(1, "c1").status, 200);
  EXPECT_EQ(chunk(3, "c3").status, 200);
  EXPECT_TRUE(server->row("customers", "c1").is_null());
  EXPECT_TRUE(server->row("customers", "c3").is_null());
  // A chunk sent again replaces itself; the group still waits for chunk 2.
  EXPECT_EQ(chunk(1, "c1").status, 200);
  EXPECT_TRUE(server->row("customers", "c1").is_null());
  // The fourth request brings the third distinct index (1, 3, 1, 2), so completion depends on
  // which chunks are there, not on how many requests came or on the highest index being last.
  Answer last = chunk(2, "c2");
  EXPECT_EQ(last.status, 200);
  EXPECT_EQ(last.body["complete"], true);
  for (const char *id : {"c1", "c2", "c3"})
    EXPECT_FALSE(server->row("customers", id).is_null()) << id;

  // Index 4 of 3 is out of range. The list of operations is empty, so the refusal has to come from
  // the chunk numbers, and a new group name keeps it apart from the finished one.
  Json bad = uploadBody(kOrgA, Json::array());
  bad["upload_group"] = "grp|8";
  bad["chunk_index"] = 4;
  bad["chunk_count"] = 3;
  EXPECT_EQ(request("POST", "/powersync/upload", bad, a).status, 400);
}

TEST_F(StandinTest, FailedUploadChangesNothing)
{
  std::string a = login("a@test.kavelo");
  // Each case holds one operation that must be refused, with the status and the reason code
  // expected in the answer. The name only labels a failure.
  struct Case {
    const char *name;
    Json op;
    int status;
    const char *reason;
  } cases[] = {
      {"unknown column", insert("customers", "x2", {{"organization_id", kOrgA}, {"no_such_column", 1}}), 422,
       "validation_failed"},
      {"unknown table", insert("no_such_table", "x2", Json::object()), 422, "validation_failed"},
      {"local-only table", insert("product_search_index", "x2", {{"folded", "a"}}), 422, "validation_failed"},
      {"other pharmacy's row", insert("customers", "x2", {{"organization_id", kOrgB}}), 403, "forbidden"},
      {"patch of a missing row", Json{{"op", "PATCH"}, {"table", "customers"}, {"id", "missing"}, {"data", {{"nickname", "n"}}}},
       404, "not_found"},
      {"user of another pharmacy",
       Json{{"op", "PATCH"}, {"table", "users"}, {"id", kManagerB}, {"data", {{"email", "taken@x.test"}}}}, 403,
       "forbidden"},
      {"write to another pharmacy's existing row",
       Json{{"op", "PATCH"}, {"table", "organization_storages"}, {"id", "storage-b"}, {"data", {{"notes", "x"}}}}, 403,
       "forbidden"},
  };
  long long head = server->headOpId();
  for (const auto &c : cases) {
    // The good insert goes first, so that a refusal of the second operation must also leave the
    // first one without effect. All cases reuse x1: a row left behind by one would show.
    Json ops = Json::array({insert("customers", "x1", {{"organization_id", kOrgA}}), c.op});
    Answer r = request("POST", "/powersync/upload", uploadBody(kOrgA, ops), a);
    EXPECT_EQ(r.status, c.status) << c.name << " " << r.body.dump();
    EXPECT_EQ(r.body["reason"], c.reason) << c.name;
    EXPECT_TRUE(r.body["message"].is_string()) << c.name;
    EXPECT_TRUE(server->row("customers", "x1").is_null()) << c.name;
  }
  // One reading from before the loop serves all the cases, so none of the refused uploads may have
  // added an operation.
  EXPECT_EQ(server->headOpId(), head);
  // Empty lists of operations leave only the body's pharmacy, and then the token, as the ground
  // for refusal: 403 for a known user at another pharmacy, 401 for a token that is not recognised.
  EXPECT_EQ(request("POST", "/powersync/upload", uploadBody(kOrgB, Json::array()), a).status, 403);
  EXPECT_EQ(request("POST", "/powersync/upload", uploadBody(kOrgA, Json::array()), "forged").status, 401);
  EXPECT_EQ(postRaw("/powersync/upload", "{not json", a).status, 400);
}

TEST_F(StandinTest, OnePharmacysRowsNeverReachAnothersStream)
{
  std::string a = login("a@test.kavelo");
  std::string b = login("b@test.kavelo");
  StreamReader streamB(server->syncPort(), syncToken(b, kOrgB), streamBody(kOrgB));
  ASSERT_TRUE(streamB.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  EXPECT_EQ(bucketNames(streamB.lines().front()["checkpoint"]),
            (std::set<std::string>{std::string("org:") + kOrgB, std::string("user:") + kManagerB, "global",
                                   "licensed_suppliers", std::string("zakat:") + kOrgB}));

  ASSERT_EQ(request("POST", "/powersync/upload",
                    uploadBody(kOrgA, Json::array({insert("customers", "secret-a", {{"organization_id", kOrgA}})})), a)
                .status,
            200);
  // This row is a marker written after secret-a. Once it has arrived, the absence of secret-a
  // means something; without it the check could pass simply because the stream had not caught up.
  server->injectRow("customers", Json{{"id", "visible-b"}, {"organization_id", kOrgB}});
  ASSERT_TRUE(streamB.waitFor([](auto &l) { return streamHasRow(l, "customers", "visible-b"); }));
  auto lines = streamB.lines();
  EXPECT_FALSE(streamHasRow(lines, "customers", "secret-a"));
  for (const auto &l : lines) {
    if (!l.contains("data"))
      continue;
    for (const auto &op : l["data"]["data"]) {
      // Rows without an owner, or with a null one, are passed over, as are operations whose data
      // is not an object. What remains must belong to kOrgB.
      if (op["data"].is_object() && op["data"].contains("organization_id") &&
          !op["data"]["organization_id"].is_null()) {
        EXPECT_EQ(op["data"]["organization_id"], kOrgB) << op.dump();
      }
      if (op["object_type"] == "users") {
        EXPECT_NE(op["object_id"], kManagerA);
      }
    }
  }
  // A token of one pharmacy does not open another's stream.
  StreamReader wrongOrg(server->syncPort(), syncToken(b, kOrgB), streamBody(kOrgA));
  ASSERT_TRUE(wrongOrg.waitEnded());
  EXPECT_EQ(wrongOrg.status(), 403);
}

TEST_F(StandinTest, ExpiredOrForgedSyncTokenIsRefused)
{
  std::string a = login("a@test.kavelo");
  // The lifetime has to be set before the token is requested, so that the token has already
  // expired when the stream presents it.
  server->setSyncTokenLifetime(0);
  std::string expired = syncToken(a, kOrgA);
  StreamReader stream(server->syncPort(), expired, streamBody(kOrgA));
  ASSERT_TRUE(stream.waitEnded());
  EXPECT_EQ(stream.status(), 401);
  EXPECT_TRUE(stream.errorBody().contains("error"));

  server->setSyncTokenLifetime(3600);
  std::string good = syncToken(a, kOrgA);
  std::string forged = good;
  // Changes one character, and surely to a different one: an A becomes B, anything else becomes A.
  // The normal lifetime was restored first, so expiry cannot be the cause of the 401.
  forged[forged.size() / 3] = forged[forged.size() / 3] == 'A' ? 'B' : 'A';
  StreamReader bad(server->syncPort(), forged, streamBody(kOrgA));
  ASSERT_TRUE(bad.waitEnded());
  EXPECT_EQ(bad.status(), 401);
  httplib::Client c("127.0.0.1", server->syncPort());
  auto wc = c.Get("/write-checkpoint2.json", {{"Authorization", "Token " + forged}});
  ASSERT_TRUE(wc);
  EXPECT_EQ(wc->status, 401);
}

TEST_F(StandinTest, IdleStreamSendsKeepAliveAndEndsWhenTheTokenExpires)
{
  std::string a = login("a@test.kavelo");
  server->setSyncTokenLifetime(3);
  StreamReader stream(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(stream.waitEnded());
  auto lines = stream.lines();
  ASSERT_FALSE(lines.empty());
  // Two lines at least: a countdown line while the stream is idle and the closing one with 0.
  // Unlike a dropped stream, this one ends in the regular way, so completed() is true.
  EXPECT_GE(countKey(lines, "token_expires_in"), 2u);
  EXPECT_EQ(lines.back()["token_expires_in"], 0);
  EXPECT_TRUE(stream.completed());
}

TEST_F(StandinTest, ResumedStreamSendsOnlyLaterOperations)
{
  std::string a = login("a@test.kavelo");
  std::string token = syncToken(a, kOrgA);
  // Read before the row is injected, so "late" is the one operation beyond this position in the
  // org bucket.
  long long head = server->headOpId();
  server->injectRow("customers", Json{{"id", "late"}, {"organization_id", kOrgA}});
  Json buckets = Json::array({Json{{"name", std::string("org:") + kOrgA}, {"after", std::to_string(head)}}});
  StreamReader stream(server->syncPort(), token, streamBody(kOrgA, buckets));
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  for (const auto &l : stream.lines()) {
    // Only the org bucket was named with a position. The other buckets may be sent from their
    // beginning, so their data lines are not checked.
    if (l.contains("data") && l["data"]["bucket"] == std::string("org:") + kOrgA) {
      ASSERT_EQ(l["data"]["data"].size(), 1u);
      EXPECT_EQ(l["data"]["data"][0]["object_id"], "late");
      EXPECT_EQ(l["data"]["after"], std::to_string(head));
    }
  }
}

TEST_F(StandinTest, TestControlsDropTheStreamAndCorruptAChecksum)
{
  std::string a = login("a@test.kavelo");
  std::string token = syncToken(a, kOrgA);
  // Must be set before the reader opens its stream. The later call with -1 lifts the limit, which
  // the checksum streams below rely on.
  server->dropStreamAfterLines(2);
  {
    StreamReader dropped(server->syncPort(), token, streamBody(kOrgA));
    ASSERT_TRUE(dropped.waitEnded());
    EXPECT_EQ(dropped.lines().size(), 2u);
    EXPECT_FALSE(dropped.completed());
  }
  server->dropStreamAfterLines(-1);

  // Opens a new stream per call and reads the first bucket's checksum from its first line. Nothing
  // is written between the calls, so a difference can only come from the corruption, which has to
  // vanish again on the third call.
  auto firstChecksum = [&]() {
    StreamReader s(server->syncPort(), token, streamBody(kOrgA));
    EXPECT_TRUE(s.waitFor([](auto &l) { return !l.empty(); }));
    return s.lines().front()["checkpoint"]["buckets"][0]["checksum"].get<uint32_t>();
  };
  uint32_t honest = firstChecksum();
  server->corruptNextChecksum();
  EXPECT_NE(firstChecksum(), honest);
  EXPECT_EQ(firstChecksum(), honest);
}

TEST_F(StandinTest, TestControlsRepeatACheckpointStallAndEndOpenStreams)
{
  std::string a = login("a@test.kavelo");
  std::string token = syncToken(a, kOrgA);
  StreamReader stream(server->syncPort(), token, streamBody(kOrgA));
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  // Marks where the first round ends, so that the count of rowSent looks at the lines after it.
  const size_t firstRound = stream.lines().size();

  // The round of an upload comes twice: the diff with its data, then the whole checkpoint with the
  // same data again, each completed.
  server->repeatNextCheckpoint();
  Json ops = Json::array({insert("customers", "cust-r", {{"organization_id", kOrgA}, {"nickname", "Rana"}})});
  ASSERT_EQ(request("POST", "/powersync/upload", uploadBody(kOrgA, ops), a).status, 200);
  // Three completions: one from the first round and two from the doubled one. Likewise the two
  // whole checkpoints are the opening one and the repeat, while the single diff belongs to the
  // upload.
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 3; }));
  std::vector<Json> lines = stream.lines();
  EXPECT_EQ(countKey(lines, "checkpoint_diff"), 1u);
  EXPECT_EQ(countKey(lines, "checkpoint"), 2u);
  size_t rowSent = 0;
  for (size_t i = firstRound; i < lines.size(); ++i)
    if (lines[i].contains("data"))
      for (const auto &op : lines[i]["data"]["data"])
        rowSent += op["object_id"] == "cust-r" ? 1 : 0;
  EXPECT_EQ(rowSent, 2u);

  // An open stream ends abruptly, idle as it is; one opened later is not touched.
  server->dropOpenStreams();
  ASSERT_TRUE(stream.waitEnded());
  EXPECT_EQ(stream.lines().size(), lines.size());

  // A stall after the first line holds the rest of the first round back.
  server->stallStreamAfterLines(1, 5000);
  // The stall is set before this stream opens. It must last long enough for the check for no
  // completion to run within it; the wait after that shows that the round is delayed, not lost.
  StreamReader stalled(server->syncPort(), token, streamBody(kOrgA));
  ASSERT_TRUE(stalled.waitFor([](auto &l) { return !l.empty(); }));
  EXPECT_EQ(countKey(stalled.lines(), "checkpoint_complete"), 0u);
  ASSERT_TRUE(stalled.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  server->stallStreamAfterLines(-1, 0);
}

// A scripted answer goes out before the request's body is read: the connection must not be used
// again, or the next request on it is read from the rest of that body.
TEST_F(StandinTest, TheRequestAfterAScriptedAnswerOnTheSameConnectionIsAnsweredByItself)
{
  std::string a = login("a@test.kavelo");
  const std::string body = uploadBody(kOrgA, Json::array({insert("customers", "cust-k", {{"organization_id", kOrgA}})})).dump();
  httplib::Client c("127.0.0.1", server->restPort());
  c.set_keep_alive(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + a}};
  for (int status : {500, 503, 401}) {
    SCOPED_TRACE(status);
    // The script covers a single request, so the second post, with the same token and body,
    // reaches the real handler. The same cust-k is thus inserted once per status, and an insert of
    // an existing id has to answer 200 too.
    server->scriptNext("POST", "powersync/upload", {status, R"({"message":"failing"})"});
    auto refused = c.Post("/powersync/upload", headers, body, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, status);
    auto next = c.Post("/powersync/upload", headers, body, "application/json");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200) << next->body;
  }
  EXPECT_FALSE(server->row("customers", "cust-k").is_null());
}

TEST_F(StandinTest, StopEndsOpenStreamsPromptly)
{
  std::string a = login("a@test.kavelo");
  StreamReader first(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  // Two streams, both past their first round and idle, so that stop has to end more than one open
  // connection.
  StreamReader second(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  ASSERT_TRUE(first.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  ASSERT_TRUE(second.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  auto started = std::chrono::steady_clock::now();
  server->stop();
  // Streams left open would hold the stop for good; a loaded machine still stops within seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20 * kaveloTimeScale()));
  EXPECT_TRUE(first.waitEnded());
  EXPECT_TRUE(second.waitEnded());
}

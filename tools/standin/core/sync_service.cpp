// The sync service: POST /sync/stream (newline-delimited JSON) and GET /write-checkpoint2.json.
#include "server_state.h"

#include <limits>
#include <map>
#include <thread>

namespace standin {

namespace {

// Feeds a client the changes of its buckets as one JSON object a line, and hands out write
// checkpoints. The POST handler checks the token and the request, fills a StreamContext and leaves
// it to streamStep, which the HTTP library calls again and again. A step either runs a round
// (checkpoint or diff, then data, then completion) or waits on changeCv for changeSerial to move.
// The context carries what the client holds from one round to the next. The GET handler stores a
// numbered checkpoint, which later rounds report once their head covers it.
struct StreamContext {
  StreamIdentity who;
  // In the seconds of nowSeconds(); streamStep ends the stream when it is reached.
  long long expiresAt = 0;
  std::map<std::string, long long> after; // bucket -> last op id the client holds
  std::map<std::string, BucketState> sent; // bucket states of the last checkpoint sent
  long long lastHead = -1;
  long long lastWriteCheckpoint = 0;
  // The change serial read before the last round looked at the store; a different value now means
  // there may be news.
  long long seenSerial = -1;
  bool initialSent = false;
  // Negative turns the drop off; 0 refuses even the first line.
  int dropAfterLines = -1;
  int lines = 0;
  long long dropSerial = 0; // the stand-in's stream-drop serial when the stream opened
  // Negative turns the stall off, and writeText resets it to that once it has stalled.
  int stallAfterLines = -1;
  int stallMs = 0;
};

// Gives the identity and the expiry time, or nothing when the header is absent, has another scheme
// or the token fails verification.
std::optional<std::pair<StreamIdentity, long long>> tokenOf(Server::State &state, const httplib::Request &req)
{
  std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Token ";
  // rfind from position 0 can match only at the start, so this is a prefix test: "Token abc"
  // passes and leaves "abc".
  if (header.rfind(prefix, 0) != 0)
    return std::nullopt;
  return verifySyncToken(state, header.substr(prefix.size()));
}

void refuseToken(httplib::Response &res)
{
  Json body = Json::object();
  body["error"] = "invalid_token";
  body["message"] = "The sync token is missing, invalid or expired.";
  sendJson(res, 401, body);
}

// Whether the stand-in was told to end the streams open since this one opened.
bool droppedByControl(Server::State &state, const StreamContext &ctx)
{
  std::lock_guard lock(state.controlMutex);
  return state.streamDropSerial != ctx.dropSerial;
}

// Every line of the stream passes through here, so the drop and stall controls count data lines
// and checkpoint lines alike. False means the stream must end, and callers hand it up unchanged.
bool writeText(Server::State &state, StreamContext &ctx, httplib::DataSink &sink, std::string text)
{
  // With dropAfterLines 3, three lines go out and the fourth is refused.
  if (ctx.dropAfterLines >= 0 && ctx.lines >= ctx.dropAfterLines)
    return false; // the connection breaks off without the end of the chunked body
  if (droppedByControl(state, ctx))
    return false;
  // Stalls once, before the line that follows the given count. The wait is cut into 5 ms sleeps so
  // that a stopping server is not held up for the whole of stallMs.
  if (ctx.stallAfterLines >= 0 && ctx.lines == ctx.stallAfterLines) {
    ctx.stallAfterLines = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ctx.stallMs);
    while (std::chrono::steady_clock::now() < until && !state.stopping)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  text += "\n";
  if (!sink.write(text.data(), text.size()))
    return false;
  ++ctx.lines;
  return true;
}

bool writeLine(Server::State &state, StreamContext &ctx, httplib::DataSink &sink, const Json &line)
{
  return writeText(state, ctx, sink, line.dump());
}

Json bucketJson(const BucketState &s, uint32_t checksum)
{
  Json b = Json::object();
  b["bucket"] = s.bucket;
  b["priority"] = s.priority;
  b["checksum"] = checksum;
  b["count"] = s.count;
  return b;
}

// The user's newest write checkpoint that a checkpoint at this head covers; 0 when there is none.
long long writeCheckpointAt(Server::State &state, const std::string &userId, long long head)
{
  // A checkpoint stays hidden until the head has reached the one stored with it. With rows (n 1,
  // head 10) and (n 2, head 15), head 12 gives 1 and head 15 gives 2.
  const Json row = state.store->queryOne("SELECT coalesce(max(n), 0) AS n FROM st_write_checkpoints WHERE user_id = ? AND head <= ?",
                                         {userId, head});
  return row.is_null() ? 0 : row["n"].get<long long>();
}

// Sends one checkpoint (or diff), the data it needs and its completion lines.
bool syncRoundOnce(Server::State &state, StreamContext &ctx, httplib::DataSink &sink)
{
  {
    // Taken before the store is read: a change that arrives during the round leaves the serial
    // different, so the next step runs another round. Read afterwards, it could hide that change.
    std::lock_guard lock(state.changeMutex);
    ctx.seenSerial = state.changeSerial;
  }
  long long head;
  long long writeCheckpoint;
  std::vector<BucketState> states;
  {
    // One lock covers the head, the write checkpoint and the bucket states, so that they describe
    // the same moment.
    std::lock_guard lock(state.store->mutex());
    head = state.backend->headOpId();
    writeCheckpoint = writeCheckpointAt(state, ctx.who.userId, head);
    for (const auto &b : bucketsForStream(*state.store, ctx.who))
      states.push_back(state.backend->bucketState(b, head));
  }
  bool corrupt = false;
  {
    std::lock_guard lock(state.controlMutex);
    // The swap takes the flag and clears it in one go, so a single round on a single stream gets
    // the wrong checksum.
    std::swap(corrupt, state.corruptChecksum);
  }
  std::string headText = std::to_string(head);
  if (!ctx.initialSent) {
    Json buckets = Json::array();
    // Only the first bucket's checksum is raised by one; the others stay correct.
    for (size_t i = 0; i < states.size(); ++i)
      buckets.push_back(bucketJson(states[i], states[i].checksum + (corrupt && i == 0 ? 1u : 0u)));
    Json cp = Json::object();
    cp["last_op_id"] = headText;
    if (writeCheckpoint > 0)
      cp["write_checkpoint"] = std::to_string(writeCheckpoint);
    cp["buckets"] = buckets;
    Json line = Json::object();
    line["checkpoint"] = cp;
    if (!writeLine(state, ctx, sink, line))
      return false;
    ctx.initialSent = true;
  } else {
    Json updated = Json::array();
    Json removed = Json::array();
    std::map<std::string, BucketState> now;
    for (const auto &s : states) {
      now[s.bucket] = s;
      auto it = ctx.sent.find(s.bucket);
      // A bucket is listed when it is new or its count or checksum moved. A corrupt round lists
      // them all, and the first one, added while the list is still empty, carries the wrong
      // checksum.
      if (it == ctx.sent.end() || it->second.count != s.count || it->second.checksum != s.checksum || corrupt)
        updated.push_back(bucketJson(s, s.checksum + (corrupt && updated.empty() ? 1u : 0u)));
    }
    for (const auto &[name, s] : ctx.sent) {
      if (!now.count(name)) {
        removed.push_back(name);
        // Should the bucket come back later, its data starts again from 0.
        ctx.after.erase(name);
      }
    }
    // Nothing the client would notice has changed, so no line is written and the stream goes back
    // to waiting.
    if (updated.empty() && removed.empty() && head == ctx.lastHead && writeCheckpoint == ctx.lastWriteCheckpoint)
      return true;
    Json diff = Json::object();
    diff["last_op_id"] = headText;
    if (writeCheckpoint > 0)
      diff["write_checkpoint"] = std::to_string(writeCheckpoint);
    diff["updated_buckets"] = updated;
    diff["removed_buckets"] = removed;
    Json line = Json::object();
    line["checkpoint_diff"] = diff;
    if (!writeLine(state, ctx, sink, line))
      return false;
  }
  // From here on the next diff is measured against this checkpoint. Progress through the data is
  // kept apart, in ctx.after.
  ctx.sent.clear();
  for (const auto &s : states)
    ctx.sent[s.bucket] = s;
  ctx.lastHead = head;
  ctx.lastWriteCheckpoint = writeCheckpoint;

  const int batch = std::max(1, state.options.streamBatchSize);
  bool hasLater = false;
  for (const auto &s : states)
    hasLater = hasLater || s.priority > 2;
  bool partialSent = false;
  for (const auto &s : states) {
    // At the first bucket of priority above 2, the client is told that the urgent ones are
    // complete, provided there are some. This relies on bucketsForStream listing priorities up to
    // 2 ahead of the rest.
    if (s.priority > 2 && !partialSent && hasLater) {
      bool anyUrgent = false;
      for (const auto &o : states)
        anyUrgent = anyUrgent || o.priority <= 2;
      if (anyUrgent) {
        Json p = Json::object();
        p["last_op_id"] = headText;
        p["priority"] = 2;
        Json line = Json::object();
        line["partial_checkpoint_complete"] = p;
        if (!writeLine(state, ctx, sink, line))
          return false;
      }
      partialSent = true;
    }
    // A bucket the client did not name is sent from the beginning.
    long long after = ctx.after.count(s.bucket) ? ctx.after[s.bucket] : 0;
    for (;;) {
      if (state.stopping)
        return false;
      // Asks for one operation more than fits, to learn whether another batch follows. With batch
      // 2 and operations 5, 7 and 9, the first line carries 5 and 7 with has_more true, and the
      // next starts after 7.
      auto ops = state.backend->operations(s.bucket, after, head, batch + 1);
      if (ops.empty())
        break;
      bool more = static_cast<int>(ops.size()) > batch;
      if (more)
        ops.resize(static_cast<size_t>(batch));
      long long next = ops.back().opId;
      // Put together as text because the operations are already serialized JSON; only the bucket
      // name needs escaping, which dump() does.
      std::string line = "{\"data\":{\"bucket\":" + Json(s.bucket).dump() + ",\"after\":\"" + std::to_string(after) +
                         "\",\"next_after\":\"" + std::to_string(next) + "\",\"has_more\":" +
                         (more ? "true" : "false") + ",\"data\":[";
      for (size_t i = 0; i < ops.size(); ++i) {
        if (i)
          line += ",";
        line += ops[i].json;
      }
      line += "]}}";
      if (!writeText(state, ctx, sink, std::move(line)))
        return false;
      after = next;
      // Recorded only after the batch was written, so the next round continues behind it.
      ctx.after[s.bucket] = after;
      if (!more)
        break;
    }
  }
  Json done = Json::object();
  done["last_op_id"] = headText;
  Json line = Json::object();
  line["checkpoint_complete"] = done;
  return writeLine(state, ctx, sink, line);
}

// A round, or (when the stand-in was told to repeat the next one) the round and then the same
// checkpoint with its data again from the positions before it.
bool syncRound(Server::State &state, StreamContext &ctx, httplib::DataSink &sink)
{
  bool repeat = false;
  {
    std::lock_guard lock(state.controlMutex);
    std::swap(repeat, state.repeatCheckpoint);
  }
  if (!repeat)
    return syncRoundOnce(state, ctx, sink);
  // The round moves ctx.after forward, so the starting positions are copied first.
  const auto after = ctx.after;
  if (!syncRoundOnce(state, ctx, sink))
    return false;
  ctx.after = after;
  // Makes the second pass send a full checkpoint; as a diff it would find nothing changed and
  // write no line.
  ctx.initialSent = false;
  ctx.sent.clear();
  return syncRoundOnce(state, ctx, sink);
}

// One call of the chunked content provider: the first round, or the wait for the next change.
bool streamStep(Server::State &state, StreamContext &ctx, httplib::DataSink &sink)
{
  // done() closes the chunked body properly, while returning false breaks the connection off.
  if (state.stopping) {
    sink.done();
    return true;
  }
  if (droppedByControl(state, ctx))
    return false;
  if (!ctx.initialSent)
    return syncRound(state, ctx, sink);

  long long left = ctx.expiresAt - nowSeconds();
  bool changed = false;
  if (left > 0) {
    // Waits for the keep-alive interval but not past the token's expiry: with 20 seconds
    // configured and 5 left, it waits 5. The lower bound of 1 keeps a zero setting from turning
    // this into a busy loop.
    long long wait = std::min<long long>(std::max(1, state.options.keepAliveSeconds), left);
    std::unique_lock lock(state.changeMutex);
    changed = state.changeCv.wait_for(lock, std::chrono::seconds(wait), [&] {
      // Checked before sleeping too, so a change made during the last round is picked up at once.
      return state.stopping || state.changeSerial != ctx.seenSerial;
    });
  }
  if (state.stopping) {
    sink.done();
    return true;
  }
  // Worked out anew, since the wait may have used up the remaining time.
  left = ctx.expiresAt - nowSeconds();
  if (left <= 0) {
    Json line = Json::object();
    line["token_expires_in"] = 0;
    if (writeLine(state, ctx, sink, line))
      sink.done();
    return true;
  }
  if (changed && state.changeSerial != ctx.seenSerial)
    return syncRound(state, ctx, sink);
  Json line = Json::object();
  // A quiet interval still yields a line, which keeps the connection alive and tells the client
  // how long its token lasts.
  line["token_expires_in"] = left;
  return writeLine(state, ctx, sink, line);
}

} // namespace

void installSyncRoutes(Server::State &state, httplib::Server &server)
{
  server.Post(state.options.syncPrefix + "/sync/stream", [&state](const httplib::Request &req, httplib::Response &res) {
    auto token = tokenOf(state, req);
    if (!token) {
      refuseToken(res);
      return;
    }
    auto body = jsonBody(req, res);
    if (!body)
      return;
    // Shared because the content provider runs after this handler has returned and must keep the
    // context alive.
    auto ctx = std::make_shared<StreamContext>();
    ctx->who = token->first;
    ctx->expiresAt = token->second;
    if (body->contains("parameters") && (*body)["parameters"].is_object()) {
      const Json &params = (*body)["parameters"];
      // Noted before the comparison below, so a pharmacy that is then refused is recorded as well.
      if (params.contains("organization_id") && params["organization_id"].is_string())
        noteRequestPharmacy(state, params["organization_id"].get<std::string>());
      // Absent or null is accepted; a value of another type is refused like a wrong id.
      if (params.contains("organization_id") && !params["organization_id"].is_null()) {
        if (!params["organization_id"].is_string() ||
            params["organization_id"].get<std::string>() != ctx->who.organizationId) {
          sendJson(res, 403, messageBody("The sync token was issued for another pharmacy."));
          return;
        }
      }
    }
    if (body->contains("buckets")) {
      if (!(*body)["buckets"].is_array()) {
        sendJson(res, 400, messageBody("\"buckets\" must be a list."));
        return;
      }
      for (const auto &b : (*body)["buckets"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
          sendJson(res, 400, messageBody("Every bucket needs a \"name\"."));
          return;
        }
        long long after = 0;
        if (b.contains("after")) {
          const Json &a = b["after"];
          try {
            // Takes "42" and 42 alike; other types count as 0. Text that is no number, or one too
            // large, makes stoll throw and gives a 400.
            after = a.is_string() ? std::stoll(a.get<std::string>()) : a.is_number_integer() ? a.get<long long>() : 0;
          } catch (...) {
            sendJson(res, 400, messageBody("\"after\" must be an operation id."));
            return;
          }
        }
        // Negative positions become 0, and of two entries with one name the later wins.
        ctx->after[b["name"].get<std::string>()] = std::max(0LL, after);
      }
    }
    {
      // Copied once, so later control settings leave this stream alone, except for a drop, which
      // shows as a changed serial.
      std::lock_guard lock(state.controlMutex);
      ctx->dropAfterLines = state.dropAfterLines;
      ctx->dropSerial = state.streamDropSerial;
      ctx->stallAfterLines = state.stallAfterLines;
      ctx->stallMs = state.stallMs;
    }
    res.status = 200;
    res.set_chunked_content_provider("application/x-ndjson", [&state, ctx](size_t, httplib::DataSink &sink) {
      return streamStep(state, *ctx, sink);
    });
  });

  server.Get(state.options.syncPrefix + "/write-checkpoint2.json", [&state](const httplib::Request &req, httplib::Response &res) {
    auto token = tokenOf(state, req);
    if (!token) {
      refuseToken(res);
      return;
    }
    long long writeCheckpoint;
    {
      // Held over both the read and the insert so that two requests cannot take the same number;
      // released before the streams are woken.
      std::lock_guard lock(state.store->mutex());
      const std::string &userId = token->first.userId;
      // The largest possible head lifts the head condition, giving the user's newest number; a
      // user without rows gets 1.
      writeCheckpoint = writeCheckpointAt(state, userId, std::numeric_limits<long long>::max()) + 1;
      state.store->exec("INSERT INTO st_write_checkpoints(user_id, n, head) VALUES (?, ?, ?)",
                        {userId, writeCheckpoint, state.backend->headOpId()});
    }
    // The open streams of the user send the checkpoint that carries it.
    state.changed();
    Json data = Json::object();
    data["write_checkpoint"] = std::to_string(writeCheckpoint);
    Json body = Json::object();
    body["data"] = data;
    sendJson(res, 200, body);
  });
}

} // namespace standin

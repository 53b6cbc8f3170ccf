#include "server_state.h"

#include "crypto.h"
#include "listening_thread.h"

#include <QDebug>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#ifndef KAVELO_STANDIN_SEED_CODE
// Hashed in front of the seed text in start(), so a changed value makes an already seeded store
// count as outdated.
#define KAVELO_STANDIN_SEED_CODE ""
#endif

namespace standin {

long long nowSeconds()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Turns epoch seconds into UTC text without fractions: 0 gives 1970-01-01T00:00:00Z. gmtime_r
// fills the caller's own tm, so handler threads can call this at the same time.
std::string isoUtc(long long epochSeconds)
{
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

void sendJson(httplib::Response &res, int status, const Json &body)
{
  res.status = status;
  res.set_content(localizedAnswer(body).dump(), "application/json");
}

Json messageBody(const std::string &message)
{
  Json j = Json::object();
  j["message"] = message;
  return j;
}

// An empty body counts as an empty object, so requests without parameters pass. Malformed JSON,
// arrays and plain values get a 400. When nullopt comes back the response is already filled in,
// and the caller only has to return.
std::optional<Json> jsonBody(const httplib::Request &req, httplib::Response &res)
{
  Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    sendJson(res, 400, messageBody("The request body must be a JSON object."));
    return std::nullopt;
  }
  return body;
}

// The account of an API token that has not expired.
static std::optional<std::string> apiTokenUser(Server::State &state, const std::string &token)
{
  std::lock_guard lock(state.store->mutex());
  // Sessions are looked up by the hash of the token, not by the token text.
  Json s = state.store->queryOne("SELECT user_id, expires_at FROM st_sessions WHERE token_hash = ?", {sha256Hex(token)});
  // The expiry second itself is already too late: with expires_at 1000, the token works at 999 and
  // fails at 1000.
  if (s.is_null() || s["expires_at"].get<long long>() <= nowSeconds())
    return std::nullopt;
  return s["user_id"].get<std::string>();
}

// Accepts only the Bearer scheme, and records the time of use on the session once the token has
// passed. On nullopt the 401 is already in the response, so a caller must return without writing
// another answer.
std::optional<std::string> authenticate(Server::State &state, const httplib::Request &req, httplib::Response &res)
{
  std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (header.rfind(prefix, 0) == 0) {
    std::string token = header.substr(prefix.size());
    if (std::optional<std::string> user = apiTokenUser(state, token)) {
      state.store->exec("UPDATE st_sessions SET last_used_at = ? WHERE token_hash = ?", {nowSeconds(), sha256Hex(token)});
      return user;
    }
  }
  sendJson(res, 401, messageBody("Unauthenticated."));
  return std::nullopt;
}

// Builds a token of two base64url parts joined by a dot: the JSON payload and its HMAC. The HMAC
// covers the encoded text, not the raw JSON, so verifySyncToken() can check it before decoding or
// parsing anything.
std::string issueSyncToken(Server::State &state, const StreamIdentity &who, long long expiresAt)
{
  Json payload = Json::object();
  payload["sub"] = who.userId;
  payload["org"] = who.organizationId;
  payload["exp"] = expiresAt;
  std::string body = base64UrlEncode(payload.dump());
  return body + "." + base64UrlEncode(hmacSha256(state.signingKey, body));
}

// Returns the identity and expiry second of a token made by issueSyncToken(), or nullopt for every
// kind of failure alike. The signature is checked first, and the payload is parsed only after
// that.
std::optional<std::pair<StreamIdentity, long long>> verifySyncToken(Server::State &state, const std::string &token)
{
  auto dot = token.find('.');
  if (dot == std::string::npos)
    return std::nullopt;
  std::string body = token.substr(0, dot);
  std::string sig;
  if (!base64UrlDecode(token.substr(dot + 1), sig) || !constantTimeEquals(sig, hmacSha256(state.signingKey, body)))
    return std::nullopt;
  std::string text;
  if (!base64UrlDecode(body, text))
    return std::nullopt;
  Json p = Json::parse(text, nullptr, false);
  // The types are checked before the get calls below, which would throw on a missing or
  // differently typed field.
  if (!p.is_object() || !p.contains("sub") || !p["sub"].is_string() || !p.contains("org") || !p["org"].is_string() ||
      !p.contains("exp") || !p["exp"].is_number_integer())
    return std::nullopt;
  long long exp = p["exp"].get<long long>();
  if (exp <= nowSeconds())
    return std::nullopt;
  return std::make_pair(StreamIdentity{p["sub"].get<std::string>(), p["org"].get<std::string>()}, exp);
}

// The serial of the log entry of the request this thread handles.
static long long &currentRequestSerial()
{
  // Each worker thread has its own copy, overwritten by the pre-routing hook for every request it
  // takes. Zero means that this thread has not logged a request yet.
  thread_local long long serial = 0;
  return serial;
}

// The account of the API token or the sync token a request carries, and a sync token's pharmacy.
static void credentialsOf(Server::State &state, LoggedRequest &entry)
{
  // Only fills in the log entry: an unknown or expired token leaves userId empty and does not
  // refuse the request. Unlike authenticate(), it also leaves last_used_at untouched.
  if (entry.authorization.rfind("Bearer ", 0) == 0) {
    entry.userId = apiTokenUser(state, entry.authorization.substr(7)).value_or("");
  } else if (entry.authorization.rfind("Token ", 0) == 0) {
    if (const auto token = verifySyncToken(state, entry.authorization.substr(6))) {
      entry.userId = token->first.userId;
      entry.pharmacies.push_back(token->first.organizationId);
    }
  }
}

// Adds a pharmacy to the log entry of the request being handled, for handlers that learn it only
// after the entry was written. An empty id is ignored.
void noteRequestPharmacy(Server::State &state, const std::string &organizationId)
{
  if (organizationId.empty())
    return;
  std::lock_guard lock(state.controlMutex);
  // The entry is found by its distance from the newest one, which stays right when old entries
  // fall off the front. With requestSerial 105, this thread's serial 103 and 50 entries kept, back
  // is 2 and the index is 50 - 1 - 2 = 47.
  const long long back = state.requestSerial - currentRequestSerial();
  if (currentRequestSerial() == 0 || back < 0 || back >= static_cast<long long>(state.requestLog.size()))
    return; // the entry is no longer kept
  state.requestLog[state.requestLog.size() - 1 - static_cast<size_t>(back)].pharmacies.push_back(organizationId);
}

// Scripted answers come before routing on both listeners. A script with status 0 only delays.
static void installScripts(Server::State &state, httplib::Server &server)
{
  server.set_pre_routing_handler([&state, &server](const httplib::Request &req, httplib::Response &res) {
    // Comes first, so the language is noted before this hook answers the request or passes it on.
    noteRequestLanguage(req);
    std::string path = req.path;
    // Any listener other than the REST one, the TLS listener included, uses the sync prefix.
    const std::string &prefix = &server == &state.rest ? state.options.restPrefix : state.options.syncPrefix;
    // Only this local copy is shortened, for use as a key; routing still sees the full req.path.
    // With the prefix /api, a request for /api/login is counted and scripted as login, while /apix
    // is left whole because the slash is part of the comparison.
    if (!prefix.empty() && path.rfind(prefix + "/", 0) == 0)
      path.erase(0, prefix.size());
    if (!path.empty() && path.front() == '/')
      path.erase(0, 1);
    std::optional<ScriptedAnswer> answer;
    LoggedRequest entry{req.method, path, req.get_header_value("Authorization"), req.get_header_value("organization_id"), "", {}};
    if (!entry.organizationId.empty())
      entry.pharmacies.push_back(entry.organizationId);
    // Done before controlMutex is taken, because checking an API token locks the store's mutex.
    // This way the hook does not hold both at once.
    credentialsOf(state, entry);
    {
      // The lock ends with this block, before the delay below, so a slow scripted answer does not
      // hold up other requests or the control methods.
      std::lock_guard lock(state.controlMutex);
      ++state.requestCounts[req.method + " " + path];
      state.requestLog.push_back(std::move(entry));
      // Raised under the same lock as the push, so requestSerial always belongs to the last entry
      // of the log. noteRequestPharmacy() counts back from there.
      currentRequestSerial() = ++state.requestSerial;
      // Bounds the memory of a long run by dropping the oldest entry; requestCounts still includes
      // it.
      if (state.requestLog.size() > 20000)
        state.requestLog.pop_front();
      auto it = state.scripts.find(req.method + " " + path);
      if (it != state.scripts.end() && !it->second.empty()) {
        // Each scripted answer serves one request, in the order in which they were queued.
        answer = it->second.front();
        it->second.pop_front();
      }
    }
    if (!answer)
      return httplib::Server::HandlerResponse::Unhandled;
    // Waits in steps of 5 ms instead of one long sleep, so that stop() can end a long delay early
    // through the stopping flag.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer->delayMs);
    while (std::chrono::steady_clock::now() < until && !state.stopping)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (answer->status == 0)
      return httplib::Server::HandlerResponse::Unhandled;
    res.status = answer->status;
    // The answer goes out before the request's body is read: the client must not send another
    // request on this connection, which would be read from the rest of that body.
    res.set_header("Connection", "close");
    if (answer->drop) {
      // The announced length is never delivered, because the provider gives up at once and the
      // client sees a body cut short. An empty body would announce 0 bytes and look complete,
      // hence the 64.
      const size_t length = answer->body.empty() ? 64 : answer->body.size();
      res.set_content_provider(length, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
      return httplib::Server::HandlerResponse::Handled;
    }
    res.set_content(answer->body, "application/json");
    return httplib::Server::HandlerResponse::Handled;
  });
}

static void installCommon(Server::State &state, httplib::Server &server)
{
  // Large enough for a parked batch of many thousand operations; larger bodies get 413.
  server.set_payload_max_length(64u * 1024u * 1024u);
  server.set_read_timeout(30, 0);
  server.set_tcp_nodelay(true); // answers go out at once, as from a production server
  // A client keeps its connection for many requests, as with a production server (the library's
  // default closes it after 5, so a client of many small requests reconnected every fifth one).
  server.set_keep_alive_max_count(1000);
  server.set_write_timeout(30, 0);
  // A kept-alive connection holds its thread while it waits for the next request (up to the
  // library's keep-alive timeout of 5 s), and a sync stream for its whole life: enough threads that
  // the idle connections of several clients never leave a new one waiting.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  // The exception has to be thrown again to reach its message. Anything not derived from
  // std::exception keeps the text "unknown error", and the client gets a 500 with JSON either way.
  server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr ep) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception &e) {
      what = e.what();
    } catch (...) {
    }
    Json body = messageBody("The server could not handle the request.");
    body["error"] = what;
    sendJson(res, 500, body);
  });
  server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
    // Answers that already carry a body, such as the 401 from authenticate(), keep it; the texts
    // below are for bare error statuses.
    if (!res.body.empty())
      return;
    if (res.status == 404)
      sendJson(res, 404, messageBody("Not found."));
    else if (res.status == 413)
      sendJson(res, 413, messageBody("The request body is too large."));
    else if (res.status >= 400)
      sendJson(res, res.status, messageBody("The request could not be handled."));
  });
  if (!state.options.quiet) {
    server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
      qInfo().noquote() << "[standin]" << QString::fromStdString(req.method) << QString::fromStdString(req.path)
                        << res.status;
    });
  }
}

Server::Server(Options options) : options_(std::move(options)) {}

// The gate for methods that need a running server: it throws std::logic_error before start() and
// after stop(), instead of following a null state_.
Server::State &Server::live() const
{
  if (!state_ || !state_->started)
    throw std::logic_error("the stand-in server is not running");
  return *state_;
}

Server::~Server() { stop(); }

// Does nothing if the server is already running. The new State stays in a local variable until the
// end, so an exception on the way leaves state_ as it was.
void Server::start()
{
  if (state_ && state_->started)
    return;
  // Brings both prefixes to one form, with a leading slash and no trailing one: "api/v1/" becomes
  // "/api/v1", and "/" becomes empty. It changes options_ itself, because the URL methods read the
  // prefixes from there, and it must come before options_ is copied into the State.
  for (std::string *prefix : {&options_.restPrefix, &options_.syncPrefix}) {
    while (!prefix->empty() && prefix->back() == '/')
      prefix->pop_back();
    if (!prefix->empty() && prefix->front() != '/')
      prefix->insert(prefix->begin(), '/');
  }
  auto state = std::make_shared<State>();
  state->options = options_;
  state->syncTokenLifetime = options_.syncTokenLifetimeSeconds;
  state->aiChatPerMinute = options_.aiChatRequestsPerMinute;
  state->announcedSyncUrl = options_.announcedSyncUrl;
  // The seed's version: its text and the code that applies it. A store seeded from another version
  // holds demo data only and starts again from this one.
  std::string seedVersion;
  if (!options_.seedFile.empty()) {
    std::ifstream in(options_.seedFile, std::ios::binary);
    if (!in)
      throw std::runtime_error("cannot read the seed file " + options_.seedFile);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    seedVersion = sha256Hex(std::string(KAVELO_STANDIN_SEED_CODE) + "\n" + text);
  }
  std::filesystem::create_directories(options_.dataDir);
  const std::string storePath = (std::filesystem::path(options_.dataDir) / "standin.sqlite").string();
  auto openStore = [&state, &storePath] {
    state->store = std::make_unique<Store>(storePath);
    state->backend = std::make_unique<Backend>(*state->store);
  };
  openStore();
  // Without a seed file there is no version to compare, so an existing store is kept. A store that
  // has data but no recorded version counts as outdated.
  if (!seedVersion.empty() && !state->backend->isEmpty()) {
    const Json stored = state->store->queryOne("SELECT value FROM st_meta WHERE key = 'seed_version'");
    if (stored.is_null() || stored["value"] != Json(seedVersion)) {
      // The backend refers to the store, so it goes first, and both must be closed before the
      // files are deleted. SQLite's side files go too, since a leftover log or journal does not
      // belong to the new database.
      state->backend.reset();
      state->store.reset();
      for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(storePath + suffix);
      openStore();
      replacedOutdatedSeed_ = true;
    }
  }
  // A plain pointer is enough because the State owns the backend. Capturing the shared_ptr would
  // make the State keep itself alive.
  State *raw = state.get();
  state->backend->onChange = [raw] { raw->changed(); };

  // The key is kept in the store, so sync tokens stay valid across restarts with the same data
  // directory. It is read after the seed check, as a replaced store has lost its key and needs a
  // new one, which also ends the tokens issued before.
  Json key = state->store->queryOne("SELECT value FROM st_meta WHERE key = 'signing_key'");
  if (key.is_null()) {
    state->signingKey = randomHex(32);
    state->store->exec("INSERT INTO st_meta(key, value) VALUES ('signing_key', ?)", {state->signingKey});
  } else {
    state->signingKey = key["value"].get<std::string>();
  }

  if (!options_.seedFile.empty() && state->backend->isEmpty()) {
    std::ifstream in(options_.seedFile);
    if (!in)
      throw std::runtime_error("cannot read the seed file " + options_.seedFile);
    Json seed = Json::parse(in, nullptr, false);
    if (seed.is_discarded() || !seed.is_object())
      throw std::runtime_error("the seed file " + options_.seedFile + " is not a JSON object");
    applySeed(*state, seed);
    // Written last: if applySeed() throws midway, the store has no version, and the next start
    // replaces it or, if it is still empty, seeds it.
    state->store->exec("INSERT OR REPLACE INTO st_meta(key, value) VALUES ('seed_version', ?)", {seedVersion});
  }

  installCommon(*state, state->rest);
  installCommon(*state, state->sync);
  installScripts(*state, state->rest);
  installScripts(*state, state->sync);
  installRestRoutes(*state);
  installSyncRoutes(*state, state->sync);
  // The TLS listener is optional and works on the same State as the plain sync listener, so both
  // serve the same data, scripts and log.
  if (!options_.tlsCertFile.empty()) {
    state->syncTls = std::make_unique<httplib::SSLServer>(options_.tlsCertFile.c_str(), options_.tlsKeyFile.c_str());
    if (!state->syncTls->is_valid())
      throw std::runtime_error("cannot use the TLS certificate " + options_.tlsCertFile);
    installCommon(*state, *state->syncTls);
    installScripts(*state, *state->syncTls);
    installSyncRoutes(*state, *state->syncTls);
  }

  // Port 0 lets the system pick a free port. The result is the port in use, or a value of 0 or
  // less on failure, which the checks below rely on.
  auto bind = [](httplib::Server &server, int port) {
    if (port == 0)
      return server.bind_to_any_port("127.0.0.1");
    return server.bind_to_port("127.0.0.1", port) ? port : -1;
  };
  state->restPort = bind(state->rest, options_.restPort);
  if (state->restPort <= 0)
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options_.restPort));
  state->syncPort = bind(state->sync, options_.syncPort);
  if (state->syncPort <= 0) {
    state->rest.stop();
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options_.syncPort));
  }
  if (state->syncTls) {
    state->syncTlsPort = bind(*state->syncTls, options_.tlsSyncPort);
    if (state->syncTlsPort <= 0) {
      state->rest.stop();
      state->sync.stop();
      throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options_.tlsSyncPort));
    }
    // Listening begins only here, after every configured port has been bound, so a port that is
    // taken is reported before any request is served.
    state->syncTlsThread = startListening(*raw->syncTls);
  }
  state->restThread = startListening(raw->rest);
  state->syncThread = startListening(raw->sync);
  state->started = true;
  state_ = state;
}

// Order matters here. The stopping flag and changed() come first so that waiting handlers can
// finish, then the listeners stop and their threads are joined. Only after that is the State
// released, because the handlers hold references to it. A second call, such as the destructor's,
// returns at once.
void Server::stop()
{
  if (!state_ || !state_->started)
    return;
  state_->stopping = true;
  state_->changed();
  state_->rest.stop();
  state_->sync.stop();
  if (state_->restThread.joinable())
    state_->restThread.join();
  if (state_->syncThread.joinable())
    state_->syncThread.join();
  if (state_->syncTls) {
    state_->syncTls->stop();
    if (state_->syncTlsThread.joinable())
      state_->syncTlsThread.join();
  }
  state_->started = false;
  state_.reset();
}

// The port methods give 0 while no server is running; with a configured port of 0, this is how the
// port actually chosen is learned.
int Server::restPort() const { return state_ ? state_->restPort : 0; }
int Server::syncPort() const { return state_ ? state_->syncPort : 0; }
std::string Server::restBaseUrl() const
{
  return "http://127.0.0.1:" + std::to_string(restPort()) + options_.restPrefix + "/";
}
std::string Server::syncUrl() const { return "http://127.0.0.1:" + std::to_string(syncPort()) + options_.syncPrefix; }
int Server::tlsSyncPort() const { return state_ ? state_->syncTlsPort : 0; }
std::string Server::tlsSyncUrl() const
{
  // Empty when there is no TLS listener, so callers can test for it.
  return tlsSyncPort() ? "https://127.0.0.1:" + std::to_string(tlsSyncPort()) + options_.syncPrefix : std::string();
}

// The path is given without the listener's prefix, with or without one leading slash, to match the
// keys made in the pre-routing hook. Counts cover all listeners together and are not reset by
// takeRequestLog().
int Server::requestCount(const std::string &method, const std::string &path) const
{
  std::string p = path;
  if (!p.empty() && p.front() == '/')
    p.erase(0, 1);
  std::lock_guard lock(live().controlMutex);
  auto it = live().requestCounts.find(method + " " + p);
  return it == live().requestCounts.end() ? 0 : it->second;
}

std::vector<LoggedRequest> Server::requestLog() const
{
  std::lock_guard lock(live().controlMutex);
  return {live().requestLog.begin(), live().requestLog.end()};
}

std::vector<LoggedRequest> Server::takeRequestLog()
{
  std::lock_guard lock(live().controlMutex);
  std::vector<LoggedRequest> taken(live().requestLog.begin(), live().requestLog.end());
  // requestSerial keeps counting. A request still in progress then finds its distance no smaller
  // than the number of entries, and noteRequestPharmacy() skips it instead of marking someone
  // else's entry.
  live().requestLog.clear();
  return taken;
}

void Server::keepUploadedRows()
{
  std::lock_guard lock(live().controlMutex);
  live().keepUploadedRows = true;
}

std::vector<UploadedRow> Server::takeUploadedRows()
{
  std::lock_guard lock(live().controlMutex);
  // Hands over the rows and leaves an empty list in one step under the lock, so no row is lost or
  // returned twice. The keepUploadedRows switch stays on.
  return std::exchange(live().uploadedRows, {});
}

std::vector<nlohmann::ordered_json> Server::query(const std::string &sql, const std::vector<nlohmann::ordered_json> &params) const
{
  std::lock_guard lock(live().store->mutex());
  return live().store->query(sql, params);
}

std::string Server::lastRequestBody(const std::string &method, const std::string &path) const
{
  std::string p = path;
  if (!p.empty() && p.front() == '/')
    p.erase(0, 1);
  std::lock_guard lock(live().controlMutex);
  auto it = live().lastBodies.find(method + " " + p);
  // An empty result can mean either that no body is recorded for this request or that the recorded
  // one was empty.
  return it == live().lastBodies.end() ? std::string() : it->second;
}

// Queues one answer for the next matching request on any listener; several calls for the same
// method and path are used up in order. The path follows the same form as in requestCount().
void Server::scriptNext(const std::string &method, const std::string &path, ScriptedAnswer answer)
{
  std::string p = path;
  if (!p.empty() && p.front() == '/')
    p.erase(0, 1);
  std::lock_guard lock(live().controlMutex);
  live().scripts[method + " " + p].push_back(std::move(answer));
}

void Server::dropStreamAfterLines(int lines)
{
  std::lock_guard lock(live().controlMutex);
  live().dropAfterLines = lines;
}

void Server::corruptNextChecksum()
{
  std::lock_guard lock(live().controlMutex);
  live().corruptChecksum = true;
}

void Server::dropOpenStreams()
{
  {
    std::lock_guard lock(live().controlMutex);
    // Raised before changed() is called, so a stream woken by it finds the new serial.
    ++live().streamDropSerial;
  }
  live().changed(); // idle streams wake up to their next line
}

void Server::stallStreamAfterLines(int lines, int ms)
{
  std::lock_guard lock(live().controlMutex);
  live().stallAfterLines = lines;
  live().stallMs = ms;
}

void Server::repeatNextCheckpoint()
{
  std::lock_guard lock(live().controlMutex);
  live().repeatCheckpoint = true;
}

// Removes queued answers only; a scripted answer already taken by a request still runs its course.
void Server::clearScripts()
{
  std::lock_guard lock(live().controlMutex);
  live().scripts.clear();
}

void Server::setSyncTokenLifetime(int seconds)
{
  std::lock_guard lock(live().controlMutex);
  live().syncTokenLifetime = seconds;
}

void Server::setAnnouncedSyncUrl(const std::string &url)
{
  std::lock_guard lock(live().controlMutex);
  live().announcedSyncUrl = url;
}

void Server::injectRow(const std::string &table, const nlohmann::ordered_json &row)
{
  // The id is read from the row itself to serve as its key, so a row without a text id is refused
  // before the transaction begins.
  if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
    throw std::invalid_argument("a row needs a text id");
  live().store->transaction([&] { live().backend->upsertRow(table, row["id"].get<std::string>(), row); });
  // Sent only after the transaction has returned; if it throws, no change is announced.
  live().backend->notifyChanged();
}

void Server::removeRow(const std::string &table, const std::string &id)
{
  live().store->transaction([&] { live().backend->deleteRow(table, id); });
  live().backend->notifyChanged();
}

nlohmann::ordered_json Server::row(const std::string &table, const std::string &id) const
{
  std::lock_guard lock(live().store->mutex());
  return live().backend->row(table, id);
}

std::string Server::lastOneTimeCode(const std::string &email) const
{
  std::string key = email;
  // Codes are looked up by the address in lower case, so the caller's spelling does not matter.
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes outside ASCII can have.
  for (char &c : key)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  std::lock_guard lock(live().controlMutex);
  auto it = live().lastCodes.find(key);
  return it == live().lastCodes.end() ? std::string() : it->second;
}

long long Server::headOpId() const
{
  std::lock_guard lock(live().store->mutex());
  return live().backend->headOpId();
}

// Needs no running server, as it does not touch the State. An existing file at the path is
// overwritten.
void Server::writeSeed(const std::string &path, int products, const std::string &demoPassword)
{
  std::ofstream out(path);
  if (!out)
    throw std::runtime_error("cannot write " + path);
  out << buildDemoSeed(products, demoPassword).dump(1) << "\n";
}

} // namespace standin

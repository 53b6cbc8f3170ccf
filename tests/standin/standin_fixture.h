// A stand-in on ephemeral ports with a small two-pharmacy seed, and HTTP helpers that drive it.
#pragma once

#include "server.h"

#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using Json = nlohmann::ordered_json;

namespace standin_test {

// One password serves all seeded accounts: the seed passes it as demo_password and login() sends
// it.
inline const char *kPassword = "Test-Password-1";
// The ids differ only at the end: "a" and "b" for the two pharmacies, "a1" to "a4" for users of
// the first and "b1" for the manager of the second.
inline const char *kOrgA = "00000000-0000-4000-8000-00000000000a";
inline const char *kOrgB = "00000000-0000-4000-8000-00000000000b";
inline const char *kManagerA = "00000000-0000-4000-8000-0000000000a1";
inline const char *kManagerB = "00000000-0000-4000-8000-0000000000b1";
inline const char *kEmployeeA = "00000000-0000-4000-8000-0000000000a2";
inline const char *kTerminalA = "00000000-0000-4000-8000-0000000000a3";
inline const char *kSoloA = "00000000-0000-4000-8000-0000000000a4"; // limited to one device

// Accounts, users and employees describe the same people and are tied together by user id, and the
// e-mail address stands in both accounts and users. A new person needs a matching entry in all
// three to sign in as a member of a pharmacy.
inline Json twoPharmacySeed()
{
  auto user = [](const char *id, const char *name, const char *email) {
    return Json{{"id", id}, {"email", email}, {"is_active", 1}, {"name", name}};
  };
  // Permissions are stored as JSON text, not as an array. The last argument marks a terminal and
  // is 1 for emp-a3 alone.
  auto employee = [](const std::string &id, const char *org, const char *userId, const char *type, int terminal) {
    return Json{{"id", id}, {"organization_id", org}, {"user_id", userId}, {"type", type},
                {"is_active", 1}, {"permissions", "[\"pos\"]"}, {"is_terminal", terminal}};
  };
  Json seed;
  seed["settings"] = {{"demo_password", kPassword}};
  seed["accounts"] = Json::array({Json{{"user_id", kManagerA}, {"email", "a@test.kavelo"}},
                                  Json{{"user_id", kManagerB}, {"email", "b@test.kavelo"}},
                                  Json{{"user_id", kEmployeeA}, {"email", "cashier@test.kavelo"}},
                                  Json{{"user_id", kTerminalA}, {"email", "terminal@test.kavelo"}},
                                  Json{{"user_id", kSoloA}, {"email", "solo@test.kavelo"}, {"single_device", true}}});
  Json tables;
  tables["users"] = Json::array({user(kManagerA, "Manager A", "a@test.kavelo"),
                                 user(kManagerB, "Manager B", "b@test.kavelo"),
                                 user(kEmployeeA, "Cashier A", "cashier@test.kavelo"),
                                 user(kTerminalA, "Terminal A", "terminal@test.kavelo"),
                                 user(kSoloA, "Solo A", "solo@test.kavelo")});
  tables["organizations"] = Json::array({Json{{"id", kOrgA}, {"manager_id", kManagerA}, {"name", "Pharmacy A"}},
                                         Json{{"id", kOrgB}, {"manager_id", kManagerB}, {"name", "Pharmacy B"}}});
  tables["organization_storages"] =
      Json::array({Json{{"id", "storage-a"}, {"organization_id", kOrgA}, {"name", "Main"}, {"is_main", 1}},
                   Json{{"id", "storage-b"}, {"organization_id", kOrgB}, {"name", "Main"}, {"is_main", 1}}});
  tables["employees"] = Json::array({employee("emp-a1", kOrgA, kManagerA, "manager", 0),
                                     employee("emp-b1", kOrgB, kManagerB, "manager", 0),
                                     employee("emp-a2", kOrgA, kEmployeeA, "employee", 0),
                                     employee("emp-a3", kOrgA, kTerminalA, "employee", 1),
                                     employee("emp-a4", kOrgA, kSoloA, "employee", 0)});
  seed["tables"] = tables;
  // Asks for three catalogue products for pharmacy A only. The stocktaking tests address them by
  // index 0 to 2, so a smaller number would leave some of their lines without a product.
  seed["catalogue"] = {{"organization_id", kOrgA}, {"products", 3}};
  seed["deletion_reasons"] = Json::array({Json{{"id", 1}, {"key", "other"}, {"name", {{"en", "Other"}}}}});
  return seed;
}

// Options of a stand-in whose store and seed (the two-pharmacy seed) live in that folder.
inline standin::Options seededOptions(const QTemporaryDir &dir)
{
  standin::Options o;
  o.dataDir = dir.filePath("data").toStdString();
  o.seedFile = dir.filePath("seed.json").toStdString();
  // The temporary stream is closed at the end of this statement, so the seed is completely written
  // before a server opens it. A restart on the same folder writes the same seed again.
  std::ofstream(o.seedFile) << twoPharmacySeed().dump();
  // Low iteration counts make each password and PIN derivation cheap, which matters because nearly
  // every test signs in.
  o.passwordIterations = 1000;
  o.pinIterations = 1000;
  return o;
}

// The body stays null when no answer came, and is a discarded Json value when the answer was not
// JSON.
struct Answer {
  int status = -1; // -1: no answer
  Json body;
};

// Reads a sync stream on its own thread, line by line.
class StreamReader {
public:
  StreamReader(int port, const std::string &token, Json body)
      : StreamReader("http://127.0.0.1:" + std::to_string(port), token, std::move(body))
  {
  }
  // baseUrl: "http://127.0.0.1:<port>" or "https://…" (the certificate is not checked).
  StreamReader(const std::string &baseUrl, const std::string &token, Json body) : client_(baseUrl)
  {
    // The read timeout is longer than the 10 s of the wait methods, so a silent stream makes a
    // wait fail before the connection gives up.
    client_.set_read_timeout(30, 0);
    client_.enable_server_certificate_verification(false);
    // Token and body are captured by copy because the constructor may return before the thread
    // uses them. The thread starts in the constructor's body, when all members, including those
    // declared after thread_, are already initialized.
    thread_ = std::thread([this, token, body] {
      httplib::Request req;
      req.method = "POST";
      req.path = "/sync/stream";
      req.headers = {{"Authorization", "Token " + token}, {"Content-Type", "application/json"}};
      req.body = body.dump();
      // Runs once the headers are in and before any of the body, so the receiver below can already
      // tell a stream from an error answer.
      req.response_handler = [this](const httplib::Response &res) {
        std::lock_guard lock(mutex_);
        status_ = res.status;
        return true;
      };
      req.content_receiver = [this](const char *data, size_t n, uint64_t, uint64_t) {
        std::lock_guard lock(mutex_);
        // The body of a refusal is not a line stream. It is gathered as text and parsed as a whole
        // when the request ends.
        if (status_ != 200) {
          errorText_.append(data, n);
          return true;
        }
        buffer_.append(data, n);
        size_t pos;
        // Chunks do not follow line boundaries. After a chunk holding one full line and the start
        // of a second, the first is parsed and the rest waits in buffer_ until a later chunk
        // brings its newline.
        while ((pos = buffer_.find('\n')) != std::string::npos) {
          lines_.push_back(Json::parse(buffer_.substr(0, pos)));
          buffer_.erase(0, pos + 1);
        }
        cv_.notify_all();
        // Returning false makes the client abort the transfer, which is how the destructor ends a
        // stream that is still sending.
        return !stop_;
      };
      auto result = client_.send(req);
      std::lock_guard lock(mutex_);
      // An aborted or failed request has no result, so the status changes from the one received
      // with the headers to -1. A test that wants the 200 of a live stream must read it before the
      // stream is cut.
      status_ = result ? result->status : -1;
      completed_ = result.error() == httplib::Error::Success;
      // Uses the text gathered by the receiver, or the result's own body if nothing was gathered.
      // Parsing without exceptions matters here, as one escaping from this thread would end the
      // whole program.
      errorBody_ = Json::parse(errorText_.empty() && result ? result->body : errorText_, nullptr, false);
      ended_ = true;
      cv_.notify_all();
    });
  }
  // The flag stops a stream that is delivering data, and client_.stop() wakes a read that is
  // waiting for some. The join must come last and before the members go away, because the thread
  // uses them until it ends.
  ~StreamReader()
  {
    stop_ = true;
    client_.stop();
    thread_.join();
  }

  // Waits (at most 10 s) until the lines read so far satisfy the predicate.
  bool waitFor(const std::function<bool(const std::vector<Json> &)> &pred)
  {
    // The predicate runs with the mutex held. It must use the vector it is given; calling lines()
    // or status() from inside it would deadlock.
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return pred(lines_); });
  }
  // False means that the stream was still open after 10 s. After true, status(), completed() and
  // errorBody() hold their final values, since they are set under the same lock as ended_.
  bool waitEnded()
  {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return ended_; });
  }
  // Returns a copy, so a caller can go through it while the thread keeps adding lines.
  std::vector<Json> lines()
  {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int status()
  {
    std::lock_guard lock(mutex_);
    return status_;
  }
  bool completed()
  {
    std::lock_guard lock(mutex_);
    return completed_;
  }
  Json errorBody()
  {
    std::lock_guard lock(mutex_);
    return errorBody_;
  }

private:
  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string buffer_;
  std::string errorText_;
  std::vector<Json> lines_;
  // Atomic because the destructor sets it without taking the mutex.
  std::atomic<bool> stop_{false};
  // 0 until the headers arrive, then the HTTP status, and -1 if the request ended without a
  // result.
  int status_ = 0;
  bool completed_ = false;
  bool ended_ = false;
  Json errorBody_;
};

// Counts the lines that have the key at their top level, not how often it occurs within a line.
inline size_t countKey(const std::vector<Json> &lines, const char *key)
{
  size_t n = 0;
  for (const auto &l : lines)
    n += l.contains(key) ? 1 : 0;
  return n;
}

// Every object (type, id) that reached the stream in a PUT.
inline bool streamHasRow(const std::vector<Json> &lines, const std::string &type, const std::string &id)
{
  // Looks at the whole history of the stream: a row that was put and later removed still counts as
  // having reached it.
  for (const auto &l : lines) {
    if (!l.contains("data"))
      continue;
    for (const auto &op : l["data"]["data"])
      if (op["op"] == "PUT" && op["object_type"] == type && op["object_id"] == id)
        return true;
  }
  return false;
}

// GoogleTest creates a new fixture object for each test, so each has its own folder and server and
// no data passes between tests. The folder is declared before the server so that it is removed
// only after the server is destroyed.
class StandinTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    startServer();
  }

  // Called by SetUp() and again by a test that restarts the server. Such a test must stop the old
  // server first: the new one is constructed on the same data folder before the assignment
  // destroys the old one.
  void startServer()
  {
    standin::Options o = seededOptions(dir);
    o.keepAliveSeconds = 1;
    o.streamBatchSize = 4;
    server = std::make_unique<standin::Server>(o);
    server->start();
  }

  // Every method other than GET is sent as a POST. A null body goes out as empty text, not as the
  // JSON word null, and empty bearer or language values leave their headers out.
  Answer request(const std::string &method, const std::string &path, const Json &body = nullptr,
                 const std::string &bearer = {}, const std::string &language = {})
  {
    httplib::Client c("127.0.0.1", server->restPort());
    c.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!bearer.empty())
      headers.emplace("Authorization", "Bearer " + bearer);
    if (!language.empty())
      headers.emplace("Accept-Language", language);
    httplib::Result r = method == "GET" ? c.Get(path.c_str(), headers)
                                        : c.Post(path.c_str(), headers, body.is_null() ? std::string() : body.dump(),
                                                 "application/json");
    Answer a;
    // Without a response the status stays -1, so a comparison with an expected status fails
    // instead of a null result being read.
    if (r) {
      a.status = r->status;
      a.body = Json::parse(r->body, nullptr, false);
    }
    return a;
  }

  Answer postRaw(const std::string &path, const std::string &body, const std::string &bearer = {})
  {
    httplib::Client c("127.0.0.1", server->restPort());
    httplib::Headers headers;
    if (!bearer.empty())
      headers.emplace("Authorization", "Bearer " + bearer);
    auto r = c.Post(path.c_str(), headers, body, "application/json");
    Answer a;
    if (r) {
      a.status = r->status;
      a.body = Json::parse(r->body, nullptr, false);
    }
    return a;
  }

  // A failed sign-in is recorded as a test failure and gives an empty token. The test goes on, and
  // request() then sends no Authorization header for it.
  std::string login(const std::string &email)
  {
    Answer a = request("POST", "/auth/login", Json{{"email", email}, {"password", kPassword}, {"rememberMe", 1}});
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.status == 200 ? a.body["data"]["token"].get<std::string>() : std::string();
  }

  // Exchanges an API token for the separate token that StreamReader sends to the sync port. The
  // user must be a member of the organization, otherwise the result is empty and the test is
  // marked as failed.
  std::string syncToken(const std::string &apiToken, const std::string &org)
  {
    Answer a = request("POST", "/powersync/token", Json{{"organization_id", org}}, apiToken);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.status == 200 ? a.body["powersync_token"].get<std::string>() : std::string();
  }

  // An empty bucket list describes a client that holds nothing yet; a test that resumes a sync
  // passes the buckets it already has.
  static Json streamBody(const std::string &org, Json buckets = Json::array())
  {
    return Json{{"buckets", buckets}, {"include_checksum", true}, {"client_id", "test-client"},
                {"parameters", {{"organization_id", org}}}};
  }

  QTemporaryDir dir;
  std::unique_ptr<standin::Server> server;
};

} // namespace standin_test

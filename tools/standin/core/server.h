// kavelo-standin: a stand-in for the pharmacy's REST server and the sync service, listening on
// 127.0.0.1 only. Tests run it in-process on ephemeral ports and script its answers.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Options {
  std::string dataDir;          // folder of the store file "standin.sqlite" (created when missing)
  // JSON seed, applied to an empty store; empty: no seed. The store keeps the seed's version (its
  // text and the code that applies it): a store seeded from another version, or before versions
  // were kept, is demo data only and is replaced by one seeded anew.
  std::string seedFile;
  int restPort = 0;             // 0: an ephemeral port
  std::string restPrefix;       // path before the REST paths, e.g. "/api" for a base ".../api/"
  std::string syncPrefix;       // path before "/sync/stream" and "/write-checkpoint2.json"
  int syncPort = 0;             // 0: an ephemeral port
  int apiTokenLifetimeSeconds = 30 * 24 * 3600;
  int syncTokenLifetimeSeconds = 3600;
  int keepAliveSeconds = 20;    // interval of {"token_expires_in"} lines on an idle stream
  int streamBatchSize = 1000;   // operations per data line
  int pinIterations = 100000;   // PBKDF2 iterations of terminal PIN hashes
  int passwordIterations = 100000;
  int aiChatRequestsPerMinute = 10; // assistant requests a user may make in one minute
  // The sync address announced by "powersync/token"; empty: the plain http loopback address of
  // the sync port (which the client ignores, as it only keeps https addresses).
  std::string announcedSyncUrl;
  bool quiet = true;            // no request lines on the console
  // Optional TLS listener of the sync service (PEM files); when set, "powersync/token" announces
  // its https address unless announcedSyncUrl says otherwise.
  std::string tlsCertFile;
  std::string tlsKeyFile;
  int tlsSyncPort = 0;          // 0: an ephemeral port
};

// One request as it arrived, with the credentials it carried ("" where a header was absent).
struct LoggedRequest {
  std::string method;
  std::string path;           // without the prefix and the leading "/"
  std::string authorization;  // the "Authorization" header
  std::string organizationId; // the "organization_id" header
  // The account whose credentials it carried (an API token or a sync token that was valid when it
  // arrived), "" for none.
  std::string userId;
  // The pharmacy the request was for, as far as it named one: the "organization_id" header, the
  // pharmacy a sync token was issued for, the "organization_id" of a token or upload request's body
  // (each seen so far; "" for none).
  std::vector<std::string> pharmacies;
};

// One row an upload request carried (applied or refused), with the account and the pharmacy it was sent under.
struct UploadedRow {
  std::string userId;
  std::string organizationId;    // the pharmacy the upload was sent for
  std::string table;
  std::string id;
  std::string rowOrganizationId; // the pharmacy its data names, else the stored row's ("" for none)
};

// One scripted answer: replaces the real answer of the next matching request.
struct ScriptedAnswer {
  int status = 200;
  std::string body;             // sent as application/json
  int delayMs = 0;              // waited before answering
  bool drop = false;            // send the status and headers, then close the connection without the body
};

class Server {
public:
  explicit Server(Options options);
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Opens the store, applies the seed when the store is empty (or was seeded from another version),
  // binds both ports. Throws on failure.
  void start();
  // Whether start replaced a store seeded from another version of the seed.
  bool replacedOutdatedSeed() const { return replacedOutdatedSeed_; }
  // Ends open streams and stops both listeners; safe to call twice.
  void stop();

  int restPort() const;
  int syncPort() const;
  std::string restBaseUrl() const; // "http://127.0.0.1:<port><restPrefix>/"
  std::string syncUrl() const;     // "http://127.0.0.1:<port><syncPrefix>"
  int tlsSyncPort() const;         // 0 without TLS
  std::string tlsSyncUrl() const;  // "https://127.0.0.1:<port><syncPrefix>", "" without TLS

  // --- test control ---
  // The next request with this method and path (without the leading "/", e.g. "auth/login",
  // "sync/stream") gets the scripted answer; several scripts for one path are used in order.
  void scriptNext(const std::string &method, const std::string &path, ScriptedAnswer answer);
  // How many requests with this method and path (as for scriptNext) arrived so far.
  int requestCount(const std::string &method, const std::string &path) const;
  // The requests of both listeners, oldest first (the last 20,000).
  std::vector<LoggedRequest> requestLog() const;
  // The log as requestLog, emptied: what a caller that keeps every request across restarts takes.
  std::vector<LoggedRequest> takeRequestLog();
  // From now on, every row an upload request carries is kept (until taken), whether the upload is
  // applied or refused.
  void keepUploadedRows();
  std::vector<UploadedRow> takeUploadedRows();
  // The rows of a read-only statement on the store (values bound with "?"), for checks of what the
  // server holds.
  std::vector<nlohmann::ordered_json> query(const std::string &sql, const std::vector<nlohmann::ordered_json> &params = {}) const;
  // The body of the last such request, for the handlers that keep it (the account deletion); "" before.
  std::string lastRequestBody(const std::string &method, const std::string &path) const;
  // The stream requests opened from now on end abruptly after that many lines (-1: never).
  void dropStreamAfterLines(int lines);
  // The next checkpoint sent carries a wrong checksum for its first bucket.
  void corruptNextChecksum();
  // The streams open now end abruptly at their next line.
  void dropOpenStreams();
  // The stream requests opened from now on wait `ms` once, after that many lines (-1: never).
  void stallStreamAfterLines(int lines, int ms);
  // The next checkpoint round is sent twice: its checkpoint line and its data again, from the same
  // positions, before the stream goes on.
  void repeatNextCheckpoint();
  // Forgets the scripted answers not yet used.
  void clearScripts();
  // Sync tokens issued from now on live that long.
  void setSyncTokenLifetime(int seconds);
  void setAnnouncedSyncUrl(const std::string &url);
  // A change made on the server side: the row (with its "id") is written to the table as a whole
  // and reaches every stream whose buckets hold it.
  void injectRow(const std::string &table, const nlohmann::ordered_json &row);
  void removeRow(const std::string &table, const std::string &id);
  // A row as the server holds it, or null.
  nlohmann::ordered_json row(const std::string &table, const std::string &id) const;
  // The last one-time code mailed to that address (sign-in release, reset, e-mail change), or "".
  std::string lastOneTimeCode(const std::string &email) const;
  // The current head of the operation log.
  long long headOpId() const;

  // Writes a seed file with the demo pharmacy and `products` catalogue products.
  static void writeSeed(const std::string &path, int products, const std::string &demoPassword);

  struct State;

private:
  State &live() const;

  Options options_;
  std::shared_ptr<State> state_;
  bool replacedOutdatedSeed_ = false;
};

} // namespace standin

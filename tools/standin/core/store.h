// The stand-in's persistent store: one plain SQLite file opened through the SQLCipher library
// (no key). Rows travel as ordered JSON objects (column name -> value).
#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

using Json = nlohmann::ordered_json;

class Store {
public:
  explicit Store(const std::string &path);
  ~Store();
  Store(const Store &) = delete;
  Store &operator=(const Store &) = delete;

  // Statements bind every value with "?"; table and column names come only from code.
  void exec(const std::string &sql, const std::vector<Json> &params = {});
  std::vector<Json> query(const std::string &sql, const std::vector<Json> &params = {});
  // First row or a null JSON.
  Json queryOne(const std::string &sql, const std::vector<Json> &params = {});
  long long lastInsertRowId() const;
  int changes() const;

  // Everything that touches the store holds this lock (one writer, one connection).
  std::recursive_mutex &mutex() { return mutex_; }

  // BEGIN IMMEDIATE ... COMMIT; ROLLBACK when the body throws.
  template <typename F> auto transaction(F &&body)
  {
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
        exec("COMMIT");
      } else {
        auto result = body();
        exec("COMMIT");
        return result;
      }
    } catch (...) {
      try {
        exec("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
  }

private:
  sqlite3 *db_ = nullptr;
  std::recursive_mutex mutex_;
  std::unordered_map<std::string, sqlite3_stmt *> statements_; // prepared once per SQL text
};

// Quotes a table or column name that the code (never a request) supplies.
std::string sqlName(const std::string &name);

} // namespace standin

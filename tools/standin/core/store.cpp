/*
 * Runs SQL text on a single SQLite connection and turns result rows into JSON objects keyed by
 * column name. Both exec and queryOne go through query, which takes the lock, finds or prepares
 * the statement, binds the parameters, steps through the rows and resets the statement for its
 * next use. Prepared statements stay cached under their exact SQL text until the destructor runs,
 * so values belong in the parameters: text with values written into it would add a cache entry per
 * variant.
 */
#include "store.h"

#include <sqlcipher/sqlite3.h>

#include <stdexcept>

namespace standin {

std::string sqlName(const std::string &name) { return "\"" + name + "\""; }

Store::Store(const std::string &path)
{
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // The message is copied into msg first because its text belongs to the handle. A failed open
    // can still leave a handle that has to be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the stand-in store " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
}

Store::~Store()
{
  // Statements go before the connection, since sqlite3_close refuses with SQLITE_BUSY while one is
  // still unfinalized.
  for (auto &entry : statements_)
    sqlite3_finalize(entry.second);
  sqlite3_close(db_);
}

namespace {

void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const std::vector<Json> &params)
{
  for (size_t i = 0; i < params.size(); ++i) {
    int idx = static_cast<int>(i + 1);
    const Json &v = params[i];
    int rc;
    if (v.is_null())
      rc = sqlite3_bind_null(stmt, idx);
    else if (v.is_boolean())
      rc = sqlite3_bind_int(stmt, idx, v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer())
      rc = sqlite3_bind_int64(stmt, idx, v.get<long long>());
    else if (v.is_number_float())
      rc = sqlite3_bind_double(stmt, idx, v.get<double>());
    else if (v.is_string()) {
      const auto &s = v.get_ref<const std::string &>();
      rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
      std::string s = v.dump();
      // s ends with this block, so SQLITE_TRANSIENT is needed to make SQLite take its own copy.
      rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // A surplus parameter fails here with SQLITE_RANGE; a missing one leaves its placeholder NULL,
    // because query clears the old bindings after each run.
    if (rc != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
}

} // namespace

std::vector<Json> Store::query(const std::string &sql, const std::vector<Json> &params)
{
  // The mutex is recursive because transaction() already holds it when it comes back here through
  // exec.
  std::lock_guard lock(mutex_);
  sqlite3_stmt *stmt = nullptr;
  auto cached = statements_.find(sql);
  if (cached != statements_.end()) {
    stmt = cached->second;
  } else {
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db_));
    statements_.emplace(sql, stmt);
  }
  std::vector<Json> rows;
  try {
    bindAll(db_, stmt, params);
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE)
        break;
      if (rc != SQLITE_ROW)
        throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db_));
      Json row = Json::object();
      int n = sqlite3_column_count(stmt);
      for (int c = 0; c < n; ++c) {
        const char *name = sqlite3_column_name(stmt, c);
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          row[name] = static_cast<long long>(sqlite3_column_int64(stmt, c));
          break;
        case SQLITE_FLOAT:
          row[name] = sqlite3_column_double(stmt, c);
          break;
        case SQLITE_NULL:
          row[name] = nullptr;
          break;
        default:
          row[name] = std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
      }
      rows.push_back(std::move(row));
    }
  } catch (...) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  // Reset alone keeps the bound values, so they are cleared separately before the next use from
  // the cache.
  sqlite3_clear_bindings(stmt);
  return rows;
}

void Store::exec(const std::string &sql, const std::vector<Json> &params) { query(sql, params); }

Json Store::queryOne(const std::string &sql, const std::vector<Json> &params)
{
  auto rows = query(sql, params);
  return rows.empty() ? Json() : rows.front();
}

long long Store::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int Store::changes() const { return sqlite3_changes(db_); }

} // namespace standin

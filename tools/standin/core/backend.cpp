/*
 * Keeps the server's tables in SQLite and derives from row writes a log of operations per bucket,
 * which sync readers page through. upsertRow, patchRow and deleteRow change a table and then call
 * recordRowOps, which compares the buckets the row belongs to now with those remembered in
 * st_row_buckets and appends PUT or REMOVE entries to st_oplog. headOpId, bucketState and
 * operations read that log back by op_id. A write to a synced table that goes around these methods
 * leaves no trace in the log. userJson stands apart and assembles a user's profile and roles from
 * the current rows.
 */
#include "backend.h"

#include "crypto.h"

#include <syncdb/schema.h>

#include <algorithm>
#include <set>

namespace standin {

namespace {

// Column types without a case of their own are stored as TEXT.
const char *sqlType(syncdb::ColumnType t)
{
  switch (t) {
  case syncdb::ColumnType::Integer:
    return "INTEGER";
  case syncdb::ColumnType::Real:
    return "REAL";
  default:
    return "TEXT";
  }
}

// A missing key and a null both give an empty string, so callers test for "no value" with empty().
// Other types are dumped: the number 42 becomes "42".
std::string text(const Json &row, const char *key)
{
  auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Columns that never leave the server.
bool isSecretColumn(const std::string &table, const std::string &column)
{
  // streamImage applies this to everything that goes into the log. Backend::row does not, so its
  // result for a users row still holds both columns.
  return table == "users" && (column == "password" || column == "remember_token");
}

// Tables whose rows make a users row visible in a pharmacy's bucket.
const std::set<std::string> &peopleTables()
{
  // recordRowOps and deleteRow follow the user_id of these tables to the users row, so an entry
  // here has an effect only if its rows carry that column.
  static const std::set<std::string> t = {"employees", "customers", "suppliers", "students"};
  return t;
}

} // namespace

// The schema is set up on construction, so every other method can count on its tables being there.
Backend::Backend(Store &store) : store_(store) { createSchema(); }

// Each statement tolerates what already exists, so this runs on a new store and on a filled one
// alike and keeps the data.
void Backend::createSchema()
{
  std::lock_guard lock(store_.mutex());
  for (const auto &table : syncdb::kaveloSchema()) {
    // Local-only tables get no server table, which is why row answers null for them and the write
    // methods throw.
    if (table.localOnly)
      continue;
    // The key is declared here, so a schema's column list must not contain id; SQLite rejects a
    // duplicate column name.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + sqlName(table.name) + "(id TEXT PRIMARY KEY NOT NULL";
    for (const auto &c : table.columns)
      sql += std::string(", ") + sqlName(c.name) + " " + sqlType(c.type);
    sql += ")";
    store_.exec(sql);
  }
  store_.exec("CREATE TABLE IF NOT EXISTS st_meta(key TEXT PRIMARY KEY NOT NULL, value TEXT)");
  // Write checkpoints, numbered per user: a user's n-th is n, issued at the operation head `head`.
  store_.exec("CREATE TABLE IF NOT EXISTS st_write_checkpoints(user_id TEXT NOT NULL, n INTEGER NOT NULL, "
              "head INTEGER NOT NULL, PRIMARY KEY (user_id, n))");
  // With NOCASE on the UNIQUE column, addresses that differ only in the case of ASCII letters
  // count as the same account.
  store_.exec("CREATE TABLE IF NOT EXISTS st_accounts(user_id TEXT PRIMARY KEY NOT NULL, email TEXT NOT NULL "
              "UNIQUE COLLATE NOCASE, password_hash TEXT NOT NULL, email_verified INTEGER NOT NULL DEFAULT 0, "
              "must_change_password INTEGER NOT NULL DEFAULT 0)");
  store_.exec("CREATE TABLE IF NOT EXISTS st_sessions(token_hash TEXT PRIMARY KEY NOT NULL, user_id TEXT NOT NULL, "
              "expires_at INTEGER NOT NULL)");
  // Columns added after the first stores were written.
  addMissingColumn("st_accounts", "single_device", "INTEGER NOT NULL DEFAULT 0");
  // Nullable, so sessions already stored read null here. The NOT NULL column added above needs its
  // DEFAULT, because SQLite refuses to add such a column without a non-null one.
  addMissingColumn("st_sessions", "device_type", "TEXT");
  addMissingColumn("st_sessions", "app_version", "TEXT");
  addMissingColumn("st_sessions", "last_used_at", "INTEGER");
  // The key allows one pending code per email and purpose; a new one has to replace the old.
  store_.exec("CREATE TABLE IF NOT EXISTS st_codes(email TEXT NOT NULL COLLATE NOCASE, purpose TEXT NOT NULL, "
              "code_hash TEXT NOT NULL, payload TEXT, expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL "
              "DEFAULT 0, PRIMARY KEY(email, purpose))");
  // AUTOINCREMENT keeps SQLite from giving a deleted op_id out again, so a position a reader has
  // reached never comes to mean another operation.
  store_.exec("CREATE TABLE IF NOT EXISTS st_oplog(op_id INTEGER PRIMARY KEY AUTOINCREMENT, bucket TEXT NOT NULL, "
              "op TEXT NOT NULL, object_type TEXT NOT NULL, object_id TEXT NOT NULL, data TEXT, checksum INTEGER "
              "NOT NULL)");
  // Fits the queries of bucketState and operations, which pick one bucket and a range of op_id.
  store_.exec("CREATE INDEX IF NOT EXISTS st_oplog_bucket ON st_oplog(bucket, op_id)");
  // Remembers which buckets each row was last sent to. recordRowOps needs it to find the buckets a
  // row has left, since the row itself shows only its present state.
  store_.exec("CREATE TABLE IF NOT EXISTS st_row_buckets(object_type TEXT NOT NULL, object_id TEXT NOT NULL, "
              "bucket TEXT NOT NULL, PRIMARY KEY(object_type, object_id, bucket))");
  store_.exec("CREATE TABLE IF NOT EXISTS st_upload_chunks(upload_group TEXT NOT NULL, user_id TEXT NOT NULL, "
              "organization_id TEXT NOT NULL, chunk_index INTEGER NOT NULL, chunk_count INTEGER NOT NULL, "
              "operations TEXT NOT NULL, PRIMARY KEY(upload_group, user_id, chunk_index))");
  store_.exec("CREATE TABLE IF NOT EXISTS st_dumps(reference TEXT NOT NULL, user_id TEXT NOT NULL, organization_id "
              "TEXT, fields TEXT NOT NULL, sql_text TEXT NOT NULL, received_at INTEGER NOT NULL, PRIMARY "
              "KEY(reference, user_id))");
  store_.exec("CREATE TABLE IF NOT EXISTS st_device_tokens(token TEXT PRIMARY KEY NOT NULL, user_id TEXT NOT NULL, "
              "platform TEXT)");
  // Manual invoices and the pharmacy's seal images live on the server only (never in a sync stream).
  store_.exec("CREATE TABLE IF NOT EXISTS st_manual_invoices(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT NOT "
              "NULL, body TEXT NOT NULL, created_seq INTEGER NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
  // One image per pharmacy and kind.
  store_.exec("CREATE TABLE IF NOT EXISTS st_seals(organization_id TEXT NOT NULL, kind TEXT NOT NULL, data_base64 TEXT NOT "
              "NULL, mime TEXT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY(organization_id, kind))");
  store_.exec("CREATE TABLE IF NOT EXISTS st_grants(grant_id TEXT PRIMARY KEY NOT NULL, organization_id TEXT NOT "
              "NULL, employee_id TEXT NOT NULL, purpose TEXT NOT NULL, expires_at INTEGER NOT NULL)");
}

// SQLite has no "add column if not exists", so the present columns are looked up first; a second
// ALTER for the same column would fail. The declaration goes into the SQL as it is and must come
// from code.
void Backend::addMissingColumn(const std::string &table, const std::string &column, const std::string &declaration)
{
  for (auto &c : store_.query("PRAGMA table_info(" + sqlName(table) + ")"))
    if (c["name"] == Json(column))
      return;
  store_.exec("ALTER TABLE " + sqlName(table) + " ADD COLUMN " + sqlName(column) + " " + declaration);
}

// Accounts and organizations alone decide; rows in other tables do not count.
bool Backend::isEmpty()
{
  return store_.queryOne("SELECT 1 AS x FROM st_accounts LIMIT 1").is_null() &&
         store_.queryOne("SELECT 1 AS x FROM organizations LIMIT 1").is_null();
}

// Null means no such row, but also an unknown or local-only table. The SQL uses the schema's own
// table name, not the caller's text.
Json Backend::row(const std::string &table, const std::string &id)
{
  const auto *t = syncdb::findTable(table);
  if (!t || t->localOnly)
    return nullptr;
  return store_.queryOne("SELECT * FROM " + sqlName(t->name) + " WHERE id = ?", {id});
}

// Writes only the columns present in data, so an update leaves the others as they were. Throws for
// an unknown or local-only table.
void Backend::upsertRow(const std::string &table, const std::string &id, const Json &data)
{
  // patchRow calls this with the lock already held, so the store's mutex must be one that the same
  // thread can lock again.
  std::lock_guard lock(store_.mutex());
  const auto *t = syncdb::findTable(table);
  if (!t || t->localOnly)
    throw std::runtime_error("unknown table " + table);
  std::vector<std::string> cols;
  std::vector<Json> values;
  for (auto it = data.begin(); it != data.end(); ++it) {
    // Unknown keys are dropped without an error, and id comes only from the parameter. As a
    // result, every column name put into the SQL below is one the schema knows.
    if (it.key() == "id" || !t->hasColumn(it.key()))
      continue;
    cols.push_back(it.key());
    values.push_back(it.value());
  }
  bool exists = !store_.queryOne("SELECT 1 AS x FROM " + sqlName(t->name) + " WHERE id = ?", {id}).is_null();
  if (exists) {
    // With no usable column the SET list would be empty and the statement invalid, so the UPDATE
    // is skipped. The PUT operations are recorded all the same.
    if (!cols.empty()) {
      std::string sql = "UPDATE " + sqlName(t->name) + " SET ";
      for (size_t i = 0; i < cols.size(); ++i)
        sql += (i ? ", " : "") + sqlName(cols[i]) + " = ?";
      sql += " WHERE id = ?";
      // The values are bound by position: id belongs last here, for the WHERE, and first in the
      // INSERT below.
      values.push_back(id);
      store_.exec(sql, values);
    }
  } else {
    std::string sql = "INSERT INTO " + sqlName(t->name) + "(id";
    std::string marks = "?";
    for (auto &c : cols) {
      sql += ", " + sqlName(c);
      marks += ", ?";
    }
    sql += ") VALUES (" + marks + ")";
    values.insert(values.begin(), id);
    store_.exec(sql, values);
  }
  // Must follow the write, because recordRowOps reads the row back and logs what it finds.
  recordRowOps(t->name, id, true);
}

// Updates an existing row and returns false, without inserting, when there is none. The check and
// the write share one lock, so the row cannot be deleted in between by another thread that takes
// it.
bool Backend::patchRow(const std::string &table, const std::string &id, const Json &data)
{
  std::lock_guard lock(store_.mutex());
  const auto *t = syncdb::findTable(table);
  if (!t || t->localOnly)
    throw std::runtime_error("unknown table " + table);
  if (store_.queryOne("SELECT 1 AS x FROM " + sqlName(t->name) + " WHERE id = ?", {id}).is_null())
    return false;
  upsertRow(table, id, data);
  return true;
}

void Backend::deleteRow(const std::string &table, const std::string &id)
{
  std::lock_guard lock(store_.mutex());
  const auto *t = syncdb::findTable(table);
  if (!t || t->localOnly)
    throw std::runtime_error("unknown table " + table);
  // Read before the DELETE, since the user_id is needed afterwards and can no longer be fetched
  // then.
  Json before = row(table, id);
  store_.exec("DELETE FROM " + sqlName(t->name) + " WHERE id = ?", {id});
  // recordRowOps now finds no row, hence no current buckets, and logs a REMOVE for each remembered
  // one. Deleting an id that was not there logs nothing.
  if (!before.is_null())
    recordRowOps(t->name, id, true);
  // Losing a people row can take the user out of a pharmacy's bucket. recordRowOps follows user_id
  // only for rows that still exist, so the users row is rechecked here; false limits the log to
  // buckets joined or left.
  if (!before.is_null() && peopleTables().count(table) && !text(before, "user_id").empty())
    recordRowOps("users", text(before, "user_id"), false);
}

// The id is left out because each operation carries it separately as object_id.
Json Backend::streamImage(const std::string &table, const Json &row)
{
  Json image = Json::object();
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (it.key() == "id" || isSecretColumn(table, it.key()))
      continue;
    image[it.key()] = it.value();
  }
  return image;
}

// The checksum covers the op_id, which is known only after the INSERT, so the entry is written
// with 0 and then updated. The lock must be held by the caller: another insert in between would
// change lastInsertRowId.
void Backend::appendOp(const std::string &bucket, const std::string &op, const std::string &table,
                       const std::string &id, const Json &data)
{
  // For a REMOVE the data column is null, while the checksum text simply ends after the last "|".
  std::string dataText = data.is_null() ? std::string() : data.dump();
  store_.exec("INSERT INTO st_oplog(bucket, op, object_type, object_id, data, checksum) VALUES (?, ?, ?, ?, ?, 0)",
              {bucket, op, table, id, data.is_null() ? Json() : Json(dataText)});
  long long opId = store_.lastInsertRowId();
  uint32_t sum = opChecksum(std::to_string(opId) + "|" + bucket + "|" + op + "|" + table + "|" + id + "|" + dataText);
  store_.exec("UPDATE st_oplog SET checksum = ? WHERE op_id = ?", {static_cast<long long>(sum), opId});
}

// Records PUT operations for the buckets the row is in now (all of them when the row itself
// changed, else only the newly joined ones) and REMOVE operations for the buckets it left.
void Backend::recordRowOps(const std::string &table, const std::string &id, bool rowChanged)
{
  Json current = row(table, id);
  std::vector<std::string> now;
  if (!current.is_null())
    now = bucketsOfRow(store_, table, current);
  std::set<std::string> nowSet(now.begin(), now.end());
  std::set<std::string> before;
  for (auto &r : store_.query("SELECT bucket FROM st_row_buckets WHERE object_type = ? AND object_id = ?", {table, id}))
    before.insert(r["bucket"].get<std::string>());
  Json image = current.is_null() ? Json() : streamImage(table, current);
  // Suppose the row was in A and B and is now in B and C. A changed row gives PUT for B and C and
  // REMOVE for A; with rowChanged false, B is skipped because its copy is still current.
  for (const auto &b : nowSet) {
    if (rowChanged || !before.count(b))
      appendOp(b, "PUT", table, id, image);
    if (!before.count(b))
      store_.exec("INSERT INTO st_row_buckets(object_type, object_id, bucket) VALUES (?, ?, ?)", {table, id, b});
  }
  for (const auto &b : before) {
    if (nowSet.count(b))
      continue;
    appendOp(b, "REMOVE", table, id, nullptr);
    store_.exec("DELETE FROM st_row_buckets WHERE object_type = ? AND object_id = ? AND bucket = ?", {table, id, b});
  }
  // A people row (or a pharmacy's manager) makes the user's own row visible in the pharmacy.
  if (!current.is_null()) {
    // The recursion ends after one step: the rows it visits are in users or products, and neither
    // table matches a branch here.
    if (peopleTables().count(table) && !text(current, "user_id").empty())
      recordRowOps("users", text(current, "user_id"), false);
    if (table == "organizations" && !text(current, "manager_id").empty())
      recordRowOps("users", text(current, "manager_id"), false);
    // A pharmacy that carries a product under review receives it.
    if (table == "organization_products" && !text(current, "product_id").empty()) {
      // Only pending products are rechecked for the new carrier; for any other status, carrying
      // the product triggers nothing.
      const Json product = row("products", text(current, "product_id"));
      if (!product.is_null() && text(product, "status") == "pending")
        recordRowOps("products", text(current, "product_id"), false);
    }
  }
}

long long Backend::headOpId()
{
  Json r = store_.queryOne("SELECT MAX(op_id) AS head FROM st_oplog");
  // MAX over an empty log yields a row holding null, which becomes 0, a value below every op_id.
  return r.is_null() || r["head"].is_null() ? 0 : r["head"].get<long long>();
}

// Counts and sums the bucket's operations up to and including upTo. TOTAL is used because it gives
// 0.0 for no rows, where SUM would give null and the get below would throw.
BucketState Backend::bucketState(const std::string &bucket, long long upTo)
{
  Json r = store_.queryOne("SELECT COUNT(*) AS n, TOTAL(checksum) AS s FROM st_oplog WHERE bucket = ? AND op_id <= ?",
                           {bucket, upTo});
  BucketState s;
  s.bucket = bucket;
  s.priority = bucketPriority(bucket);
  s.count = r["n"].get<long long>();
  // The sum is kept modulo 2^32: checksums 4294967295 and 2 add up to 4294967297, which becomes 1.
  s.checksum = static_cast<uint32_t>(static_cast<unsigned long long>(r["s"].get<double>()) & 0xffffffffULL);
  return s;
}

// The range excludes after and includes upTo, so a reader passes the last opId it got as the next
// after. With operations 11 to 15 in the bucket, after 10, upTo 15 and limit 3 give 11, 12 and 13,
// and the next call starts from 13.
std::vector<Backend::OperationText> Backend::operations(const std::string &bucket, long long after, long long upTo,
                                                       int limit)
{
  auto rows = store_.query("SELECT op_id, op, object_type, object_id, data, checksum FROM st_oplog WHERE bucket = ? "
                           "AND op_id > ? AND op_id <= ? ORDER BY op_id LIMIT ?",
                           {bucket, after, upTo, limit});
  std::vector<OperationText> out;
  out.reserve(rows.size());
  for (auto &r : rows) {
    long long opId = r["op_id"].get<long long>();
    // The JSON is put together by hand so that the stored data text goes out unchanged, as the
    // checksum was computed over exactly those bytes. op_id is written as a string, checksum as a
    // number.
    std::string json = "{\"op_id\":\"" + std::to_string(opId) + "\",\"op\":" + r["op"].dump() +
                       ",\"object_type\":" + r["object_type"].dump() + ",\"object_id\":" + r["object_id"].dump() +
                       ",\"data\":" + (r["data"].is_null() ? std::string("null") : r["data"].get<std::string>()) +
                       ",\"checksum\":" + std::to_string(r["checksum"].get<long long>()) + "}";
    out.push_back({opId, std::move(json)});
  }
  return out;
}

// Gives null for an unknown user. The lock is held throughout, so profile, roles and organizations
// come from the same state of the store.
Json Backend::userJson(const std::string &userId)
{
  std::lock_guard lock(store_.mutex());
  Json u = row("users", userId);
  if (u.is_null())
    return nullptr;
  Json acct = store_.queryOne("SELECT email_verified, must_change_password FROM st_accounts WHERE user_id = ?", {userId});
  // SQLite holds booleans as integers: 0 becomes false, any other whole number true. Null stays
  // null, so "not set" remains distinct from false.
  auto flag = [](const Json &v) -> Json {
    if (v.is_null())
      return nullptr;
    return v.is_number() ? Json(v.get<long long>() != 0) : v;
  };
  Json out = Json::object();
  out["id"] = userId;
  out["id_number"] = u["id_number"].is_null() ? Json() : Json(text(u, "id_number"));
  out["name"] = u["name"];
  out["email"] = u["email"];
  out["birth_date"] = u["dob"];
  out["balance"] = nullptr;
  out["max_balance"] = nullptr;
  out["address"] = u["address"];
  out["photo"] = u["photo"];
  out["status"] = u["status"];
  out["is_active"] = flag(u["is_active"]);
  // The account's flag wins when there is an account; otherwise a set email_verified_at counts as
  // verified.
  out["email_verified"] = acct.is_null() ? Json(!u["email_verified_at"].is_null()) : flag(acct["email_verified"]);
  out["must_change_password"] = acct.is_null() ? Json(false) : flag(acct["must_change_password"]);
  out["created_at"] = u["created_at"];
  out["updated_at"] = u["updated_at"];
  const Json country = store_.queryOne("SELECT value FROM st_meta WHERE key = 'user_country'");
  if (!country.is_null() && country["value"].is_string())
    out["country"] = Json::parse(country["value"].get<std::string>(), nullptr, false);
  // The parse above does not throw on bad text but returns a discarded value. This removes it,
  // along with valid JSON that is no object, so country is either an object or absent.
  if (out.contains("country") && !out["country"].is_object())
    out.erase("country");

  // Shared by both role loops below. A missing organization gives null, and the role is still
  // listed.
  auto organizationJson = [&](const std::string &orgId) -> Json {
    Json o = row("organizations", orgId);
    if (o.is_null())
      return nullptr;
    Json j = Json::object();
    j["id"] = orgId;
    j["name"] = o["name"];
    j["address"] = o["address"];
    j["phone_num"] = o["phone_num_1"];
    j["logo"] = o["logo"];
    j["is_active"] = flag(o["is_active"]);
    j["fast_sailing_products"] = o["fast_sailing_products"];
    // Stays null both when no manager is set and when the manager's users row does not exist.
    Json manager = nullptr;
    if (!o["manager_id"].is_null()) {
      Json m = row("users", text(o, "manager_id"));
      if (!m.is_null()) {
        manager = Json::object();
        manager["id"] = m["id"];
        manager["name"] = m["name"];
        manager["email"] = m["email"];
        manager["id_number"] = m["id_number"].is_null() ? Json() : Json(text(m, "id_number"));
        manager["address"] = m["address"];
        manager["photo"] = m["photo"];
        manager["is_active"] = flag(m["is_active"]);
      }
    }
    j["manager"] = manager;
    j["created_at"] = o["created_at"];
    j["updated_at"] = o["updated_at"];
    Json features = Json::object();
    features["multi_storage_enabled"] = flag(o["multi_storage_enabled"]);
    features["chain_transfer_enabled"] = flag(o["chain_transfer_enabled"]);
    j["features"] = features;
    j["students_enabled"] = flag(o["students_enabled"]);
    return j;
  };

  Json roles = Json::array();
  // Rows marked as deleted are left out. The id breaks ties between equal creation times, so the
  // order of roles is stable.
  for (auto &e : store_.query("SELECT * FROM employees WHERE user_id = ? AND deleted_at IS NULL ORDER BY created_at, id",
                              {userId})) {
    Json r = Json::object();
    r["id"] = e["id"];
    r["name"] = u["name"];
    r["type"] = e["type"];
    r["salary_amount"] = e["salary_amount"];
    r["balance"] = nullptr;
    r["max_balance_limit"] = e["max_balance_limit"];
    r["is_active"] = e["is_active"];
    r["last_transaction_at"] = e["last_transaction_at"];
    r["last_payment_at"] = e["last_payment_at"];
    r["last_payment_amount"] = e["last_payment_amount"];
    r["total_balance"] = nullptr;
    r["suspended_at"] = e["suspended_at"];
    r["suspended_by"] = e["suspended_by"];
    r["created_at"] = e["created_at"];
    r["updated_at"] = e["updated_at"];
    r["deleted_at"] = e["deleted_at"];
    r["organization"] = organizationJson(text(e, "organization_id"));
    Json perms = Json::array();
    if (e["permissions"].is_string()) {
      Json parsed = Json::parse(e["permissions"].get<std::string>(), nullptr, false);
      // Permissions are stored as JSON text; anything that does not parse to an array counts as no
      // permissions.
      if (parsed.is_array())
        perms = parsed;
    }
    r["permissions"] = perms;
    roles.push_back(r);
  }
  for (auto &s : store_.query("SELECT * FROM students WHERE user_id = ? AND deleted_at IS NULL ORDER BY created_at, id",
                              {userId})) {
    Json r = Json::object();
    r["id"] = s["id"];
    r["name"] = u["name"];
    r["type"] = "student";
    // Students have no such values, but the keys are still sent as null so that a student role has
    // every key an employee role has.
    for (const char *k : {"salary_amount", "balance", "max_balance_limit"})
      r[k] = nullptr;
    // A number, as in the employee roles, which pass on the stored column; only the user,
    // organization and manager flags are turned into booleans.
    r["is_active"] = 1;
    for (const char *k : {"last_transaction_at", "last_payment_at", "last_payment_amount", "total_balance",
                          "suspended_at", "suspended_by"})
      r[k] = nullptr;
    r["created_at"] = s["created_at"];
    r["updated_at"] = s["updated_at"];
    r["deleted_at"] = s["deleted_at"];
    r["organization"] = organizationJson(text(s, "organization_id"));
    r["permissions"] = Json::array();
    r["student_status"] = s["status"];
    r["rejection_reason"] = s["rejection_reason"];
    r["card_image"] = s["card_image"];
    r["university"] = s["university"];
    r["student_number"] = s["student_number"];
    roles.push_back(r);
  }
  out["roles"] = roles;
  return out;
}

} // namespace standin

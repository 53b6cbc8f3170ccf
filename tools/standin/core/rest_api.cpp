// The REST side of the stand-in: accounts, profile, one-time codes, release check, search,
// onboarding, terminal enrolment and grants, sync tokens, uploads, rescue dumps, device tokens.
#include "server_state.h"
#include "chain_stock.h"

#include "crypto.h"

#include <syncdb/schema.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace standin {

namespace {

using httplib::Request;
using httplib::Response;

// In seconds, counted from the moment a code is stored. It applies to the mailed codes and to the
// reset token that verify-otp hands out.
constexpr int kCodeLifetime = 600;
// Counts wrong tries per stored code; a newly mailed code starts with a row of its own.
constexpr int kMaxCodeAttempts = 5;

// Reads a field as text. A number is written out, so a PIN sent as 1234 gives "1234". Missing
// fields, nulls, booleans, lists and objects all give an empty text, which requireFields then
// reports as missing.
std::string str(const Json &body, const char *key)
{
  auto it = body.find(key);
  if (it == body.end() || it->is_null())
    return {};
  if (it->is_string())
    return it->get<std::string>();
  if (it->is_number())
    return it->dump();
  return {};
}

// The written forms of a code: itself and, for a GTIN with a valid check digit, its 14-, 13-, 12- and
// 8-digit forms.
std::vector<std::string> gtinForms(const std::string &code)
{
  // The code as given comes first, so an exact match is tried before the other forms. Codes that
  // are no GTIN, such as a QR text, come back as this single entry.
  std::vector<std::string> forms{code};
  std::string digits = code;
  const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!allDigits || (digits.size() != 8 && digits.size() != 12 && digits.size() != 13 && digits.size() != 14))
    return forms;
  int sum = 0;
  // Walks from the digit beside the check digit to the left with the weights 3, 1, 3, 1. Counting
  // from the right makes one loop fit all four lengths. For 012345678905 the sum is 85, and the
  // next multiple of ten is 5 away, which is the last digit.
  for (size_t i = 0; i + 1 < digits.size(); ++i) {
    const int d = digits[digits.size() - 2 - i] - '0';
    sum += (i % 2 == 0) ? d * 3 : d;
  }
  // The outer remainder covers a sum that is already a multiple of ten: 12345670 sums to 60, and
  // 10 - 0 has to become 0.
  if ((10 - sum % 10) % 10 != digits.back() - '0')
    return forms;
  // Padding to 14 digits gives one base from which the shorter forms are cut.
  const std::string gtin = std::string(14 - digits.size(), '0') + digits;
  for (size_t length : {size_t(14), size_t(13), size_t(12), size_t(8)}) {
    const size_t cut = 14 - length;
    // A shorter form exists only when the digits cut off are zeros. From 00012345678905 come the
    // 13-digit 0012345678905 and the 12-digit 012345678905; the 8-digit form would cut "000123"
    // and is skipped.
    if (gtin.compare(0, cut, std::string(cut, '0')) != 0)
      continue;
    const std::string form = gtin.substr(cut);
    if (std::find(forms.begin(), forms.end(), form) == forms.end())
      forms.push_back(form);
  }
  return forms;
}

std::string lower(std::string s)
{
  for (char &c : s)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string &s)
{
  // Returns early for a text of blanks alone, because find_last_not_of would find nothing either
  // and the length could not be computed.
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos)
    return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// 422 in the shape the client reads: "message" and "errors" {field: [text]}.
void validationError(Response &res, const std::string &field, const std::string &message)
{
  Json body = Json::object();
  body["message"] = message;
  Json errors = Json::object();
  // The text is given twice: as the general message and under the name of the field, in a list, so
  // that a form can show it beside its input.
  errors[field] = Json::array({message});
  body["errors"] = errors;
  sendJson(res, 422, body);
}

// Stops at the first missing field, so the order of the list decides which error the client sees.
// Blank texts count as missing. A caller must return on false, as the answer has been written.
bool requireFields(const Json &body, std::initializer_list<const char *> fields, Response &res)
{
  for (const char *f : fields) {
    if (trim(str(body, f)).empty()) {
      std::string name = f;
      // Turns the field's key into words: "new_email" gives "The new email field is required." The
      // key itself stays unchanged in "errors".
      for (char &c : name)
        if (c == '_')
          c = ' ';
      validationError(res, f, "The " + name + " field is required.");
      return false;
    }
  }
  return true;
}

// The common envelope of the account routes. Callers add "data" or "reason" to it before sending.
Json statusBody(bool ok, const std::string &message)
{
  Json b = Json::object();
  b["status"] = ok;
  b["message"] = message;
  return b;
}

// The length is tested before the confirmation, so a short password is reported as short even when
// the two also differ. Both errors are filed under the field the caller names.
bool passwordAcceptable(const std::string &password, const std::string &confirmation, const char *field,
                        Response &res)
{
  if (password.size() < 8) {
    validationError(res, field, "The password must be at least 8 characters.");
    return false;
  }
  if (password != confirmation) {
    validationError(res, field, "The password confirmation does not match.");
    return false;
  }
  return true;
}

// Gives null when no account has this address. Callers go on with the email of the returned row,
// not with the text typed by the user, so that codes are stored and looked up under one spelling.
Json accountByEmail(Server::State &state, const std::string &email)
{
  return state.store->queryOne("SELECT user_id, email, password_hash FROM st_accounts WHERE email = ?", {trim(email)});
}

// Used once the user is known from a session or a password check; it returns the same columns as
// accountByEmail, so callers treat both results alike.
Json accountByUser(Server::State &state, const std::string &userId)
{
  return state.store->queryOne("SELECT user_id, email, password_hash FROM st_accounts WHERE user_id = ?", {userId});
}

bool userActive(Server::State &state, const std::string &userId)
{
  Json u = state.store->queryOne("SELECT is_active, deleted_at FROM users WHERE id = ?", {userId});
  // A missing user row counts as inactive, but an is_active of null counts as active: only the
  // number 0 or a deleted_at switches the user off.
  return !u.is_null() && u["deleted_at"].is_null() && !(u["is_active"].is_number() && u["is_active"].get<long long>() == 0);
}

// The mail of this stand-in is a file in its data folder (owner-only), and the tests' control.
// The code is kept under `email` (the account it belongs to) and mailed to `mailTo`, by default the
// same address.
void mailCode(Server::State &state, const std::string &email, const std::string &purpose, const Json &payload,
              const std::string &mailTo = std::string())
{
  // The two addresses differ for an e-mail change: the code is mailed to the new address but
  // stored under the present one, where the confirm route looks for it.
  const std::string to = mailTo.empty() ? email : mailTo;
  unsigned value = 0;
  std::string r = randomBytes(4);
  // Joins four random bytes into one 32-bit number. The bytes 0, 0, 1 and 244 give 500, which the
  // format below pads to "0500". The leading zero is part of the code, so codes are handled as
  // text.
  for (unsigned char c : r)
    value = value * 256 + c;
  char code[8];
  std::snprintf(code, sizeof code, "%04u", value % 10000); // the apps have four code boxes
  // One code per account and purpose: asking again makes the earlier code useless and starts the
  // attempts afresh. Codes for other purposes stay valid.
  state.store->exec("DELETE FROM st_codes WHERE email = ? AND purpose = ?", {email, purpose});
  // The table gets the hash of the code, which is what takeCode compares. The payload, when there
  // is one, is stored as JSON text and handed back once the code is accepted.
  state.store->exec("INSERT INTO st_codes(email, purpose, code_hash, payload, expires_at) VALUES (?, ?, ?, ?, ?)",
                    {email, purpose, sha256Hex(code), payload.is_null() ? Json() : Json(payload.dump()),
                     nowSeconds() + kCodeLifetime});
  {
    // controlMutex guards the state shared with the control side; the block releases it before the
    // file is written. The key is lowered, so a lookup has to lower the address as well.
    std::lock_guard lock(state.controlMutex);
    state.lastCodes[lower(to)] = code;
  }
  auto path = std::filesystem::path(state.options.dataDir) / "outbox.log";
  std::ofstream out(path, std::ios::app);
  out << isoUtc(nowSeconds()) << " to " << to << " (" << purpose << "): " << code << "\n";
  out.close();
  ::chmod(path.c_str(), 0600);
}

// The payload of a valid code (consumed), or nullopt. Wrong tries count; five end the code.
std::optional<Json> takeCode(Server::State &state, const std::string &email, const std::string &purpose,
                             const std::string &code)
{
  Json row = state.store->queryOne(
      "SELECT code_hash, payload, expires_at, attempts FROM st_codes WHERE email = ? AND purpose = ?", {email, purpose});
  if (row.is_null())
    return std::nullopt;
  // Both limits are judged before the code itself. After five wrong tries the attempts stand at 5,
  // so the sixth call fails even with the right code and removes the row. A code is already dead
  // in the second it expires.
  if (row["expires_at"].get<long long>() <= nowSeconds() || row["attempts"].get<long long>() >= kMaxCodeAttempts) {
    state.store->exec("DELETE FROM st_codes WHERE email = ? AND purpose = ?", {email, purpose});
    return std::nullopt;
  }
  // Blanks around the typed code are dropped. A wrong try leaves the row in place with its counter
  // raised, so the user can try again.
  if (!constantTimeEquals(sha256Hex(trim(code)), row["code_hash"].get<std::string>())) {
    state.store->exec("UPDATE st_codes SET attempts = attempts + 1 WHERE email = ? AND purpose = ?", {email, purpose});
    return std::nullopt;
  }
  // Deleted before the result is returned, so a code works once. A caller that refuses the request
  // after this point forces the user to ask for a new code.
  state.store->exec("DELETE FROM st_codes WHERE email = ? AND purpose = ?", {email, purpose});
  // A code without payload gives an empty object and not nullopt: callers test the optional for
  // validity and then look for fields in it.
  return row["payload"].is_null() ? Json::object() : Json::parse(row["payload"].get<std::string>());
}

std::string newSession(Server::State &state, const std::string &userId, const Request &req)
{
  // 32 random bytes, 64 hex characters. Only the hash goes into st_sessions, so the token can be
  // given to the client here and not be read back later; logout and change-password have to hash
  // the header's token again to find the row.
  std::string token = randomHex(32);
  state.store->exec("INSERT INTO st_sessions(token_hash, user_id, expires_at, device_type, app_version, last_used_at) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    {sha256Hex(token), userId, nowSeconds() + state.options.apiTokenLifetimeSeconds,
                     req.get_header_value("X-App-Platform"), req.get_header_value("X-App-Version"), nowSeconds()});
  return token;
}

// The pharmacies' logos of the seed are pictures this stand-in serves from its media folder, written
// at the dev environment's address: the user's record names them at the address it was asked at, so
// that a stand-in on another port (a test's) shows its own pictures.
Json withOwnMediaAddresses(Json user, const Request &req)
{
  // Works on a copy and returns it unchanged when the record has no list of roles, as for a user
  // that was not found. The stored record keeps its original addresses.
  if (!user.is_object() || !user.contains("roles") || !user["roles"].is_array())
    return user;
  const std::string local = "http://127.0.0.1:";
  const std::string media = "/media/";
  for (Json &role : user["roles"]) {
    if (!role.is_object() || !role.contains("organization") || !role["organization"].is_object())
      continue;
    Json &organization = role["organization"];
    if (!organization.contains("logo") || !organization["logo"].is_string())
      continue;
    const std::string logo = organization["logo"].get<std::string>();
    const auto at = logo.find(media);
    // Both conditions are needed: the address must start with the local one and contain the media
    // path, so a logo hosted elsewhere stays as it is. From the match onwards the path is kept and
    // only the scheme, host and port are replaced: port 8000 in the seed becomes 9100 for a
    // request that named 9100 in its Host header.
    if (logo.rfind(local, 0) == 0 && at != std::string::npos && !req.get_header_value("Host").empty())
      organization["logo"] = "http://" + req.get_header_value("Host") + logo.substr(at);
  }
  return user;
}

// The common end of login and session release. It creates the session itself, so callers must have
// finished their checks and removed older sessions before calling it.
void signInAnswer(Server::State &state, const std::string &userId, const Request &req, Response &res)
{
  Json data = Json::object();
  data["user"] = withOwnMediaAddresses(state.backend->userJson(userId), req);
  data["token"] = newSession(state, userId, req);
  data["token_type"] = "Bearer";
  Json body = statusBody(true, "Logged in successfully");
  body["data"] = data;
  sendJson(res, 200, body);
}

// Checks e-mail and password; answers the refusal itself.
std::optional<std::string> checkCredentials(Server::State &state, const Json &body, Response &res)
{
  if (!requireFields(body, {"email", "password"}, res))
    return std::nullopt;
  Json acct = accountByEmail(state, str(body, "email"));
  // An unknown address and a wrong password give the same answer, so the reply does not tell which
  // of the two was wrong.
  if (acct.is_null() || !verifyPasswordHash(str(body, "password"), acct["password_hash"].get<std::string>())) {
    sendJson(res, 401, statusBody(false, "These credentials do not match our records."));
    return std::nullopt;
  }
  std::string userId = acct["user_id"].get<std::string>();
  // Tested after the password, so that the account's disabled state is told only to someone who
  // knows its password.
  if (!userActive(state, userId)) {
    sendJson(res, 403, statusBody(false, "This account is disabled."));
    return std::nullopt;
  }
  return userId;
}

// Reads a JSON setting from st_meta. Parsing runs without exceptions, so a missing row and a text
// that is not JSON both end in the fallback and the route still answers.
Json metaJson(Server::State &state, const std::string &key, Json fallback)
{
  Json r = state.store->queryOne("SELECT value FROM st_meta WHERE key = ?", {key});
  if (r.is_null() || !r["value"].is_string())
    return fallback;
  Json v = Json::parse(r["value"].get<std::string>(), nullptr, false);
  return v.is_discarded() ? fallback : v;
}

// The seed's onboarding pages as the client reads them: texts in the request's language (a page may
// give them per language) and "{host}" in an image address replaced by the address it was asked at.
Json onboardingPages(const Json &pages, const Request &req)
{
  const std::string host = "http://" + req.get_header_value("Host");
  Json out = Json::array();
  // The loop variable is a copy, so the pages passed in keep their language objects and their
  // "{host}" marks.
  for (Json page : pages) {
    if (!page.is_object())
      continue;
    for (const char *key : {"title", "description"})
      if (page.contains(key) && page[key].is_object()) {
        const Json &texts = page[key];
        const std::string language = answerLanguageCode();
        // Falls back to English, then to an empty text. The chosen text is copied out before the
        // assignment replaces the object that texts refers to.
        page[key] = texts.contains(language) ? texts[language] : texts.value("en", Json(""));
      }
    if (page.contains("image") && page["image"].is_string()) {
      std::string image = page["image"].get<std::string>();
      const std::string mark = "{host}";
      // The mark counts only at the start of the address: "{host}/media/a.png" is completed, a
      // full address is left alone.
      if (image.rfind(mark, 0) == 0)
        image = host + image.substr(mark.size());
      page["image"] = image;
    }
    out.push_back(page);
  }
  return out;
}

} // namespace

// Outside the unnamed namespace because the seeding of the manual invoices uses it too. For a seed
// file /data/seed.json and the name a.png it gives /data/media/a.png. Without a seed file the
// result is empty, which callers test for; it does not check that the file exists.
std::string mediaFile(const std::string &seedFile, const std::string &name)
{
  if (seedFile.empty())
    return {};
  return (std::filesystem::path(seedFile).parent_path() / "media" / name).string();
}

namespace {

// The error form of the upload route, with "reason" as the word to branch on. The terminal routes
// use "code" for that instead (see terminalError), so the two are not interchangeable.
Json uploadError(const std::string &reason, const std::string &message, const std::string &detail = {})
{
  Json b = Json::object();
  b["reason"] = reason;
  b["message"] = message;
  if (!detail.empty())
    b["detail"] = detail;
  return b;
}

// Checks every operation of an upload against the schema and the uploader's pharmacy.
std::optional<RequestError> validateOperations(Server::State &state, const std::string &userId,
                                               const std::string &organizationId, const Json &operations)
{
  // Runs before the transaction starts and touches no stored row. It answers with the first fault
  // found. applyOperations relies on its result: known tables, a non-blank id, and a data object
  // for every verb other than DELETE.
  if (!operations.is_array())
    return RequestError{422, uploadError("validation_failed", "\"operations\" must be a list.")};
  for (const auto &op : operations) {
    if (!op.is_object())
      return RequestError{422, uploadError("validation_failed", "Every operation must be an object.")};
    std::string verb = str(op, "op");
    std::string table = str(op, "table");
    std::string id = str(op, "id");
    if (verb != "INSERT" && verb != "PATCH" && verb != "DELETE" && verb != "PUT")
      return RequestError{422, uploadError("validation_failed", "Unknown operation \"" + verb + "\".")};
    // Table names come from the client and are accepted only when the schema knows them. Tables
    // marked localOnly are refused like unknown ones.
    const auto *t = syncdb::findTable(table);
    if (!t || t->localOnly)
      return RequestError{422, uploadError("validation_failed", "Unknown table \"" + table + "\".")};
    if (trim(id).empty())
      return RequestError{422, uploadError("validation_failed", "An operation on " + table + " has no id.")};
    if (op.contains("data") && !op["data"].is_null() && !op["data"].is_object())
      return RequestError{422, uploadError("validation_failed", "The data of " + table + " " + id + " is not an object.")};
    // A DELETE may come without data or with null; the three writing verbs may not.
    if ((verb == "INSERT" || verb == "PUT" || verb == "PATCH") && !(op.contains("data") && op["data"].is_object()))
      return RequestError{422, uploadError("validation_failed", "The operation on " + table + " " + id + " has no data.")};
    if (op.contains("data") && op["data"].is_object()) {
      for (auto it = op["data"].begin(); it != op["data"].end(); ++it) {
        // Data may repeat the id, but only the same one and as a string. Without this a row could
        // be checked under one id and written under another.
        if (it.key() == "id") {
          if (!(it.value().is_string() && it.value().get<std::string>() == id))
            return RequestError{422, uploadError("validation_failed", "The id of " + table + " cannot change.")};
          continue;
        }
        if (!t->hasColumn(it.key()))
          return RequestError{422, uploadError("validation_failed", "Unknown column \"" + table + "." + it.key() + "\".")};
      }
      if (t->hasColumn("organization_id") && op["data"].contains("organization_id")) {
        const Json &org = op["data"]["organization_id"];
        // A null is let through. This looks only at the pharmacy the new data names; the one of
        // the stored row is checked in applyOperations, which can read it.
        if (!org.is_null() && !(org.is_string() && org.get<std::string>() == organizationId))
          return RequestError{403, uploadError("forbidden", "A row of another pharmacy cannot be written here.")};
      }
    }
  }
  (void)state;
  (void)userId;
  return std::nullopt;
}

// Compares costs as numbers because they may be stored as text: "12.50" and 12.5 count as equal.
// Null counts as 0. The tolerance keeps rounding in the last binary digits from being taken for a
// correction.
bool costChanged(const Json &before, const Json &after)
{
  auto value = [](const Json &v) {
    return v.is_number() ? v.get<double>() : v.is_string() ? std::strtod(v.get<std::string>().c_str(), nullptr) : 0.0;
  };
  return std::abs(value(before) - value(after)) > 1e-9;
}

// The server's clock as ISO-8601 local time without a zone.
std::string localIsoNow()
{
  // Seconds are the finest unit here, so the milliseconds are always written as .000. localtime_r
  // fills a local variable and is therefore usable from several request threads at once.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000", &local);
  return buf;
}

// Notes the rows an upload request carries, when the rows are kept (Server::keepUploadedRows): what
// was sent under that account, whether the server then applied it or refused it. A row's pharmacy is
// the one its data names, else the one of the row as stored.
void keepUploadedRows(Server::State &state, const std::string &userId, const std::string &organizationId, const Json &operations)
{
  {
    // The switch is read in a block of its own, so controlMutex is released before the store's
    // mutex is taken below. The two are not held together here, which rules out a deadlock from
    // opposite orders.
    std::lock_guard lock(state.controlMutex);
    if (!state.keepUploadedRows || !operations.is_array())
      return;
  }
  std::vector<UploadedRow> rows;
  for (const Json &op : operations) {
    if (!op.is_object())
      continue;
    // Operations are noted before validation, so table and id may be empty or unknown; the lookup
    // below is therefore tried only for tables of the schema with an id.
    const std::string table = str(op, "table"), id = str(op, "id");
    std::string rowOrg;
    if (op.contains("data") && op["data"].is_object() && op["data"].contains("organization_id") &&
        op["data"]["organization_id"].is_string()) {
      rowOrg = op["data"]["organization_id"].get<std::string>();
    } else if (syncdb::findTable(table) && !id.empty()) {
      // The stored row is asked because a PATCH or DELETE often does not name the pharmacy. This
      // must run before the operations are applied, or a deleted row could no longer tell.
      std::lock_guard lock(state.store->mutex());
      const Json stored = state.backend->row(table, id);
      if (stored.is_object() && stored.contains("organization_id") && stored["organization_id"].is_string())
        rowOrg = stored["organization_id"].get<std::string>();
    }
    rows.push_back({userId, organizationId, table, id, rowOrg});
  }
  // The rows are gathered first and added in one go, so those of one request stay together in the
  // list.
  std::lock_guard lock(state.controlMutex);
  state.uploadedRows.insert(state.uploadedRows.end(), rows.begin(), rows.end());
}

// Applies validated operations; throws RequestError to roll the whole upload back.
void applyOperations(Server::State &state, const std::string &userId, const std::string &organizationId,
                     const Json &operations)
{
  for (const auto &op : operations) {
    std::string verb = str(op, "op");
    std::string table = str(op, "table");
    std::string id = str(op, "id");
    const auto *t = syncdb::findTable(table);
    // Read anew for each operation, inside the transaction, so an operation sees what the earlier
    // ones of the same upload wrote. It is the row before this change; the cost comparison further
    // down depends on that.
    Json existing = state.backend->row(table, id);
    // Guards the stored row: without it a PATCH that leaves out organization_id could change a row
    // of another pharmacy by its id. Rows that belong to no pharmacy pass.
    if (!existing.is_null() && t->hasColumn("organization_id") && !existing["organization_id"].is_null() &&
        existing["organization_id"] != Json(organizationId))
      throw RequestError{403, uploadError("forbidden", "A row of another pharmacy cannot be written here.")};
    // Users may write their own row. For another user's row, that user must fall into the bucket
    // of the uploading pharmacy.
    if (table == "users" && !existing.is_null() && id != userId) {
      auto buckets = bucketsOfRow(*state.store, "users", existing);
      if (std::find(buckets.begin(), buckets.end(), "org:" + organizationId) == buckets.end())
        throw RequestError{403, uploadError("forbidden", "This user does not belong to the pharmacy.")};
    }
    if (table == "organizations" && id != organizationId)
      throw RequestError{403, uploadError("forbidden", "Another pharmacy cannot be written here.")};
    if (table == "chain_stock_snapshot")
      throw RequestError{403, uploadError("forbidden", "Chain stock figures are computed by the server.")};
    if (table == "zakat_calculations" && !isManagerOf(*state.store, userId, organizationId))
      throw RequestError{403, uploadError("forbidden", "Only a manager of the pharmacy can write its zakat calculations.")};
    if (table == "notifications") {
      // A device only marks its own user's notifications read; the server writes everything else.
      const Json &data = op.contains("data") ? op["data"] : Json();
      // A notification cannot be created or deleted by an upload: the row must exist, belong to
      // the uploader and be changed by a PATCH.
      bool allowed = verb == "PATCH" && !existing.is_null() && str(existing, "notifiable_id") == userId && data.is_object();
      if (allowed)
        for (auto it = data.begin(); it != data.end(); ++it)
          if (it.key() != "read_at" && it.key() != "updated_at" && it.key() != "id")
            allowed = false;
      if (!allowed)
        throw RequestError{403, uploadError("forbidden", "Only the recipient can mark a notification read.")};
    }
    if (table == "notification_preferences") {
      // A user's own switches: a switchable group, for no pharmacy or the uploading one.
      static const std::set<std::string> groups = {"inventory", "purchasing", "cash",     "stocktaking",
                                                   "chain_transfers", "catalog", "students", "zakat"};
      // The rules are tested on the row as it would be after the write, so a PATCH that sends a
      // single field is judged together with the stored ones.
      Json merged = existing.is_null() ? Json::object() : existing;
      if (op.contains("data") && op["data"].is_object())
        for (auto it = op["data"].begin(); it != op["data"].end(); ++it)
          merged[it.key()] = it.value();
      // The owner is tested before the merge as well as after it. Otherwise a user could take over
      // another user's row by sending their own user_id in the data.
      const bool ownBefore = existing.is_null() || str(existing, "user_id") == userId;
      const Json org = merged.contains("organization_id") ? merged["organization_id"] : Json();
      const bool allowed = ownBefore && (verb == "DELETE" || (str(merged, "user_id") == userId &&
                                                              groups.count(str(merged, "group_key")) &&
                                                              (org.is_null() || org == Json(organizationId))));
      if (!allowed)
        throw RequestError{403, uploadError("forbidden", "Only the user's own notification switches can be written.")};
    }
    if (table == "chain_transfers" || table == "chain_transfer_items") {
      // A chain row is written only into the uploading pharmacy's own chain.
      const std::string chain = chainKeyOf(*state.store, organizationId);
      const Json &data = op.contains("data") ? op["data"] : Json();
      const bool keyGiven = data.is_object() && data.contains("chain_key");
      const std::string given = keyGiven && data["chain_key"].is_string() ? data["chain_key"].get<std::string>() : "";
      const std::string stored = existing.is_null() || existing["chain_key"].is_null() ? ""
                                                                                       : existing["chain_key"].get<std::string>();
      // Four refusals: the pharmacy is in no chain, the stored row is of another chain, the data
      // names another chain, or a new row names none. A PATCH may leave the key out, since the
      // stored one has been checked.
      if (chain.empty() || (!existing.is_null() && stored != chain) || (keyGiven && given != chain) ||
          (existing.is_null() && verb != "DELETE" && !keyGiven))
        throw RequestError{403, uploadError("forbidden", "A row of another chain cannot be written here.")};
      // Only the two branches of a transfer write it and its lines.
      auto field = [&](const Json &row, const char *name) {
        return row.is_object() && row.contains(name) && row[name].is_string() ? row[name].get<std::string>() : std::string();
      };
      auto sides = [&](const Json &transfer) {
        return transfer.is_object() && (field(transfer, "from_organization_id") == organizationId ||
                                         field(transfer, "to_organization_id") == organizationId);
      };
      bool allowed = true;
      if (table == "chain_transfers") {
        allowed = (existing.is_null() || sides(existing));
        // Stored and merged row must both have the uploader on one side. For a transfer from A to
        // B, A cannot replace itself by C, as the merged row would run from C to B without A.
        if (data.is_object() && (data.contains("from_organization_id") || data.contains("to_organization_id"))) {
          Json merged = existing.is_null() ? Json::object() : existing;
          for (auto it = data.begin(); it != data.end(); ++it)
            merged[it.key()] = it.value();
          allowed = allowed && sides(merged);
        }
      } else {
        // The stored line decides which transfer it belongs to; the data counts only for a new
        // line. The transfer must be found, so in one upload a new transfer has to stand before
        // its lines.
        std::string transferId = field(existing, "chain_transfer_id");
        if (transferId.empty())
          transferId = field(data, "chain_transfer_id");
        allowed = sides(state.backend->row("chain_transfers", transferId));
        // A line cannot be moved to another transfer, even when the uploader is a side of both.
        if (allowed && !field(data, "chain_transfer_id").empty() && field(data, "chain_transfer_id") != transferId)
          allowed = false;
      }
      if (!allowed)
        throw RequestError{403, uploadError("forbidden", "Only the two branches of a transfer can write it.")};
    }
    // The rule for students lies in studentDecisionAllowed, which gets the stored row and the sent
    // data. A DELETE may carry no data, so null is passed then.
    if (table == "students" &&
        !studentDecisionAllowed(state, userId, organizationId, verb, existing, op.contains("data") ? op["data"] : Json()))
      throw RequestError{403, uploadError("forbidden", "Only the pharmacy's decision on a student request can be written.")};
    // INSERT and PUT take the same way, so an INSERT sent twice does not fail on the existing row.
    if (verb == "INSERT" || verb == "PUT") {
      state.backend->upsertRow(table, id, op["data"]);
    } else if (verb == "PATCH") {
      // A PATCH of a row that is gone ends the whole upload with 404 and undoes the operations
      // before it.
      if (!state.backend->patchRow(table, id, op["data"]))
        throw RequestError{404, uploadError("not_found", "There is no " + table + " row " + id + " to change.")};
    } else {
      state.backend->deleteRow(table, id);
    }
    // A changed cost of a stock movement is a cost correction: the server stamps it and re-derives
    // the product's stored average.
    if (table == "organization_product_transactions" && verb != "DELETE" && !existing.is_null() &&
        op["data"].contains("cost_price") && costChanged(existing["cost_price"], op["data"]["cost_price"]))
      restateMovementCost(*state.backend, *state.store, id, existing["cost_price"], localIsoNow());
    // Runs after the write, because it is given only the id and so has to find the decision in the
    // stored row.
    if (table == "students")
      recordStudentDecision(state, userId, id);
  }
  // Once per upload, after the last operation and still in the caller's transaction, so the
  // chain's figures are saved or rolled back together with the rows.
  refreshChainStockSnapshot(*state.store, *state.backend, organizationId, isoUtc(static_cast<long long>(std::time(nullptr))));
}

void handleUpload(Server::State &state, const Request &req, Response &res)
{
  auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  // Parsed here and not with jsonBody, so that a broken body is answered in the form of
  // uploadError.
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    sendJson(res, 400, uploadError("validation_failed", "The request body must be a JSON object."));
    return;
  }
  std::string org = trim(str(body, "organization_id"));
  noteRequestPharmacy(state, org);
  if (org.empty()) {
    sendJson(res, 422, uploadError("validation_failed", "The organization id field is required."));
    return;
  }
  // Placed before the membership test on purpose: the rows of an upload that is refused afterwards
  // are noted as well. In a chunked upload each chunk notes its own rows.
  if (body.contains("operations"))
    keepUploadedRows(state, *userId, org, body["operations"]);
  if (!isMemberOf(*state.store, *userId, org)) {
    sendJson(res, 403, uploadError("not_authorized", "You are not a member of this pharmacy."));
    return;
  }
  if (!body.contains("operations")) {
    sendJson(res, 422, uploadError("validation_failed", "The operations field is required."));
    return;
  }
  // Each chunk is validated when it arrives, so a faulty chunk is refused at once and the stored
  // ones need no second validation.
  if (auto err = validateOperations(state, *userId, org, body["operations"])) {
    sendJson(res, err->status, err->body);
    return;
  }

  Json operations = body["operations"];
  if (body.contains("upload_group") && !body["upload_group"].is_null()) {
    std::string group = str(body, "upload_group");
    const Json &ci = body.contains("chunk_index") ? body["chunk_index"] : Json();
    const Json &cc = body.contains("chunk_count") ? body["chunk_count"] : Json();
    // Indexes start at 1 and do not exceed the count. Together with one row per index this makes
    // "as many rows as the count" mean that no chunk is missing. Index 3 of 2 is refused, as is a
    // count above 10000.
    if (group.empty() || !ci.is_number_integer() || !cc.is_number_integer() || cc.get<long long>() < 1 ||
        ci.get<long long>() < 1 || ci.get<long long>() > cc.get<long long>() || cc.get<long long>() > 10000) {
      sendJson(res, 400, uploadError("validation_failed", "A chunked upload needs a group, a chunk index and a count."));
      return;
    }
    long long index = ci.get<long long>(), count = cc.get<long long>();
    std::optional<RequestError> failure;
    // Storing the chunk and applying the group share one transaction. If an operation is refused,
    // the last chunk is rolled back with it while the earlier ones stay, so sending that chunk
    // again repeats the attempt.
    bool complete = state.store->transaction([&]() -> bool {
      // Groups are kept per user, so the same group name from two users does not mix their chunks.
      Json other = state.store->queryOne("SELECT chunk_count, organization_id FROM st_upload_chunks WHERE upload_group "
                                         "= ? AND user_id = ? LIMIT 1",
                                         {group, *userId});
      if (!other.is_null() &&
          (other["chunk_count"].get<long long>() != count || other["organization_id"].get<std::string>() != org)) {
        // The group was started again with another cut: the earlier chunks are dropped.
        state.store->exec("DELETE FROM st_upload_chunks WHERE upload_group = ? AND user_id = ?", {group, *userId});
      }
      // A chunk sent again, for example after a lost answer, replaces its first copy and is not
      // counted twice.
      state.store->exec("DELETE FROM st_upload_chunks WHERE upload_group = ? AND user_id = ? AND chunk_index = ?",
                        {group, *userId, index});
      state.store->exec("INSERT INTO st_upload_chunks(upload_group, user_id, organization_id, chunk_index, "
                        "chunk_count, operations) VALUES (?, ?, ?, ?, ?, ?)",
                        {group, *userId, org, index, count, operations.dump()});
      auto chunks = state.store->query("SELECT operations FROM st_upload_chunks WHERE upload_group = ? AND user_id = ? "
                                       "ORDER BY chunk_index",
                                       {group, *userId});
      // Chunks may arrive in any order: whichever fills the group triggers the work, and the query
      // returns them by index, so the operations run in the order of the original upload.
      if (static_cast<long long>(chunks.size()) < count)
        return false;
      Json all = Json::array();
      for (auto &c : chunks)
        for (auto &op : Json::parse(c["operations"].get<std::string>()))
          all.push_back(op);
      try {
        applyOperations(state, *userId, org, all);
      } catch (const RequestError &e) {
        failure = e;
        throw;
      }
      state.store->exec("DELETE FROM st_upload_chunks WHERE upload_group = ? AND user_id = ?", {group, *userId});
      return true;
    });
    // Called after the transaction has ended, so that what listeners then read is the saved state.
    // A chunk that is merely stored changes no synced row and notifies nobody.
    if (complete)
      state.backend->notifyChanged();
    Json answer = statusBody(true, complete ? "Upload applied" : "Chunk received");
    answer["complete"] = complete;
    sendJson(res, 200, answer);
    (void)failure;
    return;
  }
  // An upload in one piece: a refused operation leaves this call as a RequestError, which guarded
  // turns into the answer, so the lines below run only on success.
  state.store->transaction([&] { applyOperations(state, *userId, org, operations); });
  state.backend->notifyChanged();
  Json answer = statusBody(true, "Upload applied");
  answer["complete"] = true;
  sendJson(res, 200, answer);
}

// RequestError thrown inside a transaction reaches the client as its status and body.
template <typename F> void guarded(Response &res, F &&f)
{
  // Catches RequestError and nothing else; other exceptions go on to the server. A route whose
  // handler can throw one has to be wrapped in this when it is registered.
  try {
    f();
  } catch (const RequestError &e) {
    sendJson(res, e.status, e.body);
  }
}

void handleToken(Server::State &state, const Request &req, Response &res)
{
  auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  auto body = jsonBody(req, res);
  if (!body || !requireFields(*body, {"organization_id"}, res))
    return;
  std::string org = trim(str(*body, "organization_id"));
  noteRequestPharmacy(state, org);
  bool member = isMemberOf(*state.store, *userId, org);
  // Membership comes first, so someone who is both member and student is not held back by the
  // student switch. For a plain student the pharmacy must have students_enabled set to a number
  // other than 0.
  if (!member && isStudentOf(*state.store, *userId, org)) {
    Json o = state.backend->row("organizations", org);
    bool enabled = !o.is_null() && o["students_enabled"].is_number() && o["students_enabled"].get<long long>() != 0;
    if (!enabled) {
      Json b = messageBody("Students are disabled for this pharmacy.");
      b["reason"] = "students_disabled";
      sendJson(res, 403, b);
      return;
    }
  } else if (!member) {
    sendJson(res, 403, messageBody("You are no longer a member of this pharmacy."));
    return;
  }
  int lifetime;
  std::string url;
  {
    // Both settings are copied under one lock, as they can change while the server runs; the token
    // is issued after the lock is released.
    std::lock_guard lock(state.controlMutex);
    lifetime = state.syncTokenLifetime;
    url = state.announcedSyncUrl;
  }
  // The order of choice is the announced address, then the TLS port, then the plain port. Each
  // step applies only while the address is still empty.
  if (url.empty() && state.syncTls)
    url = "https://127.0.0.1:" + std::to_string(state.syncTlsPort) + state.options.syncPrefix;
  if (url.empty())
    url = "http://127.0.0.1:" + std::to_string(state.syncPort) + state.options.syncPrefix;
  // One value goes into the token and into the answer, so the client's idea of the end matches the
  // token's.
  long long exp = nowSeconds() + lifetime;
  Json answer = Json::object();
  answer["powersync_token"] = issueSyncToken(state, StreamIdentity{*userId, org}, exp);
  answer["expires_at"] = isoUtc(exp);
  answer["powersync_url"] = url;
  sendJson(res, 200, answer);
}

Json terminalError(const std::string &code, const std::string &message)
{
  Json b = Json::object();
  b["code"] = code;
  b["message"] = message;
  return b;
}

// The terminal account asking must be a terminal of that pharmacy; the employee must belong to it.
std::optional<Json> terminalEmployee(Server::State &state, const std::string &userId, const Json &body, Response &res)
{
  std::string org = trim(str(body, "organization_id"));
  std::string employeeId = trim(str(body, "employee_id"));
  Json terminal = state.store->queryOne("SELECT is_terminal FROM employees WHERE organization_id = ? AND user_id = ? "
                                        "AND deleted_at IS NULL",
                                        {org, userId});
  // Two kinds of account pass: a terminal of the pharmacy, and a manager of it who is signed in on
  // an ordinary account. Others get 403 before the employee is looked up, so they learn nothing
  // about who works there.
  if (terminal.is_null() || !(terminal["is_terminal"].is_number() && terminal["is_terminal"].get<long long>() == 1)) {
    if (!isManagerOf(*state.store, userId, org)) {
      sendJson(res, 403, terminalError("not_a_terminal", "This account is not a terminal of the pharmacy."));
      return std::nullopt;
    }
  }
  // The lookup is tied to the pharmacy, so the id of an employee elsewhere counts as unknown. The
  // returned row carries id, user_id and type, which the two terminal handlers use.
  Json employee = state.store->queryOne(
      "SELECT id, user_id, type FROM employees WHERE id = ? AND organization_id = ? AND deleted_at IS NULL",
      {employeeId, org});
  if (employee.is_null()) {
    sendJson(res, 422, terminalError("not_an_employee", "No such employee in this pharmacy."));
    return std::nullopt;
  }
  return employee;
}

// regex_match needs the whole text to fit: "0042" passes, while "42", "12345" and " 1234" do not.
// The PIN is not trimmed beforehand.
bool validPin(const std::string &pin) { return std::regex_match(pin, std::regex("^[0-9]{4}$")); }

void handleEnroll(Server::State &state, const Request &req, Response &res)
{
  auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  auto body = jsonBody(req, res);
  if (!body || !requireFields(*body, {"organization_id", "employee_id", "password", "pin"}, res))
    return;
  auto employee = terminalEmployee(state, *userId, *body, res);
  if (!employee)
    return;
  std::string pin = str(*body, "pin");
  if (!validPin(pin)) {
    sendJson(res, 422, terminalError("invalid_pin_format", "The PIN must be four digits."));
    return;
  }
  // The password asked for is that of the employee's own account, not of the signed-in terminal:
  // employees prove who they are on a shared device before they set a PIN.
  Json acct = accountByUser(state, (*employee)["user_id"].is_string() ? (*employee)["user_id"].get<std::string>() : "");
  if (acct.is_null() || !verifyPasswordHash(str(*body, "password"), acct["password_hash"].get<std::string>())) {
    sendJson(res, 422, terminalError("invalid_credentials", "The account password is not correct."));
    return;
  }
  std::string employeeId = (*employee)["id"].get<std::string>();
  std::string org = trim(str(*body, "organization_id"));
  // Computed before the transaction opens, as the many iterations take time that would otherwise
  // be spent inside it.
  std::string hash = makePasswordHash(pin, state.options.pinIterations);
  std::string now = isoUtc(nowSeconds());
  state.store->transaction([&] {
    // An existing PIN row keeps its id and its created_at and gets a new hash, so enrolling again
    // replaces the PIN and adds no second row for this employee and pharmacy.
    Json existing = state.store->queryOne("SELECT id FROM terminal_pins WHERE employee_id = ? AND organization_id = ?",
                                          {employeeId, org});
    Json row = Json::object();
    row["organization_id"] = org;
    row["employee_id"] = employeeId;
    row["pin_hash"] = hash;
    if (existing.is_null())
      row["created_at"] = now;
    row["updated_at"] = now;
    state.backend->upsertRow("terminal_pins", existing.is_null() ? randomUuid() : existing["id"].get<std::string>(),
                             row);
  });
  state.backend->notifyChanged();
  {
    // A new PIN ends a running lock and clears the failed tries, as they counted against the old
    // one.
    std::lock_guard lock(state.controlMutex);
    state.pinFailures.erase(employeeId);
    state.pinLockedUntil.erase(employeeId);
  }
  Json answer = Json::object();
  answer["status"] = true;
  answer["type"] = (*employee)["type"];
  sendJson(res, 200, answer);
}

void handleGrant(Server::State &state, const Request &req, Response &res)
{
  auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  auto body = jsonBody(req, res);
  if (!body || !requireFields(*body, {"organization_id", "employee_id", "pin", "purpose"}, res))
    return;
  std::string purpose = str(*body, "purpose");
  if (purpose != "session" && purpose != "override") {
    sendJson(res, 422, terminalError("invalid_purpose", "The purpose must be session or override."));
    return;
  }
  auto employee = terminalEmployee(state, *userId, *body, res);
  if (!employee)
    return;
  std::string employeeId = (*employee)["id"].get<std::string>();
  // Only managers receive grants, so the PIN of another employee is not even looked at.
  if ((*employee)["type"] != Json("manager")) {
    sendJson(res, 403, terminalError("not_a_manager", "This employee is not a manager."));
    return;
  }
  {
    std::lock_guard lock(state.controlMutex);
    auto it = state.pinLockedUntil.find(employeeId);
    // Tested before the PIN, so during the lock the right PIN is refused too. The lock belongs to
    // the employee, not to the terminal, so changing the device does not avoid it.
    if (it != state.pinLockedUntil.end() && it->second > nowSeconds()) {
      Json b = terminalError("too_many_attempts", "Too many wrong PINs. Try again later.");
      b["retry_after"] = it->second - nowSeconds();
      sendJson(res, 429, b);
      return;
    }
  }
  Json pin = state.store->queryOne("SELECT pin_hash FROM terminal_pins WHERE employee_id = ? ORDER BY updated_at DESC "
                                   "LIMIT 1",
                                   {employeeId});
  if (pin.is_null() || !pin["pin_hash"].is_string()) {
    sendJson(res, 422, terminalError("no_pin", "This employee has no PIN yet."));
    return;
  }
  // The slow hash check runs without controlMutex; the lock is taken afterwards, just for the
  // counting.
  if (!verifyPasswordHash(str(*body, "pin"), pin["pin_hash"].get<std::string>())) {
    std::lock_guard lock(state.controlMutex);
    int failures = ++state.pinFailures[employeeId];
    // The fifth wrong PIN in a row starts a lock of 60 seconds and drops the count, so after the
    // lock there are five tries again. The four before it answer 422.
    if (failures >= 5) {
      state.pinFailures.erase(employeeId);
      state.pinLockedUntil[employeeId] = nowSeconds() + 60;
      Json b = terminalError("too_many_attempts", "Too many wrong PINs. Try again later.");
      b["retry_after"] = 60;
      sendJson(res, 429, b);
    } else {
      sendJson(res, 422, terminalError("invalid_pin", "The PIN is not correct."));
    }
    return;
  }
  {
    std::lock_guard lock(state.controlMutex);
    // A right PIN resets the count, so single typing errors spread over a day do not add up to a
    // lock.
    state.pinFailures.erase(employeeId);
  }
  std::string grantId = randomUuid();
  // A session grant lasts 28800 seconds, an override 900. The purpose was checked above, so the
  // second branch can only mean an override.
  long long exp = nowSeconds() + (purpose == "session" ? 8 * 3600 : 15 * 60);
  state.store->exec("INSERT INTO st_grants(grant_id, organization_id, employee_id, purpose, expires_at) VALUES (?, ?, "
                    "?, ?, ?)",
                    {grantId, trim(str(*body, "organization_id")), employeeId, purpose, exp});
  Json answer = Json::object();
  answer["status"] = true;
  answer["type"] = "manager";
  answer["grant_id"] = grantId;
  answer["expires_at"] = isoUtc(exp);
  sendJson(res, 200, answer);
}

void handleDump(Server::State &state, const Request &req, Response &res)
{
  auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  if (!req.is_multipart_form_data()) {
    sendJson(res, 415, messageBody("A rescue dump is sent as a multipart form."));
    return;
  }
  // In this form the plain values are read like files, through the part's content. A part that was
  // not sent gives an empty text.
  auto field = [&](const char *name) { return req.has_file(name) ? req.get_file_value(name).content : std::string(); };
  std::string reference = trim(field("reference"));
  if (reference.empty()) {
    validationError(res, "reference", "The reference field is required.");
    return;
  }
  // The file name is required as well, which tells a real file part from a plain field of the same
  // name.
  if (!req.has_file("sql_file") || req.get_file_value("sql_file").filename.empty()) {
    validationError(res, "sql_file", "The sql file field is required.");
    return;
  }
  std::string org = trim(field("organization_id"));
  // A dump without a pharmacy is accepted and stored with null; a pharmacy that is named must be
  // one the user belongs to.
  if (!org.empty() && !isMemberOf(*state.store, *userId, org)) {
    sendJson(res, 403, messageBody("You are not a member of this pharmacy."));
    return;
  }
  // Parsed as a check only; the text is stored as it was sent. A missing field is an empty text,
  // which is not JSON, so operations is in effect required and an empty list has to be sent as [].
  Json operations = Json::parse(field("operations"), nullptr, false);
  if (operations.is_discarded()) {
    validationError(res, "operations", "The operations field must be JSON.");
    return;
  }
  Json fields = Json::object();
  // Copies the known parts that were sent, so a part left out stays absent from the stored fields
  // and can be told from an empty one.
  for (const char *k : {"reference", "trigger", "organization_id", "checksum", "op_count", "queued_count",
                        "sidelined_count", "generated_at", "meta", "operations"})
    if (req.has_file(k))
      fields[k] = req.get_file_value(k).content;
  // A dump sent again under its reference replaces the earlier one of the same user; the same
  // reference from another user is untouched.
  state.store->exec("DELETE FROM st_dumps WHERE reference = ? AND user_id = ?", {reference, *userId});
  state.store->exec("INSERT INTO st_dumps(reference, user_id, organization_id, fields, sql_text, received_at) VALUES "
                    "(?, ?, ?, ?, ?, ?)",
                    {reference, *userId, org.empty() ? Json() : Json(org), fields.dump(),
                     req.get_file_value("sql_file").content, nowSeconds()});
  Json data = Json::object();
  data["reference"] = reference;
  Json answer = statusBody(true, "Dump received");
  answer["data"] = data;
  sendJson(res, 201, answer);
}

// Makes the typed text literal within a LIKE: "50%" becomes "%50\%%", which finds the characters
// 50% and not everything after 50. The query has to name the backslash in its ESCAPE clause, as
// the user search does.
std::string likePattern(const std::string &q)
{
  std::string out = "%";
  for (char c : q) {
    if (c == '%' || c == '_' || c == '\\')
      out.push_back('\\');
    out.push_back(c);
  }
  return out + "%";
}

} // namespace

void installRestRoutes(Server::State &state)
{
  auto &s = state.rest;
  // The handlers keep this pointer beyond the end of the function, so the state has to live as
  // long as the server. The helper at() below holds a reference to the state too but is used
  // during the registration alone.
  Server::State *st = &state;
  auto at = [&state](const char *path) { return state.options.restPrefix + path; };

  s.Post(at("/auth/login"), [st](const Request &req, Response &res) {
    auto body = jsonBody(req, res);
    if (!body)
      return;
    auto userId = checkCredentials(*st, *body, res);
    if (!userId)
      return;
    // An account limited to one device is refused while a live session holds it elsewhere.
    Json held = st->store->queryOne(
        "SELECT s.device_type, s.app_version, s.last_used_at FROM st_sessions s JOIN st_accounts a ON a.user_id = "
        "s.user_id WHERE s.user_id = ? AND a.single_device = 1 AND s.expires_at > ? ORDER BY s.last_used_at DESC "
        "LIMIT 1",
        {*userId, nowSeconds()});
    // Expired sessions and accounts without the single_device mark do not get here. The answer
    // describes the device used last, and can_self_release points the client to the
    // session-release routes, which free the account with a mailed code.
    if (!held.is_null()) {
      Json data = Json::object();
      data["device_type"] = held["device_type"];
      data["app_version"] = held["app_version"];
      data["last_used_at"] = held["last_used_at"].is_number() ? Json(isoUtc(held["last_used_at"].get<long long>()))
                                                               : Json();
      data["can_self_release"] = true;
      Json refusal = statusBody(false, "This account is signed in on another device.");
      refusal["reason"] = "already_logged_in";
      refusal["data"] = data;
      sendJson(res, 409, refusal);
      return;
    }
    signInAnswer(*st, *userId, req, res);
  });

  s.Post(at("/auth/logout"), [st](const Request &req, Response &res) {
    std::string header = req.get_header_value("Authorization");
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    // Seven characters are "Bearer ", and the rest is hashed as in newSession. Only this session
    // ends; other devices of the user stay signed in.
    st->store->exec("DELETE FROM st_sessions WHERE token_hash = ?", {sha256Hex(header.substr(7))});
    Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
    // The body is optional: an empty or broken one still signs out. When it names a device token,
    // the row goes only if it belongs to this user.
    if (body.is_object() && !str(body, "token").empty())
      st->store->exec("DELETE FROM st_device_tokens WHERE token = ? AND user_id = ?", {str(body, "token"), *userId});
    sendJson(res, 200, statusBody(true, "Logged out successfully"));
  });

  s.Get(at("/auth/profile"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    Json data = Json::object();
    data["user"] = withOwnMediaAddresses(st->backend->userJson(*userId), req);
    Json body = statusBody(true, "Profile");
    body["data"] = data;
    sendJson(res, 200, body);
  });

  s.Post(at("/auth/change-password"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"current_password", "password", "password_confirmation"}, res))
      return;
    Json acct = accountByUser(*st, *userId);
    // The present password is asked for although the user is signed in, so a session alone is not
    // enough to change it.
    if (acct.is_null() || !verifyPasswordHash(str(*body, "current_password"), acct["password_hash"].get<std::string>())) {
      validationError(res, "current_password", "The current password is not correct.");
      return;
    }
    if (!passwordAcceptable(str(*body, "password"), str(*body, "password_confirmation"), "password", res))
      return;
    // Every other device signed in to the account is signed out; the calling one stays.
    const std::string header = req.get_header_value("Authorization");
    // Must be hashed the way newSession does it, since the DELETE below spares the session with
    // exactly this hash.
    const std::string callerHash = header.size() > 7 ? sha256Hex(header.substr(7)) : std::string();
    // The new password and the end of the other sessions are saved together, so no other session
    // outlives the password it was opened with.
    st->store->transaction([&] {
      st->store->exec("UPDATE st_accounts SET password_hash = ?, must_change_password = 0 WHERE user_id = ?",
                      {makePasswordHash(str(*body, "password"), st->options.passwordIterations), *userId});
      st->store->exec("DELETE FROM st_sessions WHERE user_id = ? AND token_hash <> ?", {*userId, callerHash});
    });
    sendJson(res, 200, statusBody(true, "Password changed successfully"));
  });

  s.Post(at("/auth/forgot-password"), [st](const Request &req, Response &res) {
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"email"}, res))
      return;
    Json acct = accountByEmail(*st, str(*body, "email"));
    // The code is filed under the address as the account has it, which is also what verify-otp
    // looks under.
    if (!acct.is_null())
      mailCode(*st, acct["email"].get<std::string>(), "reset", nullptr);
    // The same answer for every address, so that accounts cannot be probed.
    sendJson(res, 200, statusBody(true, "If the address belongs to an account, a code has been sent to it."));
  });

  s.Post(at("/auth/verify-otp"), [st](const Request &req, Response &res) {
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"email", "otp"}, res))
      return;
    Json acct = accountByEmail(*st, str(*body, "email"));
    // takeCode uses the code up, so the client must go on with the reset token; the same code does
    // not work a second time.
    if (acct.is_null() || !takeCode(*st, acct["email"].get<std::string>(), "reset", str(*body, "otp"))) {
      sendJson(res, 422, statusBody(false, "The code is not valid or has expired."));
      return;
    }
    std::string email = acct["email"].get<std::string>();
    // Exchanges the short code for a token of 24 random bytes, 48 hex characters. It is kept in
    // st_codes under a purpose of its own, so takeCode checks it with the same expiry and attempt
    // rules, and its ten minutes start now.
    std::string resetToken = randomHex(24);
    st->store->exec("DELETE FROM st_codes WHERE email = ? AND purpose = 'reset_token'", {email});
    st->store->exec("INSERT INTO st_codes(email, purpose, code_hash, expires_at) VALUES (?, 'reset_token', ?, ?)",
                    {email, sha256Hex(resetToken), nowSeconds() + kCodeLifetime});
    Json data = Json::object();
    data["email"] = email;
    data["reset_token"] = resetToken;
    Json answer = statusBody(true, "The code is correct.");
    answer["data"] = data;
    sendJson(res, 200, answer);
  });

  s.Post(at("/auth/reset-password"), [st](const Request &req, Response &res) {
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"email", "reset_token", "password", "password_confirmation"}, res))
      return;
    // Comes before takeCode, which uses the token up: a password that is too short can be
    // corrected and sent again with the same token.
    if (!passwordAcceptable(str(*body, "password"), str(*body, "password_confirmation"), "password", res))
      return;
    Json acct = accountByEmail(*st, str(*body, "email"));
    if (acct.is_null() || !takeCode(*st, acct["email"].get<std::string>(), "reset_token", str(*body, "reset_token"))) {
      sendJson(res, 422, statusBody(false, "The reset token is not valid or has expired."));
      return;
    }
    std::string userId = acct["user_id"].get<std::string>();
    st->store->transaction([&] {
      st->store->exec("UPDATE st_accounts SET password_hash = ? WHERE user_id = ?",
                      {makePasswordHash(str(*body, "password"), st->options.passwordIterations), userId});
      // Unlike change-password this spares no session, as the request comes from someone who is
      // not signed in.
      st->store->exec("DELETE FROM st_sessions WHERE user_id = ?", {userId});
    });
    sendJson(res, 200, statusBody(true, "Your password has been reset."));
  });

  s.Post(at("/auth/session-release/request"), [st](const Request &req, Response &res) {
    auto body = jsonBody(req, res);
    if (!body)
      return;
    // Asks for the password before a code is mailed, so knowing the address is not enough to send
    // codes to it.
    if (auto userId = checkCredentials(*st, *body, res)) {
      mailCode(*st, accountByUser(*st, *userId)["email"].get<std::string>(), "session_release", nullptr);
      sendJson(res, 200, statusBody(true, "A code has been sent to your e-mail."));
    }
  });

  s.Post(at("/auth/session-release/confirm"), [st](const Request &req, Response &res) {
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"email", "password", "otp"}, res))
      return;
    auto userId = checkCredentials(*st, *body, res);
    if (!userId)
      return;
    std::string email = accountByUser(*st, *userId)["email"].get<std::string>();
    // The password has been checked again just above; a code alone does not free the account.
    if (!takeCode(*st, email, "session_release", str(*body, "otp"))) {
      sendJson(res, 422, statusBody(false, "The code is not valid or has expired."));
      return;
    }
    // Must come before signInAnswer, which opens the new session; the other way round the fresh
    // token would be deleted at once.
    st->store->exec("DELETE FROM st_sessions WHERE user_id = ?", {*userId});
    signInAnswer(*st, *userId, req, res);
  });

  s.Post(at("/auth/email-verify/request"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    // The purpose differs from that of an e-mail change, so both codes can exist side by side; the
    // confirm route decides which one it expects.
    mailCode(*st, accountByUser(*st, *userId)["email"].get<std::string>(), "email_verify", nullptr);
    sendJson(res, 200, statusBody(true, "A verification code has been sent to your e-mail."));
  });

  s.Post(at("/auth/email-change/request"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"new_email", "password"}, res))
      return;
    Json acct = accountByUser(*st, *userId);
    if (acct.is_null() || !verifyPasswordHash(str(*body, "password"), acct["password_hash"].get<std::string>())) {
      validationError(res, "password", "The password is not correct.");
      return;
    }
    std::string newEmail = trim(str(*body, "new_email"));
    if (!std::regex_match(newEmail, std::regex("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"))) {
      validationError(res, "new_email", "The new email must be a valid email address.");
      return;
    }
    if (!accountByEmail(*st, newEmail).is_null()) {
      validationError(res, "new_email", "The new email has already been taken.");
      return;
    }
    // The new address travels with the code and takes effect only when the code is confirmed;
    // until then the account keeps its present one.
    Json payload = Json::object();
    payload["new_email"] = newEmail;
    // The code goes to the new address: it proves that the address belongs to the user.
    mailCode(*st, acct["email"].get<std::string>(), "email_change", payload, newEmail);
    sendJson(res, 200, statusBody(true, "A code has been sent to your e-mail."));
  });

  s.Post(at("/auth/email-change/confirm"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"otp"}, res))
      return;
    Json acct = accountByUser(*st, *userId);
    const std::string currentEmail = acct["email"].get<std::string>();
    // Without a pending change the code confirms the present address (the verification request).
    const bool changePending = !st->store->queryOne("SELECT 1 AS x FROM st_codes WHERE email = ? AND purpose = 'email_change'",
                                                    {currentEmail}).is_null();
    // One confirm route serves two requests. It looks only at whether a change code is stored;
    // whether that code is still valid is left to takeCode. While one is stored, a verification
    // code is not accepted here.
    if (!changePending) {
      if (!takeCode(*st, currentEmail, "email_verify", str(*body, "otp"))) {
        sendJson(res, 422, statusBody(false, "The code is not valid or has expired."));
        return;
      }
      // The account table and the synced users row both record the verification and are written
      // together, so sign-in data and profile agree.
      st->store->transaction([&] {
        st->store->exec("UPDATE st_accounts SET email_verified = 1 WHERE user_id = ?", {*userId});
        Json patch = Json::object();
        patch["email_verified_at"] = isoUtc(nowSeconds());
        st->backend->patchRow("users", *userId, patch);
      });
      st->backend->notifyChanged();
      Json data = Json::object();
      data["email"] = currentEmail;
      Json answer = statusBody(true, "Your e-mail has been verified.");
      answer["data"] = data;
      sendJson(res, 200, answer);
      return;
    }
    auto payload = takeCode(*st, currentEmail, "email_change", str(*body, "otp"));
    if (!payload || !payload->contains("new_email")) {
      sendJson(res, 422, statusBody(false, "The code is not valid or has expired."));
      return;
    }
    std::string newEmail = (*payload)["new_email"].get<std::string>();
    // Tested a second time, because another account may have taken the address between the request
    // and this confirmation.
    if (!accountByEmail(*st, newEmail).is_null()) {
      validationError(res, "new_email", "The new email has already been taken.");
      return;
    }
    // The address is kept in two places: st_accounts is what sign-in looks up, users is what
    // devices receive. Changing them in one transaction keeps a user from signing in with one
    // address and seeing another.
    st->store->transaction([&] {
      st->store->exec("UPDATE st_accounts SET email = ?, email_verified = 1 WHERE user_id = ?", {newEmail, *userId});
      Json patch = Json::object();
      patch["email"] = newEmail;
      patch["email_verified_at"] = isoUtc(nowSeconds());
      st->backend->patchRow("users", *userId, patch);
    });
    st->backend->notifyChanged();
    Json data = Json::object();
    data["email"] = newEmail;
    Json answer = statusBody(true, "Your e-mail has been changed.");
    answer["data"] = data;
    sendJson(res, 200, answer);
  });

  s.Get(at("/auth/account-deletion-reasons"), [st](const Request &req, Response &res) {
    if (!authenticate(*st, req, res))
      return;
    Json answer = statusBody(true, "Reasons");
    // Without stored reasons the list is empty, and delete-account then has no id it could accept.
    answer["data"] = metaJson(*st, "deletion_reasons", Json::array());
    sendJson(res, 200, answer);
  });

  s.Post(at("/auth/delete-account"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    auto body = jsonBody(req, res);
    if (!body)
      return;
    {
      // Records the body under the control lock before it is checked, so a refused request is
      // recorded too.
      std::lock_guard lock(st->controlMutex);
      st->lastBodies["POST auth/delete-account"] = body->dump();
    }
    Json reasons = metaJson(*st, "deletion_reasons", Json::array());
    bool known = false;
    // The id must be an integer and equal one from the list the reasons route gives out; "1" as a
    // text does not match 1.
    if (body->contains("reason_id") && (*body)["reason_id"].is_number_integer())
      for (auto &r : reasons)
        known = known || (r.contains("id") && r["id"] == (*body)["reason_id"]);
    if (!known) {
      validationError(res, "reason_id", "The selected reason is invalid.");
      return;
    }
    // The user's row stays, marked inactive and deleted, so rows that refer to it still find it.
    // The account, sessions and device tokens are removed, which ends access on all devices. The
    // single transaction prevents a half-deleted account.
    st->store->transaction([&] {
      Json patch = Json::object();
      patch["is_active"] = 0;
      patch["deleted_at"] = isoUtc(nowSeconds());
      st->backend->patchRow("users", *userId, patch);
      st->store->exec("DELETE FROM st_sessions WHERE user_id = ?", {*userId});
      st->store->exec("DELETE FROM st_accounts WHERE user_id = ?", {*userId});
      st->store->exec("DELETE FROM st_device_tokens WHERE user_id = ?", {*userId});
    });
    st->backend->notifyChanged();
    sendJson(res, 200, statusBody(true, "Your account has been deleted."));
  });

  s.Get(at("/app/release/check"), [st](const Request &, Response &res) {
    // The answer when the seed has no release entry: no update, no maintenance, edit requests
    // allowed. The route needs no sign-in, so an app can ask before its user has signed in.
    Json fallback = Json::parse(R"({"has_update":false,"force_update":false,"maintenance":{"enabled":false,
      "message":null},"edit_requests":{"enabled":true}})");
    Json answer = Json::object();
    answer["status"] = true;
    answer["data"] = metaJson(*st, "release", fallback);
    sendJson(res, 200, answer);
  });

  s.Get(at("/v1/onboarding"), [st](const Request &req, Response &res) {
    Json answer = Json::object();
    answer["status"] = true;
    // Open without sign-in as well. The Host header is used for the image addresses, so the
    // pictures come from the address the client already reaches.
    answer["data"] = onboardingPages(metaJson(*st, "onboarding", Json::array()), req);
    sendJson(res, 200, answer);
  });

  // Pictures of the seed (pharmacy logos, onboarding images), from the "media" folder beside it.
  s.Get(R"(/media/([A-Za-z0-9_-]+\.png))", [st](const Request &req, Response &res) {
    // The pattern of the route allows no slash and no dot apart from the one in ".png", so a name
    // cannot lead out of the media folder. The route stands outside restPrefix, which is why
    // withOwnMediaAddresses can keep the path of a logo as it is.
    const std::string file = mediaFile(st->options.seedFile, req.matches[1].str());
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
      sendJson(res, 404, messageBody("Not found."));
      return;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.status = 200;
    res.set_header("Cache-Control", "max-age=86400");
    res.set_content(data, "image/png");
  });

  s.Get(at("/v1/users/search"), [st](const Request &req, Response &res) {
    if (!authenticate(*st, req, res))
      return;
    std::string q = trim(req.get_param_value("query"));
    Json answer = Json::object();
    answer["status"] = "success";
    Json list = Json::array();
    // A shorter search is answered with an empty list and status 200, so a client may ask while
    // the user is still typing.
    if (q.size() >= 2) {
      auto rows = st->store->query("SELECT id FROM users WHERE deleted_at IS NULL AND (name LIKE ? ESCAPE '\\' OR "
                                   "email LIKE ? ESCAPE '\\' OR CAST(id_number AS TEXT) LIKE ? ESCAPE '\\') "
                                   "ORDER BY name LIMIT 20",
                                   {likePattern(q), likePattern(q), likePattern(q)});
      for (auto &r : rows) {
        Json u = st->backend->userJson(r["id"].get<std::string>());
        // The roles tell which pharmacies a user belongs to; a search open to every signed-in user
        // leaves them out.
        u.erase("roles");
        list.push_back(u);
      }
    }
    answer["data"] = list;
    sendJson(res, 200, answer);
  });

  // The catalogue product that holds one of 1-10 codes as barcode, QR code or identifier, in any
  // written form of a GTIN; 404 when none does.
  s.Post(at("/v1/products/code-owner"), [st](const Request &req, Response &res) {
    if (!authenticate(*st, req, res))
      return;
    auto body = jsonBody(req, res);
    if (!body)
      return;
    auto codes = body->find("codes");
    if (codes == body->end() || !codes->is_array() || codes->empty() || codes->size() > 10) {
      sendJson(res, 422, messageBody("The codes field must hold 1 to 10 codes."));
      return;
    }
    // The whole list is checked before the first lookup, so a blank or non-text code at the end is
    // refused even when an earlier one would have matched.
    for (const auto &c : *codes) {
      if (!c.is_string() || trim(c.get<std::string>()).empty()) {
        sendJson(res, 422, messageBody("The codes field must hold 1 to 10 codes."));
        return;
      }
    }
    // One lock for the complete search, so all lookups see the same catalogue. It stays bounded:
    // 10 codes with at most 4 forms in 3 places make 120 queries.
    std::lock_guard lock(st->store->mutex());
    for (const auto &c : *codes) {
      const std::string code = trim(c.get<std::string>());
      // The first hit wins, and the loops set the rank: the order of the codes sent, then the form
      // as written before the converted ones, then main barcode, QR code and identifier.
      for (const std::string &form : gtinForms(code)) {
        struct Place {
          const char *source;
          const char *sql;
        } places[] = {
            {"main_barcode", "SELECT id, name FROM products WHERE deleted_at IS NULL AND bar_code = ? LIMIT 1"},
            {"qr_code", "SELECT id, name FROM products WHERE deleted_at IS NULL AND qr_code = ? LIMIT 1"},
            {"identifier", "SELECT p.id AS id, p.name AS name FROM product_identifiers i JOIN products p ON p.id = "
                           "i.product_id AND p.deleted_at IS NULL WHERE i.deleted_at IS NULL AND i.value = ? LIMIT 1"},
        };
        for (const Place &place : places) {
          Json row = st->store->queryOne(place.sql, {form});
          if (row.is_null())
            continue;
          Json data = Json::object();
          data["id"] = row["id"];
          data["name"] = row["name"];
          // The code is returned as the client sent it, without outer blanks, and not in the form
          // that matched, so the client can tell which of its codes is taken.
          data["code"] = code;
          data["source"] = place.source;
          Json answer = Json::object();
          answer["status"] = true;
          answer["data"] = data;
          sendJson(res, 200, answer);
          return;
        }
      }
    }
    sendJson(res, 404, messageBody("Not found."));
  });

  // Enrolment and upload are wrapped in guarded, which answers a RequestError thrown in them; the
  // other three handlers write their refusals themselves.
  s.Post(at("/terminal/enroll"), [st](const Request &req, Response &res) { guarded(res, [&] { handleEnroll(*st, req, res); }); });
  s.Post(at("/terminal/manager-grant"), [st](const Request &req, Response &res) { handleGrant(*st, req, res); });
  s.Post(at("/powersync/token"), [st](const Request &req, Response &res) { handleToken(*st, req, res); });
  s.Post(at("/powersync/upload"), [st](const Request &req, Response &res) { guarded(res, [&] { handleUpload(*st, req, res); }); });
  s.Post(at("/powersync/pending-dumps"), [st](const Request &req, Response &res) { handleDump(*st, req, res); });

  s.Post(at("/device-tokens"), [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    auto body = jsonBody(req, res);
    if (!body || !requireFields(*body, {"token"}, res))
      return;
    // Deleted whoever owned it: when another user signs in on the same device, the token moves to
    // that user and the former one no longer has it.
    st->store->exec("DELETE FROM st_device_tokens WHERE token = ?", {str(*body, "token")});
    st->store->exec("INSERT INTO st_device_tokens(token, user_id, platform) VALUES (?, ?, ?)",
                    {str(*body, "token"), *userId, str(*body, "platform")});
    sendJson(res, 200, statusBody(true, "Device token saved"));
  });

  // The remaining groups of routes are added to the same state, so one call of this function sets
  // up the REST side.
  installManualInvoiceRoutes(state);
  installStocktakingRoutes(state);
  installAiChatRoutes(state);
  installHomeFeedRoutes(state);
  installStaffNoticeRoutes(state);
  installStudentRoutes(state);
}

} // namespace standin

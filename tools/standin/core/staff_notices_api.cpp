// The staff notices of the pharmacy server: a manager lists the pharmacies they manage with the
// staff each notice would reach, reads the notices they sent, and sends one. Each recipient gets one
// "staff_announcement" notification row, which reaches their devices through sync.
#include "server_state.h"

#include "crypto.h"

#include <QUuid>

#include <set>

namespace standin {

// Lets a manager see whom a notice would reach, send it, and read back what they sent. All three
// routes authenticate first; managedPharmacies then decides which pharmacies the caller may
// address and recipientsOf who in them is reached, so the targets list and the sending follow the
// same rules. A send writes one notification row per person and one summary row in
// st_staff_notice_sends in a single transaction, then calls notifyChanged. The history is read
// from that summary table alone, so ensureStaffNoticeTables runs before either route touches it.
void ensureStaffNoticeTables(Store &store);
Json notificationRow(const std::string &id, const std::string &userId, const Json &organizationId, const Json &envelope,
                     const std::string &createdAt);

namespace {

using httplib::Request;
using httplib::Response;

// A missing key and a null both give "", and a non-string gives its JSON text (7 becomes "7"), so
// ids compare as strings whatever their stored type.
std::string text(const Json &row, const char *key)
{
  const auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Inner whitespace stays. For " Hi \n" the first kept index is 1 and the last 2, so two characters
// are taken; text of whitespace alone gives "", which handleSend refuses.
std::string trimmed(const std::string &s)
{
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The reason stays an untranslated code, while the message follows the language noted for the
// request on this thread.
Json failure(const std::string &reason, const std::string &message)
{
  return Json{{"status", "error"}, {"reason", reason}, {"message", localizedMessage(message, answerLanguageCode())}};
}

// The live, active staff of a pharmacy who can read a notice: not the shared terminals, not the sender.
std::vector<std::string> recipientsOf(Store &store, const std::string &organizationId, const std::string &sender)
{
  std::vector<std::string> ids;
  // DISTINCT keeps a person with two employee rows in one pharmacy from being counted twice. A
  // null is_terminal counts as no terminal, but a null is_active leaves the row out, as NULL = 1
  // is not true.
  for (const Json &r : store.query("SELECT DISTINCT user_id FROM employees WHERE organization_id = ? AND deleted_at IS NULL "
                                   "AND is_active = 1 AND COALESCE(is_terminal, 0) = 0 AND user_id IS NOT NULL AND "
                                   "user_id <> ? ORDER BY user_id",
                                   {organizationId, sender}))
    ids.push_back(text(r, "user_id"));
  return ids;
}

// Also the permission check of handleSend: a pharmacy not in this list, deleted ones included,
// cannot be addressed.
std::vector<Json> managedPharmacies(Store &store, const std::string &userId)
{
  return store.query("SELECT id, name FROM organizations WHERE manager_id = ? AND deleted_at IS NULL ORDER BY name", {userId});
}

void handleTargets(Server::State &state, const Request &req, Response &res)
{
  const auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  Json list = Json::array();
  for (const Json &o : managedPharmacies(*state.store, *userId)) {
    // Someone employed in two of the pharmacies is listed under both, so the counts may add up to
    // more than a send to both would reach.
    const auto ids = recipientsOf(*state.store, text(o, "id"), *userId);
    list.push_back(Json{{"id", text(o, "id")},
                        {"name", text(o, "name")},
                        {"recipients_count", static_cast<int>(ids.size())},
                        {"recipient_ids", ids}});
  }
  sendJson(res, 200, Json{{"status", "success"}, {"data", Json{{"organizations", list}}}});
}

void handleHistory(Server::State &state, const Request &req, Response &res)
{
  const auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  ensureStaffNoticeTables(*state.store);
  Json sends = Json::array();
  for (const Json &s : state.store->query("SELECT id, title, body, recipients_count, organization_names, sent_at FROM "
                                          "st_staff_notice_sends WHERE sender_id = ? ORDER BY sent_at DESC, id",
                                          {*userId})) {
    Json organizations = Json::array();
    // With exceptions off, unreadable text gives a discarded value that is not an array; the
    // notice is then listed without pharmacies instead of failing the whole history.
    const Json names = Json::parse(text(s, "organization_names"), nullptr, false);
    if (names.is_array())
      for (const Json &n : names)
        organizations.push_back(Json{{"name", n}});
    sends.push_back(Json{{"id", text(s, "id")},
                         {"title", text(s, "title")},
                         {"body", text(s, "body")},
                         {"recipients_count", s.value("recipients_count", 0)},
                         {"organizations", organizations},
                         {"sent_at", text(s, "sent_at")}});
  }
  sendJson(res, 200, Json{{"status", "success"}, {"data", Json{{"sends", sends}}}});
}

// Every refusal comes before the first write to the store, so a refused notice leaves neither
// notifications nor a history row.
void handleSend(Server::State &state, const Request &req, Response &res)
{
  const auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  const auto body = jsonBody(req, res);
  if (!body)
    return;
  {
    // The body is noted before validation, so refused requests are kept too. The lock ends with
    // this block and is not held during the store work.
    std::lock_guard lock(state.controlMutex);
    state.lastBodies["POST v1/staff-notifications"] = body->dump();
  }
  const std::string title = trimmed(text(*body, "title"));
  const std::string message = trimmed(text(*body, "body"));
  // A missing field becomes null, which the array check below turns into the 422 answer.
  const Json ids = body->contains("organization_ids") ? (*body)["organization_ids"] : Json();
  if (title.empty() || message.empty() || !ids.is_array() || ids.empty()) {
    sendJson(res, 422, failure("validation_failed", "The title, the text and at least one pharmacy are required."));
    return;
  }
  std::set<std::string> managed;
  std::map<std::string, std::string> names;
  for (const Json &o : managedPharmacies(*state.store, *userId)) {
    managed.insert(text(o, "id"));
    names[text(o, "id")] = text(o, "name");
  }
  std::vector<std::pair<std::string, std::string>> recipients; // user, pharmacy
  std::set<std::string> seen;
  Json organizationNames = Json::array();
  for (const Json &id : ids) {
    const std::string org = id.is_string() ? id.get<std::string>() : id.dump();
    // One pharmacy the caller does not manage refuses the whole request, not just its own part.
    if (!managed.count(org)) {
      sendJson(res, 403, failure("not_manager", "You do not manage one of the selected pharmacies."));
      return;
    }
    organizationNames.push_back(names[org]);
    // A person gets one notice, under the first listed pharmacy that has them: with u1 and u2 in A
    // and u2 and u3 in B, the list is u1/A, u2/A, u3/B.
    for (const std::string &user : recipientsOf(*state.store, org, *userId))
      if (seen.insert(user).second)
        recipients.push_back({user, org});
  }
  // Reached when, for example, the sender is the only active employee of the chosen pharmacies.
  if (recipients.empty()) {
    sendJson(res, 422, failure("no_recipients", "No staff member can receive this notice."));
    return;
  }
  const Json sender = state.store->queryOne("SELECT name FROM users WHERE id = ?", {*userId});
  const std::string senderName = sender.is_null() ? std::string() : text(sender, "name");
  // One timestamp for all the notifications and the history row of this send.
  const std::string now = isoUtc(nowSeconds());
  ensureStaffNoticeTables(*state.store);
  // The notifications and the summary are stored together or not at all, so the history cannot
  // show a send that reached nobody.
  state.store->transaction([&] {
    for (const auto &[user, org] : recipients) {
      Json envelope = Json::object();
      envelope["type"] = "staff_announcement";
      envelope["title"] = title;
      envelope["body"] = message;
      envelope["data"] = Json{{"sender_name", senderName}};
      const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
      state.backend->upsertRow("notifications", id, notificationRow(id, user, org, envelope, now));
    }
    // The count is that of distinct people, and the names are stored as JSON text, the form
    // handleHistory parses.
    state.store->exec("INSERT INTO st_staff_notice_sends(id, sender_id, title, body, recipients_count, organization_names, "
                      "sent_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), *userId, title, message,
                       static_cast<int>(recipients.size()), organizationNames.dump(), now});
  });
  // Called after the transaction, so that whoever it wakes finds the rows already stored.
  state.backend->notifyChanged();
  sendJson(res, 201, Json{{"status", "success"}, {"data", Json{{"recipients_count", static_cast<int>(recipients.size())}}}});
}

} // namespace

// The handlers run later on the listener's threads, so they capture a pointer to the state, which
// itself owns the server they are registered on.
void installStaffNoticeRoutes(Server::State &state)
{
  auto &s = state.rest;
  Server::State *st = &state;
  const std::string base = state.options.restPrefix + "/v1/staff-notifications";
  s.Get(base + "/organizations", [st](const Request &req, Response &res) { handleTargets(*st, req, res); });
  s.Get(base, [st](const Request &req, Response &res) { handleHistory(*st, req, res); });
  s.Post(base, [st](const Request &req, Response &res) { handleSend(*st, req, res); });
}

} // namespace standin

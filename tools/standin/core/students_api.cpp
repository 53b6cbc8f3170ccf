// Student mode on the pharmacy server: the preview of a pharmacy's join code, the registration of a
// student with a photograph of the card, the resubmission of the card, and the card files. The
// pharmacy's decisions arrive as uploads of `students` rows (checked in studentDecisionAllowed).
#include "server_state.h"

#include "bucket_rules.h"
#include "crypto.h"

#include <QUuid>

#include <filesystem>
#include <fstream>
#include <regex>

namespace standin {

Json notificationRow(const std::string &id, const std::string &userId, const Json &organizationId, const Json &envelope,
                     const std::string &createdAt);

namespace {

using httplib::Request;
using httplib::Response;

// 5,242,880 bytes; cardProblem compares with ">", so a picture of exactly this size still passes.
constexpr size_t kMaxCardBytes = 5 * 1024 * 1024;

// A missing key and a null both read as empty text, which the callers treat as "not set". Values
// that are not strings come back as their JSON text, so a stored 7 compares equal to "7".
std::string textOf(const Json &row, const char *key)
{
  const auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string trimText(const std::string &s)
{
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return {};
  // For " ab " b is 1 and the last kept character is at 2, so the length is 2 - 1 + 1 = 2. The
  // second search cannot fail, as text of blanks alone has already returned.
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Gives 36 characters, lowercase hex digits and hyphens without braces. The pattern in
// handleStorage accepts card names of just this form, so a change here has to be matched there.
std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The picture's kind by its first bytes: "jpg", "png", "webp", or empty for anything else.
std::string imageKind(const std::string &bytes)
{
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
      static_cast<unsigned char>(bytes[2]) == 0xFF)
    return "jpg";
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    return "png";
  // Bytes 4 to 7 of a RIFF file hold its length and differ from picture to picture, so only the
  // marks on either side of them are compared.
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
    return "webp";
  return {};
}

Json invalid(const std::string &field, const std::string &message)
{
  Json b = Json::object();
  b["message"] = "The given data was invalid.";
  // The inner pair becomes one object entry whose value is a list, as in {"email": ["The email has
  // already been taken."]}.
  b["errors"] = Json{{field, Json::array({message})}};
  return b;
}

// A part that was not sent reads the same as an empty one, so a single empty() test in the
// handlers covers both.
std::string fieldOf(const Request &req, const char *name)
{
  return req.has_file(name) ? req.get_file_value(name).content : std::string();
}

std::filesystem::path storageRoot(Server::State &state) { return std::filesystem::path(state.options.dataDir) / "storage"; }

// Keeps the card under a name of the server's own; the stored reference.
std::string storeCard(Server::State &state, const std::string &bytes, const std::string &kind)
{
  // The extension comes from the detected bytes and not from the name the client gave. The
  // reference is relative to storageRoot, and handleStorage resolves it against the same root.
  const std::string reference = "students/cards/" + newId() + "." + kind;
  const std::filesystem::path file = storageRoot(state) / reference;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return reference;
}

// The card part of a form, checked: a JPEG, PNG or WebP picture of at most 5 MB.
std::optional<Json> cardProblem(const Request &req, std::string &kind)
{
  // Fills kind for the caller, who may use it only when the result is empty: the early returns
  // leave it untouched, and an unknown picture sets it to empty text.
  if (!req.has_file("card_image") || req.get_file_value("card_image").content.empty())
    return invalid("card_image", "The card image field is required.");
  const std::string &bytes = req.get_file_value("card_image").content;
  if (bytes.size() > kMaxCardBytes)
    return invalid("card_image", "The card image must not be greater than 5 MB.");
  kind = imageKind(bytes);
  if (kind.empty())
    return invalid("card_image", "The card image must be a JPEG, PNG or WebP picture.");
  return std::nullopt;
}

// The pharmacy with this join code whose student access is on.
Json pharmacyOfCode(Store &store, const std::string &code)
{
  // Without this return, an empty code would match a pharmacy whose join_code is stored as empty
  // text. The null result is the same answer a code without a match gets.
  if (code.empty())
    return nullptr;
  return store.queryOne("SELECT id, name FROM organizations WHERE join_code = ? AND deleted_at IS NULL AND "
                        "COALESCE(students_enabled, 0) <> 0 LIMIT 1",
                        {code});
}

// The pharmacy's manager and its staff holding the "students" right.
std::vector<std::string> reviewersOf(Store &store, const std::string &org)
{
  // The manager comes first, then the staff in query order. An id is added once, so a manager who
  // also has an employee row gets one notification and not two.
  std::vector<std::string> ids;
  Json o = store.queryOne("SELECT manager_id FROM organizations WHERE id = ?", {org});
  if (!o.is_null() && !textOf(o, "manager_id").empty())
    ids.push_back(textOf(o, "manager_id"));
  for (const Json &e : store.query("SELECT user_id, type, permissions FROM employees WHERE organization_id = ? AND "
                                   "deleted_at IS NULL AND user_id IS NOT NULL",
                                   {org})) {
    // With exceptions turned off, empty or malformed permissions parse to a discarded value that
    // is not an array, which counts as holding no right. ["students"] grants it; {"students":
    // true} does not.
    const Json perms = Json::parse(textOf(e, "permissions"), nullptr, false);
    const bool holds = textOf(e, "type") == "manager" ||
                       (perms.is_array() && std::find(perms.begin(), perms.end(), Json("students")) != perms.end());
    if (holds && std::find(ids.begin(), ids.end(), textOf(e, "user_id")) == ids.end())
      ids.push_back(textOf(e, "user_id"));
  }
  return ids;
}

// Stores one notification for one user. The title and body arrive as objects with a text per
// language (ar, en, tr). It does not call notifyChanged itself; handleRegister and handleResubmit
// do so once, after their transaction, however many reviewers were notified.
void notify(Server::State &state, const std::string &user, const std::string &org, const std::string &type,
            const Json &title, const Json &body, const Json &data)
{
  Json envelope = Json::object();
  envelope["type"] = type;
  envelope["title"] = title;
  envelope["body"] = body;
  envelope["data"] = data;
  const std::string id = newId();
  state.backend->upsertRow("notifications", id, notificationRow(id, user, org, envelope, isoUtc(nowSeconds())));
}

// An unknown code, a deleted pharmacy and one with student access off all give the same 404. On
// success only the name leaves the server, although the query also reads the id.
void handleJoinCode(Server::State &state, const Request &req, Response &res)
{
  const Json o = pharmacyOfCode(*state.store, trimText(req.matches[1].str()));
  if (o.is_null()) {
    sendJson(res, 404, messageBody("Invalid join code."));
    return;
  }
  sendJson(res, 200, Json{{"data", Json{{"organization_name", o["name"]}}}});
}

// Checks the fields one by one and answers 422 for the first that fails. No file or row is written
// until the last check, the one for a taken email, has passed.
void handleRegister(Server::State &state, const Request &req, Response &res)
{
  if (!req.is_multipart_form_data()) {
    sendJson(res, 422, invalid("card_image", "The card image field is required."));
    return;
  }
  const std::string name = trimText(fieldOf(req, "name"));
  const std::string email = trimText(fieldOf(req, "email"));
  // The password is the one input taken without trimming, together with its confirmation: blanks
  // at either end are part of it and count towards the length.
  const std::string password = fieldOf(req, "password");
  const std::string confirmation = fieldOf(req, "password_confirmation");
  const std::string code = trimText(fieldOf(req, "join_code"));
  if (name.empty()) {
    sendJson(res, 422, invalid("name", "The name field is required."));
    return;
  }
  if (email.empty() || email.find('@') == std::string::npos) {
    sendJson(res, 422, invalid("email", "The email must be a valid email address."));
    return;
  }
  if (password.size() < 6) {
    sendJson(res, 422, invalid("password", "The password must be at least 6 characters."));
    return;
  }
  if (password != confirmation) {
    sendJson(res, 422, invalid("password", "The password confirmation does not match."));
    return;
  }
  const Json pharmacy = pharmacyOfCode(*state.store, code);
  if (pharmacy.is_null()) {
    sendJson(res, 422, invalid("join_code", "Invalid join code."));
    return;
  }
  std::string kind;
  if (auto problem = cardProblem(req, kind)) {
    sendJson(res, 422, *problem);
    return;
  }
  // An address is taken if it has an account or a users row that is not deleted. The users
  // comparison ignores ASCII case, so "Ann@x" collides with "ann@x" there, and a soft-deleted
  // users row does not block by itself.
  const bool taken = !state.store->queryOne("SELECT 1 AS x FROM st_accounts WHERE email = ?", {email}).is_null() ||
                     !state.store->queryOne("SELECT 1 AS x FROM users WHERE email = ? COLLATE NOCASE AND deleted_at IS NULL",
                                            {email})
                          .is_null();
  if (taken) {
    sendJson(res, 422, invalid("email", "The email has already been taken."));
    return;
  }
  const std::string org = textOf(pharmacy, "id");
  const std::string userId = newId();
  const std::string studentId = newId();
  const std::string now = isoUtc(nowSeconds());
  // The card is written before the row that refers to it, and the iterated password hash is
  // computed here too, because transaction() holds the store's lock for its whole body and slow
  // work inside would keep other threads waiting.
  const std::string card = storeCard(state, req.get_file_value("card_image").content, kind);
  const std::string hash = makePasswordHash(password, state.options.passwordIterations);
  // A throw anywhere in this body leads to ROLLBACK and passes on to the caller, so neither the
  // notifyChanged call nor the 201 below is reached.
  state.store->transaction([&] {
    Json user = Json::object();
    user["email"] = email;
    user["name"] = name;
    user["is_active"] = 1;
    user["status"] = "active";
    user["created_at"] = now;
    user["updated_at"] = now;
    state.backend->upsertRow("users", userId, user);
    // userId ties this login row to the users row written just above. The account starts with
    // email_verified 1 and must_change_password 0, and it receives the hash, not the password.
    state.store->exec("INSERT INTO st_accounts(user_id, email, password_hash, email_verified, must_change_password) "
                      "VALUES (?, ?, ?, 1, 0)",
                      {userId, email, hash});
    Json student = Json::object();
    student["user_id"] = userId;
    student["organization_id"] = org;
    student["status"] = "pending";
    student["card_image"] = card;
    // These three may be left out. A missing or blank value is stored as null, so "not given" has
    // one form in the table instead of two.
    for (const char *optional : {"university", "student_number", "phone_num"}) {
      const std::string value = trimText(fieldOf(req, optional));
      student[optional] = value.empty() ? Json() : Json(value);
    }
    student["created_at"] = now;
    student["updated_at"] = now;
    state.backend->upsertRow("students", studentId, student);
    // With no reviewers the loop does nothing and the request is still stored as pending.
    for (const std::string &reviewer : reviewersOf(*state.store, org))
      notify(state, reviewer, org, "student_registration_submitted",
             Json{{"ar", "طلب طالب جديد"}, {"en", "New student request"}, {"tr", "Yeni öğrenci talebi"}},
             Json{{"ar", name + " يطلب الانضمام كطالب."}, {"en", name + " asks to join as a student."},
                  {"tr", name + " öğrenci olarak katılmak istiyor."}},
             Json{{"student_id", studentId}});
  });
  // Comes after the transaction has returned, when the commit is already done; calling it inside
  // the body would announce changes that could still be rolled back.
  state.backend->notifyChanged();
  sendJson(res, 201, messageBody("Your request was sent to the pharmacy."));
}

void handleResubmit(Server::State &state, const Request &req, Response &res)
{
  const auto userId = authenticate(state, req, res);
  if (!userId)
    return;
  const std::string studentId = trimText(fieldOf(req, "student_id"));
  const Json row = studentId.empty() ? Json() : state.backend->row("students", studentId);
  // A missing row, another user's row and a deleted row share one answer, so the reply does not
  // tell the caller which of them applied. An empty student_id skips the lookup and ends here as
  // well.
  if (row.is_null() || textOf(row, "user_id") != *userId || !textOf(row, "deleted_at").empty()) {
    sendJson(res, 403, messageBody("This request is not yours."));
    return;
  }
  std::string kind;
  if (auto problem = cardProblem(req, kind)) {
    sendJson(res, 422, *problem);
    return;
  }
  // Each resubmission gets a new file name, so the reference changes with the picture and the
  // earlier file is not overwritten.
  const std::string card = storeCard(state, req.get_file_value("card_image").content, kind);
  const std::string org = textOf(row, "organization_id");
  state.store->transaction([&] {
    // The row returns to pending whatever its status was, and the null wipes the reason of an
    // earlier rejection, which would otherwise stay beside the new request.
    Json change = Json::object();
    change["card_image"] = card;
    change["status"] = "pending";
    change["rejection_reason"] = nullptr;
    change["updated_at"] = isoUtc(nowSeconds());
    state.backend->patchRow("students", studentId, change);
    for (const std::string &reviewer : reviewersOf(*state.store, org))
      notify(state, reviewer, org, "student_registration_submitted",
             Json{{"ar", "صورة بطاقة جديدة"}, {"en", "New student card photo"}, {"tr", "Yeni öğrenci kartı fotoğrafı"}},
             Json{{"ar", "أرسل طالب صورة بطاقة جديدة."}, {"en", "A student sent a new card photo."},
                  {"tr", "Bir öğrenci yeni bir kart fotoğrafı gönderdi."}},
             Json{{"student_id", studentId}});
  });
  state.backend->notifyChanged();
  sendJson(res, 200, messageBody("Your new card photo was sent to the pharmacy."));
}

void handleStorage(Server::State &state, const Request &req, Response &res)
{
  // regex_match must cover the whole reference, and the name part allows neither dots nor slashes,
  // so "students/cards/../x.png" gets a 404 before a path is built. The 36 characters and three
  // extensions mirror what storeCard produces.
  static const std::regex allowed(R"(students/cards/[0-9a-f-]{36}\.(jpg|png|webp))");
  // The match results point into this string, so it has to be a named variable that lives until
  // m[1] is read below.
  const std::string reference = req.matches[1].str();
  std::smatch m;
  if (!std::regex_match(reference, m, allowed)) {
    sendJson(res, 404, messageBody("Not found."));
    return;
  }
  std::ifstream in(storageRoot(state) / reference, std::ios::binary);
  if (!in) {
    sendJson(res, 404, messageBody("Not found."));
    return;
  }
  // The extra parentheses around the first argument keep this line from being parsed as a function
  // declaration.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string ext = m[1].str();
  res.status = 200;
  res.set_content(data, ext == "jpg" ? "image/jpeg" : ext == "png" ? "image/png" : "image/webp");
}

} // namespace

// Decides whether an uploaded change to a students row may be applied: it has to be a PATCH of an
// existing row in the given organization, touch only the decision fields, and come from one of
// that pharmacy's reviewers. The database is read only after the cheaper checks have passed.
bool studentDecisionAllowed(Server::State &state, const std::string &userId, const std::string &organizationId,
                            const std::string &verb, const Json &existing, const Json &data)
{
  if (verb != "PATCH" || existing.is_null() || !data.is_object() || textOf(existing, "organization_id") != organizationId)
    return false;
  // One key outside this list refuses the whole upload. {"status": "approved", "card_image": "x"}
  // fails even though its status alone would pass, so the card, the owner and the pharmacy of a
  // row cannot change this way.
  for (auto it = data.begin(); it != data.end(); ++it)
    if (it.key() != "id" && it.key() != "status" && it.key() != "rejection_reason" && it.key() != "updated_at")
      return false;
  // A patch without a status passes this test, for example one that only edits rejection_reason.
  // "pending" and null are refused, so a reviewer cannot put a request back to waiting.
  if (data.contains("status") && data["status"] != Json("approved") && data["status"] != Json("rejected"))
    return false;
  const std::vector<std::string> reviewers = reviewersOf(*state.store, organizationId);
  return std::find(reviewers.begin(), reviewers.end(), userId) != reviewers.end();
}

// Takes the status from the stored row, not from the upload, so it has to run after the decision
// has been saved; earlier, the old status would choose the notification.
void recordStudentDecision(Server::State &state, const std::string &userId, const std::string &studentId)
{
  const Json row = state.backend->row("students", studentId);
  if (row.is_null())
    return;
  // The stamp names the reviewer and the time on the server's clock. It is written for any status,
  // while a notification follows only for approved or rejected.
  Json stamp = Json::object();
  stamp["reviewed_by"] = userId;
  stamp["reviewed_at"] = isoUtc(nowSeconds());
  state.backend->patchRow("students", studentId, stamp);
  const std::string status = textOf(row, "status");
  const std::string org = textOf(row, "organization_id");
  const Json pharmacy = state.backend->row("organizations", org);
  const std::string name = pharmacy.is_null() ? std::string() : textOf(pharmacy, "name");
  // The approval text is built per language around the pharmacy's name. A rejection shows the
  // reviewer's own reason under all three languages, untranslated, and an unset reason gives an
  // empty body.
  if (status == "approved")
    notify(state, textOf(row, "user_id"), org, "student_approved",
           Json{{"ar", "تمت الموافقة على طلبك"}, {"en", "Your request was approved"}, {"tr", "Talebiniz onaylandı"}},
           Json{{"ar", "يمكنك الآن تصفّح دليل أصناف " + name + "."}, {"en", "You can now browse the catalog of " + name + "."},
                {"tr", name + " kataloğuna artık göz atabilirsiniz."}},
           Json{{"student_id", studentId}});
  else if (status == "rejected")
    notify(state, textOf(row, "user_id"), org, "student_rejected",
           Json{{"ar", "لم تتم الموافقة على طلبك"}, {"en", "Your request was not approved"}, {"tr", "Talebiniz onaylanmadı"}},
           Json{{"ar", textOf(row, "rejection_reason")}, {"en", textOf(row, "rejection_reason")},
                {"tr", textOf(row, "rejection_reason")}},
           Json{{"student_id", studentId}});
}

void installStudentRoutes(Server::State &state)
{
  auto &s = state.rest;
  // The handlers copy this pointer and use it on later requests, so the state has to outlive the
  // routes registered on it.
  Server::State *st = &state;
  const std::string base = state.options.restPrefix;
  // The group in the pattern is what handleJoinCode reads as matches[1]. It needs at least one
  // character, so a path that ends right after "join-code/" does not reach the handler.
  s.Get(base + R"(/auth/join-code/(.+))", [st](const Request &req, Response &res) { handleJoinCode(*st, req, res); });
  s.Post(base + "/auth/register/student", [st](const Request &req, Response &res) { handleRegister(*st, req, res); });
  s.Post(base + "/auth/student/resubmit-card", [st](const Request &req, Response &res) { handleResubmit(*st, req, res); });
  // The cards at the server's origin, and where the device's rule places them on a base with a version.
  s.Get(R"(/storage/(.+))", [st](const Request &req, Response &res) { handleStorage(*st, req, res); });
  // With a prefix of "/api/v1" this also serves "/api/v1//storage/students/cards/...", double
  // slash included. Without a prefix the cards have just the route above.
  if (!base.empty())
    s.Get(base + R"(//storage/(.+))", [st](const Request &req, Response &res) { handleStorage(*st, req, res); });
}

} // namespace standin

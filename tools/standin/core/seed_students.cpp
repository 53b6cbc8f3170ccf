// The demo of student mode: Kavelo Chain North takes students with the join code "NORTH24" and has
// an approved student, two pending requests and a rejected one; the demo pharmacy, whose student
// access stays off, has one approved student who sees the notice that access is off.
#include "server_state.h"

#include "crypto.h"

#include <filesystem>
#include <fstream>

namespace standin {

namespace {

// One row of the table below. The pointer fields name, university, number and reason may be null,
// which ends up as a JSON null in the row; key, email, status, card and createdAt are used
// unchecked and must be set.
struct DemoStudent {
  // Seeds the stable ids of the user, the student row and the card file, so it must be unique in
  // the table; changing it gives the student new ids.
  const char *key;
  const char *email;
  const char *name; // none: a user without a name
  // True puts the student in the chain's north branch, false in the demo pharmacy.
  bool north;
  const char *status;
  const char *university;
  const char *number;
  const char *reason;
  const char *card; // a picture of the seed's media folder
  const char *createdAt;
};

const DemoStudent kStudents[] = {
    {"approved", "student@demo.kavelo.test", "Lina Haddad", true, "approved", "Kavelo University of Pharmacy", "PH-2023-118",
     nullptr, "student-card-1.png", "2026-01-02T08:00:00.000Z"},
    {"pending-1", "omar.student@demo.kavelo.test", "Omar Saleh", true, "pending", "North Medical College", "NMC-4471",
     nullptr, "student-card-2.png", "2026-01-03T09:15:00.000Z"},
    {"pending-2", "no.name.student@demo.kavelo.test", nullptr, true, "pending", nullptr, nullptr, nullptr,
     "student-card-1.png", "2026-01-04T10:30:00.000Z"},
    {"rejected", "rejected.student@demo.kavelo.test", "Sara Kaya", true, "rejected", "Kavelo University of Pharmacy",
     nullptr, "The card photo is blurry.", "student-card-blurry.png", "2026-01-02T12:00:00.000Z"},
    {"off", "off.student@demo.kavelo.test", "Yusuf Demir", false, "approved", "Kavelo University of Pharmacy", "PH-2022-007",
     nullptr, "student-card-2.png", "2026-01-02T07:00:00.000Z"},
};

// The seed's card picture copied under the storage name the row refers to.
void placeCard(Server::State &state, const std::string &picture, const std::string &reference)
{
  // Without a source picture or a data directory nothing is copied, yet the caller still writes
  // the student row with its card reference.
  const std::string source = mediaFile(state.options.seedFile, picture);
  if (source.empty() || state.options.dataDir.empty())
    return;
  std::ifstream in(source, std::ios::binary);
  if (!in)
    return;
  const std::filesystem::path target = std::filesystem::path(state.options.dataDir) / "storage" / reference;
  // An output stream does not create missing directories, so the first card would fail to open
  // without this.
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out << in.rdbuf();
}

} // namespace

void addDemoStudents(Server::State &state, const Json &seed)
{
  const std::string north = stableUuid("organization:chain:north");
  const std::string demo = stableUuid("organization:demo");
  // Both organizations must already be seeded; if either is missing, no student is written and the
  // join code is not set.
  if (state.backend->row("organizations", north).is_null() || state.backend->row("organizations", demo).is_null())
    return;
  Json northChange = Json::object();
  northChange["students_enabled"] = 1;
  northChange["join_code"] = "NORTH24";
  state.backend->patchRow("organizations", north, northChange);

  // A seed without settings or demo_password gives an empty string here, which the length check
  // below turns into students without a login.
  const std::string password = seed.value("settings", Json::object()).value("demo_password", std::string());
  for (const DemoStudent &s : kStudents) {
    const std::string userId = stableUuid(std::string("user:student:") + s.key);
    const std::string studentId = stableUuid(std::string("student:") + s.key);
    Json user = Json::object();
    user["email"] = s.email;
    // The null test comes first because a string cannot be built from a null pointer; "pending-2"
    // takes this path.
    user["name"] = s.name ? Json(s.name) : Json();
    user["is_active"] = 1;
    user["status"] = "active";
    user["created_at"] = s.createdAt;
    user["updated_at"] = s.createdAt;
    state.backend->upsertRow("users", userId, user);
    // A password under 8 characters skips only the account; the user, card and student row are
    // still written.
    if (password.size() >= 8)
      state.store->exec("INSERT INTO st_accounts(user_id, email, password_hash, email_verified, must_change_password) "
                        "VALUES (?, ?, ?, 1, 0)",
                        {userId, s.email, makePasswordHash(password, state.options.passwordIterations)});
    // Named by the student's key rather than by the picture, so "approved" and "pending-2", which
    // share student-card-1.png, each get their own copy.
    const std::string reference = "students/cards/" + stableUuid(std::string("student-card:") + s.key) + ".png";
    placeCard(state, s.card, reference);
    const std::string org = s.north ? north : demo;
    Json row = Json::object();
    row["user_id"] = userId;
    row["organization_id"] = org;
    row["status"] = s.status;
    row["card_image"] = reference;
    row["university"] = s.university ? Json(s.university) : Json();
    row["student_number"] = s.number ? Json(s.number) : Json();
    row["phone_num"] = nullptr;
    row["rejection_reason"] = s.reason ? Json(s.reason) : Json();
    // Converted to a string so that the text is compared, not the pointers.
    const bool decided = std::string(s.status) != "pending";
    // Holds the organization's row, from which the reviewer's manager_id is read.
    const Json manager = state.backend->row("organizations", org);
    row["reviewed_by"] = decided && !manager.is_null() ? manager["manager_id"] : Json();
    // A decided request counts as reviewed at the moment it was created; a pending one keeps both
    // review fields null.
    row["reviewed_at"] = decided ? Json(s.createdAt) : Json();
    row["created_at"] = s.createdAt;
    row["updated_at"] = s.createdAt;
    row["deleted_at"] = nullptr;
    state.backend->upsertRow("students", studentId, row);
  }
}

} // namespace standin

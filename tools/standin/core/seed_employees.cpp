// The demo pharmacy's staff: about forty employees beside the manager and the cashier, each on a
// person account with an Arabic or English name, a nine-digit ID number and a birth date, one or
// two phones, a salary and a balance limit; three suspended by the manager; permission lists kept
// in the forms found in real data (the older "reports" key, "customers_edit", "hide_cost_prices");
// opening credits for ten of them and a week of shifts for twelve (split days, nights from 22:00
// to 06:00, leave, one employee with three periods on Monday). The demo chain gets three staff in
// North, two in South and one person in both.
#include "server_state.h"

#include "crypto.h"

#include <cstdio>
#include <string>
#include <vector>

namespace standin {

namespace {

// Builds the demo staff as rows in the JSON tables passed in; nothing here writes to a database.
// addDemoEmployees walks kStaff by index, and that index also selects the permission form, the
// suspension, the opening credit and the shift pattern. For each person a user row goes in first,
// then the employee row that refers to it, then any credit and shifts that refer to the employee.
// The chain staff go through the same helpers, with one user row per person and one employee row
// per branch. The dates are fixed texts, so none of them depends on the clock.
const char *kSeedTime = "2026-01-01T09:00:00";

// Holds bare pointers and owns no text, so fill it from string literals or from strings that
// outlive it. No pointer may be null: the name and birth date become std::string and phone2 is
// dereferenced.
struct Staff {
  const char *name;
  const char *birthDate;
  const char *phone1;
  const char *phone2; // "" when the employee has one phone
  double salary;
  double limit;
};

// The position in this table is part of each person's identity, since ids, e-mail addresses, ID
// numbers and permissions are computed from it. Add new people at the end: a row put in the middle
// would give everyone after it another person's ids, and could move a suspension or a shift plan
// to someone else.
const Staff kStaff[] = {
    {"أحمد سمير الخطيب", "1988-03-14", "0599100101", "", 3200, 500},
    {"Rania Haddad", "1992-07-02", "0599100102", "0569100102", 2800, 300},
    {"محمود عودة", "1985-11-23", "0599100103", "", 4100, 800},
    {"سارة إبراهيم", "1995-01-30", "0599100104", "0569100104", 2500, 200},
    {"Omar Nasser", "1990-05-17", "0599100105", "", 3000, 400},
    {"ديما يوسف", "1997-09-08", "0599100106", "", 2300, 150},
    {"خليل الزعبي", "1983-12-01", "0599100107", "0569100107", 4500, 1000},
    {"Lina Barakat", "1994-04-19", "0599100108", "", 2700, 250},
    {"يزن منصور", "1999-02-11", "0599100109", "", 2100, 100},
    {"هالة قاسم", "1987-06-25", "0599100110", "0569100110", 3600, 600},
    {"Adam Saleh", "1991-10-05", "0599100111", "", 2900, 350},
    {"رزان الشريف", "1996-08-14", "0599100112", "", 2400, 200},
    {"باسل حمدي", "1984-03-03", "0599100113", "0569100113", 4200, 900},
    {"Maya Khoury", "1993-12-27", "0599100114", "", 2600, 250},
    {"إسلام ربيع", "1998-05-09", "0599100115", "", 2200, 100},
    {"عائشة محمد", "1989-01-16", "0599100116", "0569100116", 3300, 500},
    {"Tariq Aziz", "1986-07-21", "0599100117", "", 3900, 700},
    {"نادين جابر", "1995-11-12", "0599100118", "", 2500, 200},
    {"مهند العمري", "1990-09-29", "0599100119", "0569100119", 3100, 450},
    {"Nour Hamdan", "1997-03-07", "0599100120", "", 2300, 150},
    {"فراس عيسى", "1982-04-04", "0599100121", "", 4700, 1200},
    {"ريم الأحمد", "1994-06-18", "0599100122", "0569100122", 2700, 300},
    {"Karim Fares", "1992-02-24", "0599100123", "", 2800, 300},
    {"ولاء حسين", "1999-10-30", "0599100124", "", 2000, 100},
    {"أنور سلامة", "1981-08-08", "0599100125", "0569100125", 5000, 1500},
    {"Dana Sabbagh", "1996-12-13", "0599100126", "", 2400, 200},
    {"عمرو الفقيه", "1988-05-26", "0599100127", "", 3400, 550},
    {"إيناس طه", "1993-07-15", "0599100128", "0569100128", 2900, 350},
    {"Hadi Mansour", "1991-01-09", "0599100129", "", 3000, 400},
    {"سلوى عبد الله", "1985-09-19", "0599100130", "", 3800, 650},
    {"جود النابلسي", "2000-04-22", "0599100131", "0569100131", 1900, 100},
    {"Yara Odeh", "1998-11-03", "0599100132", "", 2200, 150},
    {"مراد الحلبي", "1987-02-28", "0599100133", "", 3500, 600},
    {"آلاء شحادة", "1994-08-06", "0599100134", "0569100134", 2600, 250},
    {"Samer Issa", "1989-06-11", "0599100135", "", 3200, 500},
    {"ضحى مصطفى", "1997-05-01", "0599100136", "", 2300, 150},
    {"إياد قنديل", "1983-10-17", "0599100137", "0569100137", 4400, 950},
    {"Leen Awad", "1995-03-25", "0599100138", "", 2500, 200},
    {"غدير البزور", "1992-12-09", "0599100139", "", 2800, 300},
    {"Fadi Tannous", "1986-04-13", "0599100140", "0569100140", 3700, 650},
};
// Taken from the table itself, 40 entries now, so the loop picks up an added row without a second
// edit.
constexpr int kStaffCount = int(sizeof kStaff / sizeof kStaff[0]);

// The stored permission lists, in the forms found in the field.
Json permissionsOf(int i)
{
  // The eight forms repeat down the table, so employee 10 gets case 2. The lists are dumped, which
  // makes the value a JSON string holding JSON text, not a JSON array.
  switch (i % 8) {
  case 0: return Json::array({"pos", "payment"}).dump();
  case 1: return Json::array({"reports"}).dump();
  case 2: return Json::array({"pos", "payment", "customers", "customers_edit"}).dump();
  case 3: return Json::array({"pos", "items", "hide_cost_prices"}).dump();
  case 4: return Json::array({"pos", "payment", "customers", "items", "reports_sales"}).dump();
  case 5: return nullptr; // never edited
  // The text "[]", an empty list that was stored, as distinct from the null of the case above.
  case 6: return Json::array().dump();
  default: return Json::array({"pos"}).dump();
  }
}

// For "off" and "leave" both times are empty strings, not null, and they are copied to the row
// that way.
struct Shift {
  const char *day, *type, *start, *end;
};

// One week for the employee of the given index among the twelve on the schedule.
std::vector<Shift> weekOf(int i)
{
  // The tests below use positions in this list: 2 is Monday, 3 is Tuesday and 6 is Friday.
  // Reordering the names would move the special days.
  static const char *const kDays[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
  std::vector<Shift> week;
  for (int d = 0; d < 7; ++d) {
    const char *day = kDays[d];
    // Tested first, so Friday is free for all twelve, whatever their pattern.
    if (d == 6) {
      week.push_back({day, "off", "", ""});
      continue;
    }
    // Must come before the switch, where index 0 would get the plain 08:00 to 16:00 day. With it,
    // that employee's week has nine rows: five single days, three periods and Friday.
    if (i == 0 && d == 2) { // three periods on Monday
      week.push_back({day, "morning", "07:00", "10:00"});
      week.push_back({day, "morning", "11:00", "14:00"});
      week.push_back({day, "evening", "17:00", "21:00"});
      continue;
    }
    // Applies to employees 1, 5 and 9. The single leave row replaces both halves of their split
    // Tuesday, so their week has 5 × 2 + 1 + 1 = 12 rows.
    if (i % 4 == 1 && d == 3) {
      week.push_back({day, "leave", "", ""});
      continue;
    }
    switch (i % 4) {
    case 0: week.push_back({day, "morning", "08:00", "16:00"}); break;
    case 1: // split days
      week.push_back({day, "morning", "08:00", "12:00"});
      week.push_back({day, "evening", "16:00", "20:30"});
      break;
    case 2: week.push_back({day, "evening", "14:00", "22:00"}); break;
    // The end is earlier than the start because the shift runs past midnight. It stays one row,
    // under the day on which it begins.
    default: week.push_back({day, "night", "22:00", "06:00"}); break;
    }
  }
  return week;
}

// Makes the user row only. Its active flag is fixed at 1, so a suspension shows in the employee
// row and not here.
Json person(const std::string &id, const std::string &name, const std::string &email, long long idNumber,
            const std::string &dob)
{
  Json u = Json::object();
  u["id"] = id;
  u["email"] = email;
  u["is_active"] = 1;
  u["status"] = "active";
  u["id_number"] = idNumber;
  u["name"] = name;
  u["dob"] = dob;
  u["language"] = "ar";
  u["email_verified_at"] = kSeedTime;
  u["created_at"] = kSeedTime;
  u["updated_at"] = kSeedTime;
  return u;
}

// The person must already have a user id, because this row is the link between user and
// organization. Several rows may share one user, as the relief pharmacist of the chain does.
Json employeeRow(const std::string &id, const std::string &org, const std::string &userId, const Staff &s, Json permissions)
{
  Json e = Json::object();
  e["id"] = id;
  e["organization_id"] = org;
  e["user_id"] = userId;
  e["type"] = "employee";
  e["phone_num_1"] = s.phone1;
  // An empty second phone becomes null, so a reader of the row can tell "none" by null alone.
  e["phone_num_2"] = *s.phone2 ? Json(s.phone2) : Json(nullptr);
  e["salary_amount"] = s.salary;
  e["max_balance_limit"] = s.limit;
  e["is_active"] = 1;
  e["last_payment_amount"] = 0.0;
  e["permissions"] = std::move(permissions);
  e["is_terminal"] = 0;
  e["created_at"] = kSeedTime;
  e["updated_at"] = kSeedTime;
  return e;
}

// Looking up a missing table creates it as null, which is then turned into an array before the
// push. The caller therefore needs no tables prepared.
void append(Json &tables, const char *table, Json row)
{
  if (!tables[table].is_array())
    tables[table] = Json::array();
  tables[table].push_back(std::move(row));
}

} // namespace

// Appends without looking for existing rows, so call it once for a set of tables; a second call
// would add the same people again.
void addDemoEmployees(Json &tables, const std::string &org, const std::string &manager)
{
  for (int i = 0; i < kStaffCount; ++i) {
    const Staff &s = kStaff[i];
    const std::string userId = stableUuid("user:staff:" + std::to_string(i));
    const std::string employeeId = stableUuid("employee:staff:" + std::to_string(i));
    // The step of 7919 spreads the ID numbers while keeping nine digits: index 0 gives 400000001
    // and index 39 gives 400308842.
    append(tables, "users",
           person(userId, s.name, "staff" + std::to_string(i + 1) + "@demo.kavelo.test", 400000001LL + i * 7919, s.birthDate));
    Json e = employeeRow(employeeId, org, userId, s, permissionsOf(i));
    // These are positions in kStaff counted from 0. None is divisible by 4, so no suspended
    // employee has an opening credit, but number 5 still gets a week of shifts.
    if (i == 5 || i == 17 || i == 33) { // suspended by the manager
      e["is_active"] = 0;
      e["suspended_at"] = "2026-01-10T10:00:00.000";
      e["suspended_by"] = manager;
    }
    append(tables, "employees", std::move(e));
    if (i % 4 == 0) { // opening credits for ten of them
      Json t = Json::object();
      t["id"] = stableUuid("employee_transaction:staff:opening:" + std::to_string(i));
      t["organization_id"] = org;
      t["employee_id"] = employeeId;
      // Grows by 50 from one credit to the next: index 0 gives 100, index 4 gives 150 and index 36
      // gives 550. The amount is stored as text.
      t["amount"] = std::to_string(100 + 50 * (i / 4));
      t["discount"] = "0";
      t["transaction_type"] = "credit";
      t["description"] = "رصيد افتتاحي";
      t["created_at"] = kSeedTime;
      t["updated_at"] = kSeedTime;
      append(tables, "employee_transactions", std::move(t));
    }
    if (i < 12) {
      // Numbers the periods across the whole week, not within a day, so two periods on one day
      // still get different ids.
      int n = 0;
      for (const Shift &sh : weekOf(i)) {
        Json row = Json::object();
        row["id"] = stableUuid("employee_shift:staff:" + std::to_string(i) + ":" + std::to_string(n++));
        row["organization_id"] = org;
        row["employee_id"] = employeeId;
        row["type"] = sh.type;
        row["start_time"] = sh.start;
        row["end_time"] = sh.end;
        row["day"] = sh.day;
        row["created_at"] = kSeedTime;
        row["updated_at"] = kSeedTime;
        append(tables, "employee_shifts", std::move(row));
      }
    }
  }

  // The demo chain: three staff in North, two in South and one person employed in both.
  struct ChainStaff {
    const char *key, *name;
    std::vector<const char *> branches;
  };
  const std::vector<ChainStaff> chain{{"north:1", "Chain North Pharmacist", {"north"}},
                                      {"north:2", "صيدلي فرع الشمال", {"north"}},
                                      {"north:3", "Chain North Cashier", {"north"}},
                                      {"south:1", "Chain South Pharmacist", {"south"}},
                                      {"south:2", "محاسب فرع الجنوب", {"south"}},
                                      {"both:1", "Chain Relief Pharmacist", {"north", "south"}}};
  // Counts people, not employee rows. It feeds the e-mail address, the ID number and the phone.
  int n = 0;
  for (const ChainStaff &c : chain) {
    const std::string userId = stableUuid(std::string("user:chain:staff:") + c.key);
    append(tables, "users", person(userId, c.name, std::string("chain.staff.") + std::to_string(n + 1) + "@demo.kavelo.test",
                                   500000001LL + n * 104729, "1990-01-01"));
    const Staff s{c.name, "1990-01-01", "0598200100", "", 3000, 300};
    for (const char *branch : c.branches) {
      const std::string branchOrg = stableUuid(std::string("organization:chain:") + branch);
      // The branch is part of the id, so the person employed in both branches gets two employee
      // rows with different ids under one user.
      Json e = employeeRow(stableUuid("employee:" + userId + ":" + branchOrg), branchOrg, userId, s,
                           Json::array({"pos", "payment", "items"}).dump());
      // Replaces the phone from the shared Staff value. Starting at 10 keeps the ending at two
      // digits: the first person gets 0598200110 and the sixth 0598200115, the same in both
      // branches.
      e["phone_num_1"] = "05982001" + std::to_string(10 + n);
      append(tables, "employees", std::move(e));
    }
    ++n;
  }
}

} // namespace standin

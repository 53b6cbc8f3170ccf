// The demo pharmacy's customers: sixty people (the first five keep their earlier rows) with Arabic
// and English names, every customer type, nicknames, one or two phones, credit limits and allergies
// from a list of twelve, added by the manager or by the cashier, a few on pending accounts; each
// with an opening balance or none and some months of sales on account and payments, so that the
// list shows debtors, creditors and settled accounts. The customer payments of the money history
// get their credit rows in the customer ledger too.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace standin {

namespace {

const char *kSeedTime = "2026-01-01T09:00:00";

std::string at(int year, int month, int day, int hour)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:00.000", year, month, day, hour, (day * 7) % 60);
  return buf;
}

std::string amountText(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

struct Person {
  const char *name;
  const char *nickname;
};

// Names 6 to 60; the first five are the seed's "Customer 1" … "Customer 5".
const Person kPeople[] = {
    {"محمد أحمد العلي", "أبو أحمد"},      {"Sarah Johnson", "Sarah"},         {"فاطمة حسن", "أم علي"},
    {"إبراهيم خليل", "أبو خليل"},          {"John Smith", "Johnny"},           {"آمنة يوسف", "آمنة"},
    {"شركة النور للتجارة", "النور"},       {"Global Insurance Co.", "Global"}, {"مؤسسة الأمل الخيرية", "الأمل"},
    {"أحمد محمود", "حمودة"},               {"Emily Davis", "Emily"},           {"خالد عبد الله", "أبو عبد الله"},
    {"ليلى مراد", "ليلى"},                 {"Michael Brown", "Mike"},          {"يوسف إسماعيل", "أبو يوسف"},
    {"مريم سعيد", "مريم"},                 {"David Wilson", "Dave"},           {"عمر فاروق", "أبو الفاروق"},
    {"هدى ناصر", "أم ناصر"},               {"شركة التأمين الوطنية", "الوطنية"}, {"Anna Miller", "Anna"},
    {"سامي قاسم", "سامي"},                 {"نور الهدى", "نور"},               {"Robert Taylor", "Rob"},
    {"إيمان عادل", "إيمان"},               {"مصطفى كمال", "أبو كمال"},         {"Linda Anderson", "Linda"},
    {"رنا جميل", "رنا"},                   {"طارق زياد", "طارق"},              {"Mediplus Company", "Mediplus"},
    {"أسماء بكر", "أم بكر"},               {"James Thomas", "Jim"},            {"حسين علي", "أبو حسين"},
    {"سلمى رشيد", "سلمى"},                 {"وليد منصور", "وليد"},             {"Jessica White", "Jess"},
    {"جمعية الرحمة", "الرحمة"},            {"ياسمين فؤاد", "ياسمين"},          {"Daniel Harris", "Dan"},
    {"عبد الرحمن سالم", "أبو سالم"},       {"أمل توفيق", "أمل"},               {"Karen Martin", "Karen"},
    {"بلال حمدان", "بلال"},                {"إسراء نبيل", "إسراء"},            {"Thomas Clark", "Tom"},
    {"زينب عيسى", "أم عيسى"},              {"شركة الشفاء للتأمين", "الشفاء"},  {"Laura Lewis", "Laura"},
    {"أنس مالك", "أنس"},                   {"هبة الله", "هبة"},                {"Chris Walker", "Chris"},
    {"رامي سليمان", "رامي"},               {"دعاء حسام", "دعاء"},              {"Nancy Hall", "Nancy"},
    {"قاسم الأحمد", "أبو قاسم"},
};

const char *const kAllergies[] = {"Penicillin", "Sulfa drugs", "Aspirin", "Ibuprofen", "Latex", "Codeine",
                                  "Cephalosporins", "Iodine", "Peanuts", "Lactose", "Gluten", "Eggs"};

const char *const kTypes[] = {"personal", "company", "insurance_company", "organization"};

} // namespace

void addDemoCustomers(Json &tables, const std::string &org, const std::string &manager, const std::string &cashier)
{
  // The allergy list grows to twelve; the first three keep their ids.
  Json allergies = Json::array();
  for (const char *name : kAllergies) {
    Json a = Json::object();
    a["id"] = stableUuid(std::string("allergy:") + name);
    a["name"] = name;
    a["created_at"] = kSeedTime;
    a["updated_at"] = kSeedTime;
    allergies.push_back(a);
  }
  tables["allergies"] = allergies;

  // Both lists exist before either is held: adding a table would move the others.
  for (const char *name : {"users", "customers"})
    if (!tables.contains(name))
      tables[name] = Json::array();
  Json &users = tables["users"];
  Json &customers = tables["customers"];
  Json ledger = tables.value("customer_transactions", Json::array());
  const std::string managerEmployee = stableUuid("employee:" + manager);
  const std::string cashierEmployee = stableUuid("employee:" + cashier);

  // The five earlier customers: added by the manager, with a limit of their own and an allergy.
  int index = 0;
  for (auto &c : customers) {
    if (c.value("organization_id", std::string()) != org || !c.contains("phone_num_1"))
      continue;
    c["created_by"] = manager;
    c["nickname"] = "C" + std::to_string(index + 1);
    c["max_balance_limit"] = 500.0 + 250.0 * index;
    c["allergy_ids"] = stableUuid(std::string("allergy:") + kAllergies[index % 12]);
    ++index;
  }
  for (int i = 0; i < int(sizeof kPeople / sizeof kPeople[0]); ++i) {
    const int n = i + 5;
    const std::string userId = stableUuid("user:customer:" + std::to_string(n));
    const bool pending = n % 13 == 0;
    Json u = Json::object();
    u["id"] = userId;
    u["email"] = "customer" + std::to_string(n + 1) + "@demo.kavelo.test";
    u["is_active"] = 1;
    u["status"] = pending ? "pending" : "active";
    u["id_number"] = 400000000 + n * 7919;
    u["name"] = kPeople[i].name;
    u["language"] = "ar";
    if (n % 3 == 0)
      u["dob"] = at(1960 + n % 40, 1 + n % 12, 1 + n % 28, 0).substr(0, 10);
    if (n % 4 == 0)
      u["address"] = n % 8 == 0 ? "Ramallah, Al-Irsal St." : "نابلس، شارع فيصل";
    if (!pending)
      u["email_verified_at"] = kSeedTime;
    u["created_at"] = kSeedTime;
    u["updated_at"] = kSeedTime;
    users.push_back(u);

    Json c = Json::object();
    c["id"] = stableUuid("customer:" + std::to_string(n));
    c["user_id"] = userId;
    c["organization_id"] = org;
    c["type"] = kTypes[n % 4 == 1 ? 1 : n % 7 == 2 ? 2 : n % 9 == 3 ? 3 : 0];
    c["phone_num_1"] = "+9705990" + std::to_string(10000 + n * 37);
    if (n % 3 == 1)
      c["phone_num_2"] = "+9705680" + std::to_string(20000 + n * 53);
    c["max_balance_limit"] = double((n % 5) * 500);
    c["is_active"] = 1;
    c["nickname"] = kPeople[i].nickname;
    if (n % 4 == 2)
      c["allergy_ids"] = stableUuid(std::string("allergy:") + kAllergies[n % 12]) + "," +
                         stableUuid(std::string("allergy:") + kAllergies[(n + 5) % 12]);
    else if (n % 6 == 3)
      c["allergy_ids"] = stableUuid(std::string("allergy:") + kAllergies[n % 12]);
    else if (n % 10 == 7)
      c["other_allergy_names"] = "حساسية من الغبار";
    c["created_by"] = n % 3 == 0 ? cashier : manager;
    const std::string created = at(2025, 9 + n % 3, 1 + n % 27, 10);
    c["created_at"] = created;
    c["updated_at"] = created;
    customers.push_back(c);
  }

  // Opening balances and four months of movements: a sale on account every few weeks and payments;
  // a third end owing, a few in credit, the rest settled.
  std::map<std::string, std::pair<std::string, double>> lastPayment;
  std::map<std::string, std::string> lastMovement;
  int t = 0;
  auto row = [&](const std::string &customerId, const char *type, double amount, double discount, const std::string &when,
                 const std::string &description, const std::string &employee) {
    Json r = Json::object();
    r["id"] = stableUuid("customer_transaction:demo:" + std::to_string(t++));
    r["organization_id"] = org;
    r["employee_id"] = employee;
    r["customer_id"] = customerId;
    r["amount"] = amountText(amount);
    r["discount"] = amountText(discount);
    r["transaction_type"] = type;
    r["description"] = description;
    r["is_visa"] = 0;
    r["created_at"] = when;
    r["updated_at"] = when;
    ledger.push_back(r);
    if (lastMovement[customerId] < when)
      lastMovement[customerId] = when;
    if (std::string(type) == "credit" && lastPayment[customerId].first < when)
      lastPayment[customerId] = {when, amount};
  };
  const int total = 5 + int(sizeof kPeople / sizeof kPeople[0]);
  for (int n = 0; n < total; ++n) {
    const std::string id = stableUuid("customer:" + std::to_string(n));
    const std::string employee = n % 3 == 0 ? cashierEmployee : managerEmployee;
    if (n % 5 == 1)
      row(id, "debit", 100.0 + 50.0 * (n % 7), 0, at(2025, 9, 1 + n % 27, 9), "رصيد افتتاحي", managerEmployee);
    if (n % 11 == 10)
      continue; // a few never bought on account
    double owed = n % 5 == 1 ? 100.0 + 50.0 * (n % 7) : 0;
    for (int k = 0; k < 4; ++k) {
      const double sale = 35.0 + double((n * 13 + k * 29) % 160) + (k == 1 ? 0.5 : 0);
      const int month = 9 + k;
      const std::string when = month <= 12 ? at(2025, month, 3 + (n + k * 5) % 24, 11) : at(2026, month - 12, 3 + n % 24, 11);
      row(id, "debit", sale, k == 2 ? 2.0 : 0, when, openingDetail("فاتورة بيع"), employee);
      owed += sale - (k == 2 ? 2.0 : 0);
    }
    // Debtors pay part, settled customers pay all, creditors pay more than they owe.
    double paid = n % 3 == 0 ? owed : n % 3 == 1 ? owed * 0.4 : owed + 20.0 + n;
    if (n % 7 == 4)
      paid = owed; // more settled accounts
    const double first = double(int(paid / 2));
    row(id, "credit", first, 0, at(2025, 11, 5 + n % 20, 16), openingDetail("دفع cash - "), employee);
    row(id, "credit", paid - first, 0, at(2025, 12, 5 + n % 20, 16), openingDetail("دفع cash - "), employee);
  }
  // The money history's customer collections, as credit rows of the ledger.
  for (const auto &p : tables.value("payments", Json::array())) {
    if (!p.contains("customer_id") || !p["customer_id"].is_string())
      continue;
    const std::string method = p.value("payment_type", std::string("cash"));
    // Each collection is matched by an invoice of the same amount from before the program, carried into
    // the customer's opening position that morning, so balances stay as above.
    const std::string when = p.value("created_at", std::string(kSeedTime));
    const double amount = p.value("amount", 0.0);
    if (p.value("direction", std::string()) == "return") {
      // A refund of a payment gives the money back: the customer owes it again.
      row(p["customer_id"].get<std::string>(), "debit", amount, 0, when,
          "مردود دفع - " + p.value("notes", std::string()), managerEmployee);
      continue;
    }
    row(p["customer_id"].get<std::string>(), "debit", amount, 0, when.substr(0, 11) + "08:00:00.000", openingDetail("فاتورة بيع"),
        managerEmployee);
    // A payment without a bond number (NULL) is written with an empty one.
    const std::string bond = p.contains("bond_number") && p["bond_number"].is_string() ? p["bond_number"].get<std::string>() : "";
    row(p["customer_id"].get<std::string>(), "credit", amount, 0, when, "دفع " + method + " - " + bond, managerEmployee);
  }
  tables["customer_transactions"] = ledger;
  for (auto &c : tables["customers"]) {
    const std::string id = c.value("id", std::string());
    if (lastMovement.count(id))
      c["last_transaction_at"] = lastMovement[id];
    if (lastPayment.count(id)) {
      c["last_payment_at"] = lastPayment[id].first;
      c["last_payment_amount"] = lastPayment[id].second;
    }
  }
}

} // namespace standin

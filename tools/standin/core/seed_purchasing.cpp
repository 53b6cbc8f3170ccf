// The demo pharmacy's purchasing side, generated from a small seed section:
// {"purchasing_demo": {"organization_id", "storage_id", "cashier_employee_id", "manager_employee_id"}}.
// Nine more suppliers with their users, opening credits and payments, pending order requests written
// as the order request screens write them (header with its ledger credit, lines with their "in"
// movements), one cancelled request, and shortage entries by hand and automatic ones.
#include "server_state.h"

#include "catalogue_generator.h"
#include <cmath>
#include "crypto.h"
#include "seed_ledger.h"

#include <cstdio>
#include <string>
#include <vector>

namespace standin {

namespace {

// Turns a day count into a date using months of 28 days, so no month gets a day it lacks: day 27
// is the 28th of month 1 and day 28 is the 1st of month 2. The count must stay below 336, or the
// month passes 12. The largest used here is 79.
std::string at(int day, int hour)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "2026-%02d-%02dT%02d:15:00.000", 1 + day / 28, 1 + day % 28, hour);
  return buf;
}

// Works on a copy, so the payment and header rows can still be read for their ids after they have
// been stored.
Json stamped(Json row, const std::string &time)
{
  row["created_at"] = time;
  row["updated_at"] = time;
  return row;
}

std::string productId(int i) { return catalogueProductId(i); }
std::string orgProductId(const std::string &org, int i) { return catalogueOrganizationProductId(org, i); }

// Rounds to two decimals and drops trailing zeros: 4.50 becomes "4.5", 12000.00 becomes "12000"
// and 0 becomes "0". The point stops the first loop, so zeros of the whole part survive and the
// text never runs empty.
std::string decimal(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.')
    s.pop_back();
  return s;
}

// An empty phone2 means there is no second number, and an opening of 0 means no opening credit is
// written. A limit of 0 is stored as it is.
struct SupplierSeed {
  const char *name, *email, *phone1, *phone2, *type, *field, *tax;
  double limit, opening;
};

} // namespace

// Suppliers come first because payments and order requests pick theirs from supplierIds by
// position. Fields missing from the section read as empty text and the tables are still filled.
// Dates come from fixed day counts, not from the clock, so each run gives the same ones.
Json purchasingDemoTables(const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  const std::string storage = section.value("storage_id", std::string());
  const std::string cashier = section.value("cashier_employee_id", std::string());
  const std::string manager = section.value("manager_employee_id", std::string());
  Json t = Json::object();
  for (const char *name : {"users", "suppliers", "supplier_transactions", "order_requests", "order_request_items",
                           "organization_product_transactions", "shortage_items"})
    t[name] = Json::array();

  // Position matters: it sets the ids, the dates and which payments and requests a supplier gets,
  // and the last entry is the one that is overpaid. Inserting or reordering rows changes all of
  // that.
  static const std::vector<SupplierSeed> seeds{
      {"شركة الأمل للأدوية", "amal@suppliers.demo.kavelo.test", "0599100201", "", "company", "medicines", "300100201", 50000, 12000},
      {"مستودع النور الطبي", "nour@suppliers.demo.kavelo.test", "0599100202", "0569100202", "warehouse", "medicines", "300100202", 0, 8000},
      {"Gulf Medical Supplies", "orders@gulfmed.demo.kavelo.test", "0599100203", "", "company", "medical devices", "300100203", 20000, 5000},
      {"مؤسسة الشفاء التجارية", "shifa@suppliers.demo.kavelo.test", "0599100204", "", "establishment", "cosmetics", "300100204", 0, 3000},
      {"Levant Pharma Trading", "sales@levantpharma.demo.kavelo.test", "0599100205", "0569100205", "company", "medicines", "300100205", 75000, 0},
      {"شركة الرعاية الصحية", "care@suppliers.demo.kavelo.test", "0599100206", "", "company", "baby care", "300100206", 0, 2500},
      {"BioLine Distribution", "hello@bioline.demo.kavelo.test", "0599100207", "", "distributor", "supplements", "300100207", 10000, 1500},
      {"مستودع القدس للأدوية", "quds@suppliers.demo.kavelo.test", "0599100208", "", "warehouse", "medicines", "300100208", 0, 900},
      {"Nablus Surgical Co.", "info@nablussurgical.demo.kavelo.test", "0599100209", "0569100209", "company", "surgical supplies", "300100209", 15000, 400},
  };
  std::vector<std::string> supplierIds;
  for (size_t i = 0; i < seeds.size(); ++i) {
    const SupplierSeed &s = seeds[i];
    // Keys start at 3, so the ids run from supplier:3 to supplier:11.
    const std::string key = std::to_string(i + 3);
    const std::string userId = stableUuid("user:supplier:" + key);
    const std::string supplierId = stableUuid("supplier:" + key);
    supplierIds.push_back(supplierId);
    const std::string time = at(int(i), 9);
    Json u = Json::object();
    u["id"] = userId;
    u["email"] = s.email;
    u["is_active"] = 1;
    u["status"] = "active";
    // The LL suffix keeps the sum in 64 bits, as the value does not fit a signed 32-bit integer.
    // The first supplier gets 3000000004.
    u["id_number"] = 3000000001LL + long(i) + 3;
    u["name"] = s.name;
    u["language"] = "ar";
    t["users"].push_back(stamped(u, time));
    Json r = Json::object();
    r["id"] = supplierId;
    r["user_id"] = userId;
    r["organization_id"] = org;
    r["commercial_type"] = s.type;
    r["supply_field"] = s.field;
    r["tax_number"] = s.tax;
    r["max_balance_limit"] = s.limit;
    r["is_active"] = 1;
    r["phone_num_1"] = s.phone1;
    // Without a second number the key is left out altogether rather than stored as empty text.
    if (*s.phone2)
      r["phone_num_2"] = s.phone2;
    t["suppliers"].push_back(stamped(r, time));
    // The credit is what the pharmacy already owed the supplier. The fifth supplier opens at 0 and
    // so has no such row.
    if (s.opening > 0) {
      Json o = Json::object();
      o["id"] = stableUuid("supplier_transaction:opening:" + key);
      o["organization_id"] = org;
      o["employee_id"] = manager;
      o["supplier_id"] = supplierId;
      o["amount"] = decimal(s.opening);
      o["discount"] = "0";
      o["transaction_type"] = "credit";
      o["description"] = i % 2 ? "Opening credit" : "رصيد افتتاحي";
      o["is_visa"] = 0;
      t["supplier_transactions"].push_back(stamped(o, time));
    }
  }
  // Six drug warehouses registered as licensed suppliers: one inactive, one already a supplier here.
  struct LicensedSeed {
    const char *name, *email, *address;
    int active;
    bool linked;
  };
  // The active flag sets both is_active and the status text. A linked entry also gets a supplier
  // row of this pharmacy that points to its user; the others exist just as users.
  static const std::vector<LicensedSeed> licensed{
      {"مستودع الرازي للأدوية", "razi@licensed.demo.kavelo.test", "رام الله، شارع الإرسال", 1, false},
      {"Jerusalem Drug Store", "orders@jds.licensed.demo.kavelo.test", "Jerusalem, Salah Eddin St.", 1, false},
      {"مستودع ابن سينا الطبي", "ibnsina@licensed.demo.kavelo.test", "نابلس، شارع فيصل", 1, false},
      {"Hebron Pharma Depot", "depot@hebronpharma.licensed.demo.kavelo.test", "Hebron, Ein Sara St.", 1, false},
      {"مستودع الخليل القديم", "old@licensed.demo.kavelo.test", "الخليل، البلدة القديمة", 0, false},
      {"Bethlehem Medical Warehouse", "info@bmw.licensed.demo.kavelo.test", "Bethlehem, Manger St.", 1, true},
  };
  for (size_t i = 0; i < licensed.size(); ++i) {
    const LicensedSeed &l = licensed[i];
    const std::string key = std::to_string(i + 1);
    // The licensed prefix keeps these ids apart from those of the nine suppliers above, whose key
    // numbers overlap with these.
    const std::string userId = stableUuid("user:licensed:" + key);
    const std::string time = at(int(i), 8);
    Json u = Json::object();
    u["id"] = userId;
    u["email"] = l.email;
    u["is_active"] = l.active;
    u["status"] = l.active ? "active" : "inactive";
    u["id_number"] = 4000000000LL + long(i) + 1;
    u["name"] = l.name;
    u["address"] = l.address;
    u["language"] = "ar";
    u["is_licensed_supplier"] = 1;
    t["users"].push_back(stamped(u, time));
    if (l.linked) {
      Json r = Json::object();
      r["id"] = stableUuid("supplier:licensed:" + key);
      r["user_id"] = userId;
      r["organization_id"] = org;
      r["commercial_type"] = "drug_warehouse";
      r["supply_field"] = "pharmaceuticals";
      r["max_balance_limit"] = 0;
      r["is_active"] = 1;
      r["last_payment_amount"] = 0;
      t["suppliers"].push_back(stamped(r, time));
    }
  }

  // Twenty payments (debits), some with a discount; the last supplier pays more than it is owed.
  for (int p = 0; p < 20; ++p) {
    // Twenty payments over nine suppliers: the first two get three each, the others two.
    const size_t who = size_t(p) % seeds.size();
    // The last supplier is paid 650 twice, 1300 against an opening credit of 400, and none of the
    // order requests below reaches it, so its balance stays negative. The others get a growing
    // amount, from 150 at p = 0 to 815 at p = 19.
    const double amount = who == seeds.size() - 1 ? 650 : 150 + 35 * p;
    Json d = Json::object();
    d["id"] = stableUuid("supplier_transaction:payment:" + std::to_string(p));
    d["organization_id"] = org;
    d["employee_id"] = manager;
    d["supplier_id"] = supplierIds[who];
    d["amount"] = decimal(amount);
    // Every fourth payment, starting with p = 1, carries 2 percent: 185 gives 3.7. It is held
    // beside the amount, not taken out of it.
    d["discount"] = p % 4 == 1 ? decimal(amount * 0.02) : "0";
    d["transaction_type"] = "debit";
    d["description"] = "Payment";
    d["is_visa"] = 0;
    t["supplier_transactions"].push_back(stamped(d, at(20 + p, 11)));
    // Paid by transfer from the pharmacy's main account at Bank of Palestine: the money leaves it as
    // the payment's money-ledger row (the discount is what the supplier let go, not money).
    Json money = demoLedgerRow(stableUuid("supplier_transaction:payment:ledger:" + std::to_string(p)), org, std::string(),
                               at(20 + p, 11), "supplier_payment", "bank", stableUuid("bank:Bank of Palestine"),
                               stableUuid("organization_bank:demo:palestine:main"), "out", amount, "SupplierTransaction",
                               d["id"].get<std::string>(), "Payment");
    money["user_id"] = nullptr;
    t["ledger_entries"].push_back(std::move(money));
  }

  // Pending order requests of 2-5 lines of products the pharmacy carries; product 40 is in two of them.
  struct Line {
    int product, quantity;
    double cost;
  };
  const std::vector<std::vector<Line>> requests{
      {{40, 6, 4.5}, {60, 12, 7.25}},
      {{42, 10, 12}, {43, 4, 30}, {44, 24, 2.75}},
      {{40, 3, 4.5}, {45, 8, 9.5}, {46, 5, 18}, {47, 2, 55}},
      {{61, 20, 3}, {63, 6, 11}, {50, 9, 6.5}, {51, 4, 22}, {52, 7, 8}},
      {{53, 15, 5.25}, {54, 3, 41}},
      {{65, 8, 13}, {56, 10, 4}, {57, 6, 16.5}},
  };
  // Runs one step past the table on purpose: the extra round writes the cancelled request. The
  // conditional below evaluates just the chosen branch, so requests[r] is not read then.
  for (size_t r = 0; r <= requests.size(); ++r) {
    const bool cancelled = r == requests.size();
    // A copy, because the next loop changes the costs and the table itself is const.
    std::vector<Line> lines = cancelled ? std::vector<Line>{{58, 5, 10}, {59, 2, 25}} : requests[r];
    // Each box at about what the pharmacy's stock of the product cost: the table's costs vary it.
    for (Line &l : lines)
      l.cost = std::round(catalogueAverageCost(l.product) * (1 + (l.cost - 10) / 1000) * 100) / 100;
    const std::string requestId = stableUuid("order_request:demo:" + std::to_string(r));
    const std::string number = "PO-" + std::to_string(1001 + r);
    const std::string time = at(40 + int(r) * 3, 10);
    double total = 0;
    for (const Line &l : lines)
      total += l.quantity * l.cost;
    // Requests 1 and 4 get 10 off. The amount is taken from the total once and not spread over the
    // lines, whose own discount is "0".
    const double discount = r % 3 == 1 ? 10 : 0;
    Json h = Json::object();
    h["id"] = requestId;
    h["organization_id"] = org;
    h["employee_id"] = manager;
    h["supplier_id"] = supplierIds[r % supplierIds.size()];
    h["type"] = "purchase";
    h["invoice_number"] = number;
    h["invoice_date"] = time;
    h["sub_total"] = decimal(total);
    h["discount"] = decimal(discount);
    h["total"] = decimal(total - discount);
    h["status"] = cancelled ? "cancelled" : "pending";
    t["order_requests"].push_back(stamped(h, time));
    // A pending request already counts as debt, for the same net total as its header. The
    // cancelled one keeps its header and lines but gets neither this credit nor movements, so it
    // changes no balance and no stock.
    if (!cancelled) {
      Json c = Json::object();
      c["id"] = stableUuid("supplier_transaction:order_request:" + std::to_string(r));
      c["organization_id"] = org;
      c["employee_id"] = manager;
      c["supplier_id"] = h["supplier_id"];
      c["amount"] = decimal(total - discount);
      c["transaction_type"] = "credit";
      c["description"] = "طلبية شراء - فاتورة " + number;
      c["is_visa"] = 0;
      t["supplier_transactions"].push_back(stamped(c, time));
    }
    int n = 0;
    for (const Line &l : lines) {
      const std::string lineId = stableUuid("order_request_item:demo:" + std::to_string(r) + ":" + std::to_string(n++));
      Json li = Json::object();
      li["id"] = lineId;
      li["organization_id"] = org;
      li["order_request_id"] = requestId;
      li["organization_product_id"] = orgProductId(org, l.product);
      li["quantity"] = l.quantity;
      li["packs_quantity"] = l.quantity;
      li["cost_price"] = decimal(l.cost);
      // The unit price is set a quarter above the cost, so a cost of 12 gives 15. The header total
      // is summed from the cost, not from this price.
      li["unit_price"] = decimal(l.cost * 1.25);
      li["discount"] = "0";
      li["expire_date"] = "2028-06-30";
      t["order_request_items"].push_back(stamped(li, time));
      if (cancelled)
        continue;
      Json m = Json::object();
      // Derived from the line's id, which holds the request and line numbers, so each movement
      // belongs to one line.
      m["id"] = stableUuid("movement:" + lineId);
      m["organization_id"] = org;
      m["employee_id"] = manager;
      m["organization_product_id"] = orgProductId(org, l.product);
      m["storage_id"] = storage;
      m["type"] = "in";
      m["quantity"] = std::to_string(l.quantity);
      m["cost_price"] = decimal(l.cost);
      m["expire_date"] = "2028-06-30";
      m["description"] = "فاتورة";
      t["organization_product_transactions"].push_back(stamped(m, time));
    }
  }

  // Shortages: by hand by the cashier (quantity and note), and an automatic one for the product that
  // stands below zero (at or below its limit). Product 40 is also in two order requests.
  struct Shortage {
    int product;
    double quantity; // 0: automatic
    const char *note;
  };
  const std::vector<Shortage> shortages{
      {40, 12, "الكمية نفدت بسرعة"}, {2, 5, "طلب زبون"}, {7, 10, "للموسم"}, {11, 3, ""}, {15, 6, "Ask for the syrup form"},
      {19, 4, "بديل مقبول"}, {23, 2, ""}, {26, 8, "عرض المورد"}, {31, 1, "Only the 20 ml pack"}, {49, 0, ""},
  };
  int k = 0;
  for (const Shortage &s : shortages) {
    Json row = Json::object();
    row["id"] = stableUuid("shortage_item:demo:" + std::to_string(k));
    row["organization_id"] = org;
    row["product_id"] = productId(s.product);
    row["organization_product_id"] = orgProductId(org, s.product);
    // An automatic entry has no quantity, creator or note keys at all. An entry made by hand has
    // the first two, and a note when the text is not empty.
    if (s.quantity > 0) {
      row["quantity"] = s.quantity;
      row["created_by_employee_id"] = cashier;
      if (*s.note)
        row["note"] = s.note;
    }
    // One entry a day from day 70, after the last order request on day 58. The counter also makes
    // the row's id, so the order of the table fixes both.
    t["shortage_items"].push_back(stamped(row, at(70 + k, 12)));
    ++k;
  }
  return t;
}

} // namespace standin

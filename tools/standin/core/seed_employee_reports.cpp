// What the employee reports show beyond the sales: the cashier's salary and last salary payment, and
// two months of customer and supplier ledger rows the cashier recorded up to the seeding day, so that
// the cashier's account statement has a recent period to filter; and the staff's own share of the
// counter work, so that each of them has a statement of the movements they recorded.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"
#include "seed_ledger.h"

#include <QDateTime>

#include <cstdio>

namespace standin {

namespace {

// A sale on account and a collection are written as the point of sale and the payment form write
// them ("فاتورة بيع", "دفع cash - "), so that the statements word them as they word every other.
const char *const kCreditSaleText = "فاتورة بيع";
const char *const kCollectionText = "دفع cash - ";

const auto kIso = [](const QDateTime &at) { return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString(); };

Json staffLedgerRow(const std::string &key, const std::string &org, const char *partyColumn, const std::string &party,
                    const std::string &employee, double amount, const char *type, const char *description, int isVisa,
                    const QDateTime &at)
{
  Json r = Json::object();
  r["id"] = stableUuid("employee_report:staff:" + key);
  r["organization_id"] = org;
  r[partyColumn] = party;
  r["employee_id"] = employee;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  r["amount"] = std::string(text);
  r["discount"] = "0";
  r["transaction_type"] = type;
  r["description"] = description;
  r["is_visa"] = isVisa;
  r["created_at"] = kIso(at);
  r["updated_at"] = kIso(at);
  return r;
}

} // namespace

// The staff at the counter (indexes of the demo staff, Adam Saleh and Hadi Mansour among them) share
// the customer and supplier movements of the last two months: one sells on account and a colleague
// collects the same amount later that day; one takes a delivery on account and another pays it the
// same day. Every pair settles itself within its day, so that the parties' balances, on any day's
// balance sheet, stay what the rest of the demo makes them.
Json demoStaffLedger(const std::string &org, const std::string &supplier, const QDate &today)
{
  static const int kCounterStaff[] = {10, 28, 0, 4, 16, 20, 24, 34};
  constexpr int n = int(sizeof kCounterStaff / sizeof kCounterStaff[0]);
  const auto staff = [](int slot) { return stableUuid("employee:staff:" + std::to_string(kCounterStaff[slot % n])); };
  Json out = Json::object();
  out["customer_transactions"] = Json::array();
  out["supplier_transactions"] = Json::array();
  for (int i = 0; i < n; ++i)
    for (int round = 0; round < 3; ++round) {
      const std::string key = std::to_string(i) + ":" + std::to_string(round);
      const QDateTime sold(today.addDays(-(10 + 18 * round + i)), QTime(9 + (i + round) % 8, 5 * i));
      const std::string customer = stableUuid("customer:" + std::to_string((i + round) % 5));
      const double amount = 35 + 12.5 * i + 20 * round;
      out["customer_transactions"].push_back(
          staffLedgerRow("customer:sale:" + key, org, "customer_id", customer, staff(i), amount, "debit", kCreditSaleText, 0, sold));
      out["customer_transactions"].push_back(staffLedgerRow("customer:collection:" + key, org, "customer_id", customer,
                                                            staff(i + 1), amount, "credit", kCollectionText, round == 2 ? 1 : 0,
                                                            sold.addSecs(1800)));
      if (supplier.empty() || round != 1)
        continue;
      const double delivery = 180 + 25 * i;
      out["supplier_transactions"].push_back(staffLedgerRow("supplier:delivery:" + key, org, "supplier_id", supplier, staff(i),
                                                            delivery, "credit", "فاتورة شراء آجلة", 0, sold.addSecs(3600)));
      out["supplier_transactions"].push_back(staffLedgerRow("supplier:payment:" + key, org, "supplier_id", supplier,
                                                            staff(i + 2), delivery, "debit", "دفعة للمورد", 0,
                                                            sold.addSecs(5400)));
    }
  return out;
}

// The invoice behind an invoice on account: a sale of one box to the customer, or a purchase of ten
// boxes from the supplier, with its line and its stock movement, as the point of sale and the
// purchase form write them.
void addOnAccountDocument(Json &t, const std::string &org, const std::string &employee, const std::string &key, int product,
                          const std::string &invoiceNumber, const Json &party, bool purchase)
{
  const std::string storage = stableUuid("storage:demo:main");
  const std::string opId = catalogueOrganizationProductId(org, product);
  const std::string id = stableUuid("employee_report:document:" + key);
  const std::string when = party["created_at"].get<std::string>();
  const auto number = [&party](const char *key) {
    const Json &v = party[key];
    return v.is_string() ? std::stod(v.get<std::string>()) : v.is_number() ? v.get<double>() : 0.0;
  };
  // What the party owes for it: its amount less the discount written on the row.
  const double amount = number("amount") - number("discount");
  const double boxes = purchase ? 10 : 1;
  Json line = Json::object(), doc = Json::object(), stock = Json::object();
  for (Json *row : {&line, &doc, &stock}) {
    (*row)["organization_id"] = org;
    (*row)["created_at"] = when;
    (*row)["updated_at"] = when;
  }
  doc["id"] = id;
  doc["employee_id"] = employee;
  doc["sub_total"] = amount;
  doc["discount"] = 0.0;
  doc["tax"] = 0.0;
  doc["tax_percentage"] = 0.0;
  doc["total"] = amount;
  doc["status"] = "completed";
  doc["type"] = "purchase";
  line["id"] = stableUuid("employee_report:document_line:" + key);
  line["organization_product_id"] = opId;
  line["packs_quantity"] = boxes;
  line["unit_price"] = amount / boxes;
  stock["id"] = stableUuid("employee_report:document_stock:" + key);
  stock["organization_product_id"] = opId;
  stock["storage_id"] = storage;
  stock["employee_id"] = employee;
  stock["quantity"] = purchase ? "10" : "1";
  stock["type"] = purchase ? "in" : "out";
  if (purchase) {
    doc["supplier_id"] = party["supplier_id"];
    doc["default_storage_id"] = storage;
    doc["invoice_number"] = invoiceNumber;
    doc["invoice_date"] = when.substr(0, 10);
    doc["parent_id"] = nullptr;
    line["order_request_id"] = id;
    line["product_id"] = catalogueProductId(product);
    line["storage_id"] = storage;
    line["quantity"] = boxes;
    line["cost_price"] = amount / boxes;
    line["discount"] = 0.0;
    line["bonus"] = 0;
    stock["cost_price"] = std::to_string(amount / boxes);
    stock["description"] = "Purchase invoice " + invoiceNumber;
    t["order_requests"].push_back(doc);
    t["order_request_items"].push_back(line);
  } else {
    doc["customer_id"] = party["customer_id"];
    doc["payment_method"] = nullptr;
    doc["payment_status"] = "pending";
    doc["parent_id"] = nullptr;
    line["order_id"] = id;
    line["total_quantity"] = boxes;
    line["subtotal"] = amount;
    line["total"] = amount;
    stock["cost_price"] = std::to_string(catalogueAverageCost(product));
    stock["description"] = "بيع - فاتورة " + id;
    t["orders"].push_back(doc);
    t["order_items"].push_back(line);
    // The customer's row names its invoice at the end of its description, as a sale's row does.
    for (Json &row : t["customer_transactions"])
      if (row.value("id", std::string()) == party.value("id", std::string()) && row["description"].is_string()) {
        row["description"] = row["description"].get<std::string>() + " " + id;
        break;
      }
  }
  t["organization_product_transactions"].push_back(stock);
}

void addDemoEmployeeReports(Json &t, const Json &seedTables, const std::string &org, const QDateTime &now)
{
  const std::string cashier = stableUuid("employee:" + stableUuid("user:employee"));
  for (const char *name : {"employees", "customer_transactions", "supplier_transactions", "ledger_entries", "orders", "order_items",
                           "order_requests", "order_request_items", "organization_product_transactions"})
    if (!t.contains(name))
      t[name] = Json::array();
  const auto iso = kIso;

  // The cashier's row with the salary and its last payment, where the seed has none. A row an earlier
  // part of the history already changed (the finance demo's limit) is completed in place.
  const auto complete = [&](Json &row) {
    if (!row.contains("salary_amount") || row["salary_amount"].is_null() || row["salary_amount"].get<double>() == 0)
      row["salary_amount"] = 3500.0;
    if (!row.contains("last_payment_at") || row["last_payment_at"].is_null()) {
      row["last_payment_at"] = iso(QDateTime(now.date().addDays(-12), QTime(10, 0)));
      row["last_payment_amount"] = 3500.0;
    }
  };
  const auto isCashier = [&](const Json &e) {
    return e.value("id", std::string()) == cashier && e.value("organization_id", std::string()) == org;
  };
  bool completed = false;
  for (Json &e : t["employees"])
    if (isCashier(e)) {
      complete(e);
      completed = true;
    }
  if (!completed && seedTables.contains("employees"))
    for (const Json &e : seedTables["employees"])
      if (isCashier(e)) {
        Json row = e;
        complete(row);
        t["employees"].push_back(row);
        break;
      }

  // One supplier of the pharmacy for the supplier rows.
  std::string supplier;
  if (seedTables.contains("suppliers"))
    for (const Json &s : seedTables["suppliers"])
      if (s.value("organization_id", std::string()) == org) {
        supplier = s.value("id", std::string());
        break;
      }

  const auto document = [&](int week, const Json &party, bool purchase) {
    int product = 150 + week * 3;
    if (product % 7 == 6) // one the pharmacy does not carry
      ++product;
    addOnAccountDocument(t, org, cashier, std::string(purchase ? "purchase:" : "sale:") + std::to_string(week), product,
                         "ER-" + std::to_string(7001 + week), party, purchase);
  };

  // Every week of the last two months: a collection from a customer and, when the pharmacy has a
  // supplier, a purchase on account or a payment to the supplier in turn.
  for (int week = 0; week < 9; ++week) {
    const QDateTime at(now.date().addDays(-7 * (8 - week) - 1), QTime(11 + week % 5, 15));
    Json c = Json::object();
    c["id"] = stableUuid("employee_report:customer_transaction:" + std::to_string(week));
    c["organization_id"] = org;
    c["customer_id"] = stableUuid("customer:" + std::to_string(week % 5));
    c["employee_id"] = cashier;
    c["amount"] = std::to_string(40 + 15 * week) + ".00";
    c["discount"] = week % 4 == 1 ? "5.00" : "0";
    c["transaction_type"] = week % 3 == 2 ? "debit" : "credit";
    c["description"] = week % 3 == 2 ? kCreditSaleText : kCollectionText;
    c["is_visa"] = week % 4 == 3 ? 1 : 0;
    c["created_at"] = iso(at);
    c["updated_at"] = iso(at);
    t["customer_transactions"].push_back(c);
    // What the cashier collected came into the cash box.
    const auto cash = [&](const Json &row, const char *kind, const char *direction) {
      Json money = demoLedgerRow(stableUuid("employee_report:ledger:" + row["id"].get<std::string>()), org, std::string(),
                                 row["created_at"].get<std::string>(), kind, "cash", nullptr, nullptr, direction,
                                 std::stod(row["amount"].get<std::string>()), "", "",
                                 row["description"]);
      money["user_id"] = stableUuid("user:employee");
      // Recorded on the party's account, not through a payment: the row names no source.
      money["source_type"] = nullptr;
      money["source_id"] = nullptr;
      t["ledger_entries"].push_back(std::move(money));
    };
    if (c["transaction_type"] == "credit")
      cash(c, "debt_collection", "in");
    else
      document(week, c, false);
    if (supplier.empty())
      continue;
    Json s = Json::object();
    s["id"] = stableUuid("employee_report:supplier_transaction:" + std::to_string(week));
    s["organization_id"] = org;
    s["supplier_id"] = supplier;
    s["employee_id"] = cashier;
    s["amount"] = std::to_string(week % 2 == 0 ? 300 + 20 * week : 150 + 10 * week) + ".00";
    s["discount"] = "0";
    s["transaction_type"] = week % 2 == 0 ? "credit" : "debit";
    s["description"] = week % 2 == 0 ? "فاتورة شراء آجلة" : "دفعة للمورد";
    s["is_visa"] = 0;
    s["created_at"] = iso(at.addSecs(3600));
    s["updated_at"] = iso(at.addSecs(3600));
    t["supplier_transactions"].push_back(s);
    if (s["transaction_type"] == "debit")
      cash(s, "supplier_payment", "out");
    else
      document(week, s, true);
  }

  const Json staffRows = demoStaffLedger(org, supplier, now.date());
  for (const char *name : {"customer_transactions", "supplier_transactions"})
    for (const Json &row : staffRows[name])
      t[name].push_back(row);
}

} // namespace standin

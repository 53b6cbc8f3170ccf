// What the demo pharmacy's account statements show beyond the purchases and sales of the other
// generators: notes on purchase invoices, supplier payments and customer payments without an order
// (one written a second before its ledger row), two purchase invoices that share an invoice number,
// a rejected and a return request, and supplier rows that the cashier recorded.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"
#include "seed_ledger.h"

#include <cstdio>
#include <string>

namespace standin {

namespace {

Json stamped(Json row, const std::string &time)
{
  row["created_at"] = time;
  row["updated_at"] = time;
  return row;
}

// Amounts as the order request screens store them: text with two decimals.
std::string money(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

Json ledgerRow(const std::string &id, const std::string &org, const std::string &partyColumn, const std::string &party,
               const std::string &employee, const std::string &type, const std::string &amount,
               const std::string &description, const std::string &time)
{
  Json r = Json::object();
  r["id"] = id;
  r["organization_id"] = org;
  r["employee_id"] = employee;
  r[partyColumn] = party;
  r["amount"] = amount;
  r["discount"] = "0";
  r["transaction_type"] = type;
  r["description"] = description;
  r["is_visa"] = 0;
  return stamped(r, time);
}

Json paymentRow(const std::string &id, const std::string &org, const std::string &partyColumn, const std::string &party,
                const std::string &employee, double amount, const std::string &notes, const std::string &time)
{
  Json p = Json::object();
  p["id"] = id;
  p["organization_id"] = org;
  p[partyColumn] = party;
  p["employee_id"] = employee;
  p["payment_type"] = "cash";
  p["direction"] = "payment";
  p["amount"] = amount;
  p["discount"] = 0.0;
  p["notes"] = notes;
  p["order_id"] = nullptr;
  return stamped(p, time);
}

} // namespace

void addStatementDemoSuppliers(Json &t, const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  const std::string cashier = section.value("cashier_employee_id", std::string());
  if (!t.contains("order_requests") || t["order_requests"].size() < 3)
    return;
  if (!t.contains("payments"))
    t["payments"] = Json::array();
  t["order_requests"][0]["notes"] = "وصلت البضاعة ناقصة كرتونة واحدة";
  t["order_requests"][2]["notes"] = "Prices checked against the delivery note";

  // A cash payment to the second supplier with its note, recorded by the cashier.
  const std::string nour = stableUuid("supplier:4");
  const std::string paidAt = "2026-02-10T12:00:00.000";
  t["payments"].push_back(paymentRow(stableUuid("payment:statement:supplier:1"), org, "supplier_id", nour, cashier, 400,
                                     "دفعة نقدية مع المندوب", paidAt));
  t["supplier_transactions"].push_back(ledgerRow(stableUuid("supplier_transaction:statement:payment:1"), org, "supplier_id",
                                                 nour, cashier, "debit", "400", "Payment", paidAt));
  // The cash left the cash box.
  if (!t.contains("ledger_entries"))
    t["ledger_entries"] = Json::array();
  Json paidOut = demoLedgerRow(stableUuid("ledger:statement:supplier_payment:1"), org, std::string(), paidAt, "supplier_payment", "cash",
                             nullptr, nullptr, "out", 400, "Payment", stableUuid("payment:statement:supplier:1"), "دفعة نقدية مع المندوب");
  paidOut["user_id"] = nullptr;
  t["ledger_entries"].push_back(std::move(paidOut));

  // Requests of the third supplier, recorded by the cashier: two invoices under one number, a
  // rejected one (no ledger row) and a return.
  const std::string gulf = stableUuid("supplier:5");
  struct Request {
    const char *key, *number, *type, *status, *time, *ledgerType, *description;
    int product, quantity;
    double cost;
  };
  static const Request requests[] = {
      {"shared:1", "PO-2001", "purchase", "pending", "2026-02-12T10:15:00.000", "credit", "PO-2001", 66, 10, 6},
      {"shared:2", "PO-2001", "purchase", "pending", "2026-02-14T10:15:00.000", "credit", "PO-2001", 67, 4, 12.5},
      {"rejected", "PO-2002", "purchase", "rejected", "2026-02-15T10:15:00.000", nullptr, nullptr, 68, 20, 12.5},
      {"return", "PR-3001", "return", "completed", "2026-02-16T10:15:00.000", "debit", "مردود مشتريات - PR-3001", 66, 2, 6},
  };
  for (const Request &r : requests) {
    const std::string id = stableUuid(std::string("order_request:statement:") + r.key);
    const double total = r.quantity * r.cost;
    Json h = Json::object();
    h["id"] = id;
    h["organization_id"] = org;
    h["employee_id"] = cashier;
    h["supplier_id"] = gulf;
    h["type"] = r.type;
    h["invoice_number"] = r.number;
    h["invoice_date"] = r.time;
    h["sub_total"] = money(total);
    h["discount"] = "0";
    h["total"] = money(total);
    h["status"] = r.status;
    t["order_requests"].push_back(stamped(h, r.time));
    Json li = Json::object();
    li["id"] = stableUuid(std::string("order_request_item:statement:") + r.key);
    li["organization_id"] = org;
    li["order_request_id"] = id;
    li["organization_product_id"] = catalogueOrganizationProductId(org, r.product);
    li["quantity"] = r.quantity;
    li["packs_quantity"] = r.quantity;
    li["cost_price"] = money(r.cost);
    li["unit_price"] = "0";
    li["discount"] = "0";
    li["expire_date"] = "2028-06-30";
    t["order_request_items"].push_back(stamped(li, r.time));
    if (r.ledgerType)
      t["supplier_transactions"].push_back(ledgerRow(stableUuid(std::string("supplier_transaction:statement:") + r.key), org,
                                                     "supplier_id", gulf, cashier, r.ledgerType, money(total),
                                                     r.description, r.time));
  }
}

void addStatementDemoCustomers(Json &t, const std::string &org)
{
  const std::string cashier = stableUuid("employee:" + stableUuid("user:employee"));
  const std::string customer = stableUuid("customer:2");
  for (const char *name : {"orders", "payments", "customer_transactions"})
    if (!t.contains(name))
      t[name] = Json::array();
  // Notes on the customer's first two sales.
  int noted = 0;
  for (auto &o : t["orders"])
    if (noted < 2 && o.value("customer_id", std::string()) == customer && o.value("type", std::string()) == "purchase" &&
        o["notes"].is_null())
      o["notes"] = noted++ == 0 ? "الزبون طلب فاتورة مختومة" : "Delivered to the clinic";
  // Payments on account, without an order: the first one's ledger row was written a second later.
  struct OnAccount {
    const char *key;
    double amount;
    const char *notes, *paidAt, *ledgerAt;
  };
  static const OnAccount payments[] = {
      {"1", 50, "دفعة على الحساب من الابن", "2026-01-20T16:30:00.000", "2026-01-20T16:30:01.000"},
      {"2", 20, "Paid at the counter", "2026-01-27T11:05:00.000", "2026-01-27T11:05:00.000"},
  };
  for (const OnAccount &p : payments) {
    t["payments"].push_back(paymentRow(stableUuid(std::string("payment:statement:customer:") + p.key), org, "customer_id",
                                       customer, cashier, p.amount, p.notes, p.paidAt));
    t["customer_transactions"].push_back(ledgerRow(stableUuid(std::string("customer_transaction:statement:") + p.key), org,
                                                   "customer_id", customer, cashier, "credit",
                                                   money(p.amount), "Payment", p.ledgerAt));
    // The cash came into the cash box.
    Json paidIn = demoLedgerRow(stableUuid(std::string("ledger:statement:customer:") + p.key), org, std::string(), p.paidAt,
                                "debt_collection", "cash", nullptr, nullptr, "in", p.amount, "Payment",
                                stableUuid(std::string("payment:statement:customer:") + p.key), p.notes);
    paidIn["user_id"] = nullptr;
    t["ledger_entries"].push_back(std::move(paidIn));
  }
}

} // namespace standin

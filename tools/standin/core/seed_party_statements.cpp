// What the party statement screen shows beyond the other generators: a customer's payment by card,
// whose ledger row carries the card flag (the statement puts the card sign before it).
#include "server_state.h"

#include "crypto.h"
#include "seed_ledger.h"

namespace standin {

void addStatementCardPayment(Json &t, const std::string &org)
{
  const std::string cashier = stableUuid("employee:" + stableUuid("user:employee"));
  const std::string customer = stableUuid("customer:2");
  const std::string at = "2026-02-03T13:40:00.000";
  for (const char *name : {"payments", "customer_transactions"})
    if (!t.contains(name))
      t[name] = Json::array();
  Json p = Json::object();
  p["id"] = stableUuid("payment:statement:customer:card");
  p["organization_id"] = org;
  p["customer_id"] = customer;
  p["employee_id"] = cashier;
  p["payment_type"] = "bank";
  p["direction"] = "payment";
  p["amount"] = 60.0;
  p["discount"] = 0.0;
  p["notes"] = nullptr;
  p["order_id"] = nullptr;
  p["created_at"] = at;
  p["updated_at"] = at;
  t["payments"].push_back(p);
  Json r = Json::object();
  r["id"] = stableUuid("customer_transaction:statement:card");
  r["organization_id"] = org;
  r["employee_id"] = cashier;
  r["customer_id"] = customer;
  r["amount"] = "60.00";
  r["discount"] = "0";
  r["transaction_type"] = "credit";
  r["description"] = "دفع bank - دفعة بطاقة";
  r["is_visa"] = 1;
  r["created_at"] = at;
  r["updated_at"] = at;
  t["customer_transactions"].push_back(r);
  // The card payment reached the main account at Bank of Palestine.
  if (!t.contains("ledger_entries"))
    t["ledger_entries"] = Json::array();
  Json paidIn = demoLedgerRow(stableUuid("ledger:statement:customer:card"), org, std::string(), at, "debt_collection", "bank",
                              stableUuid("bank:Bank of Palestine"), stableUuid("organization_bank:demo:palestine:main"), "in", 60.0,
                              "Payment", p["id"].get<std::string>(), "دفعة بطاقة");
  paidIn["user_id"] = nullptr;
  t["ledger_entries"].push_back(std::move(paidIn));
}

} // namespace standin

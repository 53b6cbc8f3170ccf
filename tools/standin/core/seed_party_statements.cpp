// What the party statement screen shows beyond the other generators: a customer's payment by card,
// whose ledger row carries the card flag (the statement puts the card sign before it).
#include "server_state.h"

#include "crypto.h"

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
}

} // namespace standin

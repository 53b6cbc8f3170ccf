// What the customer reports show beyond the other generators: four debtors whose accounts were
// opened 10, 45, 75 and 120 days before the seeding day and never moved since (one in each bucket
// of the receivables ageing), and a sale on account to the walk-in customer, so that "Show Guest"
// shows a guest balance that the receivable total leaves out.
#include "server_state.h"

#include "crypto.h"

#include <QDate>
#include <QDateTime>

#include <string>

namespace standin {

namespace {

std::string stampOf(const QDate &day, int hour)
{
  return QDateTime(day, QTime(hour, 30)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

} // namespace

void addCustomerReportsDemo(Json &t, const std::string &org, const std::string &manager, const QDate &today)
{
  for (const char *name : {"users", "customers", "customer_transactions"})
    if (!t.contains(name))
      t[name] = Json::array();
  const std::string employee = stableUuid("employee:" + manager);
  struct Debtor {
    int days;
    const char *name;
    const char *nickname;
    double balance;
  };
  const Debtor debtors[] = {{10, "رامز العطاري", "أبو رامز", 180.0},
                            {45, "Noura Barakat", "Noura", 240.5},
                            {75, "سليم الخطيب", "أبو سليم", 310.0},
                            {120, "Hadi Mansour", "Hadi", 415.75}};
  int n = 0;
  for (const Debtor &d : debtors) {
    const std::string key = "customer:ageing:" + std::to_string(d.days);
    const std::string opened = stampOf(today.addDays(-d.days), 10);
    Json u = Json::object();
    u["id"] = stableUuid("user:" + key);
    u["email"] = "ageing" + std::to_string(d.days) + "@demo.kavelo.test";
    u["is_active"] = 1;
    u["status"] = "active";
    u["id_number"] = 410000000 + d.days;
    u["name"] = d.name;
    u["language"] = "ar";
    u["created_at"] = opened;
    u["updated_at"] = opened;
    t["users"].push_back(u);
    Json c = Json::object();
    c["id"] = stableUuid(key);
    c["user_id"] = u["id"];
    c["organization_id"] = org;
    c["type"] = "personal";
    c["phone_num_1"] = "+97059977" + std::to_string(1000 + d.days);
    c["max_balance_limit"] = 1000.0;
    c["is_active"] = 1;
    c["nickname"] = d.nickname;
    c["created_by"] = manager;
    c["created_at"] = opened;
    c["updated_at"] = opened;
    c["last_transaction_at"] = opened;
    t["customers"].push_back(c);
    Json r = Json::object();
    r["id"] = stableUuid("customer_transaction:ageing:" + std::to_string(n++));
    r["organization_id"] = org;
    r["employee_id"] = employee;
    r["customer_id"] = c["id"];
    r["amount"] = d.balance;
    r["discount"] = 0.0;
    r["transaction_type"] = "debit";
    r["description"] = "رصيد افتتاحي";
    r["is_visa"] = 0;
    r["created_at"] = opened;
    r["updated_at"] = opened;
    t["customer_transactions"].push_back(r);
  }
  // The walk-in customer owes for a sale on account three days ago.
  const std::string when = stampOf(today.addDays(-3), 18);
  Json g = Json::object();
  g["id"] = stableUuid("customer_transaction:ageing:guest");
  g["organization_id"] = org;
  g["employee_id"] = employee;
  g["customer_id"] = stableUuid("customer:guest:" + org);
  g["amount"] = 95.0;
  g["discount"] = 0.0;
  g["transaction_type"] = "debit";
  g["description"] = "فاتورة بيع";
  g["is_visa"] = 0;
  g["created_at"] = when;
  g["updated_at"] = when;
  t["customer_transactions"].push_back(g);
  for (const char *name : {"orders", "order_items", "order_requests", "order_request_items", "organization_product_transactions"})
    if (!t.contains(name))
      t[name] = Json::array();
  addOnAccountDocument(t, org, employee, "sale:guest", 172, std::string(), g, false);
}

} // namespace standin

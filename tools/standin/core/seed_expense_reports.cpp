// The expenses report's demo: besides the Base64 receipt of the money demo, one expense paid from the
// cash box twelve days before the seeding day whose receipt is a file on the server
// ("media/receipt-demo.png", beside the seed), with its "expense" ledger row.
#include "server_state.h"

#include "crypto.h"

#include <QDate>

#include <cmath>
#include <string>

namespace standin {

void addExpenseReportDemo(Json &t, const std::string &org, const std::string &manager, const QDate &today)
{
  if (org.empty() || manager.empty())
    return;
  for (const char *name : {"expenses", "ledger_entries"})
    if (!t.contains(name))
      t[name] = Json::array();
  const std::string when = today.addDays(-12).toString(Qt::ISODate).toStdString() + "T11:40:00.000";
  const std::string id = stableUuid("expense:demo:server-receipt");
  const std::string name = "مصاريف نقل وشحن (شحن بضائع بين الفروع/الموردين)";
  const double total = 85.0;
  Json e = Json::object();
  e["id"] = id;
  e["organization_id"] = org;
  e["user_id"] = manager;
  e["name"] = name;
  e["total"] = total;
  e["type"] = "monthly";
  e["daily_amount"] = std::round(total / today.addDays(-12).daysInMonth() * 10000) / 10000;
  e["description"] = "Courier receipt";
  e["image"] = "media/receipt-demo.png";
  e["from_date"] = when;
  e["to_date"] = nullptr;
  e["due_date"] = when;
  e["wallet_id"] = "cash";
  e["posted_at"] = when;
  e["system_key"] = nullptr;
  e["created_at"] = when;
  e["updated_at"] = when;
  t["expenses"].push_back(e);

  Json l = Json::object();
  l["id"] = stableUuid("ledger:demo:expense:" + id);
  l["organization_id"] = org;
  l["occurred_at"] = when;
  l["kind"] = "expense";
  l["wallet_kind"] = "cash";
  l["bank_id"] = nullptr;
  l["organization_bank_id"] = nullptr;
  l["direction"] = "out";
  l["amount"] = total;
  l["user_id"] = manager;
  l["source_type"] = "Expense";
  l["source_id"] = id;
  l["description"] = name;
  l["is_reversal"] = 0;
  l["created_at"] = when;
  l["updated_at"] = when;
  t["ledger_entries"].push_back(l);
}

} // namespace standin

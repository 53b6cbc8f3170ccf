// The item movement sheet's demo: the first product of the cost history, which already has
// purchases, a supplier return, an opening stock and a storage transfer out and back, is also sold
// today and yesterday, so that its sheet shows every kind and both day words.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"

#include <QDateTime>

#include <algorithm>
#include <string>
#include <tuple>

namespace standin {

void addDemoItemMovementSales(Server::State &state, const Json &section, const QDateTime &now)
{
  const std::string org = section.value("organization_id", std::string());
  const std::string storage = section.value("storage_id", std::string());
  const std::string cashier = section.value("cashier_employee_id", std::string());
  if (org.empty() || storage.empty())
    return;
  const std::string record = catalogueOrganizationProductId(org, 10);
  const std::string guest = stableUuid("customer:guest:" + org);
  const double price = 8.40;
  for (const auto &[key, daysAgo, quantity] : {std::tuple{"today", 0, 2}, std::tuple{"yesterday", 1, 1}}) {
    // Never later than the seeding moment: today's sale before now when the morning has not got that far.
    const QDateTime at = std::min(QDateTime(now.date().addDays(-daysAgo), QTime(daysAgo == 0 ? 9 : 17, 15)), now);
    const std::string time = at.toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString();
    const std::string orderId = stableUuid(std::string("item-movement-demo:order:") + key);
    const double total = price * quantity;
    auto put = [&](const char *table, const std::string &id, Json row) {
      row["id"] = id;
      row["created_at"] = time;
      row["updated_at"] = time;
      state.backend->upsertRow(table, id, row);
    };
    Json order = Json::object();
    order["organization_id"] = org;
    order["employee_id"] = cashier;
    order["customer_id"] = guest;
    order["type"] = "purchase";
    order["status"] = "completed";
    order["payment_method"] = "cash";
    order["payment_status"] = "completed";
    order["sub_total"] = total;
    order["total"] = total;
    order["discount"] = 0;
    put("orders", orderId, order);
    for (const auto &[table, row] : cashSaleLedgerRows(org, guest, cashier, orderId, total, time))
      state.backend->upsertRow(table, row["id"].get<std::string>(), row);
    Json line = Json::object();
    line["order_id"] = orderId;
    line["organization_id"] = org;
    line["organization_product_id"] = record;
    line["total_quantity"] = quantity;
    line["packs_quantity"] = quantity;
    line["unit_price"] = price;
    line["subtotal"] = total;
    line["total"] = total;
    line["unit_cost"] = 6.0;
    put("order_items", stableUuid(std::string("item-movement-demo:line:") + key), line);
    Json out = Json::object();
    out["organization_id"] = org;
    out["employee_id"] = cashier;
    out["organization_product_id"] = record;
    out["storage_id"] = storage;
    out["type"] = "out";
    out["quantity"] = std::to_string(quantity);
    out["cost_price"] = "6.00";
    out["expire_date"] = "2028-09-30";
    out["description"] = "Sale - invoice " + orderId;
    put("organization_product_transactions", stableUuid(std::string("item-movement-demo:movement:") + key), out);
  }
}

} // namespace standin

// The stock reports' demo in the demo pharmacy: three products the pharmacy took on lately, one last
// sold over 60 days ago, one over 120 days ago and one never sold; a storage transfer to the fridge
// and back on the first product of the cost history, the invoice line of its purchase CD-103 and an
// opening-stock movement imported before the app; and a purchase with free units. The idle products are dated back from the seeding day.
// Every receipt is on its supplier's invoice, owed to the supplier.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"

#include <QDateTime>

#include <string>
#include <tuple>

namespace standin {

namespace {

std::string isoAt(const QDateTime &at)
{
  return at.toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString();
}

struct Writer {
  Server::State &state;
  std::string org, main, fridge, manager, cashier;

  void put(const char *table, const std::string &key, Json row, const std::string &time)
  {
    row["created_at"] = time;
    row["updated_at"] = time;
    state.backend->upsertRow(table, stableUuid("stock-reports-demo:" + key), row);
  }
  std::string id(const std::string &key) const { return stableUuid("stock-reports-demo:" + key); }

  // A supplier invoice of `total` and the supplier's row that it is owed; `request` holds the rest.
  void invoice(const std::string &key, Json request, const std::string &number, double total, const std::string &time)
  {
    const std::string supplier = stableUuid("supplier:10");
    request["organization_id"] = org;
    request["employee_id"] = manager;
    request["supplier_id"] = supplier;
    request["type"] = "purchase";
    request["status"] = "approved";
    request["invoice_number"] = number;
    request["default_storage_id"] = main;
    request["sub_total"] = total;
    request["discount"] = 0.0;
    request["tax"] = 0.0;
    request["total"] = total;
    put("order_requests", "order:" + key, request, time);
    Json owed = Json::object();
    owed["organization_id"] = org;
    owed["employee_id"] = manager;
    owed["supplier_id"] = supplier;
    owed["amount"] = total;
    owed["discount"] = 0.0;
    owed["transaction_type"] = "credit";
    owed["description"] = number;
    owed["is_visa"] = 0;
    put("supplier_transactions", "supplier-row:" + key, owed, time);
  }

  void movement(const std::string &key, const std::string &record, const char *type, const std::string &quantity,
                const std::string &cost, const std::string &storage, const std::string &time, Json extra = Json::object())
  {
    Json m = std::move(extra);
    m["organization_id"] = org;
    m["employee_id"] = manager;
    m["organization_product_id"] = record;
    m["storage_id"] = storage;
    m["type"] = type;
    m["quantity"] = quantity;
    m["cost_price"] = cost;
    put("organization_product_transactions", "movement:" + key, m, time);
  }
};

} // namespace

void addDemoStockReports(Server::State &state, const Json &section, const QDateTime &now)
{
  Writer w{state,
           section.value("organization_id", std::string()),
           section.value("storage_id", std::string()),
           section.value("second_storage_id", std::string()),
           section.value("manager_employee_id", std::string()),
           section.value("cashier_employee_id", std::string())};
  if (w.org.empty() || w.main.empty())
    return;

  // Idle stock: catalogue products the pharmacy did not carry, received 200 (the never-sold one 100)
  // days ago; two of them sold once, 70 and 130 days ago.
  struct Idle {
    int index;
    int receivedDaysAgo;
    int soldDaysAgo; // 0: never sold
    double cost;
  };
  const Idle idle[] = {{69, 200, 70, 4.25}, {76, 200, 130, 7.5}, {83, 100, 0, 2.8}};
  for (const Idle &p : idle) {
    const std::string record = catalogueOrganizationProductId(w.org, p.index);
    const std::string received = isoAt(now.addDays(-p.receivedDaysAgo));
    Json op = Json::object();
    op["id"] = record;
    op["organization_id"] = w.org;
    op["product_id"] = catalogueProductId(p.index);
    op["cost_price"] = p.cost;
    op["avg_cost_price"] = p.cost;
    op["last_purchase_cost"] = p.cost;
    op["sell_price"] = p.cost * 1.4;
    op["reorder_limit"] = 4;
    op["expire_date"] = now.date().addDays(500).toString(Qt::ISODate).toStdString();
    op["created_at"] = received;
    op["updated_at"] = received;
    state.backend->upsertRow("organization_products", record, op);
    Json batch = Json::object();
    batch["expire_date"] = op["expire_date"];
    batch["description"] = "Purchase invoice IDLE-" + std::to_string(p.index);
    w.movement("idle-in:" + std::to_string(p.index), record, "in", "20", std::to_string(p.cost), w.main, received, batch);
    Json bought = Json::object();
    bought["invoice_date"] = received.substr(0, 10);
    w.invoice("idle:" + std::to_string(p.index), bought, "IDLE-" + std::to_string(p.index), 20 * p.cost, received);
    Json boughtLine = Json::object();
    boughtLine["organization_id"] = w.org;
    boughtLine["order_request_id"] = w.id("order:idle:" + std::to_string(p.index));
    boughtLine["organization_product_id"] = record;
    boughtLine["product_id"] = catalogueProductId(p.index);
    boughtLine["storage_id"] = w.main;
    boughtLine["quantity"] = 20;
    boughtLine["bonus"] = 0;
    boughtLine["unit_price"] = p.cost;
    boughtLine["cost_price"] = p.cost;
    boughtLine["expire_date"] = op["expire_date"];
    w.put("order_request_items", "order-item:idle:" + std::to_string(p.index), boughtLine, received);
    if (p.soldDaysAgo == 0)
      continue;
    // Sold within the opening hours, as the demo sales are.
    const std::string sold = isoAt(QDateTime(now.date().addDays(-p.soldDaysAgo), QTime(12, 0)));
    const std::string orderKey = "idle-sale:" + std::to_string(p.index);
    const double price = p.cost * 1.4;
    Json order = Json::object();
    order["organization_id"] = w.org;
    order["employee_id"] = w.cashier;
    order["type"] = "purchase";
    order["status"] = "completed";
    order["payment_method"] = "cash";
    order["payment_status"] = "completed";
    order["sub_total"] = 2 * price;
    order["total"] = 2 * price;
    order["discount"] = 0;
    const std::string guest = stableUuid("customer:guest:" + w.org);
    order["customer_id"] = guest;
    w.put("orders", "order:" + orderKey, order, sold);
    for (const auto &[table, row] : cashSaleLedgerRows(w.org, guest, w.cashier, w.id("order:" + orderKey), 2 * price, sold))
      w.state.backend->upsertRow(table, row["id"].get<std::string>(), row);
    Json line = Json::object();
    line["order_id"] = w.id("order:" + orderKey);
    line["organization_id"] = w.org;
    line["organization_product_id"] = record;
    line["total_quantity"] = 2;
    line["packs_quantity"] = 2;
    line["unit_price"] = price;
    line["subtotal"] = 2 * price;
    line["total"] = 2 * price;
    line["unit_cost"] = p.cost;
    w.put("order_items", "order-item:" + orderKey, line, sold);
    Json out = Json::object();
    out["expire_date"] = op["expire_date"];
    out["description"] = "Sale - invoice " + w.id("order:" + orderKey);
    w.movement(orderKey, record, "out", "2", std::to_string(p.cost), w.main, sold, out);
  }

  // Product 10 of the cost history: three boxes to the fridge and back, and the stock it had before
  // the app, imported by the migration.
  const std::string costProduct = catalogueOrganizationProductId(w.org, 10);
  if (!w.fridge.empty()) {
    for (const auto &[key, from, to, time] :
         {std::tuple{"to-fridge", w.main, w.fridge, "2026-02-12T09:00:00.000"},
          std::tuple{"back-from-fridge", w.fridge, w.main, "2026-02-20T09:00:00.000"}}) {
      Json transfer = Json::object();
      transfer["organization_id"] = w.org;
      transfer["from_storage_id"] = from;
      transfer["to_storage_id"] = to;
      transfer["employee_id"] = w.manager;
      transfer["total_cost"] = 15.0;
      transfer["executed_at"] = time;
      w.put("storage_transfers", std::string("transfer:") + key, transfer, time);
      Json item = Json::object();
      item["organization_id"] = w.org;
      item["storage_transfer_id"] = w.id(std::string("transfer:") + key);
      item["organization_product_id"] = costProduct;
      item["quantity"] = "3";
      item["cost_price"] = "5.00";
      item["expire_date"] = "2028-09-30";
      w.put("storage_transfer_items", std::string("transfer-item:") + key, item, time);
      Json link = Json::object();
      link["transfer_id"] = w.id(std::string("transfer:") + key);
      link["expire_date"] = "2028-09-30";
      w.movement(std::string(key) + ":out", costProduct, "out", "3", "5.00", from, time, link);
      w.movement(std::string(key) + ":in", costProduct, "in", "3", "5.00", to, time, link);
    }
  }
  Json imported = Json::object();
  imported["expire_date"] = "2028-09-30";
  imported["description"] = "[migration] Opening stock";
  w.movement("imported-opening", costProduct, "in", "5", "4.80", w.main, "2025-12-31T08:00:00.000", imported);

  // The cost history's purchase CD-103 gets the invoice line its receipt came from.
  Json line103 = Json::object();
  line103["organization_id"] = w.org;
  line103["order_request_id"] = stableUuid("cost-demo:order:purchase-103");
  line103["organization_product_id"] = costProduct;
  line103["product_id"] = catalogueProductId(10);
  line103["storage_id"] = w.main;
  line103["quantity"] = 10;
  line103["bonus"] = 0;
  line103["cost_price"] = "6.00";
  line103["expire_date"] = "2028-09-30";
  w.put("order_request_items", "order-item:purchase-103", line103, "2026-02-03T10:00:00.000");

  // Product 12: twelve boxes received on one invoice line, two of them free.
  const std::string bonusProduct = catalogueOrganizationProductId(w.org, 12);
  Json request = Json::object();
  request["invoice_date"] = "2026-03-10";
  w.invoice("bonus", request, "BN-301", 35.0, "2026-03-10T11:00:00.000"); // ten paid boxes at 3.50
  Json item = Json::object();
  item["organization_id"] = w.org;
  item["order_request_id"] = w.id("order:bonus");
  item["organization_product_id"] = bonusProduct;
  item["product_id"] = catalogueProductId(12);
  item["storage_id"] = w.main;
  item["quantity"] = 12;
  item["bonus"] = 2;
  item["unit_price"] = "3.50";
  item["cost_price"] = "3.50";
  item["expire_date"] = "2028-06-30";
  w.put("order_request_items", "order-item:bonus", item, "2026-03-10T11:00:00.000");
  Json received = Json::object();
  received["bonus_quantity"] = "2";
  received["expire_date"] = "2028-06-30";
  received["description"] = "Purchase invoice BN-301";
  w.movement("bonus-in", bonusProduct, "in", "12", "3.50", w.main, "2026-03-10T11:00:01.000", received);
}

} // namespace standin

// The demo pharmacy's supplier sell-through story: the shelf of three products runs empty, the first
// demo supplier delivers them, and they sell afterwards (one sale booked under the cashier's user id
// rather than its employee id);
// one product goes partly back to the supplier, one purchase is cancelled with its stock and ledger
// reversal, and a stocktaking finds a surplus on one product and a loss on another.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"
#include "seed_ledger.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace standin {

namespace {

std::string at(int day, int hour, int minute, int millis = 0)
{
  char buf[40];
  std::snprintf(buf, sizeof buf, "2026-11-%02dT%02d:%02d:00.%03d", day, hour, minute, millis);
  return buf;
}

std::string text(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

Json row(const std::string &id, const std::string &org, const std::string &time)
{
  Json r = Json::object();
  r["id"] = id;
  r["organization_id"] = org;
  r["created_at"] = time;
  r["updated_at"] = time;
  return r;
}

struct Delivered {
  int index;       // catalogue product
  double quantity; // boxes delivered
  double cost;     // per box
};

} // namespace

void addDemoSupplierReports(Json &tables, const std::string &org, int products, const std::string &cashierUser,
                            const std::string &storage)
{
  const std::string supplier = stableUuid("supplier:0");
  const std::string cashierEmployee = stableUuid("employee:" + cashierUser);
  CatalogueShape shape;
  shape.products = products;
  shape.organizationId = org;
  shape.scanningDemo = true; // as the seed's catalogue section
  std::vector<int> carried;
  for (int i = 210; i < products && carried.size() < 4; ++i)
    if (catalogueCarries(shape, i))
      carried.push_back(i);
  if (carried.size() < 4)
    return;
  std::vector<std::pair<int, double>> sellOut; // product, boxes on the shelf before the delivery

  auto movement = [&](const std::string &key, int index, const char *type, double quantity, double cost,
                      const std::string &time, const std::string &description, const std::string &stocktaking = {}) {
    Json m = row(stableUuid("sell_through:movement:" + key), org, time);
    m["organization_product_id"] = catalogueOrganizationProductId(org, index);
    m["storage_id"] = storage;
    m["type"] = type;
    m["quantity"] = text(quantity);
    m["cost_price"] = text(cost);
    m["description"] = description;
    m["employee_id"] = cashierEmployee;
    if (!stocktaking.empty())
      m["stocktaking_id"] = stocktaking;
    tables["organization_product_transactions"].push_back(m);
  };
  auto request = [&](const std::string &key, const char *type, const char *status, const std::string &parent,
                     const std::string &time, const std::vector<Delivered> &lines) {
    const std::string id = stableUuid("sell_through:request:" + key);
    double total = 0;
    for (const Delivered &d : lines) {
      Json li = row(stableUuid("sell_through:request_item:" + key + ":" + std::to_string(d.index)), org, time);
      li["order_request_id"] = id;
      li["organization_product_id"] = catalogueOrganizationProductId(org, d.index);
      li["product_id"] = catalogueProductId(d.index);
      li["storage_id"] = storage;
      li["quantity"] = d.quantity;
      li["packs_quantity"] = d.quantity;
      li["unit_price"] = text(d.cost);
      li["cost_price"] = text(d.cost);
      li["discount"] = "0.00";
      li["bonus"] = 0;
      tables["order_request_items"].push_back(li);
      total += d.quantity * d.cost;
    }
    Json r = row(id, org, time);
    r["supplier_id"] = supplier;
    r["employee_id"] = cashierEmployee;
    r["default_storage_id"] = storage;
    r["type"] = type;
    r["status"] = status;
    r["parent_id"] = parent.empty() ? Json() : Json(parent);
    r["invoice_number"] = "ST-" + key;
    r["invoice_date"] = time.substr(0, 10);
    r["sub_total"] = text(total);
    r["discount"] = "0.00";
    r["tax_percentage"] = "0.00";
    r["tax"] = "0.00";
    r["total"] = text(total);
    tables["order_requests"].push_back(r);
    return std::pair{id, total};
  };
  auto ledger = [&](const std::string &key, const char *type, double amount, const std::string &time,
                    const std::string &description) {
    Json t = row(stableUuid("sell_through:ledger:" + key), org, time);
    t["supplier_id"] = supplier;
    t["employee_id"] = cashierEmployee;
    t["transaction_type"] = type;
    t["amount"] = text(amount);
    t["discount"] = "0.00";
    t["description"] = description;
    t["is_visa"] = 0;
    tables["supplier_transactions"].push_back(t);
  };

  // The opening stock of the three products is sold out before the delivery arrives, so that the
  // first-in first-out sales after it come from the supplier's goods.
  std::map<std::string, double> opening;
  generateOpeningStock(shape, storage, storage, [&opening](const std::string &, Json m) {
    const double q = std::stod(m.value("quantity", std::string("0")));
    opening[m.value("organization_product_id", std::string())] += m.value("type", std::string()) == "in" ? q : -q;
  });
  for (int k = 0; k < 3; ++k) {
    const int index = carried[static_cast<size_t>(k)];
    const double left = opening[catalogueOrganizationProductId(org, index)];
    if (left > 0)
      sellOut.push_back({index, left});
  }

  // The delivery: each movement written in the same second as its request line.
  // Each box at about what the pharmacy's stock of the product cost (the story's costs vary it), and
  // sold at the story's markup over it.
  const auto boxCost = [](int index, double storyCost) {
    return std::round(catalogueAverageCost(index) * storyCost / 4.0* 100) / 100;
  };
  std::vector<Delivered> delivered{{carried[0], 20, 3.5}, {carried[1], 12, 6}, {carried[2], 10, 4.25}};
  std::vector<double> markup;
  for (Delivered &d : delivered) {
    markup.push_back(1.0 / d.cost);
    d.cost = boxCost(d.index, 4.0 + (d.cost - 4.0) / 20);
  }
  const std::string deliveredAt = at(2, 10, 0);
  const auto [purchase, purchaseTotal] = request("purchase", "purchase", "completed", {}, deliveredAt, delivered);
  for (const Delivered &d : delivered)
    movement("in:" + std::to_string(d.index), d.index, "in", d.quantity, d.cost, at(2, 10, 0, 400), "Purchase invoice ST-purchase");
  ledger("purchase", "credit", purchaseTotal, deliveredAt, "Purchase invoice ST-purchase");

  // Sales afterwards; the third is booked under the cashier's user id.
  struct Sale {
    int day;
    int product;
    double quantity;
    double price;
    bool byUserId;
  };
  std::vector<Sale> sales;
  for (const auto &[index, quantity] : sellOut)
    for (int k = 0; k < 3; ++k)
      if (carried[static_cast<size_t>(k)] == index)
        sales.push_back({1, k, quantity, 5, false});
  for (const Sale &s : {Sale{5, 0, 6, 5.5, false}, Sale{7, 1, 4, 9, false}, Sale{9, 0, 3, 5.5, true}, Sale{12, 2, 2, 6.5, false},
                        Sale{15, 1, 5, 9, false}})
    sales.push_back(s);
  int n = 0;
  for (const Sale &s : sales) {
    const std::string key = std::to_string(n++);
    const std::string orderId = stableUuid("sell_through:order:" + key);
    const std::string time = at(s.day, 11, 30);
    const int index = carried[static_cast<size_t>(s.product)];
    const double price = std::round(s.price * markup[static_cast<size_t>(s.product)] * delivered[static_cast<size_t>(s.product)].cost * 100) / 100;
    const double total = s.quantity * price;
    Json o = row(orderId, org, time);
    o["customer_id"] = stableUuid("customer:" + std::to_string(n % 5));
    o["employee_id"] = s.byUserId ? cashierUser : cashierEmployee;
    o["sub_total"] = total;
    o["discount"] = 0.0;
    o["tax"] = 0.0;
    o["total"] = total;
    o["payment_method"] = "cash";
    o["payment_status"] = "completed";
    o["type"] = "purchase";
    o["status"] = "completed";
    tables["orders"].push_back(o);
    addCashSaleLedger(tables, org, o["customer_id"].get<std::string>(), o["employee_id"].get<std::string>(), orderId, total, time);
    Json item = row(stableUuid("sell_through:order_item:" + key), org, time);
    item["order_id"] = orderId;
    item["organization_product_id"] = catalogueOrganizationProductId(org, index);
    item["packs_quantity"] = s.quantity;
    item["total_quantity"] = s.quantity;
    item["unit_price"] = price;
    item["subtotal"] = total;
    item["total"] = total;
    tables["order_items"].push_back(item);
    Json pay = row(stableUuid("sell_through:payment:" + key), org, time);
    pay["order_id"] = orderId;
    pay["customer_id"] = o["customer_id"];
    pay["employee_id"] = o["employee_id"];
    pay["payment_type"] = "cash";
    pay["direction"] = "in";
    pay["amount"] = total;
    pay["discount"] = 0.0;
    tables["payments"].push_back(pay);
    movement("sale:" + key, index, "out", s.quantity, delivered[static_cast<size_t>(s.product)].cost, time,
             "Sale of order " + orderId);
  }

  // Two boxes of the third product go back to the supplier.
  const std::string returnedAt = at(18, 9, 0);
  const auto [returned, returnTotal] =
      request("return", "return", "completed", purchase, returnedAt, {{carried[2], 2, delivered[2].cost}});
  movement("return", carried[2], "out", 2, delivered[2].cost, at(18, 9, 0, 300), "Return to supplier ST-return");
  ledger("return", "debit", returnTotal, returnedAt, "Purchase return ST-return");
  (void)returned;

  // A purchase of the fourth product, cancelled the next day: its intake, and the reversal of stock and ledger.
  const std::string cancelledAt = at(20, 14, 0);
  const double cancelledCost = boxCost(carried[3], 4.0);
  const auto [cancelled, cancelledTotal] =
      request("cancelled", "purchase", "cancelled", {}, cancelledAt, {{carried[3], 8, cancelledCost}});
  movement("cancelled:in", carried[3], "in", 8, cancelledCost, at(20, 14, 0, 500), "Purchase invoice ST-cancelled");
  ledger("cancelled", "credit", cancelledTotal, cancelledAt, "Purchase invoice ST-cancelled");
  movement("cancelled:out", carried[3], "out", 8, cancelledCost, at(21, 9, 0), "Cancel of order request " + cancelled);
  ledger("cancelled:reversal", "debit", cancelledTotal, at(21, 9, 0), "Cancel of order request " + cancelled);

  // A stocktaking: two boxes more of the first product, one fewer of the second.
  const std::string stocktaking = stableUuid("sell_through:stocktaking");
  movement("count:surplus", carried[0], "in", 2, delivered[0].cost, at(25, 8, 0), "Stocktaking", stocktaking);
  movement("count:loss", carried[1], "out", 1, delivered[1].cost, at(25, 8, 5), "Stocktaking", stocktaking);

  // A part payment to the supplier.
  ledger("payment", "debit", 60, at(26, 12, 0), "Payment");
  Json paidOut = demoLedgerRow(stableUuid("sell_through:money:payment"), org, std::string(), at(26, 12, 0), "supplier_payment", "cash",
                               nullptr, nullptr, "out", 60, "SupplierTransaction", stableUuid("sell_through:ledger:payment"),
                               "Payment");
  paidOut["user_id"] = nullptr;
  tables["ledger_entries"].push_back(std::move(paidOut));
}

} // namespace standin

// The costs of the demo pharmacy's sales: every demo sale line carries the unit cost of the batch it
// left, as the sale save stamps it, except the lines of two products of their own. "Demo Awaiting
// Cost" came in at a known cost and was sold on two lines before the cost was stamped; "Demo No Cost
// Source" came in once without a cost and was sold past its stock on three lines of two invoices
// (on hand −2). One supplier payment carries a discount.
#include "server_state.h"

#include "crypto.h"

#include <QDate>

#include <iterator>
#include <map>
#include <string>

namespace standin {

namespace {

std::string dayAt(const QDate &day, const char *time)
{
  return day.toString(Qt::ISODate).toStdString() + "T" + time;
}

Json stamped(Json row, const std::string &time)
{
  row["created_at"] = time;
  row["updated_at"] = time;
  return row;
}

} // namespace

void addProfitDemo(Json &t, const std::string &org, const QDate &today)
{
  if (org.empty() || !t.contains("order_items") || !t.contains("organization_product_transactions"))
    return;
  // The batch cost of each sale's departure, by order (the description's last 36 characters) and
  // product.
  std::map<std::string, std::string> costOf;
  for (const Json &m : t["organization_product_transactions"]) {
    const std::string description = m.value("description", std::string());
    if (description.size() < 36 || !m["cost_price"].is_string())
      continue;
    costOf[description.substr(description.size() - 36) + "|" + m.value("organization_product_id", std::string())] =
        m["cost_price"].get<std::string>();
  }
  for (Json &line : t["order_items"]) {
    const auto found = costOf.find(line.value("order_id", std::string()) + "|" + line.value("organization_product_id", std::string()));
    if (found != costOf.end())
      line["unit_cost"] = std::stod(found->second);
  }

  const std::string guest = stableUuid("customer:guest:" + org);
  const std::string cashier = stableUuid("employee:" + stableUuid("user:employee"));
  for (const char *name : {"products", "organization_products"})
    if (!t.contains(name))
      t[name] = Json::array();
  struct Product {
    const char *key;
    const char *name;
    const char *barcode;
    const char *intakeCost; // empty: no cost
    double intakeQty;
  };
  // Each sale: the invoice's key, the day before today, its lines' quantities.
  struct Sale {
    const char *key;
    int daysAgo;
    std::vector<int> quantities;
  };
  const std::pair<Product, std::vector<Sale>> demos[] = {
      {{"awaiting", "Demo Awaiting Cost", "6290000000861", "4.00", 10}, {{"aw-1", 4, {1}}, {"aw-2", 3, {2}}}},
      {{"no-source", "Demo No Cost Source", "6290000000862", "", 1}, {{"ns-1", 4, {1, 1}}, {"ns-2", 2, {1}}}},
  };
  static_assert(std::size(demos) == kProfitDemoProducts);
  for (const auto &[product, sales] : demos) {
    const std::string pid = stableUuid(std::string("profit-demo:product:") + product.key);
    const std::string opId = stableUuid(std::string("profit-demo:organization_product:") + product.key);
    const std::string opened = dayAt(today.addDays(-10), "09:00:00.000");
    Json p = Json::object();
    p["id"] = pid;
    p["name"] = product.name;
    p["bar_code"] = product.barcode;
    p["price"] = 12.0;
    p["company"] = "Kavelo Demo Laboratories";
    p["is_active"] = 1;
    p["status"] = "approved";
    t["products"].push_back(stamped(p, opened));
    Json op = Json::object();
    op["id"] = opId;
    op["organization_id"] = org;
    op["product_id"] = pid;
    op["sell_price"] = 12.0;
    op["cost_price"] = *product.intakeCost ? Json(std::stod(product.intakeCost)) : Json(0.0);
    op["reorder_limit"] = 2;
    t["organization_products"].push_back(stamped(op, opened));
    Json in = Json::object();
    in["id"] = stableUuid(std::string("profit-demo:intake:") + product.key);
    in["organization_id"] = org;
    in["organization_product_id"] = opId;
    in["type"] = "in";
    in["quantity"] = std::to_string(int(product.intakeQty));
    in["cost_price"] = *product.intakeCost ? Json(product.intakeCost) : Json(nullptr);
    in["description"] = *product.intakeCost ? "Purchase invoice PD-861" : "Opening stock without invoice";
    t["organization_product_transactions"].push_back(stamped(in, opened));
    for (const Sale &sale : sales) {
      const std::string orderId = stableUuid(std::string("profit-demo:order:") + sale.key);
      const std::string at = dayAt(today.addDays(-sale.daysAgo), "15:20:00.000");
      double total = 0;
      for (int q : sale.quantities)
        total += 12.0 * q;
      Json o = Json::object();
      o["id"] = orderId;
      o["type"] = "purchase";
      o["organization_id"] = org;
      o["customer_id"] = guest;
      o["employee_id"] = cashier;
      o["sub_total"] = total;
      o["discount"] = 0.0;
      o["tax"] = 0.0;
      o["tax_percentage"] = 0.0;
      o["total"] = total;
      o["payment_method"] = "cash";
      o["payment_status"] = "completed";
      o["status"] = "completed";
      t["orders"].push_back(stamped(o, at));
      addCashSaleLedger(t, org, guest, cashier, orderId, total, at);
      int n = 0;
      for (int q : sale.quantities) {
        Json it = Json::object();
        it["id"] = stableUuid("profit-demo:line:" + orderId + ":" + std::to_string(n));
        it["order_id"] = orderId;
        it["organization_id"] = org;
        it["organization_product_id"] = opId;
        it["packs_quantity"] = double(q);
        it["total_quantity"] = double(q);
        it["unit_price"] = 12.0;
        it["subtotal"] = 12.0 * q;
        it["total"] = 12.0 * q;
        it["unit_cost"] = nullptr; // not stamped
        t["order_items"].push_back(stamped(it, at));
        Json mv = Json::object();
        mv["id"] = stableUuid("profit-demo:stock:" + orderId + ":" + std::to_string(n++));
        mv["organization_id"] = org;
        mv["organization_product_id"] = opId;
        mv["employee_id"] = cashier;
        mv["type"] = "out";
        mv["quantity"] = std::to_string(q);
        mv["cost_price"] = nullptr;
        mv["description"] = "بيع - فاتورة " + orderId;
        t["organization_product_transactions"].push_back(stamped(mv, at));
      }
    }
  }

  // An early-settlement discount on the first cash payment to a supplier.
  if (t.contains("payments"))
    for (Json &payment : t["payments"])
      if (payment["supplier_id"].is_string() && payment.value("payment_type", std::string()) == "cash") {
        payment["discount"] = 7.5;
        payment["notes"] = "خصم تعجيل سداد من المورد";
        Json data = Json::object();
        data["amount"] = payment.value("amount", 0.0);
        data["discount"] = 7.5;
        payment["cash_data"] = data.dump();
        break;
      }
}

} // namespace standin

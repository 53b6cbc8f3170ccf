// The cost history of three demo products, so that the cost source sheet has something to explain:
// receipts at several costs with a supplier return against one purchase, an approved stocktaking
// with "in" and "out" rows at a cost, a stocktaking booked as ordinary movements, a receipt from the
// chain's other branch, a customer refund, and one movement whose cost was already restated. Every
// receipt is on its supplier's invoice (on account), and the refund is the partial return of a
// cash sale of the same day.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"
#include "seed_ledger.h"

#include <string>
#include <tuple>

namespace standin {

namespace {

Json stampedAt(Json row, const std::string &time)
{
  row["created_at"] = time;
  row["updated_at"] = time;
  return row;
}

} // namespace

Json costHistoryTables(const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  const std::string storage = section.value("storage_id", std::string());
  const std::string manager = section.value("manager_employee_id", std::string());
  Json t = Json::object();
  for (const char *name : {"order_requests", "order_request_items", "organization_product_transactions", "stocktakings",
                           "supplier_transactions", "orders", "order_items", "customer_transactions", "ledger_entries"})
    t[name] = Json::array();
  const std::string supplier = stableUuid("supplier:10");

  // A supplier invoice (or return) of one line, owed to the supplier until paid.
  auto invoice = [&](const std::string &key, const std::string &number, bool isReturn, const Json &parent, int product, int qty,
                     const char *cost, const std::string &time, bool withLine = true) -> Json & {
    const double total = qty * std::stod(cost);
    Json h = Json::object();
    h["id"] = stableUuid("cost-demo:order:" + key);
    h["organization_id"] = org;
    h["employee_id"] = manager;
    h["supplier_id"] = supplier;
    h["type"] = isReturn ? "return" : "purchase";
    h["status"] = "approved";
    h["invoice_number"] = number;
    h["invoice_date"] = time.substr(0, 10);
    h["default_storage_id"] = storage;
    h["parent_id"] = parent;
    h["sub_total"] = total;
    h["discount"] = 0.0;
    h["tax"] = 0.0;
    h["total"] = total;
    t["order_requests"].push_back(stampedAt(h, time));
    Json owed = Json::object();
    owed["id"] = stableUuid("cost-demo:supplier-row:" + key);
    owed["organization_id"] = org;
    owed["employee_id"] = manager;
    owed["supplier_id"] = supplier;
    owed["amount"] = total;
    owed["discount"] = 0.0;
    owed["transaction_type"] = isReturn ? "debit" : "credit";
    owed["description"] = number;
    owed["is_visa"] = 0;
    t["supplier_transactions"].push_back(stampedAt(owed, time));
    if (withLine) {
      Json line = Json::object();
      line["id"] = stableUuid("cost-demo:order-item:" + key);
      line["organization_id"] = org;
      line["order_request_id"] = h["id"];
      line["organization_product_id"] = catalogueOrganizationProductId(org, product);
      line["product_id"] = catalogueProductId(product);
      line["storage_id"] = storage;
      line["quantity"] = qty;
      line["bonus"] = 0;
      line["unit_price"] = cost;
      line["cost_price"] = cost;
      line["expire_date"] = "2028-09-30";
      t["order_request_items"].push_back(stampedAt(line, time));
    }
    return t["order_requests"].back();
  };

  auto movement = [&](const std::string &key, int product, const char *type, const char *qty, const char *cost,
                      const std::string &time, const std::string &description) -> Json & {
    Json m = Json::object();
    m["id"] = stableUuid("cost-demo:movement:" + key);
    m["organization_id"] = org;
    m["employee_id"] = manager;
    m["organization_product_id"] = catalogueOrganizationProductId(org, product);
    m["storage_id"] = storage;
    m["type"] = type;
    m["quantity"] = qty;
    m["cost_price"] = cost;
    m["expire_date"] = "2028-09-30";
    m["description"] = description;
    t["organization_product_transactions"].push_back(stampedAt(m, time));
    return t["organization_product_transactions"].back();
  };

  // Product 10: three purchases at rising costs; four units of the newest go back to the supplier.
  const int a = 10;
  movement("a1", a, "in", "10", "5.00", "2026-01-05T10:00:00.000", "Purchase invoice CD-101");
  invoice("purchase-101", "CD-101", false, nullptr, a, 10, "5.00", "2026-01-05T10:00:00.000");
  movement("a2", a, "in", "10", "5.50", "2026-01-20T10:00:00.000", "Purchase invoice CD-102");
  invoice("purchase-102", "CD-102", false, nullptr, a, 10, "5.50", "2026-01-20T10:00:00.000");
  movement("a3", a, "in", "10", "6.00", "2026-02-03T10:00:00.000", "Purchase invoice CD-103");
  // The purchase's invoice line is written with the stock reports' demo.
  const std::string purchase = invoice("purchase-103", "CD-103", false, nullptr, a, 10, "6.00", "2026-02-03T10:00:00.000", false)["id"];
  invoice("return-103", "CD-R-103", true, purchase, a, 4, "6.00", "2026-02-10T12:00:00.000");
  movement("a-ret", a, "out", "4", "6.00", "2026-02-10T12:00:00.000", "Supplier return CD-R-103");

  // Product 11: an approved stocktaking counted at a cost, the same count booked as two ordinary
  // movements, a receipt from the other branch and a customer refund.
  const int b = 11;
  Json st = Json::object();
  st["id"] = stableUuid("cost-demo:stocktaking:march");
  st["organization_id"] = org;
  st["storage_id"] = storage;
  st["title"] = "جرد مارس — March count";
  st["status"] = "approved";
  st["type"] = "custom";
  st["approved_at"] = "2026-03-01T18:00:00.000";
  st["difference"] = 10.0;        // 12 found over, 2 short
  st["difference_cost"] = 47.50; // 12 in and 2 out at 4.75
  t["stocktakings"].push_back(stampedAt(st, "2026-03-01T09:00:00.000"));
  movement("b-st-in", b, "in", "12", "4.75", "2026-03-01T18:00:00.000", "Stocktaking approval March count")["stocktaking_id"] = st["id"];
  movement("b-st-out", b, "out", "2", "4.75", "2026-03-01T18:00:00.000", "Stocktaking approval March count")["stocktaking_id"] = st["id"];
  movement("b-led-1", b, "in", "3", "4.50", "2026-02-15T18:00:00.000", "Stocktaking approval February count");
  movement("b-led-2", b, "in", "2", "4.50", "2026-02-15T18:00:01.000", "Stocktaking approval February count");
  movement("b-chain", b, "in", "6", "4.20", "2026-02-25T11:00:00.000", "Chain transfer from Kavelo Chain North")["chain_transfer_id"] =
      stableUuid("cost-demo:chain-transfer:north");
  // Three boxes sold for cash in the morning, one of them brought back in the afternoon.
  const std::string guest = stableUuid("customer:guest:" + org);
  const std::string sale = stableUuid("cost-demo:invoice:refund");
  const std::string refund = stableUuid("cost-demo:invoice:refund:return");
  for (const auto &[id, isReturn, qty, time] : {std::tuple{sale, false, 3, "2026-03-05T11:00:00.000"},
                                                std::tuple{refund, true, 1, "2026-03-05T16:30:00.000"}}) {
    const double total = qty * 6.0;
    Json o = Json::object();
    o["id"] = id;
    o["organization_id"] = org;
    o["customer_id"] = guest;
    o["employee_id"] = manager;
    o["type"] = isReturn ? "return" : "purchase";
    o["status"] = "completed";
    o["payment_method"] = "cash";
    o["payment_status"] = "completed";
    o["sub_total"] = total;
    o["discount"] = 0.0;
    o["tax"] = 0.0;
    o["tax_percentage"] = 0.0;
    o["total"] = total;
    o["parent_id"] = nullptr;
    o["source_order_id"] = isReturn ? Json(sale) : Json(nullptr);
    t["orders"].push_back(stampedAt(o, time));
    Json it = Json::object();
    it["id"] = stableUuid("cost-demo:invoice-line:" + id);
    it["order_id"] = id;
    it["organization_id"] = org;
    it["organization_product_id"] = catalogueOrganizationProductId(org, b);
    it["packs_quantity"] = double(qty);
    it["strips_quantity"] = 0.0;
    it["pills_quantity"] = 0.0;
    it["total_quantity"] = double(qty);
    it["unit_price"] = 6.0;
    it["subtotal"] = total;
    it["total"] = total;
    it["unit_cost"] = 4.5;
    t["order_items"].push_back(stampedAt(it, time));
    // The customer's invoice (or return) and its settlement, and the cash in (or out) of the box.
    for (const bool settled : {false, true}) {
      Json party = Json::object();
      party["id"] = stableUuid("cost-demo:customer-row:" + id + (settled ? ":settled" : ""));
      party["organization_id"] = org;
      party["customer_id"] = guest;
      party["employee_id"] = manager;
      party["amount"] = total;
      party["discount"] = 0.0;
      party["transaction_type"] = settled != isReturn ? "credit" : "debit";
      party["description"] = std::string(isReturn ? (settled ? "استرداد مردود " : "مردود بيع ") : (settled ? "دفع فاتورة " : "فاتورة بيع ")) + id;
      party["is_visa"] = 0;
      t["customer_transactions"].push_back(stampedAt(party, time));
    }
    t["ledger_entries"].push_back(demoLedgerRow(stableUuid("cost-demo:ledger:" + id), org, std::string(), time,
                                                isReturn ? "sale_return" : "sale", "cash", nullptr, nullptr, isReturn ? "out" : "in",
                                                total, "Order", id, nullptr));
  }
  movement("b-sale", b, "out", "3", "4.50", "2026-03-05T11:00:00.000", "بيع - فاتورة " + sale);
  movement("b-refund", b, "in", "1", "4.60", "2026-03-05T16:30:00.000", "Refund of invoice " + sale);

  // Product 12: a receipt whose cost the server already restated from 3.90.
  const int c = 12;
  movement("c1", c, "in", "8", "3.40", "2026-02-01T10:00:00.000", "Purchase invoice CD-201");
  invoice("purchase-201", "CD-201", false, nullptr, c, 8, "3.40", "2026-02-01T10:00:00.000");
  Json &restated = movement("c2", c, "in", "12", "3.60", "2026-03-02T10:00:00.000", "Purchase invoice CD-202");
  restated["cost_restated_at"] = "2026-03-03T09:30:00.000";
  restated["cost_restated_from"] = "3.90";
  invoice("purchase-202", "CD-202", false, nullptr, c, 12, "3.60", "2026-03-02T10:00:00.000");
  return t;
}

void alignCostHistoryProducts(Server::State &state, const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  if (org.empty())
    return;
  // The first receipt's cost of each product of the history: its opening stock came in at it.
  for (auto [product, cost] : {std::pair{10, "5.00"}, {11, "4.50"}, {12, "3.40"}}) {
    const double value = std::stod(cost);
    state.backend->patchRow("organization_products", catalogueOrganizationProductId(org, product),
                            Json{{"cost_price", value}, {"avg_cost_price", value}, {"last_purchase_cost", value}});
    for (int batch = 0; batch < 2; ++batch)
      for (const char *storage : {"main", "second"})
        state.backend->patchRow("organization_product_transactions",
                                stableUuid(std::string("opening_stock:") + storage + ":" + catalogueBatchId(org, product, batch)),
                                Json{{"cost_price", cost}});
  }
}

} // namespace standin

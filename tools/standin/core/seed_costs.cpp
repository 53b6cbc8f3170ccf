// The cost history of three demo products, so that the cost source sheet has something to explain:
// receipts at several costs with a supplier return against one purchase, an approved stocktaking
// with "in" and "out" rows at a cost, a stocktaking booked as ordinary movements, a receipt from the
// chain's other branch, a customer refund, and one movement whose cost was already restated.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"

#include <string>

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
  for (const char *name : {"order_requests", "order_request_items", "organization_product_transactions", "stocktakings"})
    t[name] = Json::array();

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
  movement("a2", a, "in", "10", "5.50", "2026-01-20T10:00:00.000", "Purchase invoice CD-102");
  movement("a3", a, "in", "10", "6.00", "2026-02-03T10:00:00.000", "Purchase invoice CD-103");
  const std::string purchase = stableUuid("cost-demo:order:purchase-103");
  Json po = Json::object();
  po["id"] = purchase;
  po["organization_id"] = org;
  po["employee_id"] = manager;
  po["type"] = "purchase";
  po["status"] = "approved";
  po["invoice_number"] = "CD-103";
  po["default_storage_id"] = storage;
  t["order_requests"].push_back(stampedAt(po, "2026-02-03T10:00:00.000"));
  Json ret = po;
  ret["id"] = stableUuid("cost-demo:order:return-103");
  ret["type"] = "return";
  ret["parent_id"] = purchase;
  ret["invoice_number"] = "CD-R-103";
  t["order_requests"].push_back(stampedAt(ret, "2026-02-10T12:00:00.000"));
  Json line = Json::object();
  line["id"] = stableUuid("cost-demo:order-item:return-103");
  line["organization_id"] = org;
  line["order_request_id"] = ret["id"];
  line["organization_product_id"] = catalogueOrganizationProductId(org, a);
  line["product_id"] = catalogueProductId(a);
  line["storage_id"] = storage;
  line["quantity"] = 4;
  line["bonus"] = 0;
  line["cost_price"] = "6.00";
  line["expire_date"] = "2028-09-30";
  t["order_request_items"].push_back(stampedAt(line, "2026-02-10T12:00:00.000"));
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
  movement("b-refund", b, "in", "1", "4.60", "2026-03-05T16:30:00.000",
           "Refund of invoice " + stableUuid("cost-demo:invoice:refund"));

  // Product 12: a receipt whose cost the server already restated from 3.90.
  const int c = 12;
  movement("c1", c, "in", "8", "3.40", "2026-02-01T10:00:00.000", "Purchase invoice CD-201");
  Json &restated = movement("c2", c, "in", "12", "3.60", "2026-03-02T10:00:00.000", "Purchase invoice CD-202");
  restated["cost_restated_at"] = "2026-03-03T09:30:00.000";
  restated["cost_restated_from"] = "3.90";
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

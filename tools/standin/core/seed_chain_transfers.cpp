// The demo chain's transfers between its north and south branches, one or more in every state,
// with the rows the two branches' devices would have written for them.
#include "catalogue_generator.h"
#include "crypto.h"
#include "server_state.h"

#include <string>
#include <vector>

namespace standin {

namespace {

using Json = nlohmann::ordered_json;

const Json *rowById(const Json &rows, const std::string &id)
{
  for (const auto &row : rows)
    if (row.value("id", std::string()) == id)
      return &row;
  return nullptr;
}

// Whole numbers with ".0" as the sender writes them; the receiver writes them without a point.
std::string sentText(double q)
{
  std::string t = std::to_string(q);
  t.erase(t.find_last_not_of('0') + 1);
  if (!t.empty() && t.back() == '.')
    t += "0";
  return t;
}
std::string receivedText(double q)
{
  std::string t = sentText(q);
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0)
    t.resize(t.size() - 2);
  return t;
}

// One stock movement of a chain transfer as a branch writes it.
Json chainMovement(const std::string &id, const std::string &org, const std::string &op, const std::string &storage,
                   const std::string &transfer, const std::string &employee, const char *type, const std::string &qty,
                   double cost, const Json &expiry, const std::string &batch, const char *kind, const std::string &at)
{
  Json m = Json::object();
  m["id"] = id;
  m["organization_id"] = org;
  m["organization_product_id"] = op;
  m["storage_id"] = storage;
  m["transfer_id"] = nullptr;
  m["chain_transfer_id"] = transfer;
  m["employee_id"] = employee;
  m["type"] = type;
  m["quantity"] = qty;
  m["bonus_quantity"] = "0";
  m["cost_price"] = std::to_string(cost);
  m["expire_date"] = expiry;
  m["batch_id"] = batch;
  m["description"] = "Chain transfer " + transfer + " (" + kind + ")";
  m["created_at"] = at;
  m["updated_at"] = at;
  m["deleted_at"] = nullptr;
  return m;
}

struct Line {
  int product;
  double sent;
  double received = -1; // below 0: not received
};

struct DemoTransfer {
  const char *key;
  const char *status;
  bool pull;
  std::vector<Line> lines;
  const char *notes;
  const char *at;
};

} // namespace

void addDemoChainTransfers(Json &tables, Json &movements, const std::string &chainManager)
{
  const std::string north = stableUuid("organization:chain:north");
  const std::string south = stableUuid("organization:chain:south");
  const std::string northEmployee = stableUuid("employee:" + chainManager + ":" + north);
  const std::string southEmployee = stableUuid("employee:" + chainManager + ":" + south);
  const std::string northMain = stableUuid("storage:chain:north:main");
  const std::string southMain = stableUuid("storage:chain:south:main");
  // Product 0 is split over its two batches; product 25 is one the south branch does not keep.
  const std::vector<DemoTransfer> transfers{
      {"sent", "sent", false, {{0, 14}, {25, 3}}, "Weekly top-up", "2026-01-05T10:00:00"},
      {"requested", "requested", true, {{3, 5}}, "Running low before the weekend", "2026-01-05T11:00:00"},
      {"partial", "partially_received", false, {{6, 8, 5}}, nullptr, "2026-01-03T10:00:00"},
      {"rejected", "rejected", false, {{9, 4}}, "Wrong branch", "2026-01-03T12:00:00"},
      {"received", "received", false, {{12, 3, 3}}, nullptr, "2026-01-02T10:00:00"},
      {"cancelled", "cancelled", false, {{15, 2}}, nullptr, "2026-01-02T12:00:00"},
  };
  for (const DemoTransfer &d : transfers) {
    const std::string id = stableUuid(std::string("chain_transfer:demo:") + d.key);
    const std::string at = d.at;
    Json t = Json::object();
    t["id"] = id;
    t["chain_key"] = chainManager;
    t["from_organization_id"] = north;
    t["to_organization_id"] = south;
    t["status"] = d.status;
    t["is_pull_request"] = d.pull ? 1 : 0;
    t["initiated_by_employee_id"] = d.pull ? southEmployee : northEmployee;
    t["accepted_by_employee_id"] = nullptr;
    t["notes"] = d.notes ? Json(d.notes) : Json(nullptr);
    t["reverses_transfer_id"] = nullptr;
    t["requested_at"] = d.pull ? Json(at) : Json(nullptr);
    t["sent_at"] = d.pull ? Json(nullptr) : Json(at);
    t["received_at"] = nullptr;
    double costValue = 0;
    bool anyReceived = false;
    for (size_t n = 0; n < d.lines.size(); ++n) {
      const Line &line = d.lines[n];
      const std::string opId = catalogueOrganizationProductId(north, line.product);
      const Json *op = rowById(tables["organization_products"], opId);
      const double cost = op ? op->value("cost_price", 0.0) : 0.0;
      const double sell = op ? op->value("sell_price", 0.0) : 0.0;
      Json item = Json::object();
      const std::string itemId = stableUuid("chain_transfer_item:demo:" + std::string(d.key) + ":" + std::to_string(n));
      item["id"] = itemId;
      item["chain_key"] = chainManager;
      item["chain_transfer_id"] = id;
      item["product_id"] = catalogueProductId(line.product);
      item["qty_sent"] = sentText(line.sent);
      item["qty_received"] = line.received >= 0 ? Json(receivedText(line.received)) : Json(nullptr);
      item["cost_price"] = d.pull ? Json(nullptr) : Json(cost);
      item["sell_price"] = d.pull || sell <= 0 ? Json(nullptr) : Json(sell);
      item["expire_date"] = nullptr;
      if (d.pull) {
        item["created_at"] = at;
        item["updated_at"] = at;
        tables["chain_transfer_items"].push_back(item);
        continue;
      }
      costValue += cost * line.sent;
      // The sender's "out" rows, earliest batch first; its opening stock per batch bounds a share.
      double left = line.sent;
      for (int b = 0; b < 2 && left > 0; ++b) {
        const std::string batchId = catalogueBatchId(north, line.product, b);
        const Json *batch = rowById(tables["product_batches"], batchId);
        const Json *opening = rowById(movements, stableUuid("opening_stock:main:" + batchId));
        const double onHand = opening ? std::stod(opening->value("quantity", std::string("0"))) : 0.0;
        const double share = b == 1 ? left : std::min(left, onHand);
        if (share <= 0)
          continue;
        if (b == 0 && batch)
          item["expire_date"] = (*batch)["expire_date"];
        Json out = chainMovement(
            stableUuid("chain_out:demo:" + std::string(d.key) + ":" + std::to_string(n) + ":" + std::to_string(b)), north,
            opId, northMain, id, northEmployee, "out", sentText(share), cost,
            batch ? (*batch)["expire_date"] : Json(nullptr), batchId, "send/out", at);
        // A cancelled push took its rows back in the same step.
        if (std::string(d.status) == "cancelled")
          out["deleted_at"] = at;
        movements.push_back(out);
        left -= share;
      }
      item["created_at"] = at;
      item["updated_at"] = at;
      if (line.received > 0) {
        anyReceived = true;
        // The receiver books the goods into its own record and the batch of the same expiry.
        const std::string southOp = catalogueOrganizationProductId(south, line.product);
        movements.push_back(chainMovement(stableUuid("chain_in:demo:" + std::string(d.key) + ":" + std::to_string(n)),
                                          south, southOp, southMain, id, southEmployee, "in", receivedText(line.received),
                                          cost, item["expire_date"], catalogueBatchId(south, line.product, 0),
                                          "receive/in", "2026-01-04T09:00:00"));
        item["updated_at"] = "2026-01-04T09:00:00";
      }
      tables["chain_transfer_items"].push_back(item);
    }
    t["cost_value"] = costValue;
    if (anyReceived) {
      t["accepted_by_employee_id"] = southEmployee;
      t["received_at"] = "2026-01-04T09:00:00";
    }
    t["created_at"] = at;
    t["updated_at"] = anyReceived ? "2026-01-04T09:00:00" : at;
    t["deleted_at"] = nullptr;
    tables["chain_transfers"].push_back(t);
  }
}

} // namespace standin

// The demo chain's transfers between its north and south branches, one or more in every state,
// with the rows the two branches' devices would have written for them.
#include "catalogue_generator.h"
#include "crypto.h"
#include "server_state.h"

#include <string>
#include <tuple>
#include <vector>

namespace standin {

namespace {

using Json = nlohmann::ordered_json;

// Scans from the front, so the first row wins if an id repeats, and a missing or empty table gives
// null. The pointer leads into the array itself: a push_back to that array can move its rows and
// leave the pointer dangling, so read what is needed before appending.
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
  // to_string writes six decimals, so 14 goes "14.000000", then "14.", then "14.0", while 3.5 ends
  // as "3.5". The point is always there to stop the trimming, which keeps the zeros of a number
  // like 10.
  std::string t = std::to_string(q);
  t.erase(t.find_last_not_of('0') + 1);
  if (!t.empty() && t.back() == '.')
    t += "0";
  return t;
}
std::string receivedText(double q)
{
  std::string t = sentText(q);
  // The size test keeps the start position from wrapping below zero. 5 arrives as "5.0" and leaves
  // as "5"; 3.5 passes unchanged.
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
  // A chain movement is tied to its transfer by chain_transfer_id alone; transfer_id is the link
  // that addNorthStorageTransfers fills for moves inside a branch.
  m["transfer_id"] = nullptr;
  m["chain_transfer_id"] = transfer;
  m["employee_id"] = employee;
  m["type"] = type;
  // The quantity is positive in both directions, and type tells whether stock leaves or arrives.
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

// Filled by position, so the field order matters: {6, 8, 5} is product 6, 8 sent, 5 received,
// while {0, 14} leaves received at -1.
struct Line {
  int product;
  double sent;
  double received = -1; // below 0: not received
};

// The key seeds the ids of the transfer, its items and its movements, so it must be unique and
// changing it gives new rows. The status is copied as written, not worked out from the lines, so
// the two have to be kept in agreement by hand. Notes may be null.
struct DemoTransfer {
  const char *key;
  const char *status;
  bool pull;
  std::vector<Line> lines;
  const char *notes;
  const char *at;
};

} // namespace

// Expects the product, batch and opening stock rows to be in place already, since costs, expiry
// dates and batch shares are looked up in them. It only appends, so a second call on the same data
// would add the rows again under the same ids.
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
    // Goods go from north to south in both cases; with a pull it is the receiving south branch
    // that starts the transfer.
    t["initiated_by_employee_id"] = d.pull ? southEmployee : northEmployee;
    t["accepted_by_employee_id"] = nullptr;
    // The null test comes first because a JSON string can't be built from a null char pointer.
    t["notes"] = d.notes ? Json(d.notes) : Json(nullptr);
    t["reverses_transfer_id"] = nullptr;
    // Exactly one of requested_at and sent_at is set: a pull has been asked for but not sent, a
    // push is sent at once.
    t["requested_at"] = d.pull ? Json(at) : Json(nullptr);
    t["sent_at"] = d.pull ? Json(nullptr) : Json(at);
    t["received_at"] = nullptr;
    double costValue = 0;
    bool anyReceived = false;
    for (size_t n = 0; n < d.lines.size(); ++n) {
      const Line &line = d.lines[n];
      const std::string opId = catalogueOrganizationProductId(north, line.product);
      const Json *op = rowById(tables["organization_products"], opId);
      // A product without a row counts as cost 0. If the row has the field it must be a number, as
      // value() throws on another type instead of using the default.
      const double cost = op ? op->value("cost_price", 0.0) : 0.0;
      const double sell = op ? op->value("sell_price", 0.0) : 0.0;
      Json item = Json::object();
      const std::string itemId = stableUuid("chain_transfer_item:demo:" + std::string(d.key) + ":" + std::to_string(n));
      item["id"] = itemId;
      item["chain_key"] = chainManager;
      item["chain_transfer_id"] = id;
      item["product_id"] = catalogueProductId(line.product);
      item["qty_sent"] = sentText(line.sent);
      // Zero received is written as "0", which differs from null, meaning that nothing has been
      // recorded yet.
      item["qty_received"] = line.received >= 0 ? Json(receivedText(line.received)) : Json(nullptr);
      item["cost_price"] = d.pull ? Json(nullptr) : Json(cost);
      item["sell_price"] = d.pull || sell <= 0 ? Json(nullptr) : Json(sell);
      item["expire_date"] = nullptr;
      // A request moves no stock yet, so its items carry no prices, no movements are written and
      // the transfer's cost_value stays 0.
      if (d.pull) {
        item["created_at"] = at;
        item["updated_at"] = at;
        tables["chain_transfer_items"].push_back(item);
        continue;
      }
      // Based on the quantity sent, so the partial transfer is valued at 8 units although 5
      // arrived.
      costValue += cost * line.sent;
      // The sender's "out" rows, earliest batch first; its opening stock per batch bounds a share.
      double left = line.sent;
      for (int b = 0; b < 2 && left > 0; ++b) {
        const std::string batchId = catalogueBatchId(north, line.product, b);
        const Json *batch = rowById(tables["product_batches"], batchId);
        // Looked up afresh on each pass, because the push_back to movements below may invalidate
        // an earlier pointer.
        const Json *opening = rowById(movements, stableUuid("opening_stock:main:" + batchId));
        const double onHand = opening ? std::stod(opening->value("quantity", std::string("0"))) : 0.0;
        // Only batch 0 is limited by its opening stock; batch 1 takes whatever is left, so the
        // shares always add up to the quantity sent. If batch 0 opened with 10, a line of 14
        // becomes 10 and 4. With no opening row for batch 0 its share is 0, it is skipped and
        // batch 1 carries the whole line.
        const double share = b == 1 ? left : std::min(left, onHand);
        if (share <= 0)
          continue;
        // A split line shows the expiry of batch 0 only, and stays null if nothing was taken from
        // it. The batch row must have an expire_date key, since reading through a const pointer
        // can't add one.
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
      // Strictly above zero, so neither the -1 default nor a received 0 creates an "in" row.
      if (line.received > 0) {
        anyReceived = true;
        // The receiver books the goods into its own record and the batch of the same expiry.
        const std::string southOp = catalogueOrganizationProductId(south, line.product);
        // One row covers the whole received quantity, booked to the south's batch 0 even when the
        // north sent from two batches.
        movements.push_back(chainMovement(stableUuid("chain_in:demo:" + std::string(d.key) + ":" + std::to_string(n)),
                                          south, southOp, southMain, id, southEmployee, "in", receivedText(line.received),
                                          cost, item["expire_date"], catalogueBatchId(south, line.product, 0),
                                          "receive/in", "2026-01-04T09:00:00"));
        // Replaces the value set just above, so it has to come after it. This receipt time is
        // fixed and repeated in the movement and the transfer; a new received transfer needs an
        // earlier start time to keep its dates in order.
        item["updated_at"] = "2026-01-04T09:00:00";
      }
      tables["chain_transfer_items"].push_back(item);
    }
    t["cost_value"] = costValue;
    // One received line is enough to mark the whole transfer as accepted.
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

namespace standin {

// Appends fixed rows and looks nothing up, so it doesn't need the stock rows to exist. The branch
// and main storage ids come from the same seed strings as in addDemoChainTransfers and must stay
// equal to them for both sets to meet in one storage.
void addNorthStorageTransfers(Json &tables, Json &movements)
{
  // The north branch's transfers between its storages, each with its lines and the "out" and "in"
  // movement of every line; the last one reverses the third. Their ids were fixed when they were
  // first written, and stay so that devices keep their rows.
  const std::string org = stableUuid("organization:chain:north");
  const std::string main = stableUuid("storage:chain:north:main"), warehouse = stableUuid("storage:chain:north:WH"),
                    fridge = stableUuid("storage:chain:north:FR");
  // The quantity is kept as text and copied unchanged into the item and both movements, so the
  // three can't differ.
  struct Line {
    const char *id, *outId, *inId;
    int product;
    const char *quantity;
  };
  struct Transfer {
    const char *id;
    std::string from, to;
    const char *reverses, *notes, *at;
    std::vector<Line> lines;
  };
  // Nothing computes the reversal: its swapped storages, product and quantity must mirror the
  // transfer it names. For product 0 the warehouse gets 5.0, sends 2.0 to the fridge and takes 2.0
  // back, ending 5.0 up with the fridge at no change.
  const std::vector<Transfer> transfers{
      {"67869c49-5e88-5491-8f13-1070de414b6f", main, warehouse, nullptr, "Shelf restock", "2026-01-06T09:05:00.000",
       {{"17d9c244-dec5-596a-bdfc-bcc2bbbc9d5c", "4640397c-55a7-5cc7-8658-c95900d2c206", "acb3ddfd-58c5-50d0-94a5-31f3de0521fd", 0, "5.0"}}},
      {"127bfcee-6399-5948-82a0-11ba26e02da8", main, fridge, nullptr, nullptr, "2026-01-07T11:30:00.000",
       {{"6b04d670-31a3-53c8-bf01-b03142e1db9a", "d23de04f-ea6e-52b4-8c29-27ad100697c3", "56f94b63-05b3-5709-8db9-047ca1bf65fb", 1, "2.0"},
        {"aa827588-db3a-559a-9c58-261d4a0a6102", "93da334f-94b0-5909-8f07-a61752b85bd8", "17706263-8bb0-5286-a5d4-06fd12dbfd58", 2, "3.5"},
        {"01de7e44-3131-52b3-82cd-1d27194c4569", "7782af90-d6a8-5c2f-8f2d-9451db2cb5d8", "1a704787-c19e-565b-aaee-7e5515166115", 3, "1.0"}}},
      {"db208818-c43b-5860-b44e-eebe665ccf13", warehouse, fridge, nullptr, nullptr, "2026-01-08T14:00:00.000",
       {{"5d08f2b3-7497-5abb-9af6-8534482199ce", "b733c44d-c62d-5835-bdb6-05e68f3a52e4", "0986165a-303d-5253-b7a6-f98c167953f1", 0, "2.0"}}},
      {"6c0a4fca-4c61-5fec-b9e9-ca23652250c9", fridge, warehouse, "db208818-c43b-5860-b44e-eebe665ccf13", "Wrong storage",
       "2026-01-08T16:20:00.000",
       {{"a53d8e02-9963-52c3-9f88-ed24de906fec", "ede41077-1030-565e-8781-9e7b89f0d0e0", "730672fa-f638-50b8-8c65-c2e8d450cb3a", 0, "2.0"}}},
  };
  // Creates only the tables that are missing, so rows already present are kept.
  for (const char *name : {"storage_transfers", "storage_transfer_items"})
    if (!tables.contains(name))
      tables[name] = Json::array();
  for (const Transfer &t : transfers) {
    Json row = Json::object();
    row["id"] = t.id;
    row["organization_id"] = org;
    row["from_storage_id"] = t.from;
    row["to_storage_id"] = t.to;
    row["employee_id"] = nullptr;
    row["reverses_transfer_id"] = t.reverses ? Json(t.reverses) : Json(nullptr);
    row["total_cost"] = 0.0;
    row["notes"] = t.notes ? Json(t.notes) : Json(nullptr);
    row["executed_at"] = t.at;
    row["created_at"] = t.at;
    row["updated_at"] = t.at;
    row["deleted_at"] = nullptr;
    tables["storage_transfers"].push_back(row);
    for (const Line &l : t.lines) {
      const std::string product = catalogueOrganizationProductId(org, l.product);
      Json item = Json::object();
      item["id"] = l.id;
      item["organization_id"] = org;
      item["storage_transfer_id"] = t.id;
      item["organization_product_id"] = product;
      item["quantity"] = l.quantity;
      item["cost_price"] = nullptr;
      item["expire_date"] = nullptr;
      item["created_at"] = t.at;
      item["updated_at"] = t.at;
      item["deleted_at"] = nullptr;
      tables["storage_transfer_items"].push_back(item);
      // Both tuples must have the same element types for the braced list to compile. "out" is
      // paired with the source storage and "in" with the destination, so each line leaves the
      // branch's total stock unchanged.
      for (const auto &[id, type, storage] : {std::tuple{l.outId, "out", t.from}, std::tuple{l.inId, "in", t.to}}) {
        Json mv = Json::object();
        mv["id"] = id;
        mv["organization_id"] = org;
        mv["organization_product_id"] = product;
        mv["storage_id"] = storage;
        // Here transfer_id holds the link, and the chain, batch and cost fields of chainMovement
        // are not written at all.
        mv["transfer_id"] = t.id;
        mv["type"] = type;
        mv["quantity"] = l.quantity;
        mv["bonus_quantity"] = 0;
        mv["description"] = std::string("Storage transfer ") + t.id + " (" + type + ")";
        mv["created_at"] = t.at;
        mv["updated_at"] = t.at;
        movements.push_back(mv);
      }
    }
  }
}

} // namespace standin

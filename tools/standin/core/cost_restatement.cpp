// What the pharmacy server does after a client corrected the cost of a stock movement: it stamps the
// movement with when and from what cost it was restated, and derives the product's stored average
// cost again from its cost layers (the units on hand are the newest receipts, after supplier returns
// have taken back their units).
#include "server_state.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace standin {

namespace {

// Quantities and costs may arrive as numbers or as text. Null, and text that does not start with a
// number, give 0, which the positive checks in layersOf then drop.
double number(const Json &v)
{
  if (v.is_number())
    return v.get<double>();
  if (v.is_string())
    return std::strtod(v.get<std::string>().c_str(), nullptr);
  return 0;
}

std::string textOf(const Json &v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); }

// One entry in the product's cost history: either units received with their cost, or a disposal,
// meaning units a supplier return took back.
struct Layer {
  std::string date;
  double qty = 0;
  // The cost of the whole layer, not of one unit, so that lines of a stocktaking can be added and
  // subtracted before dividing. It stays 0 for a disposal.
  double value = 0;
  bool disposal = false;
};

// Gathers plain receipts, net stocktaking gains and supplier returns, and orders them newest
// first, the order averageOnHand depends on.
std::vector<Layer> layersOf(Store &store, const std::string &orgProductId)
{
  std::vector<Layer> layers;
  // Stocktaking lines are left out here because they are netted below; taking them here too would
  // count them twice. Receipts without a positive cost would pull the average down, so they make
  // no layer.
  for (const Json &r : store.query("SELECT created_at, quantity, cost_price FROM organization_product_transactions "
                                   "WHERE organization_product_id = ? AND deleted_at IS NULL AND type = 'in' "
                                   "AND transfer_id IS NULL AND stocktaking_id IS NULL",
                                   {orgProductId})) {
    const double qty = number(r["quantity"]), cost = number(r["cost_price"]);
    if (qty > 0 && cost > 0)
      layers.push_back({textOf(r["created_at"]), qty, qty * cost, false});
  }
  // The lines of one stocktaking are netted into one layer: 10 in and 4 out at a cost of 5 leave 6
  // units worth 30. It takes the date of its latest line, and a net loss or a zero result makes no
  // layer.
  std::map<std::string, Layer> counts;
  for (const Json &r : store.query("SELECT stocktaking_id, type, quantity, cost_price, created_at FROM "
                                   "organization_product_transactions WHERE organization_product_id = ? "
                                   "AND deleted_at IS NULL AND stocktaking_id IS NOT NULL",
                                   {orgProductId})) {
    Layer &l = counts[textOf(r["stocktaking_id"])];
    const double sign = textOf(r["type"]) == "in" ? 1 : -1;
    l.qty += sign * number(r["quantity"]);
    l.value += sign * number(r["quantity"]) * number(r["cost_price"]);
    l.date = std::max(l.date, textOf(r["created_at"]));
  }
  for (const auto &[key, l] : counts)
    if (l.qty > 0 && l.value > 0)
      layers.push_back(l);
  // The LEFT JOIN keeps returns that have no parent order; those fall back to their own date
  // below.
  for (const Json &r : store.query("SELECT i.quantity AS quantity, i.bonus AS bonus, r.status AS status, "
                                   "r.created_at AS created_at, p.created_at AS parent_created_at "
                                   "FROM order_request_items i JOIN order_requests r ON r.id = i.order_request_id "
                                   "LEFT JOIN order_requests p ON p.id = r.parent_id WHERE i.organization_product_id = ? "
                                   "AND r.type = 'return' AND i.deleted_at IS NULL AND r.deleted_at IS NULL",
                                   {orgProductId})) {
    std::string status = textOf(r["status"]);
    std::transform(status.begin(), status.end(), status.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    if (status == "cancelled" || status == "rejected")
      continue;
    // Dating the return by its parent order makes it take units from receipts of that date or
    // older, and leaves newer receipts whole.
    const std::string date = r["parent_created_at"].is_null() ? textOf(r["created_at"]) : textOf(r["parent_created_at"]);
    layers.push_back({date, std::abs(number(r["quantity"])) + std::abs(number(r["bonus"])), 0, true});
  }
  // Dates are compared as text, so they need one format that sorts in time order. On equal dates
  // the disposal goes first, because it can only absorb layers that come after it.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer &a, const Layer &b) {
    if (a.date != b.date)
      return a.date > b.date;
    return a.disposal && !b.disposal;
  });
  return layers;
}

// The average unit cost of the units on hand; negative when there is none.
double averageOnHand(const std::vector<Layer> &layers, double onHand)
{
  // Example with 5 on hand: 4 units worth 40, then a disposal of 3, then 5 units worth 40. The
  // first layer gives 4 units at 10; the disposal absorbs 3 of the next, which gives 1 unit at 8.
  // The result is 48 / 5 = 9.6.
  double pending = 0, coveredQty = 0, coveredValue = 0;
  for (const Layer &l : layers) {
    if (onHand <= 0)
      break;
    if (l.disposal) {
      pending += std::max(l.qty, 0.0);
      continue;
    }
    if (l.qty <= 0)
      continue;
    // A disposal larger than this layer carries its rest on to the next older one.
    const double absorbed = std::min(pending, l.qty);
    pending -= absorbed;
    const double remaining = l.qty - absorbed;
    if (remaining <= 0)
      continue;
    // Divided by the full quantity, not by what remains, since a return takes units away without
    // changing what each one cost.
    const double unit = l.value / l.qty;
    const double taken = std::min(onHand, remaining);
    coveredQty += taken;
    coveredValue += taken * unit;
    onHand -= taken;
  }
  // Units on hand beyond what the layers cover have no known cost, so the average is over the
  // covered units only.
  return coveredQty > 0 ? coveredValue / coveredQty : -1;
}

} // namespace

// The corrected cost must already be in the movement's row, since layersOf reads it from the
// table; previousCost goes only into the stamp. An unknown movement changes nothing.
void restateMovementCost(Backend &backend, Store &store, const std::string &movementId, const Json &previousCost,
                         const std::string &now)
{
  const Json movement = backend.row("organization_product_transactions", movementId);
  if (movement.is_null())
    return;
  Json stamp = Json::object();
  stamp["cost_restated_at"] = now;
  stamp["cost_restated_from"] = textOf(previousCost);
  backend.patchRow("organization_product_transactions", movementId, stamp);

  const std::string orgProductId = textOf(movement["organization_product_id"]);
  // The balance on hand counts movements of every origin, including the transfers that layersOf
  // leaves out.
  const Json stock = store.queryOne("SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) WHEN type = "
                                    "'out' THEN -CAST(quantity AS REAL) ELSE 0 END), 0) AS qty FROM "
                                    "organization_product_transactions WHERE organization_product_id = ? AND deleted_at IS NULL",
                                    {orgProductId});
  const double average = averageOnHand(layersOf(store, orgProductId), stock.is_null() ? 0 : number(stock["qty"]));
  // Without a positive average, for example when nothing is on hand, the product keeps its stored
  // cost. The stamp on the movement stays either way.
  if (average <= 0 || backend.row("organization_products", orgProductId).is_null())
    return;
  Json product = Json::object();
  product["avg_cost_price"] = average;
  product["updated_at"] = now;
  backend.patchRow("organization_products", orgProductId, product);
}

} // namespace standin

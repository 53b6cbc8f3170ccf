// The demo stocktakings: in the demo pharmacy an approved opening count whose adjustments are
// stock movements carrying its id, and a pending count with the two demo people assigned (the
// manager ready, the cashier still counting), about forty lines counted by both and a picture; at
// the chain's north branch a pending count over its main storage and warehouse. Besides, an approved
// seasonal count with two losses and a gain, and a rejected count.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"

#include <cmath>
#include <cstdio>

namespace standin {

namespace {

struct Count {
  int index;       // catalogue product
  double counted;  // boxes found; the system quantity is the product's stock in that storage
  std::string storage;
  std::string employee; // who counted it; empty: alternately the stocktaking's assigned people
};

// A small picture of a shelf label (PNG, Base64) for the pending count.
const char *const kShelfPicture =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAJUlEQVR4nGO4//4XHDGV74cjXOIMg1ADMYqQxQejhkEYrCMx"
    "HgDE8QAf3ddeBQAAAABJRU5ErkJggg==";

std::string decimalText(double v)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

double stockOf(Server::State &state, const std::string &op, const std::string &storage)
{
  const Json row = state.store->queryOne(
      "SELECT COALESCE(SUM(CASE type WHEN 'in' THEN CAST(quantity AS REAL) WHEN 'out' THEN -CAST(quantity AS REAL) "
      "ELSE 0 END), 0) AS q FROM organization_product_transactions WHERE organization_product_id = ? AND storage_id = ? "
      "AND deleted_at IS NULL",
      {op, storage});
  return row.is_null() || !row["q"].is_number() ? 0 : row["q"].get<double>();
}

struct Stocktaking {
  std::string key, org, title, type, status, createdAt;
  std::string approvedAt; // approved ones: their movements carry this time
  std::vector<std::string> storageIds;
  std::vector<std::pair<std::string, std::string>> employees; // employee id, status
  std::vector<Count> counts;
  std::string mainStorage;
  std::string image; // Base64
};

void write(Server::State &state, const Stocktaking &s)
{
  const std::string id = stableUuid("stocktaking:demo:" + s.key);
  double differenceSum = 0, differenceCostSum = 0;
  int n = 0;
  for (const Count &c : s.counts) {
    const std::string op = catalogueOrganizationProductId(s.org, c.index);
    const Json product = state.backend->row("organization_products", op);
    if (product.is_null())
      continue;
    // Counted at the cost the stock stands at: the average cost, else the cost price.
    const double cost = product["avg_cost_price"].is_number() ? product["avg_cost_price"].get<double>()
                        : product["cost_price"].is_number()   ? product["cost_price"].get<double>()
                                                              : 0;
    const double system = std::max(0.0, stockOf(state, op, c.storage));
    const double difference = c.counted - system;
    Json line = Json::object();
    line["stocktaking_id"] = id;
    line["organization_id"] = s.org;
    line["product_id"] = product["product_id"];
    line["organization_product_id"] = op;
    line["storage_id"] = c.storage;
    line["expire_date"] = product["expire_date"];
    line["cost_price"] = cost;
    line["sell_price"] = product["sell_price"];
    line["products_count"] = system;
    line["products_count_in_stock"] = c.counted;
    line["difference"] = difference;
    line["difference_cost"] = difference * cost;
    line["product_packs_count"] = static_cast<int>(c.counted);
    line["product_strips_count"] = 0;
    line["product_pills_count"] = 0;
    std::string counter = c.employee;
    if (counter.empty() && !s.employees.empty())
      counter = s.employees[n % s.employees.size()].first;
    if (!counter.empty())
      line["employee_id"] = counter;
    line["created_at"] = s.createdAt;
    line["updated_at"] = s.approvedAt.empty() ? s.createdAt : s.approvedAt;
    if (!s.approvedAt.empty()) {
      line["pre_approval_cost_price"] = cost;
      line["pre_approval_sell_price"] = product["sell_price"];
      line["pre_approval_expire_date"] = product["expire_date"];
      line["pre_approval_snapshot_at"] = s.approvedAt;
      if (std::fabs(difference) > 0.000001) {
        Json m = Json::object();
        m["organization_id"] = s.org;
        m["organization_product_id"] = op;
        m["storage_id"] = c.storage;
        m["stocktaking_id"] = id;
        m["type"] = difference > 0 ? "in" : "out";
        m["quantity"] = decimalText(std::fabs(difference));
        m["cost_price"] = decimalText(cost);
        m["expire_date"] = product["expire_date"];
        m["description"] = "Stocktaking approval " + id;
        m["created_at"] = s.approvedAt;
        m["updated_at"] = s.approvedAt;
        state.backend->upsertRow("organization_product_transactions",
                                 stableUuid("stocktaking:demo:" + s.key + ":movement:" + std::to_string(n)), m);
      }
    }
    state.backend->upsertRow("stocktaking_products", stableUuid("stocktaking:demo:" + s.key + ":line:" + std::to_string(n++)),
                             line);
    differenceSum += difference;
    differenceCostSum += difference * cost;
  }
  Json row = Json::object();
  row["title"] = s.title;
  row["organization_id"] = s.org;
  row["storage_id"] = s.mainStorage;
  row["storage_ids"] = s.storageIds.empty() ? Json() : Json(Json(s.storageIds).dump());
  row["status"] = s.status;
  row["type"] = s.type;
  row["is_partial"] = 0;
  if (!s.image.empty())
    row["image"] = s.image;
  row["cost_price"] = 0.0;
  row["difference"] = differenceSum;
  row["difference_cost"] = differenceCostSum;
  if (!s.approvedAt.empty())
    row["approved_at"] = s.approvedAt;
  row["created_at"] = s.createdAt;
  row["updated_at"] = s.approvedAt.empty() ? s.createdAt : s.approvedAt;
  state.backend->upsertRow("stocktakings", id, row);
  for (const auto &[employee, status] : s.employees) {
    Json e = Json::object();
    e["stocktaking_id"] = id;
    e["employee_id"] = employee;
    e["organization_id"] = s.org;
    e["status"] = status;
    e["created_at"] = s.createdAt;
    e["updated_at"] = s.createdAt;
    state.backend->upsertRow("stocktaking_employees", stableUuid("stocktaking:demo:" + s.key + ":employee:" + employee), e);
  }
}

} // namespace

void addDemoStocktakings(Server::State &state, const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  const std::string main = section.value("storage_id", std::string());
  const std::string fridge = section.value("second_storage_id", std::string());
  const std::string manager = section.value("manager_employee_id", std::string());
  const std::string cashier = section.value("cashier_employee_id", std::string());

  Stocktaking opening;
  opening.key = "opening";
  opening.org = org;
  opening.mainStorage = main;
  opening.title = "الجرد الافتتاحي";
  opening.type = "primary";
  opening.status = "approved";
  opening.createdAt = "2026-01-01T09:10:00";
  opening.approvedAt = "2026-01-01T09:30:00.000"; // the pharmacy's primary_count_completed_at
  opening.employees = {{manager, "approved"}, {cashier, "approved"}};
  opening.counts = {{10, 0, main}, {11, 0, main}, {12, 0, main}, {14, 0, main},
                    {15, 0, main}, {16, 0, main}, {17, 0, main}, {18, 0, fridge.empty() ? main : fridge}};
  // Found: two more, one fewer, as booked, three more, two fewer, as booked, a weighing's trace more,
  // and one more in the fridge.
  const double change[] = {2, -1, 0, 3, -2, 0, 0.0004, 1};
  for (size_t i = 0; i < opening.counts.size(); ++i) {
    Count &c = opening.counts[i];
    c.counted = std::max(0.0, stockOf(state, catalogueOrganizationProductId(org, c.index), c.storage) + change[i]);
  }
  write(state, opening);

  Stocktaking pending;
  pending.key = "pending";
  pending.org = org;
  pending.mainStorage = main;
  pending.title = "جرد موسمي - الرف والثلاجة";
  pending.type = "seasonal";
  pending.status = "pending";
  pending.createdAt = "2026-01-01T10:00:00";
  pending.storageIds = {main, fridge};
  pending.employees = {{manager, "ready"}, {cashier, "pending"}};
  pending.counts = {{21, 5, main}, {22, 3, main}, {24, 1, fridge}};
  // About forty counted lines, shared by the two people, and the shelf's picture.
  for (int index = 25; index < 68; ++index)
    pending.counts.push_back({index, static_cast<double>(index % 7), index % 5 == 0 ? fridge : main});
  pending.image = kShelfPicture;
  write(state, pending);

  // An approved seasonal count of three shelf products (two found short, one over), and a count
  // the manager rejected, which moved no stock.
  Stocktaking seasonal;
  seasonal.key = "seasonal-approved";
  seasonal.org = org;
  seasonal.mainStorage = main;
  seasonal.title = "جرد موسمي - رف المسكنات";
  seasonal.type = "seasonal";
  seasonal.status = "approved";
  seasonal.createdAt = "2026-01-01T12:00:00";
  seasonal.approvedAt = "2026-01-01T12:40:00.000";
  seasonal.employees = {{manager, "approved"}};
  seasonal.counts = {{2, 0, main}, {3, 0, main}, {4, 0, main}};
  const double seasonalChange[] = {-2, -1, 1};
  for (size_t i = 0; i < seasonal.counts.size(); ++i) {
    Count &c = seasonal.counts[i];
    c.counted = std::max(0.0, stockOf(state, catalogueOrganizationProductId(org, c.index), c.storage) + seasonalChange[i]);
  }
  write(state, seasonal);

  Stocktaking rejected;
  rejected.key = "rejected";
  rejected.org = org;
  rejected.mainStorage = main;
  rejected.title = "جرد الثلاجة - مرفوض";
  rejected.type = "custom";
  rejected.status = "rejected";
  rejected.createdAt = "2026-01-01T13:00:00";
  rejected.employees = {{cashier, "rejected"}};
  rejected.counts = {{5, 1, main}, {6, 2, main}};
  write(state, rejected);

  const std::string north = section.value("chain_organization_id", std::string());
  const Json northStorages = section.value("chain_storage_ids", Json::array());
  if (north.empty() || northStorages.size() < 2)
    return;
  Stocktaking branch;
  branch.key = "north";
  branch.org = north;
  branch.mainStorage = northStorages[0].get<std::string>();
  branch.title = "جرد المخزن الرئيسي والمستودع";
  branch.type = "custom";
  branch.status = "pending";
  branch.createdAt = "2026-01-01T11:00:00";
  branch.storageIds = {northStorages[0].get<std::string>(), northStorages[1].get<std::string>()};
  branch.employees = {{section.value("chain_employee_id", std::string()), "pending"}};
  branch.counts = {{1, 4, branch.storageIds[0]}, {2, 7, branch.storageIds[0]}, {3, 2, branch.storageIds[1]}};
  write(state, branch);
}

} // namespace standin

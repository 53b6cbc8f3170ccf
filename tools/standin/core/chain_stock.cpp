/*
 * Writes how much of each product one pharmacy has, and its nearest batch expiry, into rows keyed
 * for the whole chain. A refresh first resolves the manager id through chainKeyOf, then looks for
 * a sibling under it, and runs the per-product query only when both exist. Row ids are derived
 * from pharmacy and product, so a repeated refresh meets its earlier rows instead of adding new
 * ones.
 */
#include "chain_stock.h"

#include "crypto.h"

#include <cmath>

namespace standin {

namespace {
// A missing key and a null both give an empty string; a value that is not a string comes back as
// its JSON text, so the number 5 gives "5".
std::string text(const Json &row, const char *key)
{
  auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}
} // namespace

std::string chainKeyOf(Store &store, const std::string &organizationId)
{
  if (organizationId.empty())
    return {};
  Json row = store.queryOne("SELECT manager_id FROM organizations WHERE id = ? AND deleted_at IS NULL", {organizationId});
  return row.is_null() ? std::string() : text(row, "manager_id");
}

void refreshChainStockSnapshot(Store &store, Backend &backend, const std::string &organizationId, const std::string &now)
{
  const std::string chainKey = chainKeyOf(store, organizationId);
  if (chainKey.empty())
    return;
  // A pharmacy without a sibling branch has nobody to show its figures to.
  if (store.queryOne("SELECT 1 AS x FROM organizations WHERE manager_id = ? AND id <> ? AND deleted_at IS NULL LIMIT 1",
                     {chainKey, organizationId})
          .is_null())
    return;
  // Movements of 10 in and 3 out give 7; other types count as 0. COALESCE gives a product without
  // movements 0, so it still gets a row.
  auto rows = store.query(
      "SELECT op.product_id AS product_id, "
      "COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' THEN "
      "-CAST(t.quantity AS REAL) ELSE 0 END) FROM organization_product_transactions t WHERE "
      "t.organization_product_id = op.id AND t.deleted_at IS NULL), 0) AS qty, "
      "(SELECT MIN(b.expire_date) FROM product_batches b WHERE b.organization_product_id = op.id AND "
      "b.deleted_at IS NULL AND b.expire_date IS NOT NULL AND b.expire_date <> '') AS nearest_expiry "
      "FROM organization_products op WHERE op.organization_id = ? AND op.deleted_at IS NULL AND op.product_id IS NOT NULL",
      {organizationId});
  for (const auto &r : rows) {
    const std::string product = text(r, "product_id");
    // Rounding to three decimals removes the noise of summing doubles: 0.1 + 0.2 is stored as 0.3.
    const double qty = std::round(r["qty"].get<double>() * 1000.0) / 1000.0;
    const std::string expiry = text(r, "nearest_expiry");
    const std::string id = stableUuid("chain_stock_snapshot:" + organizationId + ":" + product);
    Json existing = backend.row("chain_stock_snapshot", id);
    // Quantities are rounded to thousandths, so the tolerance hides no real change. An unchanged
    // row keeps its updated_at.
    if (!existing.is_null() && text(existing, "chain_key") == chainKey && existing["available_qty"].is_number() &&
        std::abs(existing["available_qty"].get<double>() - qty) < 1e-9 && text(existing, "nearest_expiry") == expiry)
      continue;
    Json data = Json::object();
    data["chain_key"] = chainKey;
    data["organization_id"] = organizationId;
    data["product_id"] = product;
    data["available_qty"] = qty;
    data["nearest_expiry"] = expiry;
    if (existing.is_null())
      data["created_at"] = now;
    data["updated_at"] = now;
    backend.upsertRow("chain_stock_snapshot", id, data);
  }
}

} // namespace standin

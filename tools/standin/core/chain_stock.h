// The chain tables of the stand-in: the stock snapshot each branch's siblings read, computed from the
// branch's own stock movements.
#pragma once

#include "backend.h"
#include "store.h"

#include <string>

namespace standin {

// The chain key (manager id) of a pharmacy; empty when it has no manager.
std::string chainKeyOf(Store &store, const std::string &organizationId);
// Recomputes the pharmacy's `chain_stock_snapshot` rows (one per product it keeps) when it has a
// sibling branch; rows whose figures did not change are left alone. Runs inside the caller's transaction.
void refreshChainStockSnapshot(Store &store, Backend &backend, const std::string &organizationId,
                               const std::string &now);

} // namespace standin

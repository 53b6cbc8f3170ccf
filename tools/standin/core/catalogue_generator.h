// The one generator of catalogue data: the demo pharmacy's catalogue of the seed and the benchmark
// catalogue are the same rows at two sizes. Deterministic: the same shape gives the same rows.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace standin {

struct CatalogueShape {
  int products = 300;
  int ingredients = 40;      // the first ones carry monograph texts
  int ingredientLinks = -1;  // -1: one or two per product (combinations share ingredient sets)
  int identifiers = -1;      // -1: a linked GTIN for every third product
  std::string organizationId; // the pharmacy that carries part of the catalogue ("" for none)
  int carried = -1;           // -1: all but every seventh product
  std::string seedDay = "2026-01-01"; // "yyyy-MM-dd": batch expiries are relative to it
  bool scanningDemo = false;          // the few products people try the scanner and equivalents on
  int batchesPerProduct = 0;          // 0: two batches for every third product, one for the others
};

// The scanning demo (needs a pharmacy and at least 30 ingredients): two products sharing the main
// barcode 6299990000013 (the carried one in stock), a barcode stored as GTIN-14 06299990000020 whose
// box carries the EAN-13 6299990000020, a product found only through its linked GTIN 6299990000037,
// two batches of GTIN 06299990000044 (the earlier sold out), and ibuprofen with pseudoephedrine in
// exact equivalents and alternatives (another strength, unit or form), some expiring within 30 days;
// two carried products in stock sharing 6299990000099, and one known only by its alternative barcode
// 6299990000105; a syrup without strips or pills per box (6299990000112) and a product without a sell
// price (6299990000129).
constexpr int kScanningDemoProducts = 14;

using RowSink = std::function<void(const std::string &table, nlohmann::ordered_json row)>;

// Categories, dosage forms, units, ingredients with their links, products with barcodes (EAN-13,
// UPC-A, EAN-8, GTIN-14), QR codes, alternative codes and identifiers, and the pharmacy's products
// with costs, prices and reorder limits and their batches (expired, within 30 and 90 days, later).
void generateCatalogue(const CatalogueShape &shape, const RowSink &sink);

// The description of a stock movement that brings in a pharmacy's opening stock: a bracketed note,
// which the statements count as stock brought in as capital.
inline const char *const kOpeningStockNote = "[Opening stock]";

// A party's movement that is part of its opening position: one from before the pharmacy kept its
// books in the program, carried in with it. The balance sheet counts a bracketed note that holds the
// opening-balance text as an opening balance, so that these movements stand against the capital.
inline std::string openingDetail(const std::string &description)
{
  return "[رصيد افتتاحي] " + description;
}

// The opening stock of the pharmacy's batches: one "in" per batch in the main storage, and in the
// second storage for every fourth product, at the product's average cost; one product is left below zero.
void generateOpeningStock(const CatalogueShape &shape, const std::string &mainStorageId,
                          const std::string &secondStorageId, const RowSink &sink);

// Stock movements for benchmarks: `movements` rows spread over the carried products and the storages.
void generateMovements(const CatalogueShape &shape, const std::vector<std::string> &storageIds, int movements,
                       const RowSink &sink);

// Ids of the generated rows.
std::string catalogueProductId(int index);
std::string catalogueOrganizationProductId(const std::string &organizationId, int index);
std::string catalogueBatchId(const std::string &organizationId, int index, int batch);
bool catalogueCarries(const CatalogueShape &shape, int index);
// The average cost of a generated product of the pharmacy: what a box of it costs the pharmacy, which
// the demo's purchases of it are priced near, so that its stock is worth what was paid for it.
double catalogueAverageCost(int index);

} // namespace standin

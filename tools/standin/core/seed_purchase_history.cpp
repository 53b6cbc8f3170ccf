// The demo pharmacy's purchase history, written as the purchase save writes it: thirty approved
// invoices of the last ninety days from the three first suppliers (3 to 12 lines, some with bonus
// boxes, strips and discounts, several expiries per product) and three returns, with their lines,
// batches, stock movements at cost and supplier ledger rows (the latest return falls in the current
// week, which holds no purchase of its supplier); a payment that leaves one supplier's
// balance negative; two drafts the cashier sent to the manager; one product the pharmacy created
// that waits for review.
#include "server_state.h"

#include "catalogue_generator.h"
#include "seed_ledger.h"
#include "crypto.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace standin {

namespace {

// The shortest decimal text with at least one fractional digit (12 → "12.0").
std::string decimalText(double v)
{
  char buf[64];
  // Tries one more significant digit until the text reads back as exactly the same double: 0.25
  // fails as "0.2" and passes as "0.25". Seventeen digits are enough for any finite double, so the
  // loop ends with a text that loses nothing.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v)
      break;
  }
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

// The text carries milliseconds but no zone offset, and its fixed width means that sorting it as
// text sorts it by time.
std::string isoAt(const QDateTime &at)
{
  return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

std::string isoAt(const QDate &day, int hour, int minute)
{
  return isoAt(QDateTime(day, QTime(hour, minute)));
}

// Takes the row by value, so the caller's own row stays as it was. The payments below rely on
// this: the same row is stamped into the supplier table and then handed on for its bank entry.
Json stamped(Json row, const std::string &time)
{
  row["created_at"] = time;
  row["updated_at"] = time;
  return row;
}

// One invoice line before it becomes rows. The product is a catalogue index, not an id, and expiry
// is an ISO date. strips is a double so that dividing it by the strips of a box gives a fraction
// of a box.
struct Line {
  int product;
  double packs, strips, bonus, discount, unitPrice;
  std::string expiry;
};

// A draft line in the stored form of the workspace (every key, in order).
Json draftLine(const std::string &id, const std::string &productId, const std::string &orgProductId,
               const std::string &name, double packs, double unitPrice, double discount, const std::string &expiry,
               int strips)
{
  // The discount is a percentage of the gross: 6 packs at 10 with 5 percent off give 60 - 3 = 57.
  // costPrice below divides this by packs, here 9.5, so packs must not be zero. Strips, pills and
  // bonus are fixed at zero, which is why quantity and totalQuantity both equal packs.
  const double lineTotal = packs * unitPrice - packs * unitPrice * discount / 100;
  Json m = Json::object();
  m["localItemId"] = id;
  m["productId"] = productId;
  m["organizationProductId"] = orgProductId;
  m["productName"] = name;
  m["packsQuantity"] = packs;
  m["stripsQuantity"] = 0.0;
  m["pillsQuantity"] = 0.0;
  m["bonus"] = 0.0;
  m["quantity"] = packs;
  m["totalQuantity"] = packs;
  m["costPrice"] = lineTotal / packs;
  m["unitPrice"] = unitPrice;
  m["sellPrice"] = 0.0;
  m["reorderLimit"] = nullptr;
  m["discountPercent"] = discount;
  m["baseDiscountPercent"] = discount;
  m["expireDate"] = expiry;
  m["lotNumber"] = "";
  m["gtin"] = "";
  m["lineTotal"] = lineTotal;
  m["stripsPerBox"] = strips;
  m["pillsPerStrip"] = 0;
  m["note"] = "";
  m["storageId"] = nullptr;
  m["storageName"] = nullptr;
  return m;
}

// The state of the line editor with no product chosen: null for what is not selected, empty text
// for typed fields and zero for numbers. Both drafts store it beside their items, since everything
// entered is already in the item list.
Json emptyDraftEditor()
{
  Json e = Json::object();
  for (const char *k : {"selectedProductId", "selectedProductName", "organizationProductId"})
    e[k] = nullptr;
  e["searchText"] = "";
  for (const char *k : {"systemQuantity", "costPrice", "unitPrice", "sellPrice"})
    e[k] = 0.0;
  e["reorderLimit"] = nullptr;
  for (const char *k : {"packsQuantity", "stripsQuantity", "pillsQuantity", "bonus", "discountPercent", "totalQuantity",
                        "lineTotal"})
    e[k] = 0.0;
  for (const char *k : {"expireDate", "lotNumber", "gtin"})
    e[k] = "";
  e["stripsPerBox"] = 0;
  e["pillsPerStrip"] = 0;
  e["hasExistingOrganizationProduct"] = false;
  e["editingLocalItemId"] = nullptr;
  return e;
}

Json draftHeader(const std::string &supplierId, const std::string &supplierName, const std::string &parentId,
                 const std::string &parentDate)
{
  Json h = Json::object();
  h["supplierId"] = supplierId;
  h["supplierName"] = supplierName;
  // An empty parent id becomes null, while the parent's date stays an empty string when there is
  // none. Both branches are wrapped in Json because the conditional operator needs one common
  // type.
  h["parentOrderRequestId"] = parentId.empty() ? Json(nullptr) : Json(parentId);
  h["invoiceNumber"] = "";
  h["orderDiscount"] = 0.0;
  h["taxPercentage"] = 0.0;
  h["note"] = "";
  h["defaultStorageId"] = nullptr;
  h["defaultStorageName"] = nullptr;
  h["discountMode"] = "total";
  h["perItemDiscountPercent"] = 0.0;
  h["invoiceDate"] = "";
  h["parentInvoiceDate"] = parentDate;
  return h;
}

} // namespace

// The order of the blocks matters. The catalogue supplies the products, the thirty invoices fill
// invoiceIds, invoiceTimes and invoiceLines, and the returns, payments and return draft then read
// those lists or the running balances. Dates are counted back from now, while row ids are built
// from fixed text keys.
Json purchaseHistoryDemoTables(const Json &section, const Json &catalogue, const QDateTime &now)
{
  const QDate today = now.date();
  const std::string org = section.value("organization_id", std::string());
  const std::string storage = section.value("storage_id", std::string());
  const std::string cashier = section.value("cashier_employee_id", std::string());
  const std::string manager = section.value("manager_employee_id", std::string());
  std::vector<std::string> suppliers, supplierNames;
  for (const Json &s : section.value("history_suppliers", Json::array())) {
    suppliers.push_back(s.value("id", std::string()));
    supplierNames.push_back(s.value("name", std::string()));
  }
  Json t = Json::object();
  for (const char *name : {"order_requests", "order_request_items", "product_batches", "organization_product_transactions",
                           "supplier_transactions", "purchase_drafts", "products", "organization_products",
                           "product_active_ingredients"})
    t[name] = Json::array();
  // Three suppliers are required because the code below indexes 0, 1 and 2 directly. With fewer,
  // or without an organization, the caller gets the tables as empty arrays and no ledger_entries
  // key, which is added further down.
  if (suppliers.size() < 3 || org.empty())
    return t;

  // The products bought: carried ones of the demo catalogue, with their strip counts and names.
  CatalogueShape shape;
  shape.products = catalogue.value("products", 0);
  shape.organizationId = catalogue.value("organization_id", std::string());
  shape.seedDay = today.toString(Qt::ISODate).toStdString();
  shape.scanningDemo = catalogue.value("scanning_demo", false);
  std::map<std::string, std::pair<int, std::string>> productInfo; // id → strips, name
  // Runs the whole catalogue generator but keeps just the strip count and name of each product
  // row; rows of other tables are ignored. The shape has to match the one the demo catalogue was
  // built with, or the ids looked up here would not be those of its products.
  generateCatalogue(shape, [&](const std::string &table, Json row) {
    if (table == "products")
      productInfo[row.value("id", std::string())] = {row.value("product_strips_count", 0), row.value("name", std::string())};
  });
  std::vector<int> pool;
  // Takes at most 24 carried products from indexes 120 to 199. The productInfo check also drops
  // indexes that a smaller catalogue never generated, so a later lookup finds a real name and
  // strip count.
  for (int i = 120; i < 200 && int(pool.size()) < 24; ++i)
    if (catalogueCarries(shape, i) && productInfo.count(catalogueProductId(i)))
      pool.push_back(i);
  // The purchase draft reads pool positions 0, 3 and 6 without wrapping round, so a short pool
  // must stop here.
  if (pool.size() < 12)
    return t;

  // A payment to a supplier leaves the pharmacy's main account: its money-ledger row beside the
  // supplier's row.
  t["ledger_entries"] = Json::array();
  // Call it with a payment whose id, amount and description are already set: the amount is parsed
  // back from its text, and the ledger row's own id is derived from the payment's id, which ties
  // the two rows together.
  const auto paidFromTheBank = [&t, &org](const Json &payment, const std::string &when) {
    Json l = demoLedgerRow(stableUuid("purchase_history:ledger_entry:" + payment.value("id", std::string())), org, std::string(), when,
                           "supplier_payment", "bank", stableUuid("bank:Arab Bank"), stableUuid("organization_bank:demo:arab:main"),
                           "out", std::stod(payment.value("amount", std::string("0"))),
                           "SupplierTransaction", payment.value("id", std::string()), payment.value("description", std::string()));
    l["user_id"] = nullptr;
    t["ledger_entries"].push_back(std::move(l));
  };
  // Shared by all invoices, so a second purchase of the same product with the same expiry joins
  // the existing batch instead of adding another.
  std::map<std::string, std::string> batchOf; // org product + expiry → batch id
  std::vector<std::string> invoiceIds, invoiceTimes;
  std::vector<std::vector<Line>> invoiceLines;
  // What the pharmacy owes each of the three suppliers, kept up to date by write and by the part
  // payments. The overpayment at the end is worked out from it, so a new ledger row for the third
  // supplier has to be counted here too.
  std::vector<double> supplierBalance(3, 0);

  // Writes one complete document: lines, batches, movements, header and supplier ledger row, all
  // stamped with one time. The ids derive from k and the kind, so a k may be used once for
  // purchases and once for returns. Empty parent and notes become null, and an empty ownNumber
  // gives SI- or RT- plus 5001 + k.
  auto write = [&](int k, bool isReturn, const std::string &parent, const std::vector<Line> &lines, const QDate &day,
                   int supplier, double orderDiscount, double taxPercent, const std::string &ownNumber = std::string(),
                   const std::string &notes = std::string()) {
    const std::string key = std::string(isReturn ? "return:" : "invoice:") + std::to_string(k);
    const std::string requestId = stableUuid("purchase_history:" + key);
    // Never later than the seed's now: a record of today's later hours would be in the future.
    const std::string time = isoAt(std::min(QDateTime(day, QTime(10 + k % 7, (k * 13) % 60)), now));
    const std::string number = !ownNumber.empty() ? ownNumber : (isReturn ? "RT-" : "SI-") + std::to_string(5001 + k);
    double subTotal = 0;
    int n = 0;
    for (const Line &l : lines) {
      const std::string productId = catalogueProductId(l.product);
      const std::string op = catalogueOrganizationProductId(org, l.product);
      const int stripsPerBox = productInfo[productId].first;
      // Strips count as a fraction of a box: 2 packs and 1 strip of a 2-strip box make 2.5. A
      // product with no strip count adds nothing for strips, which avoids a division by zero.
      const double quantity = l.packs + (stripsPerBox >= 1 ? l.strips / stripsPerBox : 0);
      const double gross = quantity * l.unitPrice;
      const double lineTotal = gross - gross * l.discount / 100;
      const double totalQuantity = quantity + l.bonus;
      // Free boxes lower the cost of every box received. With 2.5 boxes at 10, 5 percent off and 1
      // bonus box, the line costs 23.75 and 3.5 boxes arrive, so each costs about 6.79. Stock is
      // valued at this figure, while unit_price keeps the supplier's price.
      const double cost = totalQuantity > 0 ? lineTotal / totalQuantity : l.unitPrice;
      subTotal += lineTotal;
      const std::string lineId = stableUuid("purchase_history:" + key + ":line:" + std::to_string(n++));
      Json li = Json::object();
      li["id"] = lineId;
      li["order_request_id"] = requestId;
      li["organization_id"] = org;
      li["organization_product_id"] = op;
      li["storage_id"] = storage;
      li["product_id"] = productId;
      li["quantity"] = quantity;
      li["packs_quantity"] = l.packs;
      li["strips_quantity"] = l.strips;
      li["pills_quantity"] = 0.0;
      li["cost_price"] = decimalText(cost);
      li["unit_price"] = decimalText(l.unitPrice);
      li["bonus"] = int(l.bonus);
      li["discount"] = decimalText(l.discount);
      li["expire_date"] = l.expiry;
      li["note"] = "";
      t["order_request_items"].push_back(stamped(li, time));

      // Stays null for a return: its movement names the expiry but no batch, and no batch row is
      // created for it.
      Json batchId = nullptr;
      if (!isReturn) {
        // Looking up a new key inserts an empty string, which marks a batch not seen before.
        // Assigning through the reference stores the new id in the map for later lines.
        std::string &batch = batchOf[op + "|" + l.expiry];
        if (batch.empty()) {
          batch = stableUuid("purchase_history:batch:" + op + ":" + l.expiry);
          Json b = Json::object();
          b["id"] = batch;
          b["organization_product_id"] = op;
          b["organization_id"] = org;
          b["expire_date"] = l.expiry;
          // Uses year and month of the ISO expiry plus the product index: product 120 expiring in
          // September 2027 gets LOT-2709-120.
          b["lot_number"] = "LOT-" + l.expiry.substr(2, 2) + l.expiry.substr(5, 2) + "-" + std::to_string(l.product);
          t["product_batches"].push_back(stamped(b, time));
        }
        batchId = batch;
      }
      Json m = Json::object();
      m["id"] = stableUuid("purchase_history:movement:" + lineId);
      m["organization_id"] = org;
      m["organization_product_id"] = op;
      m["storage_id"] = storage;
      m["quantity"] = decimalText(totalQuantity);
      m["bonus_quantity"] = decimalText(l.bonus);
      // The quantity is positive in both directions; the type alone tells whether stock comes in
      // or goes out.
      m["type"] = isReturn ? "out" : "in";
      m["cost_price"] = decimalText(cost);
      m["expire_date"] = l.expiry;
      m["batch_id"] = batchId;
      m["description"] = number;
      m["employee_id"] = manager;
      t["organization_product_transactions"].push_back(stamped(m, time));
    }
    // Tax is charged on what remains after the order discount: a subtotal of 510 less 10 at 16
    // percent gives 80 tax and a total of 580.
    const double tax = taxPercent / 100 * (subTotal - orderDiscount);
    const double total = subTotal - orderDiscount + tax;
    Json h = Json::object();
    h["id"] = requestId;
    h["employee_id"] = manager;
    h["organization_id"] = org;
    h["supplier_id"] = suppliers[supplier];
    h["default_storage_id"] = storage;
    h["invoice_number"] = number;
    h["invoice_date"] = time;
    h["sub_total"] = subTotal;
    h["discount"] = orderDiscount;
    h["tax"] = tax;
    h["tax_percentage"] = taxPercent;
    h["total"] = total;
    h["notes"] = notes.empty() ? Json(nullptr) : Json(notes);
    h["parent_id"] = parent.empty() ? Json(nullptr) : Json(parent);
    h["status"] = "approved";
    h["type"] = isReturn ? "return" : "purchase";
    t["order_requests"].push_back(stamped(h, time));
    Json c = Json::object();
    c["id"] = stableUuid("purchase_history:ledger:" + key);
    c["organization_id"] = org;
    c["supplier_id"] = suppliers[supplier];
    c["amount"] = decimalText(total);
    // The amount is the document's total, already net of the order discount, so repeating that
    // discount here would count it twice.
    c["discount"] = "0";
    c["transaction_type"] = isReturn ? "debit" : "credit";
    c["description"] = number;
    c["employee_id"] = manager;
    t["supplier_transactions"].push_back(stamped(c, time));
    supplierBalance[supplier] += isReturn ? -total : total;
    // Returns are appended as well. Positions 0 to 29 match the invoice number k just because the
    // thirty purchases are written first.
    invoiceIds.push_back(requestId);
    invoiceTimes.push_back(time);
  };

  for (int k = 0; k < 30; ++k) {
    // Gives 3 to 12 lines: k = 0 has 3, k = 1 has 10 and k = 7 has 12.
    const int count = 3 + (k * 7) % 10;
    std::vector<Line> lines;
    for (int j = 0; j < count; ++j) {
      // Steps through the pool by 7. With the full 24 products, 7 shares no factor with the pool
      // size, so even 12 lines name 12 different products.
      const int product = pool[size_t((k * 5 + j * 7) % int(pool.size()))];
      Line l;
      l.product = product;
      l.packs = 2 + (k + j) % 9;
      l.strips = j % 4 == 1 ? 1 + (k % 3) : 0;
      l.bonus = j % 5 == 2 ? 1 + (k % 2) : 0;
      l.discount = j % 3 == 0 ? 5 : (j % 7 == 4 ? 12.5 : 0);
      l.unitPrice = catalogueAverageCost(product) * (1 + (k % 4) * 0.03);
      // Four steps of 120 days give a product several batches over the invoices, and the product's
      // own shift of up to 28 days is the same each time. Expiries therefore lie 150 to 538 days
      // ahead and repeat often enough for batches to be shared.
      l.expiry = today.addDays(150 + ((k + j) % 4) * 120 + (product % 5) * 7).toString(Qt::ISODate).toStdString();
      lines.push_back(l);
    }
    invoiceLines.push_back(lines);
    // Invoices are three days apart, from 89 days ago to 2 days ago, and go round the three
    // suppliers. Invoice 13 has both the order discount and the tax.
    write(k, false, std::string(), lines, today.addDays(-(89 - k * 3)), k % 3, k % 6 == 1 ? 10 : 0, k % 10 == 3 ? 16 : 0);
  }
  // Two returns: part of two earlier invoices goes back to their suppliers.
  for (int r = 0; r < 2; ++r) {
    const int of = r == 0 ? 4 : 13;
    std::vector<Line> back;
    for (size_t j = 0; j < 2 && j < invoiceLines[size_t(of)].size(); ++j) {
      Line l = invoiceLines[size_t(of)][j];
      l.packs = 1;
      l.strips = 0;
      l.bonus = 0;
      back.push_back(l);
    }
    // Dated five days after the invoice, 72 and 45 days ago. The supplier is of % 3, the same rule
    // the invoices used, so the return reaches the supplier who sold the goods.
    write(r, true, invoiceIds[size_t(of)], back, today.addDays(-(89 - of * 3) + 5), of % 3, 0, 0);
  }
  // A return in the current week (from the Saturday on or before today) of half of the first
  // supplier's last invoice, eight days old: that supplier's net purchases of the week are negative.
  {
    const int of = 27;
    std::vector<Line> back;
    for (size_t j = 0; j < 2 && j < invoiceLines[size_t(of)].size(); ++j) {
      Line l = invoiceLines[size_t(of)][j];
      // Rounds half down to whole boxes but keeps at least one: 3 packs send back 1, and so do 2.
      l.packs = std::max(1.0, std::floor(l.packs / 2));
      l.strips = 0;
      l.bonus = 0;
      back.push_back(l);
    }
    // Qt counts Monday as 1, so 6 is Saturday. On other days yesterday is still inside the week:
    // on Sunday it is the Saturday that opens it.
    const QDate day = today.dayOfWeek() == 6 ? today : today.addDays(-1);
    write(2, true, invoiceIds[size_t(of)], back, day, of % 3, 0, 0);
  }
  // Two older invoices of each of the first two suppliers (about 100 and 140 days back) and a part
  // payment against the oldest one, so that their debt ageing fills every age bucket.
  for (int s = 0; s < 2; ++s) {
    for (int older = 0; older < 2; ++older) {
      // Runs from 30 to 33, past the numbers of the main loop, so the ids do not collide with
      // those of the thirty invoices.
      const int k = 30 + s * 2 + older;
      std::vector<Line> lines;
      for (int j = 0; j < 2; ++j) {
        Line l;
        l.product = pool[size_t((k + j * 5) % int(pool.size()))];
        l.packs = 2 + j;
        l.strips = 0;
        l.bonus = 0;
        l.discount = j == 0 ? 2.5 : 0;
        // The discounted line is priced so that it still costs no less than the product's average.
        l.unitPrice = catalogueAverageCost(l.product) * (j == 0 ? 1.03 : 1.0);
        l.expiry = today.addDays(200 + j * 90).toString(Qt::ISODate).toStdString();
        lines.push_back(l);
      }
      const std::string number = older == 1 ? (s == 0 ? "PO/2025 17" : "PO/2025 18") : "PO-" + std::to_string(k);
      write(k, false, std::string(), lines, today.addDays(older == 1 ? -140 : -100), s, 0, 0, number,
            older == 1 ? "فاتورة قديمة - دفعة جزئية" : "");
    }
    // Reads the header that write appended last, which is the 140-day invoice because older = 1
    // runs second. Writing another document in between would make the payment follow the wrong
    // total.
    const double oldest = t["order_requests"].back().value("total", 0.0);
    Json part = Json::object();
    part["id"] = stableUuid("purchase_history:ledger:part_payment:" + std::to_string(s));
    part["organization_id"] = org;
    part["supplier_id"] = suppliers[size_t(s)];
    // Forty percent of the total, rounded to two decimals: 250.33 gives 10013.2, then 10013, then
    // 100.13. The balance below is reduced by the same rounded figure.
    part["amount"] = decimalText(std::round(oldest * 40) / 100);
    part["discount"] = "0";
    part["transaction_type"] = "debit";
    part["description"] = "دفعة جزئية";
    part["employee_id"] = manager;
    t["supplier_transactions"].push_back(stamped(part, isoAt(today.addDays(-130), 12, 0)));
    paidFromTheBank(part, isoAt(today.addDays(-130), 12, 0));
    supplierBalance[size_t(s)] -= std::round(oldest * 40) / 100;
  }
  // The third supplier was paid more than its invoices: its balance stays negative.
  Json pay = Json::object();
  pay["id"] = stableUuid("purchase_history:ledger:overpayment");
  pay["organization_id"] = org;
  pay["supplier_id"] = suppliers[2];
  // Rounds the balance to a whole number and adds 350, so a balance of 1234.4 is paid with 1584
  // and ends at -349.6. The payment is stamped at noon, after that supplier's last invoice at
  // 11:17 the same day.
  pay["amount"] = decimalText(std::round(supplierBalance[2]) + 350);
  pay["discount"] = "0";
  pay["transaction_type"] = "debit";
  pay["description"] = "دفعة مقدمة";
  pay["employee_id"] = manager;
  t["supplier_transactions"].push_back(stamped(pay, isoAt(today.addDays(-2), 12, 0)));
  paidFromTheBank(pay, isoAt(today.addDays(-2), 12, 0));

  // Two drafts the cashier sent to the manager: a purchase and a return, each with a note.
  struct Shared {
    const char *key;
    bool isReturn;
    int supplier;
    const char *note;
    int daysAgo;
  };
  for (const Shared &s : {Shared{"purchase", false, 0, "الكمية المطلوبة للأسبوع القادم", 1},
                          Shared{"return", true, 1, "Expired boxes found on the shelf", 0}}) {
    Json items = Json::array();
    double sum = 0;
    for (int j = 0; j < (s.isReturn ? 1 : 3); ++j) {
      const int product = pool[size_t(j * 3 + (s.isReturn ? 1 : 0))];
      const std::string productId = catalogueProductId(product);
      const double price = catalogueAverageCost(product);
      const double packs = s.isReturn ? 2 : 5 + j;
      Json line = draftLine(stableUuid(std::string("purchase_history:draft:") + s.key + ":" + std::to_string(j)), productId,
                            catalogueOrganizationProductId(org, product), productInfo[productId].second, packs, price,
                            j == 1 ? 5 : 0, today.addDays(400).toString(Qt::ISODate).toStdString(),
                            productInfo[productId].first);
      sum += line["lineTotal"].get<double>();
      items.push_back(line);
    }
    Json slot = Json::object();
    // The return names invoice 4 as its parent. That invoice belongs to supplier index 1 (4 % 3),
    // the one set for this draft, so changing either number means changing both.
    slot["header"] = draftHeader(suppliers[size_t(s.supplier)], supplierNames[size_t(s.supplier)],
                                 s.isReturn ? invoiceIds[4] : std::string(), s.isReturn ? invoiceTimes[4] : std::string());
    slot["editor"] = emptyDraftEditor();
    slot["items"] = items;
    slot["sourceSharedDraftId"] = nullptr;
    Json d = Json::object();
    d["id"] = stableUuid(std::string("purchase_history:shared_draft:") + s.key);
    d["organization_id"] = org;
    d["created_by_employee_id"] = cashier;
    d["is_return_mode"] = s.isReturn ? 1 : 0;
    d["status"] = "submitted";
    // The whole slot is stored as JSON text. The supplier name, item count and total are repeated
    // in columns beside it, so they must be taken from the same items.
    d["payload"] = slot.dump();
    d["summary_supplier_name"] = supplierNames[size_t(s.supplier)];
    d["summary_item_count"] = int(items.size());
    d["summary_total"] = decimalText(sum);
    d["note_to_manager"] = s.note;
    // The return draft is dated today at 9:30, which is cut back to now when the seed runs earlier
    // in the morning.
    t["purchase_drafts"].push_back(stamped(d, isoAt(std::min(QDateTime(today.addDays(-s.daysAgo), QTime(9, 30)), now))));
  }

  // A product the pharmacy created while purchasing, pending review.
  const std::string pending = stableUuid("purchase_history:pending_product");
  const std::string time = isoAt(today.addDays(-6), 11, 5);
  Json p = Json::object();
  p["id"] = pending;
  p["name"] = "فيتامين د3 2000 وحدة نقط - Vitamin D3 2000 IU drops";
  p["product_strips_count"] = 1;
  p["product_pills_count"] = 1;
  p["bar_code"] = "6299991000011";
  // Inactive and pending go together here, yet the pharmacy's own row below already links to the
  // product and gives it prices and a reorder limit. It gets no stock movement.
  p["is_active"] = 0;
  p["status"] = "pending";
  t["products"].push_back(stamped(p, time));
  Json op = Json::object();
  op["id"] = stableUuid("purchase_history:pending_product:organization_product");
  op["organization_id"] = org;
  op["product_id"] = pending;
  op["cost_price"] = 18.5;
  op["sell_price"] = 27.0;
  op["reorder_limit"] = 4;
  op["expire_date"] = today.addDays(540).toString(Qt::ISODate).toStdString();
  t["organization_products"].push_back(stamped(op, time));
  return t;
}

} // namespace standin

// The demo pharmacy's past sales: about 300 sales and 30 returns over the 90 days up to the seeding
// day by its three employees, with every row a sale or return writes — the order, its lines, the
// stock issues from the earliest batch, the customer's debit and credits, the payments and their
// money-ledger rows. Cash sales, bank sales with and without a cash part, cheque sales, customer
// sales partly paid and unpaid, cash returns, a sale returned twice, one cancelled sale, and several
// sales today. About 25 sales carry a discount of 5 to 15 % (by all three employees), five returns
// and three sales a note; two legacy settled sales have no payment rows ("cash", "bank_check"); one
// order reverses a seeded sale and one names a parent that does not exist; bank sales are paid into
// both accounts of Bank of Palestine, two of them with a ledger row that names only the bank.
#include "server_state.h"

#include "catalogue_generator.h"
#include "crypto.h"
#include "seed_ledger.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace standin {

namespace {

struct Line {
  std::string opId, batchId, expiry;
  double cost = 0, price = 0;
};

std::string timeOf(const QDate &day, int minutes)
{
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.000", day.year(), day.month(), day.day(),
                8 + minutes / 60 % 13, minutes % 60, (minutes * 7) % 60);
  return buf;
}

std::string withPoint(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.size() > 3 && s.back() == '0')
    s.pop_back();
  return s;
}

double cents(double v) { return std::round(v * 100) / 100; }

// The moment of today's invoice k: 5 to 138 minutes before now, or as far back within today when
// today has not lasted that long.
std::string todayAt(const QDateTime &now, int k)
{
  qint64 back = 60LL * (7 * (k % 20) + 5);
  const qint64 sinceMidnight = QTime(0, 0).secsTo(now.time());
  if (back > sinceMidnight)
    back = sinceMidnight * (k % 20 + 1) / 22;
  return now.addSecs(-back).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

} // namespace

void addDemoSales(Json &t, const Json &catalogue, const QDateTime &now)
{
  const QDate today = now.date();
  const std::string org = catalogue.value("organization_id", std::string());
  const std::string storage = catalogue.value("storage_id", std::string());
  if (org.empty() || storage.empty())
    return;
  // The pharmacy's products with their earliest batch, from the same generator as the catalogue.
  CatalogueShape shape;
  shape.products = catalogue.value("products", 0);
  shape.organizationId = org;
  shape.seedDay = today.toString(Qt::ISODate).toStdString();
  shape.scanningDemo = catalogue.value("scanning_demo", false);
  std::map<std::string, Line> byOp;
  generateCatalogue(shape, [&](const std::string &table, Json row) {
    if (table == "organization_products" && row.value("organization_id", std::string()) == org &&
        row.value("sell_price", 0.0) > 0) {
      Line &l = byOp[row["id"].get<std::string>()];
      l.opId = row["id"].get<std::string>();
      l.cost = row.value("cost_price", 0.0);
      l.price = row.value("sell_price", 0.0);
    } else if (table == "product_batches" && row.value("organization_id", std::string()) == org) {
      const auto found = byOp.find(row.value("organization_product_id", std::string()));
      const std::string expiry = row["expire_date"].is_string() ? row["expire_date"].get<std::string>() : "";
      if (found != byOp.end() && (found->second.batchId.empty() || expiry < found->second.expiry)) {
        found->second.batchId = row["id"].get<std::string>();
        found->second.expiry = expiry;
      }
    }
  });
  // The ordinary catalogue only: the scanning demo's products keep the stock their demo shows.
  std::vector<Line> lines;
  for (int i = 0; i < shape.products; ++i) {
    const auto found = byOp.find(catalogueOrganizationProductId(org, i));
    if (found != byOp.end() && !found->second.batchId.empty())
      lines.push_back(found->second);
  }
  if (lines.empty())
    return;

  // The three employees of the demo pharmacy take turns at the register.
  const std::string employeeUsers[] = {stableUuid("user:employee"), stableUuid("user:manager"), stableUuid("user:terminal")};
  std::string cashierUser = employeeUsers[0];
  std::string cashier = stableUuid("employee:" + cashierUser);
  const std::string guest = stableUuid("customer:guest:" + org);
  const std::string bank = stableUuid("bank:Bank of Palestine");
  const std::string mainAccount = stableUuid("organization_bank:demo:palestine:main");
  const std::string salariesAccount = stableUuid("organization_bank:demo:palestine:salaries");
  // The account a bank payment goes to, and whether its ledger row names the bank alone.
  std::string account = mainAccount;
  bool bankOnlyLedger = false;
  for (const char *name : {"orders", "order_items", "organization_product_transactions", "customer_transactions",
                           "payments", "ledger_entries"})
    if (!t.contains(name))
      t[name] = Json::array();

  struct Saved {
    std::string id, customer, at;
    double total;
    std::vector<std::pair<Line, int>> items;
  };
  std::vector<Saved> cashSales, returned;
  returned.reserve(32);
  int serial = 0;
  auto party = [&](const std::string &customer, const std::string &orderId, bool credit, double amount,
                   const std::string &description, const std::string &at) {
    Json r = Json::object();
    r["id"] = stableUuid("demo_sale:party:" + orderId + ":" + std::to_string(serial++));
    r["organization_id"] = org;
    r["customer_id"] = customer;
    r["amount"] = amount;
    r["transaction_type"] = credit ? "credit" : "debit";
    r["description"] = description + " " + orderId;
    r["discount"] = 0.0;
    r["employee_id"] = cashier;
    r["is_visa"] = 0;
    r["created_at"] = at;
    r["updated_at"] = at;
    t["customer_transactions"].push_back(r);
  };
  auto pay = [&](const std::string &customer, const std::string &orderId, bool refund, double amount,
                 const std::string &type, const std::string &at) {
    Json p = Json::object();
    const std::string id = stableUuid("demo_sale:payment:" + orderId + ":" + type);
    p["id"] = id;
    p["amount"] = amount;
    p["bank_check_data"] = nullptr;
    p["bank_transfer_data"] = nullptr;
    if (type == "check") {
      // In the key order and date form of the payment forms; the customer's cheque comes in, the one
      // given back on a return goes out.
      Json data = Json::object();
      data["check_number"] = std::to_string(700000 + serial);
      data["check_date"] = at.substr(8, 2) + "/" + at.substr(5, 2) + "/" + at.substr(0, 4);
      data["check_holder_name"] = "Customer";
      data["bank_name"] = "Bank of Palestine";
      data["amount"] = amount;
      data["discount"] = 0.0;
      data["check_direction"] = refund ? "outgoing" : "incoming";
      data["organization_bank_id"] = account;
      p["bank_check_data"] = data.dump();
    }
    if (type == "bank") {
      Json data = Json::object();
      data["bank_number"] = "0599" + std::to_string(100000 + serial);
      data["transfer_bank"] = "Quds Bank";
      data["receiving_bank"] = "Bank of Palestine";
      data["receiving_organization_bank_id"] = account;
      data["transfer_date"] = at.substr(0, 10);
      data["amount"] = amount;
      data["discount"] = 0.0;
      // Every third bank payment was made with a Visa card at the counter.
      data["is_visa"] = serial % 3 == 0;
      p["bank_transfer_data"] = data.dump();
    }
    p["bond_number"] = nullptr;
    p["cash_data"] = nullptr;
    p["created_at"] = at;
    p["customer_id"] = customer;
    p["direction"] = refund ? "return" : "payment";
    p["discount"] = 0.0;
    p["employee_id"] = cashier;
    p["image"] = nullptr;
    p["notes"] = nullptr;
    p["order_id"] = orderId;
    p["order_request_id"] = nullptr;
    p["organization_id"] = org;
    p["parent_id"] = nullptr;
    p["payment_type"] = type;
    p["supplier_id"] = nullptr;
    p["updated_at"] = at;
    t["payments"].push_back(p);
    Json l = Json::object();
    l["id"] = stableUuid("demo_sale:ledger:" + id);
    l["organization_id"] = org;
    l["occurred_at"] = at;
    l["kind"] = refund ? "sale_return" : "sale";
    const bool viaBank = type == "bank" || type == "check";
    l["wallet_kind"] = viaBank ? "bank" : "cash";
    l["bank_id"] = viaBank ? Json(bank) : Json(nullptr);
    l["organization_bank_id"] = viaBank && !bankOnlyLedger ? Json(account) : Json(nullptr);
    l["direction"] = refund ? "out" : "in";
    l["amount"] = amount;
    l["user_id"] = cashierUser;
    l["source_type"] = "Payment";
    l["source_id"] = id;
    l["description"] = nullptr;
    l["is_reversal"] = 0;
    l["created_at"] = at;
    l["updated_at"] = at;
    t["ledger_entries"].push_back(l);
    party(customer, orderId, !refund, amount, refund ? "استرداد مردود" : "دفع فاتورة", at);
  };
  // What a document may carry beyond its kind.
  struct Extra {
    std::string parentId;     // the order it reverses, or a parent that does not exist
    std::string legacyMethod; // settled without payment rows by this method
    std::string notes;
  };
  int returnsSeen = 0;
  // One document: kind "cash", "bank" (a cash part on every other one), "check", "partial", "unpaid"
  // or "return".
  auto document = [&](int k, const std::string &kind, const QDate &day, const Saved *source, const Extra &extra = Extra{}) {
    const std::string id = stableUuid("demo_sale:order:" + std::to_string(k));
    cashierUser = employeeUsers[k % 3];
    cashier = stableUuid("employee:" + cashierUser);
    // Today's invoices are of the last hours before the seeding moment, and of today even when the
    // stand-in starts soon after midnight; the others spread over the opening hours, 8:00 to 20:59.
    const std::string at = day == today ? todayAt(now, k) : timeOf(day, 17 * k % 780);
    const bool isReturn = kind == "return";
    std::vector<std::pair<Line, int>> items;
    if (isReturn) {
      items.push_back({source->items.front().first, 1});
    } else {
      const int count = 1 + k % 3;
      for (int i = 0; i < count; ++i)
        items.push_back({lines[size_t(k * 7 + i * 13) % lines.size()], 1 + (k + i) % 2});
    }
    double lineSum = 0;
    for (const auto &[line, qty] : items)
      lineSum += cents(line.price * qty);
    lineSum = cents(lineSum);
    // Every thirteenth sale was given a discount of 5 to 15 % of what the customer paid; the invoice's
    // total is its lines less the discount, as the point of sale writes it.
    const double share = !isReturn && k % 13 == 1 ? (5 + k % 11) / 100.0 : 0.0;
    const double discount = cents(lineSum * share / (1 + share));
    const double total = cents(lineSum - discount);
    const std::string customer =
        kind == "partial" || kind == "unpaid" ? stableUuid("customer:" + std::to_string(k % 5)) : (isReturn ? source->customer : guest);
    // A cancelled sale, and a reversal of a seeded sale, are in no one's books: neither the customer's
    // ledger nor the cash box holds them.
    const bool cancelled = k == 15;
    const bool booked = !cancelled && (extra.parentId.empty() || extra.parentId == stableUuid("demo_sale:order:missing-parent"));
    const double paid = !booked || !extra.legacyMethod.empty() || kind == "unpaid" ? 0 : kind == "partial" ? cents(total / 2) : total;
    std::string notes = extra.notes;
    if (isReturn && returnsSeen++ < 5) {
      static const char *const kReasons[] = {"علبة تالفة", "خطأ في الصنف", "انتهاء الصلاحية قريب", "وصفة معدلة",
                                             "الزبون غيّر رأيه"};
      notes = kReasons[returnsSeen - 1];
    } else if (!isReturn && (k == 2 || k == 41 || k == 100)) {
      notes = k == 2 ? "زبون دائم" : k == 41 ? "خصم بموافقة المدير" : "توصيل للمنزل";
    }
    Json o = Json::object();
    o["id"] = id;
    o["parent_id"] = extra.parentId.empty() ? Json(nullptr) : Json(extra.parentId);
    o["type"] = isReturn ? "return" : "purchase";
    o["organization_id"] = org;
    o["customer_id"] = customer;
    o["employee_id"] = cashier;
    o["sub_total"] = lineSum;
    o["discount"] = discount;
    o["tax"] = 0.0;
    o["tax_percentage"] = 0.0;
    o["total"] = total;
    o["payment_method"] = !extra.legacyMethod.empty() ? Json(extra.legacyMethod)
                          : kind == "unpaid" ? Json(nullptr) : kind == "bank" ? Json("bank") : kind == "check" ? Json("check") : Json("cash");
    o["payment_status"] = !extra.legacyMethod.empty() || paid >= total ? "completed" : paid > 0 ? "partial" : "pending";
    o["status"] = cancelled ? "cancelled" : "completed";
    o["bank_name"] = kind == "bank" ? Json("Quds Bank") : Json(nullptr);
    o["bank_number"] = nullptr;
    o["bank_transfer_date"] = kind == "bank" ? Json(at.substr(0, 10)) : Json(nullptr);
    o["notes"] = notes.empty() ? Json(nullptr) : Json(notes);
    o["created_at"] = at;
    o["updated_at"] = at;
    o["source_order_id"] = isReturn ? Json(source->id) : Json(nullptr);
    t["orders"].push_back(o);
    int n = 0;
    for (const auto &[line, qty] : items) {
      Json it = Json::object();
      it["id"] = stableUuid("demo_sale:line:" + id + ":" + std::to_string(n));
      it["order_id"] = id;
      it["organization_id"] = org;
      it["organization_product_id"] = line.opId;
      it["packs_quantity"] = double(qty);
      it["strips_quantity"] = 0.0;
      it["pills_quantity"] = 0.0;
      it["total_quantity"] = double(qty);
      it["unit_price"] = line.price;
      it["subtotal"] = cents(line.price * qty);
      it["total"] = cents(line.price * qty);
      it["unit_cost"] = nullptr;
      it["cost_basis"] = nullptr;
      it["created_at"] = at;
      it["updated_at"] = at;
      t["order_items"].push_back(it);
      Json mv = Json::object();
      mv["id"] = stableUuid("demo_sale:stock:" + id + ":" + std::to_string(n++));
      mv["organization_id"] = org;
      mv["organization_product_id"] = line.opId;
      mv["storage_id"] = storage;
      mv["employee_id"] = cashier;
      mv["quantity"] = isReturn ? std::to_string(qty) + ".0" : std::to_string(qty);
      mv["type"] = isReturn ? "in" : "out";
      mv["cost_price"] = withPoint(line.cost);
      if (!isReturn) {
        mv["expire_date"] = line.expiry.empty() ? Json(nullptr) : Json(line.expiry);
        mv["batch_id"] = line.batchId;
      }
      mv["description"] = std::string(isReturn ? "مردود - فاتورة " : "بيع - فاتورة ") + id;
      mv["created_at"] = at;
      mv["updated_at"] = at;
      t["organization_product_transactions"].push_back(mv);
    }
    if (booked)
      party(customer, id, isReturn, total, isReturn ? "مردود بيع" : "فاتورة بيع", at);
    if (!booked || !extra.legacyMethod.empty()) {
      // Settled before payment rows existed.
    } else if (kind == "bank" && k % 2 == 0 && total > 2) {
      pay(customer, id, false, cents(total - 1), "bank", at);
      pay(customer, id, false, 1.0, "cash", at);
    } else if (paid > 0) {
      pay(customer, id, isReturn, paid, kind == "bank" || kind == "check" ? kind : std::string("cash"), at);
    }
    Saved s{id, customer, at, total, items};
    if (kind == "cash" && extra.parentId.empty() && extra.legacyMethod.empty())
      cashSales.push_back(s);
  };

  const int count = 330;
  for (int k = 0; k < count; ++k) {
    // Spread over the 90 days before today; the last few fall on today.
    const int back = k >= count - 6 ? 0 : 90 - (k * 90) / (count - 6);
    const QDate day = today.addDays(-back);
    static const char *const kKinds[] = {"cash", "cash", "bank", "cash", "partial", "check",
                                         "unpaid", "bank", "cash", "cash", "return"};
    std::string kind = kKinds[k % 11];
    if (kind == "return" && cashSales.empty())
      kind = "cash";
    if (kind == "return") {
      returned.push_back(cashSales.back());
      document(k, kind, day, &returned.back());
    }
    else
      document(k, kind, day, nullptr);
  }
  // The first returned sale returned a second time.
  if (!returned.empty()) {
    const Saved again = returned.front();
    document(count, "return", today.addDays(-1), &again);
  }
  // Sales settled before payment rows existed, a reversal of a seeded sale and a sale whose parent
  // names no order.
  document(count + 1, "cash", today.addDays(-20), nullptr, Extra{"", "cash", ""});
  document(count + 2, "bank", today.addDays(-19), nullptr, Extra{"", "bank_check", ""});
  if (!cashSales.empty())
    document(count + 3, "cash", today.addDays(-18), nullptr, Extra{cashSales.front().id, "cash", ""});
  document(count + 4, "cash", today.addDays(-17), nullptr, Extra{stableUuid("demo_sale:order:missing-parent"), "", ""});
  // Bank sales into the salaries account, and two whose ledger row names Bank of Palestine alone.
  account = salariesAccount;
  for (int i = 5; i < 9; ++i)
    document(count + i, "bank", today.addDays(-(16 - i)), nullptr);
  account = mainAccount;
  bankOnlyLedger = true;
  for (int i = 9; i < 11; ++i)
    document(count + i, "bank", today.addDays(-(16 - i)), nullptr);
  bankOnlyLedger = false;
}

void addCreditLimitDemo(Json &t, const Json &seedTables, const std::string &org)
{
  // The customers and their earlier ledger are the seed's tables; the sales add to that ledger.
  const Json customers = seedTables.value("customers", Json::array());
  Json ledger = seedTables.value("customer_transactions", Json::array());
  for (const auto &r : t.value("customer_transactions", Json::array()))
    ledger.push_back(r);
  if (!t.contains("customer_transactions"))
    t["customer_transactions"] = Json::array();
  // C1 (limit 500) owes 560: "Over limit"; C2 (limit 750) owes 700: an invoice above 50 passes it.
  const std::pair<std::string, double> targets[] = {{stableUuid("customer:0"), 60}, {stableUuid("customer:1"), -50}};
  for (const auto &[customer, overLimit] : targets) {
    double limit = -1;
    std::string at;
    for (const auto &c : customers)
      if (c.value("id", std::string()) == customer && c.value("organization_id", std::string()) == org) {
        limit = c.value("max_balance_limit", 0.0);
        at = c["last_transaction_at"].is_string() ? c["last_transaction_at"].get<std::string>() : "2026-01-01T09:00:00.000";
      }
    if (limit <= 0)
      continue;
    double balance = 0;
    for (const auto &r : ledger) {
      if (r.value("customer_id", std::string()) != customer)
        continue;
      // The correction follows the customer's last movement, so that no balance before it is off.
      const std::string when = r.value("created_at", std::string());
      if (when >= at)
        at = when.substr(0, 19) + ".500";
      // Amounts are numbers in the sales' rows and texts in the seed's own.
      const auto number = [&r](const char *key) {
        const Json &v = r.contains(key) ? r[key] : Json();
        return v.is_number() ? v.get<double>() : v.is_string() ? std::atof(v.get<std::string>().c_str()) : 0.0;
      };
      const double amount = number("amount");
      const double discount = number("discount");
      balance += r.value("transaction_type", std::string()) == "debit" ? amount - discount : -(amount + discount);
    }
    const double change = cents(limit + overLimit - balance);
    if (std::fabs(change) < 0.005)
      continue;
    Json r = Json::object();
    r["id"] = stableUuid("demo_credit_limit:" + customer);
    r["organization_id"] = org;
    r["customer_id"] = customer;
    r["amount"] = std::fabs(change);
    r["transaction_type"] = change > 0 ? "debit" : "credit";
    // A correction of the customer's opening position: an opening balance, as the note alone says.
    r["description"] = "[رصيد افتتاحي]";
    r["discount"] = 0.0;
    r["employee_id"] = nullptr;
    r["is_visa"] = 0;
    r["created_at"] = at;
    r["updated_at"] = at;
    t["customer_transactions"].push_back(r);
  }
}

std::vector<std::pair<std::string, Json>> cashSaleLedgerRows(const std::string &org, const std::string &customer,
                                                             const std::string &employee, const std::string &orderId, double total,
                                                             const std::string &at)
{
  std::vector<std::pair<std::string, Json>> rows;
  for (const bool credit : {false, true}) {
    Json r = Json::object();
    r["id"] = stableUuid("cash_sale:party:" + orderId + (credit ? ":paid" : ":invoice"));
    r["organization_id"] = org;
    r["customer_id"] = customer;
    r["amount"] = total;
    r["transaction_type"] = credit ? "credit" : "debit";
    r["description"] = std::string(credit ? "دفع فاتورة " : "فاتورة بيع ") + orderId;
    r["discount"] = 0.0;
    r["employee_id"] = employee;
    r["is_visa"] = 0;
    r["created_at"] = at;
    r["updated_at"] = at;
    rows.emplace_back("customer_transactions", std::move(r));
  }
  // The money it brought into the cash box.
  Json money = demoLedgerRow(stableUuid("cash_sale:ledger:" + orderId), org, std::string(), at, "sale", "cash", nullptr, nullptr, "in",
                             total, "Order", orderId, nullptr);
  money["user_id"] = nullptr;
  rows.emplace_back("ledger_entries", std::move(money));
  return rows;
}

void addCashSaleLedger(Json &tables, const std::string &org, const std::string &customer, const std::string &employee,
                       const std::string &orderId, double total, const std::string &at)
{
  for (auto &[table, row] : cashSaleLedgerRows(org, customer, employee, orderId, total, at)) {
    if (!tables.contains(table))
      tables[table] = Json::array();
    tables[table].push_back(std::move(row));
  }
}

} // namespace standin

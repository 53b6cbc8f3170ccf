// The demo pharmacy's money: three bank accounts (two at one bank, named apart), the opening count at
// the start of the history with its lines and "opening_balance" ledger rows, two months of customer
// collections (cash and bank transfer) and cash supplier payments with their ledger rows, and two
// ordinary counts (one short with a reason, one over), three wallet transfers (cash to an account, an
// account to cash, between two accounts), and two partners sharing the profit 60/40 with one earlier
// profit withdrawal. The chain branches keep no opening count.
#include "server_state.h"

#include "crypto.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace standin {

namespace {

std::string at(int month, int day, int hour, int minute)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "2026-%02d-%02dT%02d:%02d:00.000", month, day, hour, minute);
  return buf;
}

struct Wallet {
  std::string kind; // "cash" or "bank"
  std::string bankId, accountId;
};

// The wallet columns of a ledger row or a count line: none for cash.
void walletColumns(Json &row, const Wallet &w)
{
  row["wallet_kind"] = w.kind;
  row["bank_id"] = w.kind == "cash" ? Json(nullptr) : Json(w.bankId);
  row["organization_bank_id"] = w.kind == "cash" ? Json(nullptr) : Json(w.accountId);
}

struct Ledger {
  Json &rows;
  std::string org, user;
  std::map<std::string, double> balance; // wallet key → signed sum

  static std::string key(const Wallet &w) { return w.kind == "cash" ? "cash" : w.accountId; }

  std::string post(const std::string &id, const std::string &when, const std::string &kind, const Wallet &w,
                   const std::string &direction, double amount, const char *sourceType, const std::string &sourceId,
                   const Json &description = nullptr)
  {
    Json r = Json::object();
    r["id"] = id;
    r["organization_id"] = org;
    r["occurred_at"] = when;
    r["kind"] = kind;
    walletColumns(r, w);
    r["direction"] = direction;
    r["amount"] = amount;
    r["user_id"] = user;
    r["source_type"] = sourceType;
    r["source_id"] = sourceId;
    r["description"] = description;
    r["is_reversal"] = 0;
    r["created_at"] = when;
    r["updated_at"] = when;
    rows.push_back(r);
    balance[key(w)] += direction == "in" ? amount : -amount;
    return id;
  }
};

} // namespace

void addDemoMoney(Json &tables, const std::string &org, const std::string &manager)
{
  const std::string arab = stableUuid("bank:Arab Bank");
  const std::string palestine = stableUuid("bank:Bank of Palestine");
  struct Account {
    const char *key, *label, *number;
    std::string bankId;
    double opening;
  };
  const std::vector<Account> accounts{{"palestine:main", "الحساب الرئيسي", "4400123456789", palestine, 20000},
                                      {"palestine:salaries", "حساب الرواتب", "4400987654321", palestine, 8000},
                                      {"arab:main", "الحساب الرئيسي", "0912345678", arab, 12000}};
  const double cashOpening = 5000;
  const std::string openingAt = at(1, 1, 9, 30);

  Json banks = Json::array();
  std::vector<Wallet> wallets{{"cash", "", ""}};
  for (const Account &a : accounts) {
    Json b = Json::object();
    b["id"] = stableUuid(std::string("organization_bank:demo:") + a.key);
    b["organization_id"] = org;
    b["bank_id"] = a.bankId;
    b["label"] = a.label;
    b["account_holder"] = "Kavelo Demo Pharmacy";
    b["account_number"] = a.number;
    b["opening_balance"] = a.opening;
    b["is_active"] = 1;
    b["accepts_visa"] = a.key == std::string("palestine:main") ? 1 : 0;
    b["created_at"] = "2026-01-01T09:00:00";
    b["updated_at"] = openingAt;
    banks.push_back(b);
    wallets.push_back({"bank", a.bankId, b["id"].get<std::string>()});
  }

  Json ledgerRows = Json::array(), counts = Json::array(), lines = Json::array(), payments = Json::array();
  Ledger ledger{ledgerRows, org, manager, {}};

  // A count: expected amounts are the ledger's balances at its time, each difference posted.
  auto count = [&](const std::string &name, const std::string &when, bool primary, const std::vector<double> &counted,
                   const Json &notes) {
    const std::string countId = stableUuid("cashbox_count:demo:" + name);
    double total = 0;
    for (size_t i = 0; i < wallets.size(); ++i) {
      const Wallet &w = wallets[i];
      const double expected = primary ? 0 : std::round(ledger.balance[Ledger::key(w)] * 100) / 100;
      const double variance = std::round((counted[i] - expected) * 100) / 100;
      total += variance;
      Json l = Json::object();
      l["id"] = stableUuid("cashbox_count_line:demo:" + name + ":" + std::to_string(i));
      l["cashbox_count_id"] = countId;
      l["organization_id"] = org;
      walletColumns(l, w);
      l["expected_amount"] = expected;
      l["counted_amount"] = counted[i];
      l["variance"] = variance;
      l["ledger_entry_id"] = nullptr;
      if (std::fabs(variance) >= 0.005)
        l["ledger_entry_id"] = ledger.post(stableUuid("ledger:demo:count:" + name + ":" + std::to_string(i)), when,
                                           primary ? "opening_balance" : "count_adjustment", w,
                                           variance > 0 ? "in" : "out", std::fabs(variance), "CashboxCount", countId, notes);
      l["created_at"] = when;
      l["updated_at"] = when;
      lines.push_back(l);
    }
    Json c = Json::object();
    c["id"] = countId;
    c["organization_id"] = org;
    c["is_primary"] = primary ? 1 : 0;
    c["counted_at"] = when;
    c["counted_by"] = manager;
    c["total_variance"] = std::round(total * 100) / 100;
    c["notes"] = notes;
    c["status"] = "finalized";
    c["created_at"] = when;
    c["updated_at"] = when;
    counts.push_back(c);
  };

  std::vector<double> opening{cashOpening};
  for (const Account &a : accounts)
    opening.push_back(a.opening);
  count("opening", openingAt, true, opening, nullptr);

  // Two months of money movements: every other day a customer pays debt in cash, every third day
  // one pays by bank transfer to an account, every fifth day a supplier is paid in cash.
  int n = 0;
  auto payment = [&](const std::string &when, bool customer, int party, bool bank, const Wallet &w, double amount) {
    const std::string id = stableUuid("payment:demo:" + std::to_string(n++));
    Json p = Json::object();
    p["id"] = id;
    p["organization_id"] = org;
    p["order_id"] = nullptr;
    p["customer_id"] = customer ? Json(stableUuid("customer:" + std::to_string(party))) : Json(nullptr);
    p["supplier_id"] = customer ? Json(nullptr) : Json(stableUuid("supplier:" + std::to_string(party)));
    p["employee_id"] = stableUuid("employee:" + manager);
    p["payment_type"] = bank ? "bank" : "cash";
    p["direction"] = "payment";
    p["discount"] = 0.0;
    p["amount"] = amount;
    p["bond_number"] = std::to_string(1000 + n);
    Json data = Json::object();
    data["amount"] = amount;
    data["discount"] = 0;
    if (bank) {
      data["bank_number"] = "TR" + std::to_string(5000 + n);
      data["transfer_date"] = when.substr(0, 10);
      data["receiving_bank"] = w.bankId == palestine ? "Bank of Palestine" : "Arab Bank";
      data["receiving_organization_bank_id"] = w.accountId;
      data["is_visa"] = false;
      p["bank_transfer_data"] = data.dump();
    } else {
      p["cash_data"] = data.dump();
    }
    p["created_at"] = when;
    p["updated_at"] = when;
    payments.push_back(p);
    ledger.post(stableUuid("ledger:demo:payment:" + id), when, customer ? "debt_collection" : "supplier_payment", w,
                customer ? "in" : "out", amount, "Payment", id);
  };

  auto movementsUntil = [&](int fromDay, int toDay) {
    for (int day = fromDay; day <= toDay; ++day) {
      const int month = day <= 31 ? 1 : 2;
      const int dom = day <= 31 ? day : day - 31;
      if (day % 2 == 0)
        payment(at(month, dom, 11, 15), true, day % 5, false, wallets[0], 40.0 + (day * 7) % 90);
      if (day % 3 == 0)
        payment(at(month, dom, 13, 40), true, (day + 1) % 5, true, wallets[1 + day % 3], 150.0 + (day * 13) % 200);
      if (day % 5 == 0)
        payment(at(month, dom, 16, 5), false, day % 3, false, wallets[0], 120.0 + (day * 11) % 150);
    }
  };

  // Counts of the cash box and every account: one short in cash with a reason, one over.
  auto balances = [&](double cashDelta) {
    std::vector<double> v;
    for (size_t i = 0; i < wallets.size(); ++i)
      v.push_back(std::round(ledger.balance[Ledger::key(wallets[i])] * 100) / 100 + (i == 0 ? cashDelta : 0));
    return v;
  };
  movementsUntil(2, 31);
  count("short", at(1, 31, 21, 0), false, balances(-35.5), "نقص في الفكة بعد وردية المساء");
  movementsUntil(32, 59);
  count("over", at(2, 28, 21, 0), false, balances(12), nullptr);

  // Wallet transfers: a pair of ledger rows sharing the transfer's id; an account side moves the
  // account's stored opening balance too, as the transfer service does.
  auto transfer = [&](const std::string &name, const std::string &when, size_t from, size_t to, double amount,
                      const Json &note) {
    const std::string id = stableUuid("wallet_transfer:demo:" + name);
    ledger.post(stableUuid("ledger:demo:transfer:" + name + ":out"), when, "transfer_out", wallets[from], "out", amount,
                "WalletTransfer", id, note);
    ledger.post(stableUuid("ledger:demo:transfer:" + name + ":in"), when, "transfer_in", wallets[to], "in", amount,
                "WalletTransfer", id, note);
    for (Json &b : banks) {
      if (from > 0 && b["id"] == wallets[from].accountId)
        b["opening_balance"] = b["opening_balance"].get<double>() - amount;
      if (to > 0 && b["id"] == wallets[to].accountId)
        b["opening_balance"] = b["opening_balance"].get<double>() + amount;
    }
  };
  transfer("deposit", at(3, 2, 10, 0), 0, 1, 1500, "إيداع الكاش في البنك");
  transfer("withdraw", at(3, 4, 12, 30), 3, 0, 400, nullptr);
  transfer("salaries", at(3, 5, 9, 0), 1, 2, 2500, "تمويل حساب الرواتب");
  tables["organization_banks"] = banks;

  // Two partners, 60/40, and one earlier withdrawal from the cash box.
  Json partners = Json::array();
  const std::vector<std::pair<std::string, double>> people{{"د. سامي خليل", 60}, {"رنا عودة", 40}};
  for (size_t i = 0; i < people.size(); ++i) {
    Json p = Json::object();
    p["id"] = stableUuid("organization_partner:demo:" + std::to_string(i));
    p["organization_id"] = org;
    p["name"] = people[i].first;
    p["type"] = "partner";
    p["profit_share"] = people[i].second;
    p["loss_share"] = people[i].second;
    p["notes"] = nullptr;
    p["created_at"] = at(1, 1, 9, 10 + int(i));
    p["updated_at"] = at(1, 1, 9, 10 + int(i));
    partners.push_back(p);
  }
  Json contributions = Json::array();
  {
    const std::string when = at(3, 1, 18, 0);
    const std::string id = stableUuid("organization_partner_contribution:demo:withdrawal:1");
    const std::string description = "سحب: د. سامي خليل — أرباح فبراير";
    Json c = Json::object();
    c["id"] = id;
    c["organization_id"] = org;
    c["organization_partner_id"] = partners[0]["id"];
    c["kind"] = "withdrawal";
    c["amount"] = 600.0;
    c["occurred_at"] = when;
    c["description"] = description;
    c["created_at"] = when;
    c["updated_at"] = when;
    contributions.push_back(c);
    ledger.post(stableUuid("ledger:demo:profit_withdrawal:1"), when, "profit_withdrawal", wallets[0], "out", 600.0,
                "OrganizationPartnerContribution", id, description);
  }
  tables["organization_partners"] = partners;
  tables["organization_partner_contributions"] = contributions;

  for (Json &o : tables["organizations"])
    if (o["id"] == org) {
      o["cash_opening_balance"] = cashOpening;
      o["primary_count_completed_at"] = openingAt;
      o["updated_at"] = openingAt;
    }
  tables["cashbox_counts"] = counts;
  tables["cashbox_count_lines"] = lines;
  tables["payments"] = payments;
  tables["ledger_entries"] = ledgerRows;
}

} // namespace standin

// The demo pharmacy's money: three bank accounts (two at one bank, named apart), the opening count at
// the start of the history with its lines and "opening_balance" ledger rows, two months of customer
// collections (cash and bank transfer) and cash supplier payments with their ledger rows, and two
// ordinary counts (one short with a reason, one over), three wallet transfers (cash to an account, an
// account to cash, between two accounts), and two partners sharing the profit 60/40 (and a working partner) with one earlier
// profit withdrawal, a contribution, a loan, an employee advance, a refund of a bank payment, a
// correcting reversal and a row without source; and forty expenses of the fifteen names and five recurrence types over the history,
// paid from the cash box or an account with their "expense" ledger rows (one with a custom window,
// one with a small receipt image). The chain branches keep no opening count.
#include "server_state.h"

#include "crypto.h"
#include "seed_ledger.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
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
    Json r = demoLedgerRow(id, org, user, when, kind, w.kind, nullptr, nullptr, direction, amount, sourceType, sourceId, description);
    walletColumns(r, w);
    rows.push_back(r);
    balance[key(w)] += direction == "in" ? amount : -amount;
    return id;
  }
};

// The fifteen expense names as the Arabic interface lists them.
const char *const kExpenseNames[] = {
    "إيجارات (إيجارات المحل ، إيجارات المخزن)",
    "رواتب وأجور (رواتب الموظفين،بدلات إضافية)",
    "فواتير خدمات (كهرباء ، ماء ، إنترنت)",
    "نفقات تشغيلية (قرطاسية ، مواد تنظيف، أجهزة مكتبية)",
    "مصاريف تسويق (إعلانات فيسبوك ، طباعة ، بروشات)",
    "مصاريف نقل وشحن (شحن بضائع بين الفروع/الموردين)",
    "فاقد وتالف (أدوية منتهية الصلايحة ، مكسورات)",
    "صيانة وإصلاحات (صيانة الفريزر ، تصليح الرفوف)",
    "مصاريف قانونية (رسوم ترخيص ، استشارات محاسبية)",
    "ضرائب ورسوم حكومية (رسوم غرف تجارية ، ضريبة دخل)",
    "مصاريف طارئة (أي مصروف غير متكرر وغير مصنف)",
    "مصاريف تطوير (شراء برنامج جديد ، تدريب الموظفين)",
    "مصاريف بنكية (عمولات ، تحويلات ، رسوم بنكية)",
    "مصاريف زكاة",
    "أخرى",
};

// A 1 × 1 PNG: the receipt picture of one demo expense.
const char *const kReceiptPng = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The last day of a span of n calendar months from start: the day before the same day n months
// later, or the last day of that month when it is shorter.
QDate spanEnd(const QDate &start, int months)
{
  const QDate later = QDate(start.year(), start.month(), 1).addMonths(months);
  if (start.day() > later.daysInMonth())
    return QDate(later.year(), later.month(), later.daysInMonth());
  return QDate(later.year(), later.month(), start.day()).addDays(-1);
}

// The days of an expense's accrual window, both ends counted.
int windowDays(const std::string &type, const QDate &start, const QDate &customEnd)
{
  if (type == "weekly")
    return 7;
  if (type == "monthly")
    return int(start.daysTo(spanEnd(start, 1))) + 1;
  if (type == "yearly")
    return int(start.daysTo(spanEnd(start, 12))) + 1;
  if (type == "custom")
    return int(start.daysTo(customEnd)) + 1;
  return 1;
}

// The paid expenses among forty from 1 January to 3 March whose day of the history lies in
// [fromDay, toDay]: every name and type, cash and accounts.
void addDemoExpenses(Json &expenses, Ledger &ledger, const std::vector<Wallet> &wallets, int fromDay, int toDay)
{
  const char *const types[] = {"daily", "weekly", "monthly", "yearly", "daily"};
  for (int i = 0; i < 40; ++i) {
    const int dayOfHistory = 1 + (i * 62) / 40; // 1 … 62
    if (dayOfHistory < fromDay || dayOfHistory > toDay)
      continue;
    const int month = dayOfHistory <= 31 ? 1 : (dayOfHistory <= 59 ? 2 : 3);
    const int dom = month == 1 ? dayOfHistory : (month == 2 ? dayOfHistory - 31 : dayOfHistory - 59);
    const std::string when = at(month, dom, 17, 20);
    std::string type = types[i % 5];
    const QDate start(2026, month, dom);
    QDate customEnd;
    if (i == 7) { // a custom window: a licence renewal spread over ninety days
      type = "custom";
      customEnd = start.addDays(89);
    }
    const std::string toDate = customEnd.isValid() ? customEnd.toString(Qt::ISODate).toStdString() + "T00:00:00.000" : std::string();
    const double total = 20.0 + (i * 37) % 160 + (type == "monthly" ? 350 : 0) + (type == "yearly" ? 900 : 0);
    const int days = windowDays(type, start, customEnd);
    // Rent-like monthly and yearly expenses and every fourth other one are paid from an account.
    const bool fromAccount = type == "monthly" || type == "yearly" || i % 4 == 3;
    const Wallet &w = wallets[fromAccount ? 1 + i % 3 : 0];
    const std::string id = stableUuid("expense:demo:" + std::to_string(i));
    const std::string name = kExpenseNames[i % 15];
    Json e = Json::object();
    e["id"] = id;
    e["organization_id"] = ledger.org;
    e["user_id"] = ledger.user;
    e["name"] = name;
    e["total"] = total;
    e["type"] = type;
    e["daily_amount"] = std::round(total / days * 10000) / 10000;
    e["description"] = i % 3 == 0 ? Json("دفعة " + std::to_string(i + 1)) : Json(nullptr);
    e["image"] = i == 5 ? Json(kReceiptPng) : Json(nullptr);
    e["from_date"] = when;
    e["to_date"] = toDate.empty() ? Json(nullptr) : Json(toDate);
    e["due_date"] = when;
    e["wallet_id"] = w.kind == "cash" ? std::string("cash") : w.accountId;
    e["posted_at"] = when;
    e["system_key"] = nullptr;
    e["created_at"] = when;
    e["updated_at"] = when;
    expenses.push_back(e);
    ledger.post(stableUuid("ledger:demo:expense:" + id), when, "expense", w, "out", total, "Expense", id, name);
  }
}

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

  Json ledgerRows = Json::array(), counts = Json::array(), lines = Json::array(), payments = Json::array(),
       expenses = Json::array(), supplierRows = Json::array();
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
    // A payment to a supplier lowers what the pharmacy owes it, as the payment form writes it (the
    // customers' collections get their rows with the customers).
    if (!customer) {
      Json s = Json::object();
      s["id"] = stableUuid("supplier_transaction:demo:" + id);
      s["organization_id"] = org;
      s["supplier_id"] = p["supplier_id"];
      s["employee_id"] = p["employee_id"];
      s["amount"] = amount;
      s["discount"] = 0.0;
      s["transaction_type"] = "debit";
      s["description"] = "دفع cash - " + p["bond_number"].get<std::string>();
      s["is_visa"] = 0;
      s["created_at"] = when;
      s["updated_at"] = when;
      supplierRows.push_back(s);
    }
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
  // Expenses are posted before each count so that its expected amounts include them.
  movementsUntil(2, 31);
  addDemoExpenses(expenses, ledger, wallets, 1, 31);
  count("short", at(1, 31, 21, 0), false, balances(-35.5), "نقص في الفكة بعد وردية المساء");
  movementsUntil(32, 59);
  addDemoExpenses(expenses, ledger, wallets, 32, 59);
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
  // A third, working partner ("mudarib") has paid no capital.
  const std::vector<std::pair<std::string, double>> people{{"د. سامي خليل", 60}, {"رنا عودة", 40}, {"يوسف ناصر", 0}};
  for (size_t i = 0; i < people.size(); ++i) {
    Json p = Json::object();
    p["id"] = stableUuid("organization_partner:demo:" + std::to_string(i));
    p["organization_id"] = org;
    p["name"] = people[i].first;
    p["type"] = i == 2 ? "mudarib" : "partner";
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
  // One row of every other source the movement detail resolves: a payment with a discount, a refund
  // of a bank payment, a correcting reversal, a loan, an employee advance, a partner contribution and
  // a row recorded straight on the cash box.
  {
    payment(at(3, 6, 10, 0), true, 1, false, wallets[0], 95.0);
    Json &discounted = payments.back();
    discounted["discount"] = 5.0;
    discounted["notes"] = "خصم تعجيل سداد";
    Json cashData = Json::object();
    cashData["amount"] = 95.0;
    cashData["discount"] = 5.0;
    discounted["cash_data"] = cashData.dump();

    Json original;
    for (const Json &p : payments)
      if (p["payment_type"] == "bank" && p["customer_id"].is_string()) {
        original = p;
        break;
      }
    const std::string refundAt = at(3, 7, 12, 0);
    const std::string refundId = stableUuid("payment:demo:refund:bank");
    Json r = original;
    r["id"] = refundId;
    r["direction"] = "return";
    r["parent_id"] = original["id"];
    r["amount"] = 50.0;
    r["notes"] = "مردود جزئي لتحويل بنكي";
    r["bond_number"] = nullptr;
    r["created_at"] = refundAt;
    r["updated_at"] = refundAt;
    payments.push_back(r);
    Wallet refundWallet{"cash", "", ""};
    for (const Wallet &w : wallets)
      if (w.kind == "bank" && original["bank_transfer_data"].get<std::string>().find(w.accountId) != std::string::npos)
        refundWallet = w;
    ledger.post(stableUuid("ledger:demo:payment:" + refundId), refundAt, "debt_collection", refundWallet, "out", 50.0, "Payment",
                refundId, "مردود جزئي لتحويل بنكي");

    const std::string shortCount = stableUuid("cashbox_count:demo:short");
    ledger.post(stableUuid("ledger:demo:reversal:1"), at(3, 7, 18, 0), "count_adjustment", wallets[0], "in", 10.0, "CashboxCount",
                shortCount, "تصحيح عدّ الفكة");
    ledger.rows.back()["is_reversal"] = 1;

    const std::string loanAt = at(3, 8, 9, 0);
    const std::string loanId = stableUuid("loan:demo:1");
    Json loan = Json::object();
    loan["id"] = loanId;
    loan["organization_id"] = org;
    loan["lender"] = "بنك فلسطين";
    loan["principal"] = 10000.0;
    loan["outstanding"] = 10000.0;
    loan["taken_at"] = loanAt.substr(0, 10);
    loan["notes"] = "تمويل توسعة الرفوف";
    loan["created_at"] = loanAt;
    loan["updated_at"] = loanAt;
    if (!tables["loans"].is_array())
      tables["loans"] = Json::array();
    tables["loans"].push_back(loan);
    ledger.post(stableUuid("ledger:demo:loan_take:1"), loanAt, "loan_take", wallets[1], "in", 10000.0, "Loan", loanId,
                "قرض: بنك فلسطين");
    // Part of the bank loan repaid from the bank, and a private loan repaid in full in two payments.
    auto repayLoan = [&](Json &l, const std::string &name, const std::string &when, const Wallet &w, double amount) {
      l["outstanding"] = l["outstanding"].get<double>() - amount;
      l["updated_at"] = when;
      ledger.post(stableUuid("ledger:demo:loan_repay:" + name), when, "loan_repay", w, "out", amount, "Loan", l["id"].get<std::string>(),
                  "سداد قرض " + l["lender"].get<std::string>());
    };
    repayLoan(tables["loans"].back(), "1", at(3, 20, 10, 0), wallets[1], 2500.0);
    const std::string privateAt = at(3, 12, 12, 0);
    Json privateLoan = Json::object();
    privateLoan["id"] = stableUuid("loan:demo:2");
    privateLoan["organization_id"] = org;
    privateLoan["lender"] = "أبو خالد";
    privateLoan["principal"] = 3000.0;
    privateLoan["outstanding"] = 3000.0;
    privateLoan["taken_at"] = privateAt.substr(0, 10);
    privateLoan["notes"] = "";
    privateLoan["created_at"] = privateAt;
    privateLoan["updated_at"] = privateAt;
    ledger.post(stableUuid("ledger:demo:loan_take:2"), privateAt, "loan_take", wallets[0], "in", 3000.0, "Loan",
                privateLoan["id"].get<std::string>(), "Loan from أبو خالد");
    repayLoan(privateLoan, "2a", at(3, 15, 12, 0), wallets[0], 1000.0);
    repayLoan(privateLoan, "2b", at(3, 18, 12, 0), wallets[0], 2000.0);
    tables["loans"].push_back(privateLoan);

    const std::string advanceAt = at(3, 8, 14, 0);
    const std::string advanceId = stableUuid("employee_transaction:demo:advance:1");
    Json advance = Json::object();
    advance["id"] = advanceId;
    advance["organization_id"] = org;
    advance["employee_id"] = stableUuid("employee:" + manager);
    advance["amount"] = "300";
    advance["discount"] = "0";
    advance["transaction_type"] = "debit";
    advance["description"] = "سلفة على راتب مارس";
    advance["created_at"] = advanceAt;
    advance["updated_at"] = advanceAt;
    if (!tables["employee_transactions"].is_array())
      tables["employee_transactions"] = Json::array();
    tables["employee_transactions"].push_back(advance);
    ledger.post(stableUuid("ledger:demo:employee_advance:1"), advanceAt, "employee_advance", wallets[0], "out", 300.0,
                "EmployeeTransaction", advanceId, "سلفة على راتب مارس");

    // A partner movement row; its ledger row is posted by the caller (a declared contribution has none).
    auto movement = [&](const std::string &name, size_t partner, const char *kind, double amount, const std::string &when,
                        const std::string &description) {
      const std::string id = stableUuid("organization_partner_contribution:demo:" + name);
      Json c = Json::object();
      c["id"] = id;
      c["organization_id"] = org;
      c["organization_partner_id"] = partners[partner]["id"];
      c["kind"] = kind;
      c["amount"] = amount;
      c["occurred_at"] = when;
      c["description"] = description;
      c["created_at"] = when;
      c["updated_at"] = when;
      contributions.push_back(c);
      return id;
    };
    const std::string contributionAt = at(3, 9, 11, 0);
    const std::string contributionId = movement("contribution:1", 1, "contribution", 2000.0, contributionAt, "مساهمة: رنا عودة");
    ledger.post(stableUuid("ledger:demo:capital_contribution:1"), contributionAt, "capital_contribution", wallets[0], "in", 2000.0,
                "OrganizationPartnerContribution", contributionId, "مساهمة: رنا عودة");
    // Capital taken out of the cash box, and capital declared without any money moving.
    const std::string capitalOutAt = at(3, 14, 17, 0);
    const std::string capitalOutId =
        movement("capital_withdrawal:1", 1, "capital_withdrawal", 500.0, capitalOutAt, "سحب من رأس مال: رنا عودة");
    ledger.post(stableUuid("ledger:demo:capital_withdrawal:1"), capitalOutAt, "capital_withdrawal", wallets[0], "out", 500.0,
                "OrganizationPartnerContribution", capitalOutId, "سحب من رأس مال: رنا عودة");
    movement("declared:1", 0, "contribution", 15000.0, at(1, 1, 9, 20), "رأس مال مسجّل عند التأسيس");

    ledger.post(stableUuid("ledger:demo:direct:1"), at(3, 10, 17, 30), "other_income", wallets[0], "in", 25.0, "", "",
                "بيع كراتين فارغة");
    ledger.rows.back()["source_type"] = nullptr;
    ledger.rows.back()["source_id"] = nullptr;
  }
  addDemoExpenses(expenses, ledger, wallets, 60, 62);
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
  tables["expenses"] = expenses;
  tables["ledger_entries"] = ledgerRows;
  for (Json &row : supplierRows)
    tables["supplier_transactions"].push_back(std::move(row));
}

Json owedDemoExpenses(const std::string &org, const std::string &manager, const QDateTime &now)
{
  const QDate today = now.date();
  // Due on the first and the fifteenth of next month: owed, so without a ledger row.
  const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
  const struct {
    int index, day;
    double total;
    const char *type;
  } owed[] = {{0, 1, 2500, "monthly"}, {2, 15, 640, "monthly"}};
  Json rows = Json::array();
  // Written this morning, never later than the seeding moment.
  const std::string created =
      std::min(QDateTime(today, QTime(9, 0)), now).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
  for (const auto &o : owed) {
    const QDate due(next.year(), next.month(), o.day);
    const std::string dueText = due.toString(Qt::ISODate).toStdString() + "T00:00:00.000";
    Json e = Json::object();
    e["id"] = stableUuid("expense:demo:owed:" + std::to_string(o.index));
    e["organization_id"] = org;
    e["user_id"] = manager;
    e["name"] = kExpenseNames[o.index];
    e["total"] = o.total;
    e["type"] = o.type;
    e["daily_amount"] = std::round(o.total / windowDays(o.type, due, QDate()) * 10000) / 10000;
    e["description"] = nullptr;
    e["image"] = nullptr;
    e["from_date"] = dueText;
    e["to_date"] = nullptr;
    e["due_date"] = dueText;
    e["wallet_id"] = "cash";
    e["posted_at"] = nullptr;
    e["system_key"] = nullptr;
    e["created_at"] = created;
    e["updated_at"] = created;
    rows.push_back(e);
  }
  return rows;
}

} // namespace standin

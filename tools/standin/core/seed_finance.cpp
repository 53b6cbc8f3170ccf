// The demo pharmacy's money records of the financial department: four fixed assets; the cashier's
// advances (a limit of 1000, advances of 700 and 150 from the cash box, a settlement of 200 into an
// account) with their ledger rows; the terminal employee's opening credit of 50; a bank count with a
// shortage, and a bank count whose over was corrected by a reversal naming its adjustment.
#include "server_state.h"

#include "crypto.h"
#include "seed_ledger.h"

#include <string>

namespace standin {

namespace {

// Adds the financial department's demo rows to the JSON tables, creating a table when its first
// row arrives. addDemoFinance works through assets, advances and bank counts in turn, and each row
// goes through push. Rows refer to each other by ids computed from key texts, so a ledger row, its
// source and a reversal meet only if the same text is used in each place. Advances and counts get
// a matching ledger row, while the assets and the terminal employee's opening credit do not.
void push(Json &tables, const char *table, Json row)
{
  if (!tables[table].is_array())
    tables[table] = Json::array();
  tables[table].push_back(std::move(row));
}

} // namespace

// Reads seedTables only to find the cashier's employee row and writes only to tables. Rows are
// appended without a check for duplicates, so run it once for a set of tables.
void addDemoFinance(Json &tables, const Json &seedTables, const std::string &org, const std::string &manager)
{
  const std::string cashier = stableUuid("user:employee");
  const std::string terminal = stableUuid("user:terminal");
  // Fixed assets: never a ledger row.
  struct Asset {
    const char *key, *name;
    double value;
    // Kept as Json so that an entry can be null. The four assets cover both optional fields
    // filled, one missing and both missing.
    Json acquired, life, notes;
  };
  const Asset assets[] = {
      {"shelves", "رفوف", 3500, "2026-01-01", 120, nullptr},
      {"fridge", "براد أدوية", 2200, "2026-01-15", nullptr, "براد بدرجتين للأنسولين واللقاحات"},
      {"computer", "كمبيوتر", 1800, "2026-02-01", 36, nullptr},
      {"sign", "يافطة", 400, nullptr, nullptr, nullptr},
  };
  for (const Asset &a : assets) {
    Json r = Json::object();
    r["id"] = stableUuid(std::string("fixed_asset:demo:") + a.key);
    r["organization_id"] = org;
    r["name"] = a.name;
    r["value"] = a.value;
    r["acquired_at"] = a.acquired;
    r["useful_life_months"] = a.life;
    r["notes"] = a.notes;
    r["created_at"] = "2026-03-01T10:00:00.000";
    r["updated_at"] = "2026-03-01T10:00:00.000";
    push(tables, "fixed_assets", r);
  }

  // The cashier's limit, advances and settlement.
  const std::string cashierEmployee = stableUuid("employee:" + cashier);
  // The test is needed because indexing a constant Json with a missing key is undefined. The loop
  // copies each row, so the raised limit goes into tables and seedTables stays as it was. If no
  // row matches, no employee is added, but the movements below are still written.
  if (seedTables.contains("employees"))
    for (Json e : seedTables["employees"])
      if (e.value("id", std::string()) == cashierEmployee) {
        e["max_balance_limit"] = 1000.0;
        push(tables, "employees", e);
      }
  const std::string palestine = stableUuid("bank:Bank of Palestine");
  const std::string mainAccount = stableUuid("organization_bank:demo:palestine:main");
  // The amount is positive in both directions; the type alone says which way the money went.
  // toAccount chooses between the bank account and the cash box for the ledger row.
  struct Movement {
    const char *key, *type, *when;
    double amount;
    bool toAccount;
    const char *description;
  };
  // The cashier ends up owing 700 + 150 - 200 = 650, which is within the limit of 1000.
  const Movement movements[] = {{"cashier:1", "debit", "2026-03-02T12:00:00.000", 700, false, "سلفة"},
                                {"cashier:2", "debit", "2026-03-05T12:30:00.000", 150, false, "سلفة"},
                                {"cashier:3", "credit", "2026-03-06T17:00:00.000", 200, true, "تسوية سلفة"}};
  for (const Movement &m : movements) {
    const std::string id = stableUuid(std::string("employee_transaction:demo:") + m.key);
    Json t = Json::object();
    t["id"] = id;
    t["organization_id"] = org;
    t["employee_id"] = cashierEmployee;
    // The cast to int gives "700"; std::to_string on the double would give "700.000000". It also
    // drops any fraction, so use whole amounts in the list above.
    t["amount"] = std::to_string(int(m.amount));
    t["discount"] = "0";
    t["transaction_type"] = m.type;
    t["description"] = m.description;
    t["created_at"] = m.when;
    t["updated_at"] = m.when;
    push(tables, "employee_transactions", t);
    // A debit is money handed to the employee, so it leaves the wallet as "out"; the settlement
    // comes back as "in". The bank ids are filled only for a movement into an account and are null
    // for the cash box.
    const bool debit = std::string(m.type) == "debit";
    push(tables, "ledger_entries",
         demoLedgerRow(stableUuid(std::string("ledger:demo:employee_advance:") + m.key), org, manager, m.when, "employee_advance",
                       m.toAccount ? "bank" : "cash", m.toAccount ? Json(palestine) : Json(nullptr),
                       m.toAccount ? Json(mainAccount) : Json(nullptr), debit ? "out" : "in", m.amount, "EmployeeTransaction", id,
                       m.description));
  }
  // The terminal employee's opening credit: the pharmacy owes it 50.
  {
    Json t = Json::object();
    t["id"] = stableUuid("employee_transaction:demo:terminal:opening");
    t["organization_id"] = org;
    t["employee_id"] = stableUuid("employee:" + terminal);
    t["amount"] = "50";
    t["discount"] = "0";
    t["transaction_type"] = "credit";
    t["description"] = "رصيد افتتاحي";
    t["created_at"] = "2026-01-01T09:00:00.000";
    t["updated_at"] = "2026-01-01T09:00:00.000";
    push(tables, "employee_transactions", t);
  }

  // Two bank counts of the Arab Bank account: one short by 25, one over by 40 that a later reversal
  // undid (it names that adjustment, so the over and short log leaves it out).
  const std::string arab = stableUuid("bank:Arab Bank");
  const std::string arabAccount = stableUuid("organization_bank:demo:arab:main");
  // The amount has no sign; direction carries it, "out" for a shortage and "in" for an over.
  struct BankCount {
    const char *key, *when, *direction;
    double amount;
    Json notes;
  };
  const BankCount counts[] = {{"bank_short", "2026-03-09T20:00:00.000", "out", 25, "عمولة بنكية ما انسجلت"},
                              {"bank_over", "2026-03-10T20:00:00.000", "in", 40, nullptr}};
  for (const BankCount &c : counts) {
    const std::string countId = stableUuid(std::string("cashbox_count:demo:") + c.key);
    // Computed before the rows are built because the count line names the ledger entry, while the
    // ledger entry names the count.
    const std::string ledgerId = stableUuid(std::string("ledger:demo:count:") + c.key);
    // Turns direction and amount into a signed difference: the short count gives -25 and the other
    // +40.
    const double variance = std::string(c.direction) == "in" ? c.amount : -c.amount;
    Json count = Json::object();
    count["id"] = countId;
    count["organization_id"] = org;
    count["is_primary"] = 0;
    count["counted_at"] = c.when;
    count["counted_by"] = manager;
    count["total_variance"] = variance;
    count["notes"] = c.notes;
    count["status"] = "finalized";
    count["created_at"] = c.when;
    count["updated_at"] = c.when;
    push(tables, "cashbox_counts", count);
    Json line = Json::object();
    line["id"] = stableUuid(std::string("cashbox_count_line:demo:") + c.key);
    line["cashbox_count_id"] = countId;
    line["organization_id"] = org;
    line["wallet_kind"] = "bank";
    line["bank_id"] = arab;
    line["organization_bank_id"] = arabAccount;
    // With an expected amount of zero the counted amount equals the variance, so counted minus
    // expected holds for both counts, for example -25 - 0 = -25.
    line["expected_amount"] = 0.0;
    line["counted_amount"] = variance;
    line["variance"] = variance;
    line["ledger_entry_id"] = ledgerId;
    line["created_at"] = c.when;
    line["updated_at"] = c.when;
    push(tables, "cashbox_count_lines", line);
    push(tables, "ledger_entries",
         demoLedgerRow(ledgerId, org, manager, c.when, "count_adjustment", "bank", arab, arabAccount, c.direction, c.amount, "CashboxCount",
                       countId, c.notes));
  }
  // Same account, amount and source as the over, but in the opposite direction. The three count
  // entries together leave the account at -25 + 40 - 40 = -25.
  Json reversal = demoLedgerRow(stableUuid("ledger:demo:count:bank_over:reversal"), org, manager, "2026-03-11T09:00:00.000",
                                "count_adjustment", "bank", arab, arabAccount, "out", 40, "CashboxCount",
                                stableUuid("cashbox_count:demo:bank_over"), "عكس عدّ خاطئ");
  reversal["is_reversal"] = 1;
  // Must be built from the same text as the ledger id in the loop, "ledger:demo:count:" plus the
  // key. Renaming the key "bank_over" there means changing it here and in the source id too.
  reversal["reverses_id"] = stableUuid("ledger:demo:count:bank_over");
  push(tables, "ledger_entries", reversal);
}

} // namespace standin

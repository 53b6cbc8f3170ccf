#include "kept_tables.h"

#include <string>
#include <utility>
#include <vector>

namespace syncdb {

namespace {

// Today's money figures of the point of sale, kept per pharmacy, day, wallet (or employee) and user
// by triggers, so that a day's figures read a handful of rows instead of the day's movements. A
// row counts in the day whose window [day T00:00:00.000, next day T00:00:00.000) holds its time
// text, exactly as the text range of the direct sums: "2026-03-06 05:00" (before the next day's
// "T") belongs to 5 March. Rows of the window are summed with the direct sums' own expressions.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string dayOf(const std::string &column)
{
  return replaced("(CASE WHEN substr(@, 11) >= 'T00:00:00.000' THEN substr(@, 1, 10) "
                  "ELSE date(substr(@, 1, 10), '-1 day') END)",
                  "@", column);
}

struct DayTotals {
  std::string table;
  std::string source;
  std::string timeColumn;
  std::vector<std::string> keys;                             // besides organization_id and the day
  std::string counted;                                       // the rows that count, over R
  std::vector<std::pair<std::string, std::string>> figures; // column, the value of row R
  std::vector<std::string> read;                             // every column of R the above read
};

// The key of row R's totals row: its id text and its key columns.
struct RowKey {
  std::string id;
  std::string columns = "id, organization_id, day";
  std::string values;
};

RowKey rowKey(const DayTotals &d)
{
  RowKey key;
  const std::string day = dayOf("R." + d.timeColumn);
  key.id = "quote(R.organization_id) || '|' || " + day;
  key.values = "R.organization_id, " + day;
  for (const std::string &k : d.keys) {
    key.id += " || '|' || quote(R." + k + ")";
    key.columns += ", " + k;
    key.values += ", R." + k;
  }
  return key;
}

std::string counted(const DayTotals &d)
{
  return "(" + d.counted + ") AND R.organization_id IS NOT NULL AND " + dayOf("R." + d.timeColumn) + " IS NOT NULL";
}

// For row R (NEW or OLD): the statements adding (sign "+") or taking away (sign "-") its figures.
std::string applyRow(const DayTotals &d, const std::string &row, const char *sign)
{
  const RowKey key = rowKey(d);
  std::string columns = key.columns, zeros, sets;
  for (const auto &[column, value] : d.figures) {
    columns += ", " + column;
    zeros += ", 0";
    sets += std::string(sets.empty() ? "" : ", ") + column + " = " + column + " " + sign + " COALESCE(" + value + ", 0)";
  }
  const std::string sql = "INSERT OR IGNORE INTO " + d.table + "(" + columns + ") SELECT " + key.id + ", " + key.values + zeros +
                          " WHERE " + counted(d) + "; UPDATE " + d.table + " SET " + sets + " WHERE id = " + key.id + " AND " +
                          counted(d) + ";";
  return replaced(sql, "R.", row + ".");
}

// The insert, update and delete triggers on `source` that keep `table`: apply(row, sign) gives the
// statements adding ("+") or taking away ("-") the figures of row NEW or OLD.
template <typename Apply>
std::string keepingTriggers(const std::string &table, const std::string &source, const std::vector<std::string> &read, Apply apply)
{
  const std::string on = " ON " + source + " FOR EACH ROW ";
  // An update moves the figures only when a column they read changes.
  std::string changed;
  for (const std::string &column : read)
    changed += std::string(changed.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW." + column;
  return "CREATE TRIGGER " + table + "_insert AFTER INSERT" + on + "BEGIN " + apply("NEW", "+") + " END;\n" +
         "CREATE TRIGGER " + table + "_update AFTER UPDATE" + on + "WHEN " + changed + " BEGIN " + apply("OLD", "-") +
         " " + apply("NEW", "+") + " END;\n" + "CREATE TRIGGER " + table + "_delete AFTER DELETE" + on + "BEGIN " +
         apply("OLD", "-") + " END;\n";
}

std::string triggers(const DayTotals &d)
{
  return keepingTriggers(d.table, d.source, d.read, [&d](const std::string &row, const char *sign) { return applyRow(d, row, sign); });
}

std::string fill(const DayTotals &d)
{
  const RowKey key = rowKey(d);
  std::string columns = key.columns, sums;
  for (const auto &[column, value] : d.figures) {
    columns += ", " + column;
    sums += ", TOTAL(COALESCE(" + value + ", 0))";
  }
  return "INSERT INTO " + d.table + "(" + columns + ") SELECT " + key.id + ", " + key.values + sums + " FROM " + d.source +
         " AS R WHERE " + counted(d) + " GROUP BY 1";
}

const DayTotals &ledgerDayTotals()
{
  static const DayTotals d{
      "ledger_day_totals",
      "ledger_entries",
      "occurred_at",
      {"wallet_kind", "user_id"},
      "R.deleted_at IS NULL AND R.wallet_kind IN ('bank', 'cash')",
      {{"signed", "CASE WHEN R.direction = 'in' THEN R.amount ELSE -R.amount END"},
       {"sales", "CASE WHEN R.kind = 'sale' THEN R.amount WHEN R.kind = 'sale_return' THEN -R.amount ELSE 0 END"},
       {"collections", "CASE WHEN R.kind = 'debt_collection' THEN (CASE WHEN R.direction = 'in' THEN R.amount ELSE -R.amount END) "
                       "ELSE 0 END"},
       {"supplier_payments", "CASE WHEN R.kind = 'supplier_payment' THEN R.amount WHEN R.kind = 'supplier_return' THEN -R.amount "
                             "ELSE 0 END"},
       {"expenses", "CASE WHEN R.kind = 'expense' THEN R.amount ELSE 0 END"}},
      {"organization_id", "occurred_at", "wallet_kind", "user_id", "deleted_at", "direction", "kind", "amount"}};
  return d;
}

const DayTotals &customerDayTotals()
{
  static const DayTotals d{
      "customer_transaction_day_totals",
      "customer_transactions",
      "created_at",
      {"employee_id"},
      "R.deleted_at IS NULL AND R.transaction_type IN ('debit', 'credit')",
      {{"debit", "CASE WHEN R.transaction_type = 'debit' THEN R.amount - COALESCE(R.discount, 0) ELSE 0 END"},
       {"credit", "CASE WHEN R.transaction_type = 'credit' THEN R.amount + COALESCE(R.discount, 0) ELSE 0 END"}},
      {"organization_id", "created_at", "employee_id", "deleted_at", "transaction_type", "amount", "discount"}};
  return d;
}

// The writes of the tables the local catalogue indexes are made from, one count per table, raised
// by every insert, delete and update of a column the indexes read: an index whose tables' counts are
// what they were at its last refresh has nothing to catch up, and knows it from one small read.
// The counts start anywhere: a table filled again never gives a count an index saw before.
struct WriteCounts {
  std::string table;
  std::vector<std::pair<std::string, std::string>> sources; // table, the columns whose updates count ("" all)
};

const WriteCounts &catalogueWriteCounts()
{
  static const WriteCounts d{"catalogue_write_counts",
                             {{"products", "name, bar_code, qr_code, alternative_barcodes, updated_at, deleted_at"},
                              {"product_identifiers", ""},
                              {"product_code_index_meta", ""}}};
  return d;
}

std::string triggers(const WriteCounts &d)
{
  std::string sql;
  for (const auto &[source, columns] : d.sources) {
    const std::string raise = " FOR EACH ROW BEGIN UPDATE " + d.table + " SET writes = writes + 1 WHERE id = '" + source + "'; END;\n";
    const std::string name = "CREATE TRIGGER " + d.table + "_" + source;
    sql += name + "_insert AFTER INSERT ON " + source + raise;
    sql += name + "_update AFTER UPDATE" + (columns.empty() ? "" : " OF " + columns) + " ON " + source + raise;
    sql += name + "_delete AFTER DELETE ON " + source + raise;
  }
  return sql;
}

std::string fill(const WriteCounts &d)
{
  std::string rows;
  for (const auto &source : d.sources)
    rows += std::string(rows.empty() ? "" : " UNION ALL ") + "SELECT '" + source.first + "' AS id";
  return "INSERT INTO " + d.table + "(id, writes) SELECT id, abs(random() % 1000000000000) FROM (" + rows + ")";
}

// The figures of each party over its live ledger rows, kept in one row per party whose id is the
// party's id, so that a list sorted or filtered by balance reads a row per party instead of summing
// the whole ledger at every page. Each row's figure is the ledger query's own expression.
//
// With `within` set, the totals are kept per party and per value of that column (a pharmacy): the
// row's id is both quoted ("'org'|'record'"), both are columns of the row, and a row whose party is
// absent counts under an absent party.
struct PartyTotals {
  std::string table;
  std::string source;
  std::string party;                                         // the column of R naming the party
  std::string counted;                                       // the rows that count, over R
  std::vector<std::pair<std::string, std::string>> figures; // column, the value of row R
  std::vector<std::string> read;                             // every column of R the above read
  std::string within;                                        // the column of R the parties are kept within, or ""
};

std::string counted(const PartyTotals &d)
{
  return "(" + d.counted + ") AND R." + (d.within.empty() ? d.party : d.within) + " IS NOT NULL";
}

// The id of row R's totals row, and the columns and values of its key.
RowKey rowKey(const PartyTotals &d)
{
  if (d.within.empty())
    return {"R." + d.party, "id", "R." + d.party};
  return {"quote(R." + d.within + ") || '|' || quote(R." + d.party + ")", "id, " + d.within + ", " + d.party,
          "quote(R." + d.within + ") || '|' || quote(R." + d.party + "), R." + d.within + ", R." + d.party};
}

std::string applyRow(const PartyTotals &d, const std::string &row, const char *sign)
{
  const RowKey key = rowKey(d);
  std::string columns = key.columns, zeros, sets;
  for (const auto &[column, value] : d.figures) {
    columns += ", " + column;
    zeros += ", 0";
    sets += std::string(sets.empty() ? "" : ", ") + column + " = " + column + " " + sign + " COALESCE(" + value + ", 0)";
  }
  const std::string sql = "INSERT OR IGNORE INTO " + d.table + "(" + columns + ") SELECT " + key.values + zeros + " WHERE " +
                          counted(d) + "; UPDATE " + d.table + " SET " + sets + " WHERE id = " + key.id + " AND " + counted(d) + ";";
  return replaced(sql, "R.", row + ".");
}

std::string fill(const PartyTotals &d)
{
  const RowKey key = rowKey(d);
  std::string columns = key.columns, sums;
  for (const auto &[column, value] : d.figures) {
    columns += ", " + column;
    sums += ", TOTAL(COALESCE(" + value + ", 0))";
  }
  return "INSERT INTO " + d.table + "(" + columns + ") SELECT " + key.values + sums + " FROM " + d.source + " AS R WHERE " + counted(d) +
         " GROUP BY " + (d.within.empty() ? "R." + d.party : "R." + d.within + ", R." + d.party);
}

std::string triggers(const PartyTotals &d)
{
  return keepingTriggers(d.table, d.source, d.read, [&d](const std::string &row, const char *sign) { return applyRow(d, row, sign); });
}

const PartyTotals &customerBalances()
{
  static const PartyTotals d{
      "customer_balances",
      "customer_transactions",
      "customer_id",
      "R.deleted_at IS NULL",
      {{"debit", "CASE WHEN R.transaction_type = 'debit' THEN CAST(R.amount AS REAL) - COALESCE(CAST(R.discount AS REAL), 0) "
                 "ELSE 0 END"},
       {"credit", "CASE WHEN R.transaction_type = 'credit' THEN CAST(R.amount AS REAL) + COALESCE(CAST(R.discount AS REAL), 0) "
                  "ELSE 0 END"}},
      {"customer_id", "deleted_at", "transaction_type", "amount", "discount"}};
  return d;
}

// Each product record's live movements per pharmacy: what came in, what went out, the balance and
// how many movements there are, each with the movement reports' own expression (a movement of
// another type counts, with no quantity), so that an all-time figure reads a row per record
// instead of every movement since the first.
const PartyTotals &productMovementTotals()
{
  static const PartyTotals d{
      "product_movement_totals",
      "organization_product_transactions",
      "organization_product_id",
      "R.deleted_at IS NULL",
      {{"incoming", "CASE WHEN R.type = 'in' THEN CAST(COALESCE(R.quantity, '0') AS REAL) ELSE 0 END"},
       {"outgoing", "CASE WHEN R.type = 'out' THEN CAST(COALESCE(R.quantity, '0') AS REAL) ELSE 0 END"},
       {"balance", "(CASE R.type WHEN 'in' THEN CAST(COALESCE(R.quantity, '0') AS REAL) "
                   "WHEN 'out' THEN -CAST(COALESCE(R.quantity, '0') AS REAL) ELSE 0 END)"},
       {"movements", "1"}},
      {"organization_id", "organization_product_id", "deleted_at", "type", "quantity"},
      "organization_id"};
  return d;
}

} // namespace

const KeptTable *keptTable(std::string_view name)
{
  static const KeptTable ledger{triggers(ledgerDayTotals()), fill(ledgerDayTotals())};
  static const KeptTable customer{triggers(customerDayTotals()), fill(customerDayTotals())};
  static const KeptTable writes{triggers(catalogueWriteCounts()), fill(catalogueWriteCounts())};
  static const KeptTable balances{triggers(customerBalances()), fill(customerBalances())};
  static const KeptTable movements{triggers(productMovementTotals()), fill(productMovementTotals())};
  if (name == ledgerDayTotals().table)
    return &ledger;
  if (name == customerDayTotals().table)
    return &customer;
  if (name == catalogueWriteCounts().table)
    return &writes;
  if (name == customerBalances().table)
    return &balances;
  if (name == productMovementTotals().table)
    return &movements;
  return nullptr;
}

} // namespace syncdb

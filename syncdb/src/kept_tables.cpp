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

// Whether the kept table has no row of that id yet. A trigger makes a totals row only where this
// holds rather than by a conflict clause: SQLite puts the conflict clause of the statement that fires
// a trigger in place of the trigger's own, so an "INSERT OR IGNORE" in a trigger fired by an
// "INSERT OR REPLACE" would replace the totals row with zeros, and one fired by an "OR FAIL" or
// "OR ROLLBACK" would fail.
std::string absent(const std::string &table, const std::string &id)
{
  return "NOT EXISTS (SELECT 1 FROM " + table + " AS k WHERE k.id = " + id + ")";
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
  // When set, a row whose time names no day is refused with this message instead of being left
  // out of the day totals (which a direct sum of the rows before a time would count).
  std::string refusedTime = "";
};

// The key of row R's totals row: its id text, its key columns and their values (the id first).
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
  std::string values = "R.organization_id, " + day;
  for (const std::string &k : d.keys) {
    key.id += " || '|' || quote(R." + k + ")";
    key.columns += ", " + k;
    values += ", R." + k;
  }
  key.values = key.id + ", " + values;
  return key;
}

std::string counted(const DayTotals &d)
{
  return "(" + d.counted + ") AND R.organization_id IS NOT NULL AND " + dayOf("R." + d.timeColumn) + " IS NOT NULL";
}

// For row R (NEW or OLD) of the kept table's source (day or party totals): the statements adding
// (sign "+") or taking away (sign "-") its figures.
template <typename Totals>
std::string applyRow(const Totals &d, const std::string &row, const char *sign)
{
  const RowKey key = rowKey(d);
  std::string columns = key.columns, zeros, sets;
  for (const auto &[column, value] : d.figures) {
    columns += ", " + column;
    zeros += ", 0";
    sets += std::string(sets.empty() ? "" : ", ") + column + " = " + column + " " + sign + " COALESCE(" + value + ", 0)";
  }
  const std::string sql = "INSERT INTO " + d.table + "(" + columns + ") SELECT " + key.values + zeros + " WHERE " + counted(d) +
                          " AND " + absent(d.table, key.id) + "; UPDATE " + d.table + " SET " + sets + " WHERE id = " + key.id + " AND " +
                          counted(d) + ";";
  return replaced(sql, "R.", row + ".");
}

// The kept table filled from the rows of its source, a row per key.
template <typename Totals>
std::string fill(const Totals &d)
{
  const RowKey key = rowKey(d);
  std::string columns = key.columns, sums;
  for (const auto &[column, value] : d.figures) {
    columns += ", " + column;
    sums += ", TOTAL(COALESCE(" + value + ", 0))";
  }
  return "INSERT INTO " + d.table + "(" + columns + ") SELECT " + key.values + sums + " FROM " + d.source + " AS R WHERE " + counted(d) +
         " GROUP BY " + groupedBy(d);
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

// A time names a day when its first ten characters are a date of the calendar, followed by nothing,
// a "T" or a space. Anything else (a day first, "10/01/2027"; a month 13; 30 February; a blank) names
// none. The "+0 days" makes date() work the day out, which turns 30 February into 2 March.
std::string namesNoDay(const std::string &column)
{
  return replaced("@ IS NOT NULL AND NOT (date(substr(@, 1, 10), '+0 days') IS substr(@, 1, 10) AND substr(@, 11, 1) IN ('', 'T', ' '))",
                  "@", column);
}

std::string triggers(const DayTotals &d)
{
  std::string sql =
      keepingTriggers(d.table, d.source, d.read, [&d](const std::string &row, const char *sign) { return applyRow(d, row, sign); });
  if (!d.refusedTime.empty()) {
    // Only the pharmacy's own writes are refused (those the upload captures): a row the server sends is
    // kept whatever its time, so that one odd row never stops a download; it names no kept day.
    const std::string refuse = " FOR EACH ROW WHEN ks_capture() AND " + namesNoDay("NEW." + d.timeColumn) +
                               " BEGIN SELECT RAISE(ABORT, '" + d.refusedTime + "'); END;\n";
    sql += "CREATE TRIGGER " + d.table + "_time_insert BEFORE INSERT ON " + d.source + refuse;
    sql += "CREATE TRIGGER " + d.table + "_time_update BEFORE UPDATE OF " + d.timeColumn + " ON " + d.source + refuse;
  }
  return sql;
}

// A day's row is grouped by its id, the first column.
std::string groupedBy(const DayTotals &) { return "1"; }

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
      {"organization_id", "occurred_at", "wallet_kind", "user_id", "deleted_at", "direction", "kind", "amount"},
      "A ledger entry''s time must be a date and time such as 2027-01-10T09:30:00.000"};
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
  std::vector<std::string> alsoBy;                           // with `within`: more columns of R each row is kept per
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
  RowKey key{"quote(R." + d.within + ") || '|' || quote(R." + d.party + ")", "id, " + d.within + ", " + d.party, ""};
  std::string more;
  for (const std::string &column : d.alsoBy) {
    key.id += " || '|' || quote(R." + column + ")";
    key.columns += ", " + column;
    more += ", R." + column;
  }
  key.values = key.id + ", R." + d.within + ", R." + d.party + more;
  return key;
}

std::string groupedBy(const PartyTotals &d)
{
  std::string columns = d.within.empty() ? "R." + d.party : "R." + d.within + ", R." + d.party;
  for (const std::string &column : d.alsoBy)
    columns += ", R." + column;
  return columns;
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
      {"customer_id", "deleted_at", "transaction_type", "amount", "discount"},
      "",
      {}};
  return d;
}

// A movement's own cost (none, blank or not a number counting as nought) and its signed quantity
// as its balance counts it.
const std::string kMovementOwnCost = "CAST(COALESCE(R.cost_price, 0) AS REAL)";
const std::string kMovementBalance = "(CASE R.type WHEN 'in' THEN CAST(COALESCE(R.quantity, '0') AS REAL) "
                                     "WHEN 'out' THEN -CAST(COALESCE(R.quantity, '0') AS REAL) ELSE 0 END)";

// A movement's signed quantity valued at its own cost where it carries one (nought otherwise), and
// the quantity of one that carries none (nought otherwise).
std::string atOwnCost(const std::string &quantity)
{
  return "CASE WHEN " + kMovementOwnCost + " <> 0 THEN " + quantity + " * " + kMovementOwnCost + " ELSE 0 END";
}

std::string unpriced(const std::string &quantity) { return "CASE WHEN " + kMovementOwnCost + " = 0 THEN " + quantity + " ELSE 0 END"; }

// Each product record's live movements per pharmacy: what came in, what went out, the balance and
// how many movements there are, each with the movement reports' own expression (a movement of
// another type counts, with no quantity), so that an all-time figure reads a row per record
// instead of every movement since the first. The balance is also kept as the value of the
// movements at their own cost where they carry one and the quantity of those that carry none
// and how many movements carry none, so that the stock's value at an instant near now is the kept
// value less that of the few movements after it, and the movements of no cost of their own (each
// valued at the last cost known before it) are read for the few records that have any.
const PartyTotals &productMovementTotals()
{
  static const PartyTotals d{
      "product_movement_totals",
      "organization_product_transactions",
      "organization_product_id",
      "R.deleted_at IS NULL",
      {{"incoming", "CASE WHEN R.type = 'in' THEN CAST(COALESCE(R.quantity, '0') AS REAL) ELSE 0 END"},
       {"outgoing", "CASE WHEN R.type = 'out' THEN CAST(COALESCE(R.quantity, '0') AS REAL) ELSE 0 END"},
       {"balance", kMovementBalance},
       {"own_cost_value", atOwnCost(kMovementBalance)},
       {"unpriced_balance", unpriced(kMovementBalance)},
       {"movements", "1"},
       {"unpriced_movements", "CASE WHEN " + kMovementOwnCost + " = 0 THEN 1 ELSE 0 END"}},
      {"organization_id", "organization_product_id", "deleted_at", "type", "quantity", "cost_price"},
      "organization_id",
      {}};
  return d;
}

// Each product record's live stock per pharmacy and storage: the signed sum of its movements in that
// storage with the stocktaking's own expression (a row for the movements without a storage, which
// the reads add to the main storage's), so that the uncounted products of a stocktaking read a row
// per record and storage instead of every movement since the first.
const PartyTotals &productStorageStock()
{
  static const PartyTotals d{
      "product_storage_stock",
      "organization_product_transactions",
      "organization_product_id",
      "R.deleted_at IS NULL",
      {{"balance", "(CASE WHEN R.type = 'in' THEN CAST(R.quantity AS REAL) WHEN R.type = 'out' THEN -CAST(R.quantity AS REAL) "
                   "ELSE 0 END)"}},
      {"organization_id", "organization_product_id", "storage_id", "deleted_at", "type", "quantity"},
      "organization_id",
      {"storage_id"}};
  return d;
}

// How many live movements of each product record per pharmacy carry each expiry date (a blank or
// absent date counts in none), so that a record's latest expiry is the greatest date whose count is
// above nought, read from the top of an index instead of from every movement since the first.
const PartyTotals &productExpiryDates()
{
  static const PartyTotals d{
      "product_expiry_dates",
      "organization_product_transactions",
      "organization_product_id",
      "R.deleted_at IS NULL AND R.expire_date IS NOT NULL AND R.expire_date <> ''",
      {{"movements", "1"}},
      {"organization_id", "organization_product_id", "expire_date", "deleted_at"},
      "organization_id",
      {"expire_date"}};
  return d;
}

// Each product record's movements per pharmacy and stocktaking that may stand as stock brought in
// as capital or as a count's difference: those of a stocktaking (which of the two its stocktaking's
// type tells when read, so that a stocktaking retyped or deleted needs nothing kept again), and those
// of no stocktaking that bring stock in as capital (goods of another branch of the chain, or a
// bracketed note on a movement of no transfer). Each keeps the signed quantity, its value at the
// movement's own cost where it has one, and the quantity of those without one (valued at the
// product's cost when read), with the income statement's own expressions, so that a figure since
// the pharmacy's creation reads a row per record instead of every movement since the first.
const std::string kMovementQuantity = "(CASE R.type WHEN 'in' THEN CAST(R.quantity AS REAL) WHEN 'out' THEN -CAST(R.quantity AS REAL) "
                                      "ELSE 0 END)";

const PartyTotals &productCapitalTotals()
{
  static const PartyTotals d{
      "product_capital_totals",
      "organization_product_transactions",
      "organization_product_id",
      "R.deleted_at IS NULL AND (R.stocktaking_id IS NOT NULL OR R.chain_transfer_id IS NOT NULL OR (R.transfer_id IS NULL "
      "AND R.description LIKE '[%' AND INSTR(R.description, ']') > 0))",
      {{"own_cost_value", atOwnCost(kMovementQuantity)},
       {"unpriced_quantity", unpriced(kMovementQuantity)},
       {"quantity", kMovementQuantity}},
      {"organization_id", "organization_product_id", "stocktaking_id", "deleted_at", "type", "quantity", "cost_price", "transfer_id",
       "chain_transfer_id", "description"},
      "organization_id",
      {"stocktaking_id"}};
  return d;
}

// The amount and discount of ledger row R, stored as text.
const std::string kLedgerAmount = "CAST(COALESCE(R.amount, 0) AS REAL)";
const std::string kLedgerDiscount = "CAST(COALESCE(R.discount, 0) AS REAL)";

// Each employee's balance in one party ledger per pharmacy: the signed sum of the live rows recorded
// under its key (an employee's id or its user's), with the employee reports' own signs for a debit
// and a credit (the type read case-blind, an amount or discount stored as text), so that a report
// over every employee reads a row per key instead of the whole ledger.
PartyTotals employeeLedgerBalances(const char *table, const char *source, const std::string &debit, const std::string &credit)
{
  return PartyTotals{table,
                     source,
                     "employee_id",
                     "R.deleted_at IS NULL",
                     {{"balance", "CASE LOWER(COALESCE(R.transaction_type, '')) WHEN 'debit' THEN " + debit + " WHEN 'credit' THEN " + credit +
                                      " ELSE 0 END"}},
                     {"organization_id", "employee_id", "deleted_at", "transaction_type", "amount", "discount"},
                     "organization_id",
                     {}};
}

const PartyTotals &employeeCustomerBalances()
{
  static const PartyTotals d =
      employeeLedgerBalances("employee_customer_balances", "customer_transactions", "(" + kLedgerAmount + " - " + kLedgerDiscount + ")",
                             "-(" + kLedgerAmount + " + " + kLedgerDiscount + ")");
  return d;
}

const PartyTotals &employeeSupplierBalances()
{
  static const PartyTotals d =
      employeeLedgerBalances("employee_supplier_balances", "supplier_transactions", "-(" + kLedgerAmount + " + " + kLedgerDiscount + ")",
                             "(" + kLedgerAmount + " + " + kLedgerDiscount + ")");
  return d;
}

// Totals whose share of an order depends on the whole order (its row, every live line of it, and
// whether its parent is on file), kept per pharmacy, bucket and key through a scratch table: a
// write to an order or to a line takes the affected orders' shares away into the scratch table (a
// BEFORE trigger, or an AFTER one reading the file as if the new row were not there yet), adds
// them back as they are after the write, and folds the difference into the totals, so that only
// the buckets the write moved change. The triggers read the order's condition through
// `orders(condition, exclude)` and restrict the groups of a line write through `lines(products)`.
struct OrderTotals {
  std::string table;
  std::string scratch;                                       // same columns, "key" naming the totals row
  std::vector<std::string> orderRead;                        // every column of orders the shares read
  std::vector<std::string> lineRead;                         // every column of order_items they read
  std::vector<std::string> columns;                          // the key columns besides id
  std::vector<std::string> figures;                          // the summed columns of a contribution
  // The rows (key, key columns..., figures...) of the orders selected by the condition over "o":
  // `line` is a line id to read as absent (or "NULL"), `order` an order id likewise, `groups` a
  // filter over "s" (the order) and "oi" (its lines).
  std::string (*contribution)(const std::string &condition, const std::string &line, const std::string &order,
                              const std::string &groups);
};

std::string joined(const std::vector<std::string> &items, const std::string &prefix = "", const std::string &sep = ", ")
{
  std::string out;
  for (const std::string &item : items)
    out += (out.empty() ? "" : sep) + prefix + item;
  return out;
}


// The shares of the orders selected, into the scratch table with the sign and a tag that keeps the
// rows of one write apart.
std::string share(const OrderTotals &d, const char *sign, const std::string &tag, const std::string &condition,
                  const std::string &line = "NULL", const std::string &order = "NULL", const std::string &groups = "1")
{
  std::string values;
  for (const std::string &figure : d.figures)
    values += std::string(", ") + sign + "c." + figure;
  return "INSERT INTO " + d.scratch + "(id, key, " + joined(d.columns) + ", " + joined(d.figures) + ") SELECT c.key || '|" + tag +
         "', c.key, " + joined(d.columns, "c.") + values + " FROM (" + d.contribution(condition, line, order, groups) + ") c;";
}

// The scratch rows folded into the totals, and the scratch table emptied.
std::string fold(const OrderTotals &d)
{
  std::string zeros, sets;
  for (const std::string &figure : d.figures) {
    zeros += ", 0";
    sets += std::string(sets.empty() ? "" : ", ") + figure + " = " + figure + " + (SELECT TOTAL(p." + figure + ") FROM " + d.scratch +
            " p WHERE p.key = " + d.table + ".id)";
  }
  return "INSERT INTO " + d.table + "(id, " + joined(d.columns) + ", " + joined(d.figures) + ") SELECT s.key, " +
         joined(d.columns, "s.") + zeros + " FROM " + d.scratch + " s WHERE " + absent(d.table, "s.key") + " GROUP BY s.key; UPDATE " +
         d.table + " SET " + sets + " WHERE id IN (SELECT key FROM " + d.scratch + "); DELETE FROM " + d.scratch + ";";
}

std::string changedOf(const std::vector<std::string> &read)
{
  std::string changed;
  for (const std::string &column : read)
    changed += std::string(changed.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW." + column;
  return changed;
}

std::string triggers(const OrderTotals &d)
{
  const std::string clear = "DELETE FROM " + d.scratch + ";";
  const std::string t = "CREATE TRIGGER " + d.table;
  const auto products = [](const std::string &a, const std::string &b) {
    return "(s.discount != 0 OR COALESCE(oi.organization_product_id, '') IN (COALESCE(" + a + ".organization_product_id, ''), COALESCE(" +
           b + ".organization_product_id, '')))";
  };
  const std::string lineChanged = changedOf(d.lineRead);
  const std::string orderChanged = changedOf(d.orderRead);
  // A line: its order's groups of its product (all of them when the order has a discount, whose
  // shares follow the order's total).
  const std::string oldLine = "o.id = OLD.order_id";
  const std::string movedLine = "o.id = NEW.order_id AND NEW.order_id IS NOT OLD.order_id";
  std::string sql;
  // Totals that read no line keep no trigger on them.
  if (!d.lineRead.empty()) {
    sql += t + "_line_insert AFTER INSERT ON order_items FOR EACH ROW BEGIN " + clear +
           share(d, "-", "a", "o.id = NEW.order_id", "NEW.id", "NULL", products("NEW", "NEW")) +
           share(d, "+", "b", "o.id = NEW.order_id", "NULL", "NULL", products("NEW", "NEW")) + " " + fold(d) + " END;\n";
    sql += t + "_line_update BEFORE UPDATE ON order_items FOR EACH ROW WHEN " + lineChanged + " BEGIN " + clear +
           share(d, "-", "a", oldLine, "NULL", "NULL", products("OLD", "NEW")) +
           share(d, "-", "b", movedLine, "NULL", "NULL", products("NEW", "NEW")) + " END;\n";
    sql += t + "_line_updated AFTER UPDATE ON order_items FOR EACH ROW WHEN " + lineChanged + " BEGIN " +
           share(d, "+", "c", oldLine, "NULL", "NULL", products("OLD", "NEW")) +
           share(d, "+", "d", movedLine, "NULL", "NULL", products("NEW", "NEW")) + " " + fold(d) + " END;\n";
    sql += t + "_line_delete BEFORE DELETE ON order_items FOR EACH ROW BEGIN " + clear +
           share(d, "-", "a", oldLine, "NULL", "NULL", products("OLD", "OLD")) + " END;\n";
    sql += t + "_line_deleted AFTER DELETE ON order_items FOR EACH ROW BEGIN " +
           share(d, "+", "b", oldLine, "NULL", "NULL", products("OLD", "OLD")) + " " + fold(d) + " END;\n";
  }
  // An order, and the orders naming it as their parent (an order whose parent is on file does not
  // count), found through the index of parents whatever the file's statistics say (where nearly
  // every order has none, they make a parent look like every order's, and the planner scans them
  // all at each write of an order).
  const auto children = [](const std::string &order) {
    return "SELECT c.id FROM orders c INDEXED BY orders_parent WHERE c.parent_id = " + order;
  };
  sql += t + "_order_insert AFTER INSERT ON orders FOR EACH ROW BEGIN " + clear +
         share(d, "-", "a", "o.id IN (" + children("NEW.id") + ") AND o.id IS NOT NEW.id", "NULL", "NEW.id") +
         share(d, "+", "b", "o.id IN (SELECT NEW.id UNION ALL " + children("NEW.id") + ")") + " " + fold(d) + " END;\n";
  sql += t + "_order_update BEFORE UPDATE ON orders FOR EACH ROW WHEN " + orderChanged + " BEGIN " + clear +
         share(d, "-", "a", "o.id = OLD.id") + " END;\n";
  sql += t + "_order_updated AFTER UPDATE ON orders FOR EACH ROW WHEN " + orderChanged + " BEGIN " +
         share(d, "+", "b", "o.id = NEW.id") + " " + fold(d) + " END;\n";
  sql += t + "_order_delete BEFORE DELETE ON orders FOR EACH ROW BEGIN " + clear +
         share(d, "-", "a", "o.id IN (SELECT OLD.id UNION ALL " + children("OLD.id") + ")") + " END;\n";
  sql += t + "_order_deleted AFTER DELETE ON orders FOR EACH ROW BEGIN " + share(d, "+", "b", "o.id IN (" + children("OLD.id") + ")") +
         " " + fold(d) + " END;\n";
  return sql;
}

std::string fill(const OrderTotals &d)
{
  return "INSERT INTO " + d.table + "(id, " + joined(d.columns) + ", " + joined(d.figures) + ") SELECT c.key, " +
         joined(d.columns, "c.") + ", " + joined(d.figures, "c.") + " FROM (" + d.contribution("1", "NULL", "NULL", "1") + ") c";
}

std::string real(const std::string &column)
{
  return "COALESCE(CAST(" + column + " AS REAL), 0)";
}

// Each product record's sales per pharmacy over the sales reports' own orders (live, not
// cancelled, whose parent is not on file), summed per (order, record) the way the per-item
// profitability sums them: quantities and revenue of the sales and returns (a return's
// negative), the order discount spread over the lines in proportion to their totals, the stamped
// cost and the profit it leaves, the invoices and the groups short of a cost. Each row holds one
// bucket of days at one level: 0 a year, 1 a month, 2 a day (the day whose [T00:00:00.000, next
// day) window holds the order's time text, as the reports' text range does), so that any run of
// days is a few whole years, months and days; an order whose time names no day counts in the year
// "" and, at level 3, under its time text itself, which a text range reads as the reports do.
std::string productSaleContribution(const std::string &condition, const std::string &line, const std::string &order,
                                    const std::string &groups)
{
  const std::string orders =
      "SELECT o.id AS id, o.organization_id AS organization_id, o.created_at AS at, (CASE WHEN date(" + dayOf("o.created_at") +
      ") = " + dayOf("o.created_at") + " THEN " + dayOf("o.created_at") + " END) AS day, LOWER(COALESCE(o.type, '')) AS type, CASE WHEN LOWER(COALESCE(o.type, '')) = 'return' THEN -1 ELSE 1 END AS sign, " +
      real("o.discount") + " AS discount, (SELECT TOTAL(" + real("x.total") +
      ") FROM order_items x WHERE x.order_id = o.id AND x.deleted_at IS NULL AND x.id IS NOT " + line +
      ") AS items_total FROM orders o WHERE (" + condition +
      ") AND o.deleted_at IS NULL AND o.organization_id IS NOT NULL AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
      "AND NOT EXISTS (SELECT 1 FROM orders rp WHERE rp.id = o.parent_id AND rp.id IS NOT " + order + ")";
  const std::string perGroup =
      "SELECT s.organization_id AS organization_id, s.at AS at, s.day AS day, COALESCE(oi.organization_product_id, '') AS op, s.type AS type, "
      "s.sign AS sign, s.discount AS discount, s.items_total AS items_total, COUNT(*) AS line_count, TOTAL(" + real("oi.total") +
      ") AS revenue, TOTAL(" + real("oi.total_quantity") + ") AS qty, TOTAL(CASE WHEN oi.unit_cost IS NOT NULL THEN " +
      real("oi.unit_cost") + " * " + real("oi.total_quantity") + " END) AS cost, TOTAL(CASE WHEN oi.unit_cost IS NOT NULL THEN " +
      real("oi.total_quantity") + " END) AS priced_qty, TOTAL(CASE WHEN oi.unit_cost IS NULL THEN " + real("oi.total") +
      " END) AS unpriced_revenue FROM (" + orders + ") s JOIN order_items oi ON oi.order_id = s.id AND oi.deleted_at IS NULL "
      "AND oi.id IS NOT " + line + " WHERE " + groups + " GROUP BY s.id, COALESCE(oi.organization_product_id, '')";
  const std::string bucket = "(CASE l.level WHEN 0 THEN COALESCE(substr(g.day, 1, 4), '') WHEN 1 THEN substr(g.day, 1, 7) "
                             "WHEN 2 THEN g.day ELSE g.at END)";
  const std::string sold = "g.type IN ('purchase', 'return')";
  return "SELECT quote(g.organization_id) || '|' || l.level || '|' || " + bucket +
         " || '|' || quote(g.op) AS key, g.organization_id AS organization_id, l.level AS level, " + bucket +
         " AS bucket, g.op AS organization_product_id, "
         "TOTAL(CASE WHEN " + sold + " THEN g.sign * g.qty ELSE 0 END) AS net_qty, "
         "TOTAL(CASE WHEN g.type = 'purchase' THEN g.qty ELSE 0 END) AS sold_qty, "
         "TOTAL(CASE WHEN g.type = 'return' THEN g.qty ELSE 0 END) AS returned_qty, "
         "TOTAL(CASE WHEN " + sold + " THEN g.sign * g.revenue ELSE 0 END) AS net_revenue, "
         "TOTAL(CASE WHEN g.type = 'return' THEN g.revenue ELSE 0 END) AS returned_value, "
         "TOTAL(CASE WHEN " + sold + " AND g.items_total > 0 THEN g.sign * g.discount * g.revenue / g.items_total ELSE 0 END) "
         "AS allocated_discount, "
         "SUM(g.type = 'purchase') AS invoice_count, TOTAL(g.sign * g.cost) AS net_cost, "
         "TOTAL(g.sign * (g.revenue - g.unpriced_revenue - g.cost)) AS gross_profit, "
         "SUM(CASE WHEN (CASE WHEN g.qty > 0 THEN g.priced_qty / g.qty < 1 ELSE g.unpriced_revenue != 0 END) THEN g.line_count ELSE 0 END) "
         "AS lines_without_cost, SUM(" + sold + ") AS sold_groups FROM (" + perGroup +
         ") g JOIN (SELECT 0 AS level UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3) l "
         "WHERE l.level = 0 OR (l.level < 3) = (g.day IS NOT NULL) AND g.at IS NOT NULL GROUP BY 1";
}

const OrderTotals &productSaleTotals()
{
  static const OrderTotals d{
      "product_sale_totals",
      "product_sale_totals_scratch",
      {"organization_id", "created_at", "deleted_at", "type", "status", "parent_id", "discount"},
      {"order_id", "organization_product_id", "deleted_at", "total", "total_quantity", "unit_cost"},
      {"organization_id", "level", "bucket", "organization_product_id"},
      {"net_qty", "sold_qty", "returned_qty", "net_revenue", "returned_value", "allocated_discount", "invoice_count", "net_cost",
       "gross_profit", "lines_without_cost", "sold_groups"},
      &productSaleContribution};
  return d;
}

// Each pharmacy's sales and returns per hour of their time, over the hour report's own orders (live,
// not cancelled, whose parent is not on file): how many they are and their amount, per type, per the
// day their time text begins with (which a range of days reads as the report's text range does) and
// per hour. A time without a zone is kept under its own hour ("2026-03-01T09"); a time with a zone
// under the UTC minute it names ("2026-03-01T06:15:00.000Z"), which the reader turns into its local
// hour, so that nothing kept depends on the zone of the machine that wrote it: every zone's offset is
// whole minutes and changes on a whole minute in the years kept that way. A time with a zone outside
// them, or one that names no time, keeps its whole text, which the reader reads as the report does.
std::string orderHourContribution(const std::string &condition, const std::string &, const std::string &order, const std::string &)
{
  const std::string zoned = "substr(o.created_at, 20) GLOB '*[Zz+-]*'";
  const std::string minute = "CASE WHEN substr(o.created_at, 1, 4) BETWEEN '1973' AND '2036' AND substr(o.created_at, 12, 2) < '24' "
                             "AND date(substr(o.created_at, 1, 10), '+0 days') = substr(o.created_at, 1, 10) "
                             "THEN strftime('%Y-%m-%dT%H:%M:00.000Z', o.created_at) END";
  const std::string orders = "SELECT o.organization_id AS organization_id, o.type AS type, substr(o.created_at, 1, 10) AS day, CASE WHEN " +
                             zoned + " THEN NULL ELSE substr(o.created_at, 1, 13) END AS hour, CASE WHEN " + zoned + " THEN COALESCE(" +
                             minute + ", o.created_at) END AS utc, " + real("o.total") +
                             " AS amount FROM orders o WHERE (" + condition +
                             ") AND o.deleted_at IS NULL AND o.organization_id IS NOT NULL AND o.type IN ('purchase', 'return') "
                             "AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
                             "AND NOT EXISTS (SELECT 1 FROM orders rp WHERE rp.id = o.parent_id AND rp.id IS NOT " + order + ")";
  return "SELECT quote(g.organization_id) || '|' || quote(g.type) || '|' || quote(g.day) || '|' || quote(g.hour) || '|' || quote(g.utc) "
         "AS key, g.organization_id AS organization_id, g.type AS type, g.day AS day, g.hour AS hour, g.utc AS utc, COUNT(*) AS orders, "
         "TOTAL(g.amount) AS amount FROM (" + orders + ") g GROUP BY 1";
}

const OrderTotals &orderHourTotals()
{
  static const OrderTotals d{"order_hour_totals",
                             "order_hour_totals_scratch",
                             {"organization_id", "created_at", "deleted_at", "type", "status", "parent_id", "total"},
                             {},
                             {"organization_id", "type", "day", "hour", "utc"},
                             {"orders", "amount"},
                             &orderHourContribution};
  return d;
}

// Each product record's last day of real sales per pharmacy: the latest day bucket of
// product_sale_totals whose invoices count is above nought (none for a record never sold), for every
// record of product_movement_totals or of those sales, kept by triggers on both (which the writes of
// movements, orders and lines keep in turn), so that the records least lately sold, and those never
// sold, are read in order from an index instead of from every order since the first. A row of the
// sales totals whose count turns, comes or goes makes its record's day again from the record's own
// day buckets; a record of the movement totals keeps its row, which goes with it when it has no day.
struct LastSaleDays {
  std::string table = "product_last_sale_days";
  std::string sales = "product_sale_totals";
  std::string records = "product_movement_totals";
};

std::string lastSaleDayOf(const LastSaleDays &d, const std::string &org, const std::string &record)
{
  return "(SELECT MAX(s.bucket) FROM " + d.sales + " s WHERE s.organization_id = " + org + " AND s.level = 2 AND " +
         "s.organization_product_id = " + record + " AND s.invoice_count > 0)";
}

// The statements that make row R's record's day again from its day buckets.
std::string refreshedDay(const LastSaleDays &d, const std::string &row)
{
  const std::string org = row + ".organization_id", record = row + ".organization_product_id";
  const std::string id = "quote(" + org + ") || '|' || quote(" + record + ")";
  return "INSERT INTO " + d.table + "(id, organization_id, organization_product_id, day) SELECT " + id + ", " + org + ", " + record +
         ", NULL WHERE " + absent(d.table, id) + "; UPDATE " + d.table + " SET day = " + lastSaleDayOf(d, org, record) +
         " WHERE id = " + id + "; DELETE FROM " + d.table + " WHERE id = " + id + " AND day IS NULL AND NOT EXISTS (SELECT 1 FROM " + d.records +
         " m WHERE m.id = " + id + ");";
}

std::string triggers(const LastSaleDays &d)
{
  const std::string on = " ON " + d.sales + " FOR EACH ROW WHEN ";
  const std::string t = "CREATE TRIGGER " + d.table;
  return t + "_insert AFTER INSERT" + on + "NEW.level = 2 AND NEW.invoice_count > 0 BEGIN " + refreshedDay(d, "NEW") + " END;\n" +
         t + "_update AFTER UPDATE" + on +
         "(OLD.level = 2 OR NEW.level = 2) AND ((OLD.invoice_count > 0) IS NOT (NEW.invoice_count > 0) OR "
         "OLD.organization_id IS NOT NEW.organization_id OR OLD.organization_product_id IS NOT NEW.organization_product_id OR "
         "OLD.bucket IS NOT NEW.bucket OR OLD.level IS NOT NEW.level) BEGIN " +
         refreshedDay(d, "OLD") + " " + refreshedDay(d, "NEW") + " END;\n" + t + "_delete AFTER DELETE" + on +
         "OLD.level = 2 AND OLD.invoice_count > 0 BEGIN " + refreshedDay(d, "OLD") + " END;\n" + t + "_record AFTER INSERT ON " +
         d.records + " FOR EACH ROW BEGIN INSERT INTO " + d.table +
         "(id, organization_id, organization_product_id, day) SELECT NEW.id, NEW.organization_id, NEW.organization_product_id, " +
         lastSaleDayOf(d, "NEW.organization_id", "NEW.organization_product_id") + " WHERE " + absent(d.table, "NEW.id") + "; END;\n" +
         t + "_record_gone AFTER DELETE ON " + d.records + " FOR EACH ROW BEGIN DELETE FROM " + d.table +
         " WHERE id = OLD.id AND day IS NULL; END;\n";
}

std::string fill(const LastSaleDays &d)
{
  return "INSERT INTO " + d.table + "(id, organization_id, organization_product_id, day) SELECT id, organization_id, "
         "organization_product_id, MAX(day) FROM (SELECT quote(organization_id) || '|' || quote(organization_product_id) AS id, "
         "organization_id, organization_product_id, bucket AS day FROM " + d.sales + " WHERE level = 2 AND invoice_count > 0 "
         "UNION ALL SELECT id, organization_id, organization_product_id, NULL FROM " + d.records + ") GROUP BY id";
}

// Up to ?2 rows of pharmacy ?1, once no source row backs any of them.
std::string goneOf(const std::string &table, const std::vector<std::string> &sources, const std::string &within = "organization_id")
{
  std::string sql = "DELETE FROM " + table + " WHERE rowid IN (SELECT rowid FROM " + table + " WHERE " + within + " = ?1 LIMIT ?2)";
  for (const std::string &source : sources)
    sql += " AND NOT EXISTS (SELECT 1 FROM " + source + " s WHERE s." + within + " = ?1)";
  return sql;
}

std::string gone(const DayTotals &d) { return goneOf(d.table, {d.source}); }
std::string gone(const OrderTotals &d) { return goneOf(d.table, {"orders"}); }
std::string gone(const LastSaleDays &d) { return goneOf(d.table, {d.sales, d.records}); }
std::string gone(const WriteCounts &) { return ""; }

// Kept per party alone, a party of no live source row left (the pharmacy's not known here).
std::string gone(const PartyTotals &d)
{
  if (!d.within.empty())
    return goneOf(d.table, {d.source}, d.within);
  return "DELETE FROM " + d.table + " WHERE rowid IN (SELECT rowid FROM " + d.table + " k WHERE ?1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " +
         d.source + " s WHERE s." + d.party + " = k.id) LIMIT ?2)";
}

std::vector<std::string> sourcesOf(const DayTotals &d) { return {d.source}; }
std::vector<std::string> sourcesOf(const PartyTotals &d) { return {d.source}; }
std::vector<std::string> sourcesOf(const OrderTotals &d)
{
  if (d.lineRead.empty())
    return {"orders"};
  return {"orders", "order_items"};
}
std::vector<std::string> sourcesOf(const LastSaleDays &d) { return {d.sales, d.records}; }

std::vector<std::string> sourcesOf(const WriteCounts &d)
{
  std::vector<std::string> out;
  for (const auto &source : d.sources)
    out.push_back(source.first);
  return out;
}

// A kept table of each rule, with the name of the table it keeps.
template <typename Rule>
std::pair<std::string, KeptTable> kept(const Rule &rule, bool fromKept = false)
{
  return {rule.table, KeptTable{triggers(rule), fill(rule), sourcesOf(rule), fromKept, gone(rule)}};
}

const std::pair<std::string, KeptTable> *keptTables(size_t &count)
{
  static const std::pair<std::string, KeptTable> tables[] = {
      kept(ledgerDayTotals()),          kept(customerDayTotals()),        kept(catalogueWriteCounts()),
      kept(customerBalances()),         kept(productMovementTotals()),    kept(productSaleTotals()),
      kept(employeeCustomerBalances()), kept(employeeSupplierBalances()), kept(LastSaleDays(), true),
      kept(productCapitalTotals()),     kept(orderHourTotals()),
      kept(productStorageStock()),      kept(productExpiryDates())};
  count = std::size(tables);
  return tables;
}

} // namespace

const KeptTable *keptTable(std::string_view name)
{
  size_t count = 0;
  const auto *tables = keptTables(count);
  for (size_t i = 0; i < count; ++i)
    if (name == tables[i].first)
      return &tables[i].second;
  return nullptr;
}

std::vector<std::string> keptParents() { return {sourcesOf(productSaleTotals()).front()}; }

std::vector<std::string> keptFrom(const std::set<std::string> &tables)
{
  size_t count = 0;
  const auto *kept = keptTables(count);
  std::set<std::string> changed = tables;
  std::vector<std::string> first, last;
  // Those kept from kept tables come round again once the others are known.
  for (const bool fromKept : {false, true})
    for (size_t i = 0; i < count; ++i) {
      const auto &[name, how] = kept[i];
      if (how.fromKept != fromKept || changed.count(name))
        continue;
      for (const std::string &source : how.sources)
        if (changed.count(source)) {
          (fromKept ? last : first).push_back(name);
          changed.insert(name);
          break;
        }
    }
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

} // namespace syncdb

/*
 * Checks the schema that syncdb::kaveloSchema() declares, first as plain data and then as a
 * database built from it. The first test compares the declaration, table by table and in order,
 * with the hand-written counts in kTables, and needs no file. The others open encrypted files in
 * temporary folders and look at what opening produced: which tables feed the upload queue ps_crud,
 * which indexes exist, and what a second opening rebuilds or leaves alone. Those reopening tests
 * close the database before opening the same path again, since they are about what the file itself
 * carries over.
 */
#include "support/await_task.h"

#include <syncdb/database.h>
#include <syncdb/schema.h>

#include <QCoroTask>
#include <QEventLoop>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace {

// One line of the expected schema. Column types are not part of it, so a column that changes type
// shows only in the sums per type at the end of the first test.
struct Expected {
    const char *name;
    // Leaves out id: the first test requires that no table declares that column itself.
    int columns;
    int indexes;
    // True for a table whose inserts must add nothing to ps_crud.
    bool localOnly;
};

// The key of the test files.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");

// Every table with its declared column and index counts.
const Expected kTables[] = {
    {"users", 17, 3, false},
    {"employees", 19, 2, false},
    {"students", 13, 2, false},
    {"employee_shifts", 9, 2, false},
    {"organizations", 26, 0, false},
    {"customers", 19, 2, false},
    {"suppliers", 21, 2, false},
    {"organization_products", 11, 3, false},
    {"orders", 21, 8, false},
    {"order_items", 19, 2, false},
    {"order_requests", 18, 3, false},
    {"order_request_items", 18, 3, false},
    {"purchase_drafts", 12, 1, false},
    {"product_change_requests", 14, 1, false},
    {"shortage_items", 10, 2, false},
    {"payments", 21, 6, false},
    {"expenses", 21, 2, false},
    {"expense_payments", 10, 2, false},
    {"organization_product_transactions", 19, 6, false},
    {"product_identifiers", 8, 2, false},
    {"product_batches", 8, 3, false},
    {"customer_transactions", 11, 4, false},
    {"supplier_transactions", 11, 4, false},
    {"employee_transactions", 9, 1, false},
    {"stocktakings", 19, 2, false},
    {"stocktaking_products", 25, 3, false},
    {"stocktaking_employees", 7, 1, false},
    {"products", 26, 6, false},
    {"product_search_index", 2, 1, true},
    {"product_code_index", 3, 2, true},
    {"product_code_index_products", 2, 0, true},
    {"product_code_index_meta", 1, 0, true},
    {"terminal_pins", 5, 1, false},
    {"terminal_operator_sessions", 7, 1, false},
    {"terminal_operator_log", 5, 1, true},
    {"active_ingredients", 19, 0, false},
    {"product_active_ingredients", 7, 2, false},
    {"units", 4, 0, false},
    {"banks", 4, 0, false},
    {"categories", 5, 0, false},
    {"dosage_forms", 4, 0, false},
    {"allergies", 4, 0, false},
    {"notifications", 9, 2, false},
    {"notification_preferences", 6, 1, false},
    {"organization_banks", 12, 1, false},
    {"cashbox_counts", 10, 1, false},
    {"cashbox_count_lines", 11, 2, false},
    {"ledger_entries", 18, 8, false},
    {"organization_partners", 11, 1, false},
    {"organization_partner_contributions", 9, 1, false},
    {"fixed_assets", 9, 1, false},
    {"loans", 9, 1, false},
    {"chain_stock_snapshot", 7, 2, false},
    {"organization_storages", 11, 1, false},
    {"storage_transfers", 11, 3, false},
    {"storage_transfer_items", 9, 2, false},
    {"chain_transfers", 16, 3, false},
    {"chain_transfer_items", 11, 2, false},
    {"zakat_calculations", 16, 1, false},
    {"ledger_day_totals", 9, 1, true},
    {"customer_transaction_day_totals", 5, 1, true},
    {"catalogue_write_counts", 1, 0, true},
    {"customer_balances", 2, 0, true},
    {"employee_customer_balances", 3, 1, true},
    {"employee_supplier_balances", 3, 1, true},
    {"product_movement_totals", 9, 2, true},
    {"product_capital_totals", 6, 1, true},
    {"product_storage_stock", 4, 1, true},
    {"product_expiry_dates", 4, 1, true},
    {"product_sale_totals_scratch", 16, 1, true},
    {"product_sale_totals", 15, 2, true},
    {"order_hour_totals_scratch", 8, 1, true},
    {"order_hour_totals", 7, 1, true},
    {"product_last_sale_days", 3, 1, true},};

} // namespace

TEST(LocalSchema, TablesColumnsAndIndexesAsDeclared)
{
    const auto &schema = syncdb::kaveloSchema();
    // Has to stop the test on failure, because the loop below uses one index for both lists and
    // would read past the end of kTables if the schema were longer.
    ASSERT_EQ(schema.size(), std::size(kTables));
    int text = 0, real = 0, integer = 0, columns = 0, indexes = 0, localOnly = 0;
    for (size_t i = 0; i < schema.size(); ++i) {
        const auto &t = schema[i];
        // Tables are matched by position, not by name. A table declared in another place than in
        // kTables fails on its name and shifts the comparisons after it, so a new table needs its
        // line at the same position in both.
        const Expected &e = kTables[i];
        EXPECT_STREQ(t.name, e.name);
        EXPECT_EQ(int(t.columns.size()), e.columns) << e.name;
        EXPECT_EQ(int(t.indexes.size()), e.indexes) << e.name;
        EXPECT_EQ(t.localOnly, e.localOnly) << e.name;
        EXPECT_FALSE(t.hasColumn("id")) << e.name;
        for (const auto &c : t.columns) {
            // Each comparison adds 0 or 1, so a column counts towards one type at most.
            text += c.type == syncdb::ColumnType::Text;
            real += c.type == syncdb::ColumnType::Real;
            integer += c.type == syncdb::ColumnType::Integer;
        }
        columns += int(t.columns.size());
        indexes += int(t.indexes.size());
        localOnly += t.localOnly;
    }
    // Fixed sums over the whole schema, to be changed together with kTables. The three type counts
    // add up to the column count (629 + 111 + 54 = 794), which leaves no column of another type.
    // Turning one text column into a real one keeps the table lines passing but gives 628 and 112
    // here.
    EXPECT_EQ(schema.size(), 74u);
    EXPECT_EQ(columns, 794);
    EXPECT_EQ(text, 629);
    EXPECT_EQ(real, 111);
    EXPECT_EQ(integer, 54);
    EXPECT_EQ(indexes, 134);
    EXPECT_EQ(localOnly, 20);
    const auto *meta = syncdb::findTable("product_code_index_meta");
    // Stops the test before the pointer is used if the lookup by name finds nothing.
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(meta->columns.size(), 1u);
    EXPECT_STREQ(meta->columns[0].name, "value");
}

// Opens the whole schema on a real encrypted file: one insert into every table queues exactly one
// operation unless the table is local-only; descending index columns are created descending.
TEST(LocalSchema, OpensAndCapturesEveryTable)
{
    // Declared before the database, so it is destroyed after it and the folder is still there
    // while the database object goes away.
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("schema.db"), QStringLiteral("00112233445566778899aabbccddeeff"), syncdb::kaveloSchema()));
    for (const auto &t : syncdb::kaveloSchema()) {
        // Taken anew for each table, because the queue is never emptied here and grows with the
        // loop. The check is on the difference.
        const qint64 before = awaitTask(db.get("SELECT count(*) AS n FROM ps_crud")).value("n").toLongLong();
        // Only id is given, so this also fails for a table that demands a value in another column.
        // The name is quoted as an identifier, and uuid() must be available on this connection, as
        // plain SQLite has no function of that name.
        awaitTask(db.execute(QStringLiteral("INSERT INTO \"%1\"(id) VALUES (uuid())").arg(QString::fromUtf8(t.name))));
        const qint64 after = awaitTask(db.get("SELECT count(*) AS n FROM ps_crud")).value("n").toLongLong();
        // With 20 of the 74 tables local-only, 54 inserts queue an operation. A table whose
        // triggers keep totals elsewhere must still give exactly 1, so whatever those triggers
        // write may not be queued as well.
        EXPECT_EQ(after - before, t.localOnly ? 0 : 1) << t.name;
    }
    const QString ordered =
        awaitTask(db.get("SELECT sql FROM sqlite_master WHERE name = 'order_requests_org_created'")).value("sql").toString();
    EXPECT_TRUE(ordered.contains("\"created_at\" DESC")) << ordered.toStdString();
    // The direction belongs to a single column: created_at descends while organization_id in the
    // same index must not.
    EXPECT_FALSE(ordered.contains("\"organization_id\" DESC"));
    // Counts the indexes really created, which must equal the declared sum in the test above.
    // SQLite's automatic indexes for unique and primary keys have no sql text and drop out. The
    // escape makes the underscore literal, so just names starting with ks_ are left out, not ones
    // like ksa.
    EXPECT_EQ(awaitTask(db.get("SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                     "AND name NOT LIKE 'ks\\_%' ESCAPE '\\'"))
                  .value("n")
                  .toInt(),
              134);
    awaitTask(db.close());
}

// The catalogue's name order (blank names last, then without case) reads its index instead of
// sorting the products, and opening the file again keeps that index as it is.
TEST(LocalSchema, TheCatalogueOrderIndexServesTheBrowseOrderAndSurvivesReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("order.db");
    // The page where the index's b-tree starts. An opening that leaves the index alone leaves this
    // number alone too, which makes it a cheap mark to compare across openings.
    const auto rootPage = [](syncdb::Database &db) {
        return awaitTask(db.get("SELECT rootpage FROM sqlite_master WHERE name = 'products_catalogue_order'")).value("rootpage").toInt();
    };
    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    // Three real names in mixed case and two that count as blank: b is NULL, d is spaces that TRIM
    // reduces to nothing.
    awaitTask(db.execute("INSERT INTO products (id, name) VALUES ('a', 'beta'), ('b', NULL), ('c', 'Alpha'), ('d', '  '), ('e', 'gamma')"));
    // SQLite takes an index on an expression only when the query spells the same expression, so
    // the CASE and the collation here have to agree with the declaration of
    // products_catalogue_order.
    const QString browse = QStringLiteral(
        "SELECT p.id FROM products p WHERE p.deleted_at IS NULL ORDER BY CASE WHEN p.name IS NULL OR TRIM(p.name) = '' THEN 1 "
        "ELSE 0 END, p.name COLLATE NOCASE ASC LIMIT 40 OFFSET ?");
    QString plan;
    for (const auto &r : awaitTask(db.getAll("EXPLAIN QUERY PLAN " + browse, {0})))
        plan += r.value("detail").toString() + QLatin1Char('\n');
    // Covering means the query is answered from the index without reading the product rows. A TEMP
    // B-TREE step in the plan would mean SQLite sorts the rows itself.
    EXPECT_TRUE(plan.contains("USING COVERING INDEX products_catalogue_order")) << plan.toStdString();
    EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();
    QStringList ids;
    for (const auto &r : awaitTask(db.getAll(browse, {0})))
        ids << r.value("id").toString();
    // Named products sort under 0 as Alpha, beta, gamma, which is c, a, e. The blank ones sort
    // under 1 and are compared as a set, so their order among themselves is left open.
    EXPECT_EQ(ids.mid(0, 3), (QStringList{"c", "a", "e"}));
    EXPECT_EQ(QSet<QString>(ids.begin() + 3, ids.end()), (QSet<QString>{"b", "d"}));
    const int root = rootPage(db);
    awaitTask(db.close());
    syncdb::Database again;
    awaitTask(again.open(path, kKey, syncdb::kaveloSchema()));
    EXPECT_EQ(rootPage(again), root);
    awaitTask(again.close());
}

// The day totals are filled from the rows already there when the table is new or when one of the
// triggers that keep it was missing (rows written meanwhile went uncounted); otherwise an opening
// leaves them as they are.
TEST(LocalSchema, KeptDayTotalsAreFilledAgainWhenTheirTriggersWereMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.db");
    const QString key = QStringLiteral("00112233445566778899aabbccddeeff");
    // TOTAL gives 0 rather than NULL when no row matches, so an empty table reads as 0.
    const auto cash = [](syncdb::Database &db) {
        return awaitTask(db.get("SELECT TOTAL(signed) AS s FROM ledger_day_totals WHERE wallet_kind = 'cash'")).value("s").toDouble();
    };
    const auto insert = [](syncdb::Database &db, const QString &id, double amount) {
        awaitTask(db.execute("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount) "
                             "VALUES (?, 'org', '2026-03-05T10:00:00.000', 'sale', 'cash', 'in', ?)",
                             {id, amount}));
    };
    {
        // Leaves the file with kept totals that are behind: the ledger holds 10 + 5 = 15, but b
        // was written without the insert trigger and the total stays at 10.
        syncdb::Database db;
        awaitTask(db.open(path, key, syncdb::kaveloSchema()));
        insert(db, "a", 10);
        EXPECT_DOUBLE_EQ(cash(db), 10);
        awaitTask(db.execute("DROP TRIGGER ledger_day_totals_insert"));
        insert(db, "b", 5);
        EXPECT_DOUBLE_EQ(cash(db), 10);
        awaitTask(db.close());
    }
    {
        syncdb::Database db;
        awaitTask(db.open(path, key, syncdb::kaveloSchema()));
        // The opening found the trigger missing and summed the ledger again, giving 15. The next
        // insert reaching 16 shows that the trigger is back as well.
        EXPECT_DOUBLE_EQ(cash(db), 15);
        insert(db, "c", 1);
        EXPECT_DOUBLE_EQ(cash(db), 16);
        // Puts the total off on purpose while the triggers stay in place. A refill at the next
        // opening would give 16 again, so 116 can only come from the row being left alone.
        awaitTask(db.execute("UPDATE ledger_day_totals SET signed = signed + 100"));
        awaitTask(db.close());
    }
    syncdb::Database db;
    awaitTask(db.open(path, key, syncdb::kaveloSchema()));
    EXPECT_DOUBLE_EQ(cash(db), 116); // kept as it was: nothing was missing
    awaitTask(db.close());
}

/*
 * Checks the writing side of the stocktaking service: creating and editing a stocktaking, and
 * adding or updating its counted lines. Each test seeds rows, calls the service and reads the
 * tables back, often together with the upload queue in ps_crud, since what is queued and how it is
 * grouped matters as much as the stored values. Two rules run through the tests. A stocktaking's
 * difference totals follow its live lines, and a line without a storage belongs to the main
 * storage. Calls that name the wrong organization succeed without changing anything, so those
 * tests compare stored values.
 */
#include "services/stocktaking/stocktaking_service.h"
#include "storages_fixture.h"
#include "support/eventually.h"

#include <QElapsedTimer>

using namespace storages_test;

namespace {

// Provides org-1 with a main storage and a fridge, which the tests use by id. Seeding goes around
// the service, so inserted lines do not update any totals by themselves.
class StocktakingWritesTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Called before the storages are inserted, so that nothing held for org-1 from an earlier
        // test hides main-1 and fridge.
        StoragesService::invalidate("org-1");
        storage("main-1", "org-1", "Main", 1);
        storage("fridge", "org-1", "Fridge");
    }
    // The difference totals are not set here and stay at the column's default until the service
    // computes them or a test writes them.
    void stocktaking(const QString &id, const QVariant &status = "pending")
    {
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at) VALUES (?, 'org-1', ?, "
            "'seasonal', ?, '2026-01-02T10:00:00')",
            {id, "T " + id, status});
    }
    // The differences are stored as given, not derived from counts, so a test can choose totals
    // that are easy to tell apart. The product id comes from the line id, so no two lines share a
    // product.
    void line(const QString &id, const QString &stocktakingId, const QVariant &storageId, double diff, double cost,
              const QVariant &deleted = QVariant())
    {
        sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, storage_id, difference, "
            "difference_cost, deleted_at) VALUES (?, ?, 'org-1', ?, ?, ?, ?, ?)",
            {id, stocktakingId, "p-" + id, storageId, diff, cost, deleted});
    }
    // A null result means either a null column or a missing row. Table and column names are joined
    // into the text, as SQL cannot bind them.
    QVariant value(const QString &table, const QString &id, const QString &column)
    {
        const syncdb::Rows rows = query("SELECT " + column + " FROM " + table + " WHERE id = ?", {id});
        return rows.isEmpty() ? QVariant() : rows.first().value(column);
    }
    // The base values give a difference of 7.5 - 10 = -2.5 and a cost of -2.5 × 4 = -10. No
    // storage is set, which means the main one; tests change single fields from here.
    StocktakingProductCount count(const QString &stocktakingId = "st-1")
    {
        StocktakingProductCount c;
        c.organizationId = "org-1";
        c.stocktakingId = stocktakingId;
        c.productId = "p1";
        c.organizationProductId = "op1";
        c.employeeId = "e1";
        c.expireDate = "2027-05-01";
        c.costPrice = 4;
        c.systemQuantity = 10;
        c.countedQuantity = 7.5;
        c.boxes = 7;
        return c;
    }
    // Adds up the live lines in SQL and compares the sums with the totals on the stocktaking.
    // COALESCE makes a stocktaking without live lines expect 0 instead of null.
    void expectTotalsMatchLines(const QString &stocktakingId)
    {
        const syncdb::Rows sums = query("SELECT COALESCE(SUM(difference), 0) AS d, COALESCE(SUM(difference_cost), 0) AS c "
                                        "FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL",
                                        {stocktakingId});
        EXPECT_DOUBLE_EQ(value("stocktakings", stocktakingId, "difference").toDouble(), sums.first().value("d").toDouble());
        EXPECT_DOUBLE_EQ(value("stocktakings", stocktakingId, "difference_cost").toDouble(),
                         sums.first().value("c").toDouble());
    }
    StocktakingService service;
};

} // namespace

// Goes through a full stocktaking, then a partial one, then an organization without a main
// storage. The same input object is changed along the way, so later steps inherit what they do not
// set.
TEST_F(StocktakingWritesTest, CreationRows)
{
    NewStocktaking input;
    input.organizationId = "org-1";
    input.date = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    input.title = "March";
    input.type = "custom";
    input.parentStocktakingId = "parent"; // not partial: not stored
    input.employeeIds = {"e1", "e2"};
    input.storageIds = QStringList{"fridge", "main-1"};
    // The fixture's own inserts may already be queued, so transactions are counted relative to
    // this number.
    const int txBefore = query("SELECT DISTINCT tx_id FROM ps_crud").size();
    const Result<QString> id = awaitTask(service.addStocktaking(input));
    ASSERT_TRUE(id.isRight());
    const syncdb::Row row = query("SELECT * FROM stocktakings WHERE id = ?", {id.value()}).first();
    EXPECT_EQ(row.value("status").toString(), "pending");
    // The single storage column holds the main storage although the fridge is listed first. The
    // list itself is stored as JSON in the order given.
    EXPECT_EQ(row.value("storage_id").toString(), "main-1");
    EXPECT_EQ(row.value("storage_ids").toString(), "[\"fridge\",\"main-1\"]");
    EXPECT_TRUE(row.value("parent_stocktaking_id").isNull());
    EXPECT_EQ(row.value("is_partial").toInt(), 0);
    // The first 16 characters end at the minutes, so seconds and whatever follows them in the
    // stored format do not matter.
    EXPECT_EQ(row.value("created_at").toString().left(16), "2026-03-04T09:30");
    EXPECT_EQ(query("SELECT id FROM stocktaking_employees WHERE stocktaking_id = ? AND status = 'pending'", {id.value()})
                  .size(),
              2);
    // One upload transaction for the stocktaking and its employees.
    EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), txBefore + 1);

    // An empty list is stored as null, not as "[]". With isPartial set, the parent that was
    // dropped above is now kept.
    input.storageIds = QStringList{};
    input.isPartial = true;
    input.employeeIds = {};
    const Result<QString> partial = awaitTask(service.addStocktaking(input));
    ASSERT_TRUE(partial.isRight());
    EXPECT_TRUE(value("stocktakings", partial.value(), "storage_ids").isNull());
    EXPECT_EQ(value("stocktakings", partial.value(), "parent_stocktaking_id").toString(), "parent");

    // Without a main storage there is nothing to put in storage_id, so creation fails and must
    // leave no stocktaking row behind.
    input.organizationId = "org-none";
    const Result<QString> noMain = awaitTask(service.addStocktaking(input));
    ASSERT_TRUE(noMain.isLeft());
    EXPECT_TRUE(noMain.failure().message().contains("No Main Storage found"));
    EXPECT_TRUE(query("SELECT id FROM stocktakings WHERE organization_id = 'org-none'").isEmpty());
}

// Dropping a storage deletes its lines and computes the totals again, while the employee list
// given is compared with the stored rows and brought in line with it.
TEST_F(StocktakingWritesTest, EditDropsStoragesAndReconcilesEmployees)
{
    stocktaking("st-1");
    // Three lines belong to the main storage, in the three ways this can be stored: null, empty
    // text and its id. l-gone is already deleted and carries 100s, so it would show up at once in
    // a wrong sum.
    line("l-main-null", "st-1", QVariant(), -1, -2);
    line("l-main-empty", "st-1", "", -1, -3);
    line("l-main", "st-1", "main-1", 2, 5);
    line("l-fridge", "st-1", "fridge", 4, 8);
    line("l-gone", "st-1", "fridge", 100, 100, "2026-01-01");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('ra', 'st-1', 'A', 'org-1', 'pending'), ('rb', 'st-1', 'B', 'org-1', 'ready')");

    // Lines without a storage are added to the main storage passed in, giving 3, and the deleted
    // l-gone is left out of the fridge's count. With an empty main storage they have nowhere to
    // go, so main-1 is left with 1.
    const QMap<QString, int> counts = awaitTask(service.getCountedStorageCounts("st-1", "main-1"));
    EXPECT_EQ(counts, (QMap<QString, int>{{"main-1", 3}, {"fridge", 1}}));
    EXPECT_EQ(awaitTask(service.getCountedStorageCounts("st-1", "")), (QMap<QString, int>{{"main-1", 1}, {"fridge", 1}}));

    StocktakingEdit edit;
    edit.organizationId = "org-1";
    edit.stocktakingId = "st-1";
    edit.title = "Renamed";
    edit.type = "seasonal";
    edit.mainStorageId = "main-1";
    // Ids are trimmed, blanks are ignored and a repeated id counts once, so this asks for B and C.
    edit.employeeIds = {" B ", "C", "", "C"};
    // The blank entry must be skipped. Taken as a storage of its own it could match lines whose
    // storage is empty.
    edit.storageIdsToDrop = {"main-1", "  "};
    ASSERT_TRUE(awaitTask(service.updateStocktaking(edit)).isRight());
    EXPECT_EQ(value("stocktakings", "st-1", "title").toString(), "Renamed");
    for (const QString &id : {"l-main-null", "l-main-empty", "l-main"})
        EXPECT_FALSE(value("stocktaking_products", id, "deleted_at").isNull()) << id.toStdString();
    EXPECT_TRUE(value("stocktaking_products", "l-fridge", "deleted_at").isNull());
    // Only l-fridge is still live, so the totals are its own 4 and 8. The 100s of l-gone stay out.
    EXPECT_DOUBLE_EQ(value("stocktakings", "st-1", "difference").toDouble(), 4);
    EXPECT_DOUBLE_EQ(value("stocktakings", "st-1", "difference_cost").toDouble(), 8);

    // Returns the status only when exactly one row exists, otherwise the number of rows. A
    // duplicate or a missing employee row then shows in the failure text.
    const auto statusOf = [this](const QString &employee) {
        const syncdb::Rows rows = query(
            "SELECT status FROM stocktaking_employees WHERE stocktaking_id = 'st-1' AND employee_id = ?", {employee});
        return rows.size() == 1 ? rows.first().value("status").toString() : QString::number(rows.size()) + " rows";
    };
    // A is no longer asked for and keeps its row with the status "removed". B was already there
    // and keeps "ready", and C is new and starts as "pending".
    EXPECT_EQ(statusOf("A"), "removed");
    EXPECT_EQ(statusOf("B"), "ready");
    EXPECT_EQ(statusOf("C"), "pending");

    edit.employeeIds = {"A", "B", "C"};
    edit.storageIdsToDrop = {};
    // 99 does not match the lines, so any recalculation would replace it and be noticed.
    sql("UPDATE stocktakings SET difference = 99 WHERE id = 'st-1'");
    ASSERT_TRUE(awaitTask(service.updateStocktaking(edit)).isRight());
    // Bringing A back reuses the old row; a second one would make statusOf return "2 rows". The
    // status starts again at "pending".
    EXPECT_EQ(statusOf("A"), "pending");
    EXPECT_DOUBLE_EQ(value("stocktakings", "st-1", "difference").toDouble(), 99); // no drop: totals untouched

    // Another pharmacy's stocktaking is not edited.
    edit.organizationId = "org-2";
    edit.title = "Foreign";
    // No row matches this id within org-2. The call still reports success, so the unchanged title
    // is the proof.
    ASSERT_TRUE(awaitTask(service.updateStocktaking(edit)).isRight());
    EXPECT_EQ(value("stocktakings", "st-1", "title").toString(), "Renamed");
}

// What the sync layer sends of an edit dropping a storage: one PATCH per dropped live line, in the
// lines' write order, each with the server image of the line as it was (kept for the reset to server
// state); a line already deleted, another storage's or another stocktaking's sends nothing. The
// lines are written as a download would, so that none has an image yet.
TEST_F(StocktakingWritesTest, DroppingAStorageQueuesOnePatchAndOneServerImagePerDroppedLine)
{
    struct Case {
        const char *dropped;
        QStringList lines; // the suffixes of the lines it drops, in their write order
    };
    // The fridge drops a and c. The main storage drops b, stored with its id, and also e and f,
    // whose storage is null and empty.
    const std::vector<Case> cases{{"fridge", {"a", "c"}}, {"main-1", {"b", "e", "f"}}};
    // Column names are read from the schema, so the expected images follow it when columns are
    // added. The id is left out because an image does not contain it.
    QStringList columns;
    for (const syncdb::Row &r : query("PRAGMA table_info(stocktaking_products)"))
        if (r.value("name").toString() != "id")
            columns << r.value("name").toString();
    // The image of a line: every column in schema order, with the values given (as JSON) and null
    // for the others.
    const auto image = [&columns](const QMap<QString, QString> &values) {
        QStringList members;
        for (const QString &c : columns)
            members << "\"" + c + "\":" + values.value(c, "null");
        return "{" + members.join(",") + "}";
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case has its own stocktaking and line ids, so the lines dropped in the first cannot
        // affect the second.
        const QString st = QString("drop-%1").arg(++n);
        const auto id = [&st](const QString &suffix) { return st + "-" + suffix; };
        awaitTask(PowerSyncManager::db().writeRaw([&](syncdb::Connection &db) {
            // With capture off, the inserts leave neither queue entries nor server images. It is
            // switched on again inside the same write, because the edit below has to be recorded.
            db.setCapture(false);
            db.exec("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at) VALUES (?, 'org-1', 'T', "
                    "'seasonal', 'pending', '2026-01-02T10:00:00')",
                    {st});
            const QString line = "INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, storage_id, "
                                 "employee_id, cost_price, products_count, products_count_in_stock, difference, difference_cost, "
                                 "deleted_at) VALUES (?, ?, 'org-1', ?, ?, ?, 2.5, 10, 9, -1, -2.5, ?)";
            // The Arabic employee id checks that text outside ASCII appears in the image as it is,
            // not as escape sequences.
            db.exec(line, {id("a"), st, "p-a", "fridge", "موظف", QVariant()});
            db.exec(line, {id("b"), st, "p-b", "main-1", QVariant(), QVariant()});
            db.exec(line, {id("c"), st, "p-c", "fridge", QVariant(), QVariant()});
            db.exec(line, {id("d"), st, "p-d", "fridge", QVariant(), "2026-01-01"}); // already deleted: unchanged
            db.exec(line, {id("e"), st, "p-e", QVariant(), QVariant(), QVariant()});
            db.exec(line, {id("f"), st, "p-f", "", QVariant(), QVariant()});
            // The storage matches the first case, but the stocktaking is "other", so the line must
            // stay live in both cases.
            db.exec(line, {id("g"), "other", "p-g", "fridge", QVariant(), QVariant()});
            db.setCapture(true);
        }));
        // Marks the end of the queue before the edit, so that only the edit's own entries are read
        // afterwards. COALESCE gives 0 when the queue is empty.
        const qint64 lastEntry = query("SELECT COALESCE(MAX(id), 0) AS m FROM ps_crud").first().value("m").toLongLong();

        StocktakingEdit edit;
        edit.organizationId = "org-1";
        edit.stocktakingId = st;
        edit.title = "T";
        edit.type = "seasonal";
        edit.mainStorageId = "main-1";
        edit.storageIdsToDrop = {c.dropped};
        ASSERT_TRUE(awaitTask(service.updateStocktaking(edit)).isRight());

        const syncdb::Rows queued = query("SELECT tx_id, data FROM ps_crud WHERE id > ? ORDER BY id", {lastEntry});
        QStringList lineEntries, expectedEntries;
        QSet<qint64> transactions;
        // Transactions are collected from all entries, the stocktaking's own included, while the
        // text is compared for the lines only.
        for (const syncdb::Row &r : queued) {
            transactions.insert(r.value("tx_id").toLongLong());
            if (r.value("data").toString().contains("\"type\":\"stocktaking_products\""))
                lineEntries << r.value("data").toString();
        }
        for (const QString &suffix : c.lines) {
            // The time of deletion is set by the service, so it is read back from the row. The
            // same value is expected in updated_at and deleted_at, and nothing else may be in the
            // patch.
            const QString at = value("stocktaking_products", id(suffix), "deleted_at").toString();
            ASSERT_FALSE(at.isEmpty()) << c.dropped << " " << suffix.toStdString();
            expectedEntries << "{\"op\":\"PATCH\",\"type\":\"stocktaking_products\",\"id\":\"" + id(suffix) +
                                   "\",\"data\":{\"updated_at\":\"" + at + "\",\"deleted_at\":\"" + at + "\"}}";
        }
        // Entries are compared as whole text in queue order, so the order of keys inside the JSON
        // counts as well.
        EXPECT_EQ(lineEntries, expectedEntries) << c.dropped;
        EXPECT_EQ(transactions.size(), 1) << c.dropped; // the lines, the header and the totals go up together

        QStringList images, expectedImages;
        // The pattern covers all lines named after this stocktaking, d and g included, so an image
        // made for a line that was not dropped would fail the comparison. Sorting by row id
        // matches the suffix order in the cases.
        for (const syncdb::Row &r : query("SELECT row_id, data FROM ks_updated_rows WHERE row_type = 'stocktaking_products' AND "
                                          "row_id GLOB ? ORDER BY row_id",
                                          {st + "-*"}))
            images << r.value("row_id").toString() + " " + r.value("data").toString();
        for (const QString &suffix : c.lines) {
            // Null and empty text both mean the main storage to the service, but the image must
            // keep them apart, since it holds the row exactly as it was.
            const QString storage = suffix == "e" ? "null" : suffix == "f" ? "\"\"" : suffix == "b" ? "\"main-1\"" : "\"fridge\"";
            // The counts were written as 10 and 9 and are expected as 10.0 and 9.0. updated_at and
            // deleted_at are not listed and so must be null, which shows that the image was taken
            // before the drop.
            QMap<QString, QString> values{{"stocktaking_id", "\"" + st + "\""}, {"organization_id", "\"org-1\""},
                                          {"product_id", "\"p-" + suffix + "\""}, {"storage_id", storage},
                                          {"cost_price", "2.5"}, {"products_count", "10.0"}, {"products_count_in_stock", "9.0"},
                                          {"difference", "-1.0"}, {"difference_cost", "-2.5"}};
            if (suffix == "a")
                values.insert("employee_id", "\"موظف\"");
            expectedImages << id(suffix) + " " + image(values);
        }
        EXPECT_EQ(images, expectedImages) << c.dropped;
        // A line that was already deleted keeps its earlier date and is not stamped again.
        EXPECT_TRUE(value("stocktaking_products", id("d"), "deleted_at").toString() == "2026-01-01");
        EXPECT_TRUE(value("stocktaking_products", id("g"), "deleted_at").isNull());
    }
}

// A dropped storage's lines are found through the storage index, not among every line of the
// stocktaking; the main storage's also are the lines without a storage.
TEST_F(StocktakingWritesTest, DroppingAStorageReadsItsLinesThroughTheStorageIndex)
{
    for (const bool main : {false, true}) {
        QString plan;
        // EXPLAIN QUERY PLAN reports how SQLite would run the statement without running it, so no
        // rows have to be seeded. The values are bound in the order of the statement's
        // placeholders.
        for (const syncdb::Row &row : query("EXPLAIN QUERY PLAN " + StocktakingQueries::dropStorageLines(main),
                                            {"now", "now", "st-1", "main-1"}))
            plan += row.value("detail").toString() + "\n";
        EXPECT_TRUE(plan.contains("INDEX sp_stocktaking_storage (stocktaking_id=? AND storage_id=? AND deleted_at=?)"))
            << plan.toStdString();
        // The space after the name matters: without it the text would also match
        // sp_stocktaking_storage, the index that is wanted.
        EXPECT_FALSE(plan.contains("sp_stocktaking ")) << plan.toStdString();
        EXPECT_EQ(plan.count("sp_stocktaking_storage"), main ? 2 : 1) << plan.toStdString(); // with and without a storage
    }
}

// Adding a line first looks for one with the same product and storage and returns its id if there
// is one. Otherwise it stores a new line with computed differences, writes the batch and updates
// the totals.
TEST_F(StocktakingWritesTest, LineAddFindsExistingAndComputes)
{
    stocktaking("st-1");
    sql("INSERT INTO organization_products (id, organization_id, product_id) VALUES ('op1', 'org-1', 'p1'), "
        "('op2', 'org-1', 'p2')");
    StocktakingProductCount c = count();
    c.storageId = "   ";
    // Zero means different things in these two fields: a sell price of 0 is stored as null, while
    // a reorder limit of 0 is a real value and is kept.
    c.sellPrice = 0;
    c.reorderLimit = 0;
    // The GTIN is trimmed but remains text, since its leading zeros would be lost in a number.
    c.gtin = " 00012345678905 ";
    const Result<QString> first = awaitTask(service.addStocktakingProduct(c));
    ASSERT_TRUE(first.isRight());
    const syncdb::Row row = query("SELECT * FROM stocktaking_products WHERE id = ?", {first.value()}).first();
    EXPECT_EQ(row.value("storage_id").toString(), "main-1");
    // 7.5 counted against 10 in the system is -2.5, and at a cost price of 4 that is -10.
    EXPECT_DOUBLE_EQ(row.value("difference").toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(row.value("difference_cost").toDouble(), -10);
    EXPECT_TRUE(row.value("sell_price").isNull());
    EXPECT_EQ(row.value("reorder_limit").toInt(), 0);
    // The null check is needed next to the one above, because toInt() returns 0 for null too.
    EXPECT_FALSE(row.value("reorder_limit").isNull());
    EXPECT_EQ(row.value("gtin").toString(), "00012345678905");
    const syncdb::Rows batches = query("SELECT id, gtin, expire_date FROM product_batches WHERE organization_product_id = 'op1'");
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches.first().value("gtin").toString(), "00012345678905");

    // Same product and storage, another expiry: the existing line, untouched.
    c.expireDate = "2028-01-01";
    // This smaller count must not reach the database. The call returns the first line's id, and
    // the stored count remains 7.5.
    c.countedQuantity = 1;
    EXPECT_EQ(awaitTask(service.addStocktakingProduct(c)).value(), first.value());
    EXPECT_DOUBLE_EQ(value("stocktaking_products", first.value(), "products_count_in_stock").toDouble(), 7.5);

    // Another storage: a second line; the totals follow the lines.
    c.storageId = "fridge";
    // 5 counted against 3 is 2, and 2 × 2.5 gives 5. Together with the first line the totals
    // become -0.5 and -5.
    c.systemQuantity = 3;
    c.countedQuantity = 5;
    c.costPrice = 2.5;
    // A negative reorder limit stands for no value and is stored as null, unlike the 0 used
    // before.
    c.reorderLimit = -1;
    const Result<QString> second = awaitTask(service.addStocktakingProduct(c));
    ASSERT_TRUE(second.isRight());
    EXPECT_NE(second.value(), first.value());
    EXPECT_DOUBLE_EQ(value("stocktaking_products", second.value(), "difference_cost").toDouble(), 5);
    EXPECT_TRUE(value("stocktaking_products", second.value(), "reorder_limit").isNull());
    expectTotalsMatchLines("st-1");

    // A legacy line without storage: found by product, not by organization product.
    sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, organization_product_id, "
        "storage_id) VALUES ('legacy', 'st-1', 'org-1', 'p2', 'op2', NULL)");
    const std::optional<QVariantMap> found = awaitTask(service.findStocktakingProduct("org-1", "p2", "st-1", std::nullopt));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->value("id").toString(), "legacy");
    // With an organization product set, the old line without a storage is not taken as a match
    // although it carries the same op2, so a new line is created.
    StocktakingProductCount byOp = count();
    byOp.productId = "p2";
    byOp.organizationProductId = "op2";
    EXPECT_NE(awaitTask(service.addStocktakingProduct(byOp)).value(), "legacy");
    StocktakingProductCount byProduct = byOp;
    byProduct.organizationProductId = std::nullopt;
    // Without the organization product the search goes by product. It still returns the legacy
    // line, even though the call above has just added another line for p2.
    EXPECT_EQ(awaitTask(service.addStocktakingProduct(byProduct)).value(), "legacy");
}

// An update treats unset, blank, zero or negative optional fields as "keep what is stored", while
// counts and cost price are always replaced and the differences computed again.
TEST_F(StocktakingWritesTest, LineUpdateKeepsStoredValuesAndBatch)
{
    stocktaking("st-1");
    sql("INSERT INTO organization_products (id, organization_id, product_id) VALUES ('op1', 'org-1', 'p1')");
    StocktakingProductCount c = count();
    c.sellPrice = 12;
    c.reorderLimit = 5;
    c.gtin = "00012345678905";
    const QString id = awaitTask(service.addStocktakingProduct(c)).value();

    // Starts from the same base values, so the expiry is still 2027-05-01 and the update meets the
    // batch that the add created.
    StocktakingProductCount u = count();
    u.lineId = id;
    u.organizationProductId = std::nullopt; // resolved through the line
    u.sellPrice = 0;
    u.reorderLimit = -1;
    u.gtin = "  ";
    u.employeeId = std::nullopt;
    u.systemQuantity = 3;
    u.countedQuantity = 5;
    u.costPrice = 2.5;
    ASSERT_TRUE(awaitTask(service.updateStocktakingProduct(u)).isRight());
    const syncdb::Row row = query("SELECT * FROM stocktaking_products WHERE id = ?", {id}).first();
    // The 0, -1, blank and missing values sent above have left 12, 5, the GTIN and e1 in place.
    EXPECT_DOUBLE_EQ(row.value("sell_price").toDouble(), 12);
    EXPECT_EQ(row.value("reorder_limit").toInt(), 5);
    EXPECT_EQ(row.value("gtin").toString(), "00012345678905");
    EXPECT_EQ(row.value("employee_id").toString(), "e1");
    // The new counts give (5 - 3) × 2.5 = 5 in place of the earlier -10, and the totals must move
    // with the line.
    EXPECT_DOUBLE_EQ(row.value("difference_cost").toDouble(), 5);
    expectTotalsMatchLines("st-1");
    // The product and expiry have not changed, so the existing batch is used again and no second
    // one appears.
    EXPECT_EQ(query("SELECT id FROM product_batches").size(), 1);

    // A different GTIN rewrites the batch's; no expiry writes no batch.
    u.gtin = "00098765432109";
    ASSERT_TRUE(awaitTask(service.updateStocktakingProduct(u)).isRight());
    EXPECT_EQ(query("SELECT gtin FROM product_batches").first().value("gtin").toString(), "00098765432109");
    u.expireDate = "";
    // The line itself is still updated without an expiry. Only the batch step is left out, so the
    // number of batches stays at 1.
    ASSERT_TRUE(awaitTask(service.updateStocktakingProduct(u)).isRight());
    EXPECT_EQ(query("SELECT id FROM product_batches").size(), 1);

    // Another pharmacy's id changes nothing.
    u.organizationId = "org-2";
    u.countedQuantity = 50;
    // Under org-2 the line is not found, yet the call reports success. The stored count is still
    // 5, not 50.
    ASSERT_TRUE(awaitTask(service.updateStocktakingProduct(u)).isRight());
    EXPECT_DOUBLE_EQ(value("stocktaking_products", id, "products_count_in_stock").toDouble(), 5);
}

// Lines of an approved stocktaking are locked for both adding and updating. A refusal has its own
// failure kind, so callers can tell it from a database error.
TEST_F(StocktakingWritesTest, ApprovedStocktakingRefusesLineWrites)
{
    // The capital letter is deliberate input: the status has to be recognised in any case.
    stocktaking("st-a", "Approved");
    // The queue length is taken after seeding and compared after both refusals, so a write that
    // was queued before the refusal would show.
    const int before = query("SELECT id FROM ps_crud").size();
    const Result<QString> add = awaitTask(service.addStocktakingProduct(count("st-a")));
    ASSERT_TRUE(add.isLeft());
    EXPECT_EQ(add.failure().kind(), Failure::Kind::StocktakingApproved);
    EXPECT_EQ(add.failure().message(), "الجرد معتمد — فك الاعتماد أولاً لإضافة صنف أو تعديل كميته.");
    StocktakingProductCount u = count("st-a");
    // No line "x" exists, yet the answer is the approval failure, so the state of the stocktaking
    // decides before a missing line does.
    u.lineId = "x";
    EXPECT_EQ(awaitTask(service.updateStocktakingProduct(u)).failure().kind(), Failure::Kind::StocktakingApproved);
    EXPECT_EQ(query("SELECT id FROM ps_crud").size(), before);
    // A batch is normally written along with a line. None may exist here, so a refused call leaves
    // no partial work behind.
    EXPECT_TRUE(query("SELECT id FROM product_batches").isEmpty());
    // A stocktaking not on this device does not count as approved.
    EXPECT_TRUE(awaitTask(service.addStocktakingProduct(count("st-unknown"))).isRight());
}


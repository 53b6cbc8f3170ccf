/*
 * Saves purchase and return invoices through PurchasingItemsService into a real test database and
 * then reads the tables back with SQL. The helpers build a draft slot from lines, the fixture
 * passes it to saveDraftOrderRequest under a fixed clock, and the tests compare orders, items,
 * product records, batches, stock movements and the supplier ledger. The upload queue in ps_crud
 * is checked along with the tables, because a save must appear there as one transaction or not at
 * all. Storage lookups are invalidated around each test and after a storage change that a later
 * save has to see.
 */
#include "purchasing_fixture.h"

#include "services/purchasing_items/purchasing_items_service.h"
#include "services/storages/storages_service.h"

namespace {

// The 120 milliseconds let the tests check that stored times keep their fraction and that a chosen
// invoice day takes over this time of day.
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 25, 30, 120));

// Fills the derived amounts the way a finished draft line carries them. The price covers the paid
// quantity alone, while the cost is spread over the bonus too: 10 paid, 2 bonus at 5 gives a line
// total of 50 and a cost of 50 / 12. A line with no quantity at all falls back to the unit price,
// which avoids dividing by zero. Without a record argument the line names no organization product.
PurchaseDraftItem line(const QString &productId, double quantity, double bonus, double unitPrice,
                       const QString &expiry = {}, std::optional<QString> record = std::nullopt)
{
    PurchaseDraftItem item;
    item.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.productId = productId;
    item.organizationProductId = record;
    item.productName = productId;
    item.packsQuantity = quantity;
    item.quantity = quantity;
    item.bonus = bonus;
    item.totalQuantity = quantity + bonus;
    item.unitPrice = unitPrice;
    item.lineTotal = quantity * unitPrice;
    item.costPrice = item.totalQuantity > 0 ? item.lineTotal / item.totalQuantity : unitPrice;
    item.expireDate = expiry;
    return item;
}

// Every slot gets the invoice number INV-7, which the tests later look for in the descriptions of
// stock movements and ledger rows. An empty supplier builds a draft that the save must refuse.
PurchaseDraftSlot tab(QList<PurchaseDraftItem> items, const QString &supplier = QStringLiteral("sup-1"))
{
    PurchaseDraftSlot slot;
    slot.header.supplierId = supplier;
    slot.header.invoiceNumber = QStringLiteral("INV-7");
    slot.items = std::move(items);
    return slot;
}

// Gives each test one main storage, one secondary storage and two products that have no
// organization record yet, so the first purchase of either has to create one.
class PurchaseSaveTest : public PurchasingDbTest {
protected:
    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        StoragesService::invalidate(kOrg);
        setNow(kNow);
        exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
             "('st-main', ?, 'Main', 1, 1), ('st-2', ?, 'Back', 0, 1)",
             {kOrg, kOrg});
        product("p1");
        product("p2", "Brufen");
        // The setup's own inserts may have queued uploads. Emptying the queue last leaves it
        // holding just what the test itself writes.
        exec("DELETE FROM ps_crud");
    }
    void TearDown() override
    {
        StoragesService::invalidate(kOrg);
        PurchasingDbTest::TearDown();
    }

    // The service takes the day before the return flag, the reverse of this helper. No day means
    // the invoice is dated now.
    static Result<Unit> save(const PurchaseDraftSlot &slot, bool isReturn = false,
                             std::optional<QDate> day = std::nullopt)
    {
        return awaitTask(PurchasingItemsService().saveDraftOrderRequest(slot, "emp-1", day, isReturn, kOrg));
    }
    // No match gives an empty row instead of a failure, so its values read as null. Check a known
    // value of the row as well when a test expects a null column.
    static syncdb::Row one(const QString &sql, const QVariantList &params = {})
    {
        const syncdb::Rows r = rows(sql, params);
        return r.isEmpty() ? syncdb::Row() : r.first();
    }
    // Adds up the tables a save can touch, so zero proves a full rollback. It works only in tests
    // that insert no rows of their own into these tables, such as an organization product.
    static int writtenRows()
    {
        int n = 0;
        for (const char *t : {"order_requests", "order_request_items", "organization_products", "product_batches",
                              "organization_product_transactions", "supplier_transactions", "shortage_items"})
            n += count(t);
        return n;
    }
};

TEST_F(PurchaseSaveTest, PurchaseWritesEveryRowInOneUploadTransaction)
{
    PurchaseDraftSlot slot = tab({line("p1", 10, 2, 5, "15/08/2027"), line("p2", 5, 0, 10)});
    slot.header.orderDiscount = 10;
    slot.header.taxPercentage = 5;
    // An empty note has to reach the database as NULL, not as an empty string.
    slot.header.note = QStringLiteral("");
    slot.items[1].sellPrice = 14;
    slot.items[1].reorderLimit = 3;
    ASSERT_TRUE(save(slot).isRight());

    const syncdb::Row order = one("SELECT * FROM order_requests");
    EXPECT_EQ(order.value("status"), "approved");
    EXPECT_EQ(order.value("type"), "purchase");
    EXPECT_EQ(order.value("supplier_id"), "sup-1");
    EXPECT_EQ(order.value("employee_id"), "emp-1");
    EXPECT_EQ(order.value("default_storage_id"), "st-main");
    // The lines give 10 * 5 + 5 * 10 = 100. The discount comes off before the tax: 100 - 10 = 90,
    // 5 % of 90 is 4.5, and 90 + 4.5 = 94.5.
    EXPECT_DOUBLE_EQ(order.value("sub_total").toDouble(), 100);
    EXPECT_DOUBLE_EQ(order.value("tax").toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(order.value("total").toDouble(), 94.5);
    EXPECT_TRUE(order.value("notes").isNull());
    EXPECT_EQ(order.value("invoice_date"), order.value("updated_at")); // no day chosen: now
    // The first 23 characters run up to the milliseconds, so whatever follows them in the stored
    // text does not matter here.
    EXPECT_EQ(order.value("created_at").toString().left(23), "2026-03-10T14:25:30.120");

    const syncdb::Rows items = rows("SELECT * FROM order_request_items ORDER BY product_id");
    ASSERT_EQ(items.size(), 2);
    EXPECT_DOUBLE_EQ(items[0].value("quantity").toDouble(), 10);
    EXPECT_DOUBLE_EQ(items[0].value("bonus").toDouble(), 2);
    EXPECT_DOUBLE_EQ(items[0].value("cost_price").toDouble(), 50.0 / 12);
    // The draft held 15/08/2027; the save turns it into ISO form.
    EXPECT_EQ(items[0].value("expire_date"), "2027-08-15");
    EXPECT_EQ(items[0].value("storage_id"), "st-main");
    // The last line gets the earliest id.
    EXPECT_GT(items[0].value("id").toString(), items[1].value("id").toString());

    const syncdb::Row move = one("SELECT m.* FROM organization_product_transactions m JOIN organization_products op "
                                 "ON op.id = m.organization_product_id WHERE op.product_id = 'p1'");
    // The moved quantity includes the bonus, 10 + 2 = 12, and the bonus is also stored separately.
    // Both are text with a decimal place, so the comparison is on the exact string.
    EXPECT_EQ(move.value("quantity"), "12.0");
    EXPECT_EQ(move.value("bonus_quantity"), "2.0");
    EXPECT_EQ(move.value("type"), "in");
    EXPECT_EQ(move.value("description"), "INV-7");
    EXPECT_FALSE(move.value("batch_id").isNull());
    // Only the line for p1 has an expiry, so the line for p2 adds no batch.
    EXPECT_EQ(count("product_batches"), 1);

    const syncdb::Row created = one("SELECT * FROM organization_products WHERE product_id = 'p2'");
    EXPECT_DOUBLE_EQ(created.value("sell_price").toDouble(), 14);
    EXPECT_EQ(created.value("reorder_limit").toInt(), 3);
    EXPECT_TRUE(created.value("expire_date").isNull());

    const syncdb::Row ledger = one("SELECT * FROM supplier_transactions");
    EXPECT_EQ(ledger.value("amount"), "94.5");
    // The order discount of 10 is already inside the amount of 94.5, so the ledger row does not
    // show it a second time.
    EXPECT_EQ(ledger.value("discount"), "0");
    EXPECT_EQ(ledger.value("transaction_type"), "credit");
    EXPECT_EQ(ledger.value("description"), "INV-7");

    // PowerSync numbers queued changes by write transaction. A single tx_id shows that all rows
    // were written together and will be uploaded together.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT tx_id) FROM ps_crud").toInt(), 1);
    // Parents go up before their children.
    const syncdb::Rows queue = rows("SELECT data FROM ps_crud ORDER BY id");
    // Each queue entry is JSON whose type is the table name. The list keeps queue order, and
    // indexOf finds the first entry of each table.
    QStringList types;
    for (const syncdb::Row &r : queue) {
        const auto op = nlohmann::json::parse(r.value("data").toString().toStdString());
        types << QString::fromStdString(op["type"].get<std::string>());
    }
    EXPECT_LT(types.indexOf("order_requests"), types.indexOf("order_request_items"));
    EXPECT_LT(types.indexOf("organization_products"), types.indexOf("order_request_items"));
    EXPECT_LT(types.indexOf("product_batches"), types.indexOf("organization_product_transactions"));
}

TEST_F(PurchaseSaveTest, RecordsAndBatchesFollowTheLines)
{
    orgProduct("op-2", "p2", QVariant());
    exec("UPDATE organization_products SET sell_price = 9, expire_date = '2028-01-01' WHERE id = 'op-2'");
    exec("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date, gtin) VALUES "
         "('b-old', 'op-2', ?, '2027-05-01', NULL)",
         {kOrg});
    QList<PurchaseDraftItem> items{
        line("p1", 2, 0, 4, "2027-01-01"),      // inserts the record
        line("p1", 3, 0, 6, "2027-01-01"),      // updates it, same batch
        line("p1", 1, 0, 6, "2027-02-01"),      // another expiry: another batch
        line("p1", 1, 0, 6),                    // no expiry: no batch
        line("p1", 0, 0, 6, "2027-03-01"),      // a zero line: row only
        line("p2", 1, 0, 8, "not a date"),      // keeps the record's expiry
        line("p2", 1, 0, 8, "2027-05-01"),      // finds the batch, takes the GTIN
        line("p1", 1, 0, 6, "2027-02-01"),      // this invoice's new batch takes a GTIN
    };
    // The surrounding spaces must be trimmed before storing, while the leading zero has to
    // survive.
    items[6].gtin = QStringLiteral(" 06291234567890 ");
    items[7].gtin = QStringLiteral("06290000000017");
    items[6].organizationProductId = QStringLiteral("op-2");
    ASSERT_TRUE(save(tab(items)).isRight());

    EXPECT_EQ(count("organization_products", "product_id = 'p1'"), 1);
    const syncdb::Row p1 = one("SELECT * FROM organization_products WHERE product_id = 'p1'");
    EXPECT_DOUBLE_EQ(p1.value("cost_price").toDouble(), 6);
    EXPECT_EQ(p1.value("expire_date"), "2027-02-01"); // the last line's
    const syncdb::Row p2 = one("SELECT * FROM organization_products WHERE id = 'op-2'");
    // The lines carry no sell price, so the record's existing 9 must not be overwritten.
    EXPECT_DOUBLE_EQ(p2.value("sell_price").toDouble(), 9);
    EXPECT_EQ(p2.value("expire_date"), "2027-05-01");

    EXPECT_EQ(count("order_request_items"), 8);
    // Eight lines but seven movements, because the line with quantity zero moves no stock. It
    // creates no batch either, which leaves p1 with the two expiries 2027-01-01 and 2027-02-01.
    EXPECT_EQ(count("organization_product_transactions"), 7);
    EXPECT_EQ(value("SELECT gtin FROM product_batches WHERE expire_date = '2027-02-01'"), "06290000000017");
    EXPECT_EQ(count("product_batches", "organization_product_id = ?", {p1.value("id")}), 2);
    // These are the line without an expiry and the one whose expiry cannot be read as a date.
    EXPECT_EQ(count("organization_product_transactions", "batch_id IS NULL"), 2);
    EXPECT_EQ(value("SELECT gtin FROM product_batches WHERE id = 'b-old'"), "06291234567890");
    EXPECT_EQ(count("product_batches", "organization_product_id = 'op-2'"), 1);
}

TEST_F(PurchaseSaveTest, ReturnTakesStockOutAndListsTheShortage)
{
    orgProduct("op-1", "p1", 5);
    // Eight come in and the return takes out four, so the save has stock to draw on and ends with
    // four left, at which point p1 is listed as a shortage.
    movement("op-1", "in", "8");
    PurchaseDraftSlot slot = tab({line("p1", 4, 0, 5, "2027-01-01", QStringLiteral("op-1"))});
    slot.header.parentOrderRequestId = QStringLiteral("or-parent");
    ASSERT_TRUE(save(slot, true).isRight());

    const syncdb::Row order = one("SELECT * FROM order_requests");
    EXPECT_EQ(order.value("type"), "return");
    EXPECT_EQ(order.value("parent_id"), "or-parent");
    const syncdb::Row move = one("SELECT * FROM organization_product_transactions WHERE type = 'out'");
    EXPECT_EQ(move.value("quantity"), "4.0");
    // A return neither creates a batch nor links to one, even though its line carries an expiry.
    EXPECT_TRUE(move.value("batch_id").isNull());
    EXPECT_EQ(count("product_batches"), 0);
    EXPECT_EQ(value("SELECT transaction_type FROM supplier_transactions"), "debit");
    EXPECT_EQ(count("shortage_items", "product_id = 'p1' AND deleted_at IS NULL"), 1);
}

TEST_F(PurchaseSaveTest, StorageAndInvoiceDayCases)
{
    // The storage is soft-deleted, so the draft's choice of it, in the header and on the line
    // alike, must give way to the main storage.
    exec("UPDATE organization_storages SET deleted_at = '2026-01-01' WHERE id = 'st-2'");
    PurchaseDraftSlot slot = tab({line("p1", 1, 0, 5)});
    slot.header.defaultStorageId = QStringLiteral("st-2");
    slot.items[0].storageId = QStringLiteral("st-2");
    ASSERT_TRUE(save(slot, false, QDate(2026, 2, 1)).isRight());
    const syncdb::Row order = one("SELECT * FROM order_requests");
    EXPECT_EQ(order.value("default_storage_id"), "st-main");
    EXPECT_EQ(value("SELECT storage_id FROM order_request_items"), "st-main");
    EXPECT_EQ(value("SELECT storage_id FROM organization_product_transactions"), "st-main");
    // The chosen day is joined with the current time of day. The ledger row follows the invoice
    // day, while updated_at stays at the real time of saving.
    EXPECT_TRUE(order.value("invoice_date").toString().startsWith("2026-02-01T14:25:30.120"));
    EXPECT_TRUE(order.value("updated_at").toString().startsWith("2026-03-10T14:25:30.120"));
    EXPECT_TRUE(value("SELECT created_at FROM supplier_transactions").toString().startsWith("2026-02-01T14:25:30"));

    // Today chosen: now.
    ASSERT_TRUE(save(tab({line("p1", 1, 0, 5)}), false, kNow.date()).isRight());
    // The first invoice is dated in February and does not match, so the one match is the invoice
    // just saved.
    EXPECT_EQ(count("order_requests", "invoice_date = updated_at"), 1);
}

TEST_F(PurchaseSaveTest, FailuresLeaveNothingWritten)
{
    // A successful save yields an empty text, so it fails the comparison with an expected message.
    const auto message = [](const Result<Unit> &r) { return r.isLeft() ? r.failure().message() : QString(); };
    EXPECT_EQ(message(save(tab({}))), "purchase_draft_missing_required_data");
    EXPECT_EQ(message(save(tab({line("p1", 1, 0, 5)}, QString()))), "purchase_draft_missing_required_data");

    // A failure at the last statement rolls back every row before it.
    exec("CREATE TRIGGER refuse_ledger BEFORE INSERT ON supplier_transactions BEGIN SELECT RAISE(ABORT, "
         "'ledger refused'); END");
    exec("DELETE FROM ps_crud");
    const Result<Unit> refused = save(tab({line("p1", 3, 1, 5, "2027-01-01"), line("p2", 1, 0, 2)}));
    EXPECT_TRUE(message(refused).contains("ledger refused")) << message(refused).toStdString();
    EXPECT_EQ(writtenRows(), 0);
    EXPECT_EQ(count("ps_crud"), 0);
    exec("DROP TRIGGER refuse_ledger");

    // A row the database leaves out of a batched insert fails the save whole too.
    for (const char *table : {"organization_products", "product_batches", "order_request_items",
                              "organization_product_transactions"}) {
        // RAISE(IGNORE) drops the row without any SQL error, so the save has to notice the missing
        // row by itself. The trigger must be dropped at the end of each pass because the next one
        // reuses its name.
        exec(QStringLiteral("CREATE TRIGGER skip_row BEFORE INSERT ON %1 BEGIN SELECT RAISE(IGNORE); END").arg(table));
        const Result<Unit> skipped = save(tab({line("p1", 3, 1, 5, "2027-01-01"), line("p2", 1, 0, 2)}));
        EXPECT_EQ(message(skipped), "A row of the invoice could not be written") << table;
        EXPECT_EQ(writtenRows(), 0) << table;
        EXPECT_EQ(count("ps_crud"), 0) << table;
        exec("DROP TRIGGER skip_row");
    }

    exec("UPDATE organization_storages SET is_main = 0");
    // The earlier saves already looked up the main storage, so the change made by plain SQL needs
    // this call to be seen.
    StoragesService::invalidate(kOrg);
    EXPECT_EQ(message(save(tab({line("p1", 1, 0, 5)}))), "No Main Storage found for organization org-1");
    EXPECT_EQ(writtenRows(), 0);
}

TEST_F(PurchaseSaveTest, FinalizeClosesOnlyTheLiveDraftOfThePharmacy)
{
    exec("INSERT INTO purchase_drafts (id, organization_id, status, created_at) VALUES ('d1', ?, 'submitted', 'x'), "
         "('d2', ?, 'submitted', 'x')",
         {kOrg, kOtherOrg});
    // Neither call names an organization. The draft of the other one must stay untouched, and the
    // call for it must not throw.
    awaitTask(PurchasingItemsService().finalizeSharedDraft("d1"));
    awaitTask(PurchasingItemsService().finalizeSharedDraft("d2"));
    const syncdb::Row d1 = one("SELECT * FROM purchase_drafts WHERE id = 'd1'");
    EXPECT_EQ(d1.value("status"), "finalized");
    EXPECT_TRUE(d1.value("deleted_at").toString().startsWith("2026-03-10T14:25:30"));
    EXPECT_EQ(value("SELECT status FROM purchase_drafts WHERE id = 'd2'"), "submitted");
}

} // namespace
